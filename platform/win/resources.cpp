#include "platform/win/resources.h"

#include <cstring>
#include <map>
#include <string>
#include <utility>

namespace {
// Never destroyed: modules withdraw their tables from their own detach, which may run after
// the static objects of this library are gone at process exit.
std::map<HINSTANCE, std::map<UINT, std::string>>& tables() {
    static auto* t = new std::map<HINSTANCE, std::map<UINT, std::string>>();
    return *t;
}
}  // namespace

namespace mvk {
void registerStringResources(HINSTANCE module, const StringResource* table, std::size_t count) {
    auto& strings = tables()[module];
    for (std::size_t i = 0; i < count; ++i)
        strings[table[i].id] = table[i].text ? table[i].text : "";
}
void unregisterStringResources(HINSTANCE module) {
    tables().erase(module);
}
}  // namespace mvk

int LoadStringA(HINSTANCE module, UINT id, char* buffer, int size) {
    if (!buffer || size <= 0)
        return 0;
    buffer[0] = '\0';
    auto t = tables().find(module);
    if (t == tables().end())
        return 0;
    auto s = t->second.find(id);
    if (s == t->second.end())
        return 0;
    std::size_t n = std::min(s->second.size(), static_cast<std::size_t>(size - 1));
    std::memcpy(buffer, s->second.data(), n);
    buffer[n] = '\0';
    return static_cast<int>(n);
}

void InitAcUiDLL() {}

namespace {
// Never destroyed, as the strings; an icon stays where it is while the module is loaded again.
std::map<HINSTANCE, std::map<UINT, IconImage>>& icons() {
    static auto* i = new std::map<HINSTANCE, std::map<UINT, IconImage>>();
    return *i;
}
}  // namespace

namespace mvk {
void registerIconResource(HINSTANCE module, UINT id, IconImage image) {
    icons()[module][id] = std::move(image);
}
}  // namespace mvk

HICON LoadImageA(HINSTANCE module, UINT id, UINT type, int, int, UINT) {
    if (type != IMAGE_ICON)
        return nullptr;
    auto m = icons().find(module);
    if (m == icons().end())
        return nullptr;
    auto i = m->second.find(id);
    return i == m->second.end() ? nullptr : &i->second;
}

BOOL GetIconInfo(HICON icon, ICONINFO* info) {
    if (!icon || !info)
        return 0;
    info->fIcon = 1;
    info->xHotspot = icon->width / 2;
    info->yHotspot = icon->height / 2;
    return 1;
}

BOOL DestroyIcon(HICON icon) {
    return icon ? 1 : 0;
}
