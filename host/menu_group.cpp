#include "host/menu_group.h"

#include <cstdio>
#include <string>

#include "catalogue/kaz_global.h"
#include "platform/ui/automation.h"
#include "platform/ui/help.h"

namespace {

constexpr const char* kMenuGroupName = "MORVEK";
constexpr const char* kMenuFileExtension = ".MNS";
constexpr const char* kHelpTopic = "MORVEK.chm::/CONTENTS/about.htm";

bool FileReadable(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    std::fclose(file);
    return true;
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
    if (!FileReadable(menuFile))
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
