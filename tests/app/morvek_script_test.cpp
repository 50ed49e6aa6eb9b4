// The host application end to end: `morvek -s SCRIPT` as a user runs it, with the real plug-in.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/dxf_audit.h"
#include "tests/support/run_command.h"
#include "tests/support/temp_folder.h"

namespace {

std::string bin() {
    const char* b = std::getenv("MORVEK_BIN");
    return b ? std::string(b) : std::string(".");
}

using RunResult = mvk::test::CommandResult;
using mvk::test::countOf;

RunResult morvek(const std::string& args) {
    return mvk::test::runCommand(bin() + "/morvek " + args + " </dev/null");
}

class Script : public ::testing::Test {
protected:
    RunResult runScript(const std::string& text, const std::string& extra = "") {
        std::string path = folder.file("test.scr");
        folder.write("test.scr", text);
        return morvek("-s " + path + " " + extra);
    }
    mvk::test::TempFolder folder;
    const std::string dir = folder.folder().substr(0, folder.folder().size() - 1);
};

TEST_F(Script, SavesADrawingThatPassesTheAudit) {
    RunResult r =
        runScript("; comment lines are skipped\nsave " + dir + "/a.dxf\nMORVEK\nX\nkazhelp\nSAVE\n" + dir +
                  "/b\nQUIT\nSAVE " + dir + "/never.dxf\n");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(countOf(r.output, ">>KAZ Coupling Library Program ..."), 1) << r.output;
    EXPECT_EQ(r.output.find("comment lines"), std::string::npos);
    for (const char* file : {"/a.dxf", "/b.dxf"}) {
        auto audit = mvk::test::auditDxf(dir + file);
        EXPECT_EQ(audit.exitCode, 0) << file << "\n" << audit.output;
    }
    EXPECT_FALSE(std::filesystem::exists(dir + "/never.dxf")) << "nothing runs after QUIT";
}

TEST_F(Script, UnknownCommandsAndFailuresAreReportedAndTheScriptGoesOn) {
    RunResult r = runScript("FROBNICATE\nSAVE " + dir + "/no/such/dir/x.dxf\nSAVE " + dir + "/ok.dxf\n");
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_NE(r.output.find("Unknown command \"FROBNICATE\".  Type HELP for a list of commands."),
              std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find("Can't save"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(dir + "/ok.dxf"));
}

TEST_F(Script, HelpListsHostAndPlugInCommands) {
    RunResult r = runScript("HELP\n");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    for (const char* part :
         {"NEW", "SAVE", "QUIT", "APPLOAD", "APPUNLOAD", "MORVEK", "KAZHELP", "(group ZTZT_APP)"})
        EXPECT_NE(r.output.find(part), std::string::npos) << part;
}

TEST_F(Script, UnloadRunsTheShutDownAndRemovesTheCommands) {
    RunResult r = runScript("APPUNLOAD ZTMorvek\nMORVEK\nAPPLOAD " + bin() + "/ZTMorvek.so\nMORVEK\n");
    EXPECT_EQ(r.exitCode, 1) << "the MORVEK between unload and load is unknown\n" << r.output;
    EXPECT_NE(r.output.find("ZTMorvek unloaded."), std::string::npos) << r.output;
    EXPECT_EQ(countOf(r.output, "Unknown command \"MORVEK\""), 1) << r.output;
    EXPECT_EQ(countOf(r.output, ">>KAZ Coupling Library Program ..."), 2);
}

TEST_F(Script, CancelTokenAndEndOfScriptInsideAPrompt) {
    RunResult r = runScript("SAVE\n^C\nNEW\nSAVE\n");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("*Cancel*"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("Drawing2 is the current drawing."), std::string::npos);
}

TEST(Morvek, BadStartsSayWhy) {
    struct Case {
        std::string args;
        int exitCode;
        const char* message;
    } cases[] = {
        {"-s /no/such/script.scr", 1, "Can't open the script \"/no/such/script.scr\""},
        {"--plugin /no/such/plugin.so -s /dev/null", 1, "Can't load the application /no/such/plugin.so"},
        {"--bogus", 2, "unknown argument \"--bogus\""},
        {"-s", 2, "-s needs a value"},
    };
    for (const auto& c : cases) {
        RunResult r = morvek(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args << "\n" << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << c.args << "\n" << r.output;
    }
}

}  // namespace

namespace {

TEST(MorvekCatalogue, RunsThroughThePlugInsPublicFunction) {
    RunResult show = morvek("catalogue show HC16C");
    EXPECT_EQ(show.exitCode, 0) << show.output;
    EXPECT_NE(show.output.find("HC16C"), std::string::npos) << show.output;
    EXPECT_NE(show.output.find("outerDiameter"), std::string::npos) << show.output;
    RunResult wrong = morvek("catalogue frobnicate");
    EXPECT_EQ(wrong.exitCode, 2) << wrong.output;
}

}  // namespace

namespace {

TEST(MorvekDraw, DrawsOneCouplingToDxfOrSvgAndRefusesWhatTheCatalogueLacks) {
    mvk::test::TempFolder folder;
    struct Case {
        std::string args;
        int exitCode;
        const char* message;
    } cases[] = {
        {"HC16C3-5 --view left -o " + folder.file("left.dxf"), 0, "Saved"},
        {"HC16C3-5 --option mirror --option no-bolts --angle 30 -o " + folder.file("front.svg"), 0, "Saved"},
        {"HC16C3-50 -o " + folder.file("x.dxf"), 1, "The right bore 50 is outside the range of HC16C"},
        {"HC99C -o " + folder.file("x.dxf"), 1, "The catalogue has no HC99C."},
        {"NOPE -o " + folder.file("x.dxf"), 2, "is not a spec code"},
        {"HC16C --view up", 2, "--view takes front, left or right"},
        {"HC16C --option sparkle", 2, "unknown option \"sparkle\""},
        {"HC16C -o x.png", 2, "-o takes a .dxf or .svg file"},
    };
    for (const auto& c : cases) {
        RunResult r = morvek("draw " + c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args << "\n" << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << c.args << "\n" << r.output;
    }
    auto audit = mvk::test::auditDxf(folder.file("left.dxf"), true);
    EXPECT_EQ(audit.exitCode, 0) << audit.output;
    EXPECT_NE(audit.output.find("Heli.-Coupling  HC16C3-5"), std::string::npos) << audit.output;
    std::string svg = mvk::test::TempFolder::readFile(folder.file("front.svg"));
    EXPECT_NE(svg.find("<svg"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(folder.file("x.dxf")));
}

TEST(MorvekDraw, DrawsEveryCouplingTypeAndRefusesWhatTheCatalogueLacks) {
    mvk::test::TempFolder folder;
    const std::string dir = folder.folder().substr(0, folder.folder().size() - 1);
    std::string files;
    for (const char* spec : {"HC16C3-4", "JC42CS8-10", "DC25SB5-14", "OC20S4-10"}) {
        const std::string out = dir + "/" + spec + ".dxf";
        RunResult r = morvek(std::string("draw ") + spec + " --base right --option bolts -o " + out);
        EXPECT_EQ(r.exitCode, 0) << spec << "\n" << r.output;
        EXPECT_TRUE(std::filesystem::exists(out)) << spec;
        files += (files.empty() ? "" : "' '") + out;
    }
    auto audit = mvk::test::auditDxf(files);
    EXPECT_EQ(audit.exitCode, 0) << audit.output;
    RunResult missing = morvek("draw DC25CS5-5 -o " + dir + "/no.dxf");
    EXPECT_EQ(missing.exitCode, 1) << missing.output;
    EXPECT_FALSE(std::filesystem::exists(dir + "/no.dxf"));
}

}  // namespace
