// The plug-in's entry, linked in: message by message.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <new>
#include <stdexcept>

#include "catalogue/kaz_global.h"
#include "host/batch_api.h"
#include "host/c_boundary.h"
#include "host/commands.h"
#include "host/entry.h"
#include "platform/ap/documents.h"
#include "platform/ed/editor.h"
#include "platform/rx/application.h"
#include "tests/support/scripted_front_end.h"
#include "tests/support/temp_folder.h"

// Declared here so the test can call the exported C entry directly: it answers 1 when the drawing
// fails, as in the batch test below.
MVK_EXPORT_C int ztDrawSpec(const ZTDrawRequest* request);

namespace {

// Throws once, from the print of the first text that contains the trigger; prints as usual
// after that, so that the report of the exception can be read.
class ThrowingFrontEnd : public mvk::test::ScriptedFrontEnd {
public:
    explicit ThrowingFrontEnd(std::string trigger) : trigger_(std::move(trigger)) {}
    void print(std::string_view text) override {
        // The flag is tested first, so only one print ever throws; every later print, the error
        // report included, goes through to the base class and can be read from output().
        if (!thrown_ && text.find(trigger_) != std::string_view::npos) {
            thrown_ = true;
            throw std::runtime_error("the front end broke");
        }
        ScriptedFrontEnd::print(text);
    }
    bool thrown() const { return thrown_; }

private:
    std::string trigger_;
    bool thrown_ = false;
};

// Whatever code is set, ZTInvokeSubroutine answers RTERROR, yet the entry still answers kRetOK to
// kInvkSubrMsg. For example, code 7 gives RTERROR and then kRetOK.
TEST(Entry, EveryMessageAnswersOkAndExternalFunctionsAnswerRTERROR) {
    mvk::test::ScriptedFrontEnd frontEnd;
    for (int code : {-1, 0, 7, 12345}) {
        mvk::setCurrentFunCode(code);
        EXPECT_EQ(ZTInvokeSubroutine(), RTERROR) << code;
        EXPECT_EQ(acrxEntryPoint(AcRx::kInvkSubrMsg, nullptr), AcRx::kRetOK);
    }
    for (auto msg : {AcRx::kLoadDwgMsg, AcRx::kUnloadDwgMsg, AcRx::kCfgMsg, AcRx::kQuitMsg})
        EXPECT_EQ(acrxEntryPoint(msg, nullptr), AcRx::kRetOK);
    // None of these messages creates the global state, so the pointer must still be null after all
    // of them.
    EXPECT_EQ(g_pKazGlobal, nullptr) << "no message but init creates the global state";
}

// Init must fill moduleFolder with a path ending in '/'. Unload must delete the global state and
// remove both commands, not only MORVEK.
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

TEST(Entry, AnExceptionInTheStartIsReportedAndLeavesNothingBehind) {
    // The trigger matches the banner, so the throw comes from the banner's print during init,
    // after the commands are registered. The later checks show that registration is undone.
    ThrowingFrontEnd frontEnd(">>KAZ Coupling Library Program");
    EXPECT_EQ(acrxEntryPoint(AcRx::kInitAppMsg, nullptr), AcRx::kRetError);
    EXPECT_TRUE(frontEnd.thrown());
    // The report is "\nERROR : ", the function name, " failed: " and the exception's what().
    EXPECT_NE(frontEnd.output().find("\nERROR : acrxEntryPoint failed: the front end broke"),
              std::string::npos)
        << frontEnd.output();
    EXPECT_EQ(g_pKazGlobal, nullptr);
    EXPECT_EQ(acedRegCmds->lookupGlobalCmd("MORVEK"), nullptr);
    EXPECT_EQ(acedRegCmds->lookupGlobalCmd("KAZHELP"), nullptr);
}

TEST(Entry, AnExceptionInABatchDrawingFailsItAndPutsTheSettingsBack) {
    const char* bin = std::getenv("MORVEK_BIN");
    // MORVEK_BIN must name the folder holding the built catalogue, or the test stops here.
    ASSERT_NE(bin, nullptr);
    mvk::test::TempFolder folder;
    std::filesystem::copy_file(std::string(bin) + "/MORVEK.DAX", folder.file("MORVEK.DAX"));
    ThrowingFrontEnd frontEnd("Failed to open Block Table");
    ZTKazGlobal global;
    g_pKazGlobal = &global;
    ASSERT_EQ(global.StartupIn(folder.folder()), 0) << frontEnd.output();
    // These are saved after a successful start, so the checks after the failed draw compare
    // against the state before the call.
    const int options = global.options;
    LCKazSeries* current = global.currentSeries;
    // No drawing is open: opening model space fails, and its message throws.
    acDocManager->closeAll();
    ZTDrawRequest request{"HC16C3-6", 1, 1, kOptMirror, kOptCenterLines, 1, 30.0};
    // The failed drawing answers 1 and the report names ztDrawSpec. Options and the series come
    // back unchanged, and the view, base side and angle read 0.
    EXPECT_EQ(ztDrawSpec(&request), 1);
    EXPECT_TRUE(frontEnd.thrown());
    EXPECT_NE(frontEnd.output().find("\nERROR : ztDrawSpec failed: the front end broke"), std::string::npos)
        << frontEnd.output();
    EXPECT_EQ(global.options, options);
    EXPECT_EQ(global.viewSelection, 0);
    EXPECT_EQ(global.baseAtRight, 0);
    EXPECT_EQ(global.drawAngle, 0.0);
    EXPECT_EQ(global.currentSeries, current);
    g_pKazGlobal = nullptr;
}

TEST(Entry, GuardedCallReportsWhatEscapedAndReturnsTheFailure) {
    // It is static so the captureless lambda can reach it without a capture.
    static std::string reported;
    const ZTExceptionReport record = [](const std::string& message) { reported = message; };
    struct Case {
        std::function<int()> body;
        int result;
        const char* message;
    } cases[] = {
        {[] { return 7; }, 7, ""},
        {[]() -> int { throw std::invalid_argument("bad spec"); }, -1, "f failed: bad spec"},
        {[]() -> int { throw std::bad_alloc(); }, -1, "f failed: out of memory"},
        {[]() -> int { throw 42; }, -1, "f failed: an unknown exception"},
    };
    for (const Case& c : cases) {
        reported.clear();
        // A normal return passes through unchanged and reports nothing, so the expected message
        // for that case is "".
        EXPECT_EQ(ZTGuardedCall("f", -1, record, c.body), c.result) << c.message;
        EXPECT_EQ(reported, c.message);
    }
    // A report that throws itself still ends in the failure value.
    const ZTExceptionReport broken = [](const std::string&) { throw std::runtime_error("no output"); };
    EXPECT_EQ(ZTGuardedCall("f", -1, broken, []() -> int { throw std::runtime_error("x"); }), -1);
}

// A command that throws is reported on the command line when the host calls it, and the host
// goes on: no exception crosses the host's plain function pointer.
TEST(Entry, ARegisteredCommandThatThrowsIsReportedAndGoesNoFurther) {
    mvk::test::ScriptedFrontEnd frontEnd;
    // It is static for the captureless command lambdas and reset because the test may run more
    // than once in a process.
    static int calls = 0;
    calls = 0;
    ASSERT_EQ(ZTRegisterCommand(
                  kZTCommandGroup, "THROWER", "THROWER", 0,
                  [] {
                      ++calls;
                      throw std::runtime_error("the drawing broke");
                  },
                  -1),
              Acad::eOk);
    ASSERT_EQ(ZTRegisterCommand(
                  kZTCommandGroup, "QUIET", "QUIET", 0, [] { ++calls; }, -1),
              Acad::eOk);
    for (const char* name : {"THROWER", "QUIET"}) {
        const AcEdCommand* command = acedRegCmds->lookupCmd(name);
        ASSERT_NE(command, nullptr) << name;
        // The host calls the plain function pointer. The throwing command must not let its
        // exception out, and the quiet one must report nothing.
        EXPECT_NO_THROW(command->function()) << name;
    }
    // The count of 2 shows that both bodies ran, the throwing one included, before its report.
    EXPECT_EQ(calls, 2);
    EXPECT_NE(frontEnd.output().find("\nERROR : THROWER failed: the drawing broke"), std::string::npos)
        << frontEnd.output();
    EXPECT_EQ(frontEnd.output().find("QUIET failed"), std::string::npos) << frontEnd.output();
    // Removing the commands leaves THROWER unregistered, so later tests start without it.
    ZTRemoveCommands();
    EXPECT_EQ(acedRegCmds->lookupCmd("THROWER"), nullptr);
}

}  // namespace
