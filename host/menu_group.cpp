#include "host/menu_group.h"

#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "catalogue/kaz_global.h"
#include "platform/ui/automation.h"
#include "platform/ui/help.h"
#include "platform/win/registry.h"

namespace {

constexpr const char* kMenuGroupName = "MORVEK";
constexpr const char* kMenuFileExtension = ".MNS";
constexpr const char* kHelpTopic = "MORVEK.chm::/CONTENTS/about.htm";

// Whether there is anything of the name. Only looked at, not opened: a named pipe in its place
// would block an open; the host's loader refuses whatever is no menu file, and says why.
bool FileExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

// Whether group i of the host is ours: the exact name, a group that differs in letter case is
// another group.
bool IsOurGroup(const mvk::ui::AcadMenuGroups& groups, long i, mvk::ui::AcadMenuGroup& group) {
    std::string name;
    return SUCCEEDED(groups.Item(static_cast<short>(i), &group)) && SUCCEEDED(group.get_Name(&name)) &&
           name == kMenuGroupName;
}

}  // namespace

void ZTLoadMenuGroup() {
    if (!g_pKazGlobal)
        return;
    const std::string menuFile = g_pKazGlobal->moduleFolder + kMenuGroupName + kMenuFileExtension;
    // Every failing call ends the step quietly (the host reports a menu file it cannot load):
    // a missing or broken menu never stops the plug-in from loading.
    mvk::ui::AcadApplication app = acedGetAcadApplication();
    mvk::ui::AcadMenuGroups groups;
    long count = 0;
    if (FAILED(app.get_MenuGroups(&groups)) || FAILED(groups.get_Count(&count)))
        return;
    mvk::ui::AcadMenuGroup group;
    for (long i = 0; i < count; ++i)
        if (IsOurGroup(groups, i, group))
            return;
    if (!FileExists(menuFile))
        return;
    if (FAILED(groups.Load(menuFile, static_cast<short>(0), nullptr)))
        return;
    // Counted again after the load: the new group is the last one, which the count taken before
    // the load would not reach.
    if (FAILED(groups.get_Count(&count)))
        return;
    for (long i = 0; i < count; ++i) {
        if (!IsOurGroup(groups, i, group))
            continue;
        mvk::ui::AcadMenuBar bar;
        mvk::ui::AcadPopupMenus menus;
        long menusOnBar = 0;
        if (SUCCEEDED(app.get_MenuBar(&bar)) && SUCCEEDED(bar.get_Count(&menusOnBar)) &&
            SUCCEEDED(group.get_Menus(&menus)))
            menus.InsertMenuInMenuBar(kMenuGroupName, static_cast<long>(menusOnBar + 1), nullptr);
        return;
    }
}

void ZTKazHelpCommand() {
    const std::string topic = (g_pKazGlobal ? g_pKazGlobal->moduleFolder : std::string()) + kHelpTopic;
    HtmlHelp(nullptr, topic.c_str(), HH_DISPLAY_TOPIC, 0);
}

namespace {
constexpr const char* kR14ProductsKey = "SOFTWARE\\Autodesk\\AutoCAD\\R14.0";

// The name for a new entry of a menu list: the prefix and the number after the non-empty entries,
// or the next number whose value is missing or empty when the list has a gap (Group1, Group3):
// the host's own entry there is never written over.
std::string FreeValueName(const mvk::win::UserRegistry& registry, const std::string& menusKey,
                          const std::string& prefix, int number) {
    const auto values = registry.values(menusKey);
    for (;; ++number) {
        const std::string name = prefix + std::to_string(number);
        const bool taken = std::any_of(values.begin(), values.end(), [&](const auto& value) {
            return strcasecmp(value.name.c_str(), name.c_str()) == 0 && !value.data.empty();
        });
        if (!taken)
            return name;
    }
}

void WriteProfileMenus(mvk::win::UserRegistry& registry, const std::string& menusKey,
                       const std::string& menuBase) {
    const std::string groupData = std::string(kMenuGroupName) + " " + menuBase;
    const std::string popData = std::string(kMenuGroupName) + " pop1";
    int groups = 0, pops = 0;
    bool groupFound = false, popFound = false;
    for (const auto& value : registry.values(menusKey)) {
        if (value.name.find("Group") != std::string::npos) {
            groups += !value.data.empty();
            if (value.data.find(kMenuGroupName) != std::string::npos) {
                if (value.data != groupData)
                    registry.setString(menusKey, value.name, groupData);
                groupFound = true;
            }
        }
        if (value.name.find("Pop") != std::string::npos) {
            pops += !value.data.empty();
            if (value.data.find(kMenuGroupName) != std::string::npos) {
                if (value.data != popData)
                    registry.setString(menusKey, value.name, popData);
                popFound = true;
            }
        }
    }
    if (!groupFound)
        registry.setString(menusKey, FreeValueName(registry, menusKey, "Group", groups + 1), groupData);
    if (!popFound)
        registry.setString(menusKey, FreeValueName(registry, menusKey, "Pop", pops + 1), popData);
}
}  // namespace

void ZTWriteRegistryMenus() {
    if (!g_pKazGlobal)
        return;
    const std::string menuBase = g_pKazGlobal->moduleFolder + kMenuGroupName;
    mvk::win::UserRegistry& registry = mvk::win::UserRegistry::instance();
    for (const std::string& product : registry.subKeys(kR14ProductsKey)) {
        const std::string profilesKey = std::string(kR14ProductsKey) + "\\" + product + "\\Profiles";
        for (const std::string& profile : registry.subKeys(profilesKey))
            WriteProfileMenus(registry, profilesKey + "\\" + profile + "\\Menus", menuBase);
    }
}
