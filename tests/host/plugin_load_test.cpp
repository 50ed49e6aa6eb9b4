// The plug-in as the host sees it: loaded by path through its entry, its commands registered in
// their group, the banner printed once, and everything gone again after the unload.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/ap/documents.h"
#include "platform/ed/editor.h"
#include "platform/rx/application.h"
#include "platform/ui/automation.h"
#include "platform/ui/help.h"
#include "platform/ui/menus.h"
#include "tests/support/run_command.h"
#include "tests/support/scripted_front_end.h"
#include "tests/support/temp_folder.h"

namespace {

std::string binFolder() {
    const char* bin = std::getenv("MORVEK_BIN");
    return bin ? std::string(bin) + "/" : std::string("./");
}

using mvk::test::countOf;

class PluginHost : public ::testing::Test {
protected:
    void SetUp() override {
        if (!acDocManager->curDocument())
            acDocManager->newDocument();
    }
    void TearDown() override {
        acrxDynamicLinker->unloadAll();
        acDocManager->closeAll();
        mvk::ui::HostMenus::instance().reset();  // the menus outlive the plug-in, as in the host
    }
    static std::vector<mvk::ui::HostMenus::BarEntry> bar() { return mvk::ui::HostMenus::instance().bar(); }
    static int groupsNamed(const std::string& name) {
        int count = 0;
        for (const auto& group : mvk::ui::HostMenus::instance().groups())
            count += group.name == name;
        return count;
    }
    // The plug-in with its data files in a folder of its own, with the menu file given (none when
    // empty): the plug-in finds everything beside itself.
    // Each call makes a new folder: a library that was loaded once may stay mapped after its
    // unload, and must not be written over.
    std::string pluginBeside(const std::string& menuFile) {
        namespace fs = std::filesystem;
        const fs::path folder = fs::path(own.folder()) / std::to_string(++copies);
        fs::create_directories(folder);
        for (const char* file : {"ZTMorvek.so", "MORVEK.DAX", "MORVEK.INI", "acadiso.lin"})
            fs::copy_file(binFolder() + file, folder / file);
        if (!menuFile.empty())
            std::ofstream(folder / "MORVEK.MNS", std::ios::binary) << menuFile;
        return (folder / "ZTMorvek.so").string();
    }
    int copies = 0;
    mvk::test::TempFolder own;
    mvk::test::ScriptedFrontEnd frontEnd;
    std::string plugin = binFolder() + "ZTMorvek.so";
};

TEST_F(PluginHost, LoadRegistersBothCommandsAndPrintsTheBannerOnce) {
    ASSERT_TRUE(acrxDynamicLinker->loadApp(plugin)) << frontEnd.output();
    EXPECT_EQ(countOf(frontEnd.output(), ">>KAZ Coupling Library Program ..."), 1);
    EXPECT_EQ(frontEnd.output().find("\n>>KAZ Coupling Library Program ..."), 0u)
        << "the banner starts a new line";
    for (const char* name : {"MORVEK", "morvek", "KAZHELP", "_KazHelp"}) {
        const AcEdCommand* cmd = acedRegCmds->lookupCmd(name);
        ASSERT_NE(cmd, nullptr) << name;
        EXPECT_EQ(cmd->group, "ZTZT_APP");
        EXPECT_EQ(cmd->flags, ACRX_CMD_TRANSPARENT | ACRX_CMD_USEPICKSET);
    }
    // The commands run in any open drawing, and a second drawing does not load anything again.
    acDocManager->newDocument();
    acedRegCmds->lookupCmd("MORVEK")->function();
    acedRegCmds->lookupCmd("KAZHELP")->function();
    EXPECT_EQ(countOf(frontEnd.output(), ">>KAZ"), 1);
    // The application unlocked itself, so it can be unloaded; its commands go with it.
    EXPECT_FALSE(acrxDynamicLinker->isApplicationLocked(plugin));
    ASSERT_TRUE(acrxDynamicLinker->unloadApp("ztmorvek"));
    EXPECT_EQ(acedRegCmds->lookupCmd("MORVEK"), nullptr);
    EXPECT_EQ(acedRegCmds->lookupCmd("KAZHELP"), nullptr);
    EXPECT_TRUE(acrxDynamicLinker->loadedApps().empty());
    // And it loads again, cleanly, in the same session.
    ASSERT_TRUE(acrxDynamicLinker->loadApp(plugin));
    EXPECT_EQ(countOf(frontEnd.output(), ">>KAZ"), 2);
    EXPECT_NE(acedRegCmds->lookupCmd("MORVEK"), nullptr);
}

TEST_F(PluginHost, BadLibrariesAreRefusedWithAClearMessage) {
    struct Case {
        std::string path;
        const char* message;
    } cases[] = {
        {binFolder() + "no-such-plugin.so", "Can't load the application"},
        {binFolder() + "no_entry_plugin.so", "has no entry point acrxEntryPoint"},
        {binFolder() + "failing_start_plugin.so", "failed to start"},
        {binFolder() + "acadiso.lin", "Can't load the application"},
    };
    for (const auto& c : cases) {
        frontEnd.clearOutput();
        EXPECT_FALSE(acrxDynamicLinker->loadApp(c.path)) << c.path;
        EXPECT_NE(frontEnd.output().find(c.message), std::string::npos) << frontEnd.output();
    }
    EXPECT_TRUE(acrxDynamicLinker->loadedApps().empty());
    EXPECT_EQ(acedRegCmds->lookupCmd("LEFTBEHIND"), nullptr) << "the failed start's command went with it";
    EXPECT_FALSE(acrxDynamicLinker->unloadApp("ZTMorvek"));
    EXPECT_NE(frontEnd.output().find("is not loaded"), std::string::npos);
}

TEST_F(PluginHost, ItsMenuGoesOnTheMenuBarOnceHoweverOftenItLoads) {
    mvk::ui::HostMenus::instance().setHostMenus({"File", "View", "Help"});
    for (int load = 0; load < 2; ++load) {
        ASSERT_TRUE(acrxDynamicLinker->loadApp(plugin)) << frontEnd.output();
        ASSERT_TRUE(acrxDynamicLinker->unloadApp("ZTMorvek"));
    }
    ASSERT_TRUE(acrxDynamicLinker->loadApp(plugin));
    EXPECT_EQ(groupsNamed("MORVEK"), 1);
    auto entries = bar();
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries.back().title, "MORVEK");  // after the host's own menus
    mvk::ui::HostMenus::instance().setHostMenus({});
}

