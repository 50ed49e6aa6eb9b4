// The host's menus: menu source files (the partial menus plug-ins bring), the menu groups loaded
// from them, and the menu bar, where the host's own menus come first and pull-down menus of the
// groups are inserted. Front ends show the bar (the window's menu bar, the terminal's MENU
// command) and run an item's macro as typed input.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mvk::ui {

struct MenuItem {
    std::string tag;    // the item's name before its label ("ID_Morvek"), may be empty
    std::string label;  // as written, with its "&" access key ("&Place a coupling...")
    std::string macro;  // what choosing it types ("^C^CMORVEK"), continuation lines joined
    bool separator = false;
    bool grayed = false;          // "[~label]"
    std::vector<MenuItem> items;  // a cascading submenu ("[->label]" ... "[<-label]")
};

// A label as shown: the access-key "&" dropped ("&&" shows one "&").
std::string shownLabel(std::string_view label);

struct PopupMenu {
    std::string section;  // "POP1"
    std::string alias;    // "MORVEK" from a "**MORVEK" line, may be empty
    std::string title;    // the label of its first line, as written ("&MORVEK")
    std::vector<MenuItem> items;
    // The title as shown, without the access-key "&".
    std::string name() const;
};

struct MenuGroupSource {
    std::string name;  // from "***MENUGROUP="
    std::string file;  // the file it was read from
    std::vector<PopupMenu> popups;
};

// Bounds of a menu source: larger files, longer lines and deeper submenus are refused.
constexpr std::size_t kMaxMenuSourceBytes = 1 << 20;
constexpr std::size_t kMaxMenuLineBytes = 4096;
constexpr int kMaxMenuDepth = 8;

// A menu source, in the Windows code page (949) or UTF-8 with its byte-order mark. Nothing, and
// why with the line ("MORVEK.MNS line 4: ..."), when it is not one.
std::optional<MenuGroupSource> parseMenuSource(std::string_view bytes, const std::string& fileName,
                                               std::string& error);
std::optional<MenuGroupSource> readMenuSource(const std::string& path, std::string& error);

// The menus of the host: one per process, shared by the host application and plug-ins.
class HostMenus {
public:
    static HostMenus& instance();

    // The host's own menus, first on the bar ("File", "View", "Help"); set by the front end.
    void setHostMenus(std::vector<std::string> titles);

    // The loaded groups, in load order.
    const std::vector<MenuGroupSource>& groups() const { return groups_; }
    // Loads a group from its menu source. Refused, and why, when the file cannot be read or a
    // group of the same name is loaded already (names are compared exactly: "morvek" and
    // "MORVEK" are two groups).
    std::optional<std::size_t> loadGroup(const std::string& path, std::string& error);
    // Drops every group and every inserted menu (a new host session; tests).
    void reset();

    struct BarEntry {
        std::string title;  // as shown, without "&"
        int group = -1;     // -1 for a menu of the host
        int popup = -1;
    };
    std::vector<BarEntry> bar() const;
    // Puts a pull-down menu of a loaded group on the bar at `position` (0 is the first menu;
    // positions past the end append). A menu already on the bar stays where it is.
    void insertInBar(std::size_t group, std::size_t popup, std::size_t position);
    // The item `path` (indices through submenus) of a menu on the bar, when there is one.
    const MenuItem* item(std::size_t barIndex, const std::vector<std::size_t>& path) const;

    // Called after every change of the bar (the window rebuilds its menu bar).
    void setChangeListener(std::function<void()> listener) { listener_ = std::move(listener); }

private:
    std::vector<std::string> hostMenus_;
    std::vector<MenuGroupSource> groups_;
    std::vector<BarEntry> inserted_;  // in bar order, after the host's menus
    std::function<void()> listener_;
};

// A menu macro as the command line receives it: "^C" at its start cancels what runs, ";" and a
// blank are Enter (and so is the macro's end), "\\" waits for the user's own answer (an empty
// entry in `lines`), "_" before a word is dropped (the host's names are the same in every
// language). Each entry is one line of input.
struct MacroInput {
    std::vector<std::optional<std::string>> lines;
    bool cancelFirst = false;
};
MacroInput splitMenuMacro(std::string_view macro);

}  // namespace mvk::ui
