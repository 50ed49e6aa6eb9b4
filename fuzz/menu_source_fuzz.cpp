// The menu source reader on arbitrary bytes: it reads or refuses, never reads outside the text;
// what it reads holds a group name, and every item of every menu (submenus included) can be
// found again through the menu bar and split into the lines its macro types.
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>

#include "platform/ui/menus.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    auto group =
        mvk::ui::parseMenuSource(std::string_view(reinterpret_cast<const char*>(data), size), "F.MNS", error);
    if (!group) {
        if (error.rfind("F.MNS", 0) != 0)
            std::abort();  // every refusal names the file
        return 0;
    }
    if (group->name.empty())
        std::abort();
    int depth = 0;
    std::function<void(const std::vector<mvk::ui::MenuItem>&)> walk =
        [&](const std::vector<mvk::ui::MenuItem>& items) {
            // A popup's items are the first level, each submenu one more: at most the deepest
            // nesting the reader takes, plus the popup's own level.
            if (items.empty())
                return;
            if (++depth > mvk::ui::kMaxMenuDepth + 1)
                std::abort();
            for (const auto& item : items) {
                (void)mvk::ui::splitMenuMacro(item.macro);
                (void)mvk::ui::shownLabel(item.label);
                walk(item.items);
            }
            --depth;
        };
    for (const auto& popup : group->popups) {
        if (popup.title.empty())
            std::abort();
        walk(popup.items);
    }
    return 0;
}
