// The plug-in as the host sees it: loaded by path through its entry, its commands registered in
// their group, the banner printed once, and everything gone again after the unload.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/ap/documents.h"
#include "platform/ed/editor.h"
#include "platform/rx/application.h"
#include "tests/support/run_command.h"
#include "tests/support/scripted_front_end.h"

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
    }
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