TEST_F(PluginHost, AGroupNamedInAnotherLetterCaseIsAnotherGroup) {
    mvk::test::TempFolder other;
    std::ofstream(other.file("LOWER.MNS")) << "***MENUGROUP=morvek\n***POP1\n[&morvek]\n[x]X\n";
    mvk::ui::AcadMenuGroups groups;
    ASSERT_EQ(acedGetAcadApplication().get_MenuGroups(&groups), S_OK);
    ASSERT_EQ(groups.Load(other.file("LOWER.MNS"), static_cast<short>(0), nullptr), S_OK);
    ASSERT_TRUE(acrxDynamicLinker->loadApp(plugin)) << frontEnd.output();
    EXPECT_EQ(groupsNamed("morvek"), 1);
    EXPECT_EQ(groupsNamed("MORVEK"), 1);
    ASSERT_EQ(bar().size(), 1u);  // only the plug-in's menu was put on the bar
    EXPECT_EQ(bar()[0].title, "MORVEK");
}

TEST_F(PluginHost, AMissingOrBrokenMenuFileLetsThePluginLoad) {
    struct Case {
        std::string menu;
        const char* report;  // what the host says about the file, nothing when empty
    } cases[] = {
        {"", ""},
        {"***POP1\n[no group]\n", "line 1: a menu comes before the ***MENUGROUP= line."},
        {"***MENUGROUP=MORVEK\n***POP1\n[MORVEK\n", "line 3: the label has no closing \"]\"."},
        {"***MENUGROUP=MORVEK\n***POP1\n[&Other]\n", ""},  // loads, but has no menu "MORVEK"
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.menu);
        const std::string path = pluginBeside(c.menu);
        frontEnd.clearOutput();
        ASSERT_TRUE(acrxDynamicLinker->loadApp(path)) << frontEnd.output();
        EXPECT_EQ(countOf(frontEnd.output(), ">>KAZ Coupling Library Program ..."), 1);
        if (*c.report) {
            EXPECT_NE(frontEnd.output().find("The menu file cannot be loaded: "), std::string::npos)
                << frontEnd.output();
        }
        EXPECT_NE(frontEnd.output().find(c.report), std::string::npos) << frontEnd.output();
        EXPECT_EQ(countOf(frontEnd.output(), "menu file"), *c.report ? 1 : 0) << frontEnd.output();
        EXPECT_NE(acedRegCmds->lookupCmd("MORVEK"), nullptr);
        EXPECT_TRUE(bar().empty());
        ASSERT_TRUE(acrxDynamicLinker->unloadApp(path));
        mvk::ui::HostMenus::instance().reset();
    }
}

