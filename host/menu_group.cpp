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

}  // namespace

void ZTLoadMenuGroup() {
    if (!g_pKazGlobal)
        return;
    const std::string menuFile = g_pKazGlobal->moduleFolder + kMenuGroupName + kMenuFileExtension;
    try {
        mvk::ui::AcadApplication app = acedGetAcadApplication();
        mvk::ui::AcadMenuGroups groups = app.MenuGroups();
        const long count = groups.Count();
        // The exact name: a group that differs in letter case is another group.
        for (long i = 0; i < count; ++i)
            if (groups.Item(static_cast<short>(i)).Name() == kMenuGroupName)
                return;
        if (!FileReadable(menuFile))
            return;
        groups.Load(menuFile, static_cast<short>(0));
        // Counted again after the load: the new group is the last one, which the count taken
        // before the load would not reach.
        const long loaded = groups.Count();
        for (long i = 0; i < loaded; ++i) {
            mvk::ui::AcadMenuGroup group = groups.Item(static_cast<short>(i));
            if (group.Name() == kMenuGroupName) {
                const long menus = app.MenuBar().Count();
                group.Menus().InsertMenuInMenuBar(kMenuGroupName, static_cast<long>(menus + 1));
                return;
            }
        }
    } catch (const mvk::ui::AutomationError&) {
        // A broken menu never stops the plug-in from loading.
    }
}

void ZTKazHelpCommand() {
    const std::string topic = (g_pKazGlobal ? g_pKazGlobal->moduleFolder : std::string()) + kHelpTopic;
    HtmlHelp(nullptr, topic.c_str(), HH_DISPLAY_TOPIC, 0);
}
