// The host application end to end: `morvek -s SCRIPT` as a user runs it, with the real plug-in.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/dxf_audit.h"

namespace {

std::string bin() {
    const char* b = std::getenv("MORVEK_BIN");
    return b ? std::string(b) : std::string(".");
}

struct RunResult {
    int exitCode = -1;
    std::string output;
};

RunResult morvek(const std::string& args) {
    RunResult r;
    FILE* p = popen((bin() + "/morvek " + args + " 2>&1 </dev/null").c_str(), "r");
    if (!p)
        return r;
    std::array<char, 4096> buf;
    std::size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0)
        r.output.append(buf.data(), n);
    int status = pclose(p);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

class Script : public ::testing::Test {
protected:
    void SetUp() override { dir = mvk::test::makeTempDir("script"); }
    void TearDown() override { std::filesystem::remove_all(dir); }
    RunResult runScript(const std::string& text, const std::string& extra = "") {
        std::string path = dir + "/test.scr";
        std::ofstream(path) << text;
        return morvek("-s " + path + " " + extra);
    }
    std::string dir;
};

int countOf(const std::string& text, const std::string& part) {
    int n = 0;
    for (std::size_t pos = text.find(part); pos != std::string::npos; pos = text.find(part, pos + 1))
        ++n;
    return n;
}

TEST_F(Script, SavesADrawingThatPassesTheAudit) {
    RunResult r = runScript("; comment lines are skipped\nsave " + dir + "/a.dxf\nMORVEK\nkazhelp\nSAVE\n" +
                            dir + "/b\nQUIT\nSAVE " + dir + "/never.dxf\n");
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

TEST(MorvekDraw, DrawsEveryCouplingTypeAndRefusesWhatTheCatalogueLacks) {
    const std::string dir = mvk::test::makeTempDir("draw");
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
    std::filesystem::remove_all(dir);
}

}  // namespace
