// The plug-in's entry, linked in: message by message.
#include <gtest/gtest.h>

#include "catalogue/kaz_global.h"
#include "host/entry.h"
#include "platform/ed/editor.h"
#include "tests/support/scripted_front_end.h"

namespace {

TEST(Entry, EveryMessageAnswersOkAndExternalFunctionsAnswerRTERROR) {
    mvk::test::ScriptedFrontEnd frontEnd;
    for (int code : {-1, 0, 7, 12345}) {
        mvk::setCurrentFunCode(code);
        EXPECT_EQ(ZTInvokeSubroutine(), RTERROR) << code;
        EXPECT_EQ(acrxEntryPoint(AcRx::kInvkSubrMsg, nullptr), AcRx::kRetOK);
    }
    for (auto msg : {AcRx::kLoadDwgMsg, AcRx::kUnloadDwgMsg, AcRx::kCfgMsg, AcRx::kQuitMsg})
        EXPECT_EQ(acrxEntryPoint(msg, nullptr), AcRx::kRetOK);
    EXPECT_EQ(g_pKazGlobal, nullptr) << "no message but init creates the global state";
}

TEST(Entry, InitCreatesTheGlobalStateAndUnloadDeletesIt) {
    mvk::test::ScriptedFrontEnd frontEnd;
    ASSERT_EQ(acrxEntryPoint(AcRx::kInitAppMsg, nullptr), AcRx::kRetOK);
    ASSERT_NE(g_pKazGlobal, nullptr);
    EXPECT_FALSE(g_pKazGlobal->moduleFolder.empty());
    EXPECT_EQ(g_pKazGlobal->moduleFolder.back(), '/');
    EXPECT_NE(acedRegCmds->lookupGlobalCmd("MORVEK"), nullptr);
    ASSERT_EQ(acrxEntryPoint(AcRx::kUnloadAppMsg, nullptr), AcRx::kRetOK);
    EXPECT_EQ(g_pKazGlobal, nullptr);
    EXPECT_EQ(acedRegCmds->lookupGlobalCmd("MORVEK"), nullptr);
    EXPECT_EQ(acedRegCmds->lookupGlobalCmd("KAZHELP"), nullptr);
}

}  // namespace
