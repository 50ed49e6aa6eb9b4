#include "platform/win/resources.h"

#include <cstring>
#include <map>
#include <string>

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
