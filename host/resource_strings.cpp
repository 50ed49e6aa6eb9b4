#include "host/resource_strings.h"

#include <iterator>

#include "platform/win/resources.h"

namespace {
const StringResource kStrings[] = {
    {100, "카즈커플링"},
    {101, "카즈 커플링 치수데이터 화일을 찾을 수 없습니다. \n해당 프로그램을 재설치하여주십시오."},
    {102, "읽기오류"},
    {103, "작업오류"},
    {104, "존재하지 않는 사양입니다. \n설정내용을 다시한번 확인하여 주십시오."},
};
}  // namespace

void ZTRegisterStringResources(HINSTANCE module) {
    mvk::RegisterStringResources(module, kStrings, std::size(kStrings));
}
