/*
 * Serves the add-in's texts from one fixed table, searched front to back by id. LoadAddinString
 * returns the first entry whose id matches, or an empty string when none does. AddinStringTable
 * hands out the whole array and its length.
 */
#include "catalogue/addin_strings.h"

#include <iterator>

#include "platform/win/resources.h"

namespace {

constexpr StringResource kStrings[] = {
    {IDS_APP_NAME, "카즈커플링"},
    {IDS_CATALOGUE_MISSING,
     "카즈 커플링 치수데이터 화일을 찾을 수 없습니다. \n해당 프로그램을 재설치하여주십시오."},
    {IDS_READ_ERROR, "읽기오류"},
    {IDS_WORK_ERROR, "작업오류"},
    {IDS_NO_SUCH_SPEC, "존재하지 않는 사양입니다. \n설정내용을 다시한번 확인하여 주십시오."},
    {IDS_CATALOGUE_DAMAGED,
     "카즈 커플링 치수데이터 화일이 손상되었습니다. \n해당 프로그램을 재설치하여주십시오."},
};

}  // namespace

const char* LoadAddinString(UINT id) {
    for (const StringResource& e : kStrings) {
        if (e.id == id)
            return e.text;
    }
    return "";
}

const StringResource* AddinStringTable(std::size_t& count) {
    count = std::size(kStrings);
    return kStrings;
}