TEST_F(PluginHost, KazHelpShowsTheAboutPageOfTheHelpFileBesideIt) {
    ASSERT_TRUE(acrxDynamicLinker->loadApp(plugin));
    frontEnd.clearOutput();
    acedRegCmds->lookupCmd("KAZHELP")->function();
    ASSERT_EQ(frontEnd.helpPages().size(), 1u);
    const auto& page = frontEnd.helpPages()[0];
    EXPECT_EQ(page.topic, "/CONTENTS/about.htm");
    std::string error;
    auto about = mvk::ui::readHelpTopic(binFolder() + "MORVEK.chm", "/CONTENTS/about.htm", error);
    ASSERT_TRUE(about) << error;
    EXPECT_EQ(page.html, *about);
    EXPECT_EQ(frontEnd.output(), "");
    EXPECT_TRUE(frontEnd.boxes().empty());

    // Without the help file the viewer says so on the command line, as a failure.
    const std::string lonely = pluginBeside("");
    ASSERT_TRUE(acrxDynamicLinker->unloadApp("ZTMorvek"));
    ASSERT_TRUE(acrxDynamicLinker->loadApp(lonely));
    frontEnd.clearOutput();
    acedRegCmds->lookupCmd("KAZHELP")->function();
    EXPECT_EQ(frontEnd.helpPages().size(), 1u);
    EXPECT_TRUE(frontEnd.boxes().empty());
    const std::string missing = lonely.substr(0, lonely.rfind('/') + 1) + "MORVEK.chm";
    EXPECT_EQ(frontEnd.output(), "\nCan't show the help: there is no file " + missing + ".");
}

TEST(CommandStack, GroupsNamesAndDuplicates) {
    AcEdCommandStack stack;
    auto f = [] {};
    EXPECT_EQ(stack.addCommand("G1", "ONE", "EINS", 0, f), Acad::eOk);
    EXPECT_EQ(stack.addCommand("G1", "one", "other", 0, f), Acad::eDuplicateKey);
    EXPECT_EQ(stack.addCommand("G2", "ONE", "ONE", 0, f), Acad::eOk);  // another group may reuse it
    EXPECT_EQ(stack.addCommand("G2", "", "X", 0, f), Acad::eInvalidInput);
    EXPECT_EQ(stack.lookupCmd("eins")->group, "G1");
    EXPECT_EQ(stack.lookupCmd("ONE")->group, "G2");  // the newest registration wins
    EXPECT_EQ(stack.lookupCmd("_one")->group, "G2");
    EXPECT_EQ(stack.removeGroup("g2"), Acad::eOk);
    EXPECT_EQ(stack.lookupCmd("ONE")->group, "G1");
    EXPECT_EQ(stack.removeGroup("G2"), Acad::eKeyNotFound);
    EXPECT_EQ(stack.commands().size(), 1u);
}

}  // namespace
