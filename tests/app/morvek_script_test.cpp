// The host application end to end: `morvek -s SCRIPT` as a user runs it, with the real plug-in.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/damaged_help.h"
#include "tests/support/dxf_audit.h"
#include "tests/support/locale.h"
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

// The plug-in's pull-down menu at the command line: MENU lists the bar and a menu's items, and
// choosing an item types its macro, which runs as the same typed command would.
TEST_F(Script, MenuItemsTypeTheirMacrosAsTheCommandLineWould) {
    RunResult typed = runScript("MORVEK\n100,50\n30\nSAVE " + dir + "/typed.dxf\n");
    ASSERT_EQ(typed.exitCode, 0) << typed.output;
    // MENU MORVEK lists the items with the numbers that choose them, separators not counted, and
    // ends there: the next line is a command again.
    RunResult r =
        runScript("MENU\n\nMENU MORVEK\nMENU MORVEK 1\n100,50\n30\nSAVE " + dir + "/menu.dxf\nMENU 1 3\n");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("\n   1  MORVEK"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("\nMORVEK\n   1  Place a coupling...          ^C^C_MORVEK\n      ----\n"
                            "   2  Help                         ^C^C_KAZHELP\n"
                            "   3  About MORVEK...              ^C^C_KAZHELP\nCommand: MENU MORVEK 1"),
              std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find(": MORVEK 1\nCommand: MORVEK"), std::string::npos) << r.output;
    // A number past the items or a menu that is not there is a failed command.
    using Failing = std::pair<const char*, const char*>;
    for (const auto& [line, message] : {Failing{"MENU MORVEK 4", "The menu MORVEK has no item 4 to choose."},
                                        Failing{"MENU MORVEK 0", "The menu MORVEK has no item 0 to choose."},
                                        Failing{"MENU NOPE", "There is no menu \"NOPE\" on the menu bar."}}) {
        RunResult failed = runScript(std::string(line) + "\n");
        EXPECT_EQ(failed.exitCode, 1) << failed.output;
        EXPECT_NE(failed.output.find(message), std::string::npos) << failed.output;
    }
    EXPECT_NE(
        r.output.find(
            "Command: KAZHELP\n[Help /CONTENTS/about.htm]\nContents\n\nMORVEK \u2013 KAZ Coupling Library"),
        std::string::npos)
        << r.output;
    std::ifstream a(dir + "/typed.dxf", std::ios::binary), b(dir + "/menu.dxf", std::ios::binary);
    std::string typedDxf((std::istreambuf_iterator<char>(a)), {}),
        menuDxf((std::istreambuf_iterator<char>(b)), {});
    EXPECT_FALSE(menuDxf.empty());
    EXPECT_EQ(typedDxf, menuDxf) << "the menu item drew something else than the typed command";
}

// KAZHELP in a script prints the page and asks nothing: the script's next line is the next command,
// not a link to follow. The locale picks the language of the page.
TEST_F(Script, KazhelpPrintsThePageAndTheNextLineIsACommand) {
    struct Case {
        const char* lang;
        const char* page;
    } cases[] = {
        {"C.UTF-8", "[Help /CONTENTS/about.htm]\nContents\n\nMORVEK \u2013 KAZ Coupling Library"},
        {"ko_KR.UTF-8",
         "[Help /ko/CONTENTS/about.htm]\n\xeb\xaa\xa9\xec\xb0\xa8\n\nMORVEK \u2013 KAZ"},  // 목차
    };
    for (const Case& c : cases) {
        std::filesystem::remove(dir + "/after.dxf");
        folder.write("test.scr", "KAZHELP\nSAVE " + dir + "/after.dxf\n");
        RunResult r = mvk::test::runCommand("LC_ALL= LC_MESSAGES= LANG=" + std::string(c.lang) + " " + bin() +
                                            "/morvek -s " + folder.file("test.scr") + " </dev/null");
        EXPECT_EQ(r.exitCode, 0) << r.output;
        EXPECT_NE(r.output.find(c.page), std::string::npos) << r.output;
        EXPECT_EQ(r.output.find("Link to follow"), std::string::npos) << r.output;
        EXPECT_TRUE(std::filesystem::exists(dir + "/after.dxf")) << r.output;
    }
}

// A command that fails ends the script there: nothing after it runs, so that a SAVE never writes
// an empty drawing over a file whose OPEN failed, and the exit status says so.
TEST_F(Script, AFailedCommandStopsTheScriptAndLeavesTheFilesAlone) {
    const std::string kept = "  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n 10\nx\n  0\nENDSEC\n  0\nEOF\n";
    struct Case {
        std::string line;     // the failing line, line 2 of the script
        std::string message;  // what it says
    } cases[] = {
        {"FROBNICATE", "Unknown command \"FROBNICATE\".  Type HELP for a list of commands."},
        {"SAVE " + dir + "/no/such/dir/x.dxf", "Can't save"},
        {"OPEN " + dir + "/v.dxf", "Can't open " + dir + "/v.dxf"},
        {"OPEN " + dir + "/missing.dxf", "Can't open " + dir + "/missing.dxf"},
        {"MORVEK\nnot-a-point", "Invalid point or angle, or option keyword required."},
        {"MENU NOPE", "There is no menu \"NOPE\" on the menu bar."},
        {"ZOOM 2", "Can't zoom: there is no drawing view here (morvek --window has one)."},
    };
    for (const Case& c : cases) {
        folder.write("v.dxf", kept);  // a drawing that cannot be read, but is somebody's
        RunResult r =
            runScript("NEW\n" + c.line + "\nSAVE " + dir + "/v.dxf\nY\nSAVE " + dir + "/after.dxf\n");
        EXPECT_EQ(r.exitCode, 1) << c.line << "\n" << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << c.line << "\n" << r.output;
        const int failedLine = c.line.find('\n') == std::string::npos ? 2 : 3;
        EXPECT_NE(r.output.find("test.scr, line " + std::to_string(failedLine) +
                                ": that line failed; the script stops there."),
                  std::string::npos)
            << c.line << "\n"
            << r.output;
        EXPECT_EQ(folder.read("v.dxf"), kept) << c.line << ": the file was written over";
        EXPECT_FALSE(std::filesystem::exists(dir + "/after.dxf")) << c.line;
    }
}

// A help file damaged, cut short, empty, of random bytes, a folder or missing: KAZHELP fails with
// a message naming the file and its damage, and the script stops there with exit status 1. morvek
// itself ends as after any failed command: whatever the file does to its reader stays in the
// reader's process.
TEST_F(Script, KazhelpWithADamagedHelpFileFailsAsACommand) {
    const auto cases = mvk::test::damagedHelpFiles(mvk::test::TempFolder::readFile(bin() + "/MORVEK.chm"));
    ASSERT_FALSE(cases.empty());
    mvk::test::TempFolder plugins;
    const std::string plugin = mvk::test::pluginFolder(plugins, bin());
    for (const auto& c : cases) {
        mvk::test::placeDamagedHelp(c, plugins.file("MORVEK.chm"));
        RunResult r =
            runScript("MORVEK\n100,50\n30\nKAZHELP\nSAVE " + dir + "/after.dxf\n", "--plugin " + plugin);
        EXPECT_EQ(r.exitCode, 1) << c.name << "\n" << r.output;
        EXPECT_NE(r.output.find("Command: KAZHELP\nCan't show the help: "), std::string::npos)
            << c.name << "\n"
            << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << c.name << "\n" << r.output;
        EXPECT_NE(r.output.find("test.scr, line 4: that line failed; the script stops there."),
                  std::string::npos)
            << c.name << "\n"
            << r.output;
        EXPECT_FALSE(std::filesystem::exists(dir + "/after.dxf")) << c.name;
    }
}

// SAVE asks before it replaces a file that is not the drawing's own; a script answers on the next
// line, and a script that did not expect the question stops without writing.
TEST_F(Script, SaveAsksBeforeReplacingAnotherFile) {
    const std::string theirs = "not ours\n";
    struct Case {
        std::string answer;  // the line after SAVE
        int exitCode;
        bool replaced;
        const char* message;
    } cases[] = {
        {"Y", 0, true, "Saved"},
        {"yes", 0, true, "Saved"},
        {"N", 0, false, "is left as it was"},
        {"", 0, false, "is left as it was"},
        {"SAVE " + dir + "/other.dxf", 1, false, "Answer Y (replace"},
    };
    for (const Case& c : cases) {
        folder.write("theirs.dxf", theirs);
        RunResult r = runScript("SAVE " + dir + "/theirs.dxf\n" + c.answer + "\n");
        EXPECT_EQ(r.exitCode, c.exitCode) << c.answer << "\n" << r.output;
        EXPECT_NE(r.output.find(dir + "/theirs.dxf already exists. Replace it? [Yes/No] <No>: "),
                  std::string::npos)
            << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << c.answer << "\n" << r.output;
        EXPECT_EQ(folder.read("theirs.dxf") != theirs, c.replaced) << c.answer;
        EXPECT_FALSE(std::filesystem::exists(dir + "/other.dxf")) << c.answer;
    }
    // The question comes at the end of a script too: nobody answers, nothing is written.
    folder.write("theirs.dxf", theirs);
    RunResult r = runScript("SAVE " + dir + "/theirs.dxf\n");
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_EQ(folder.read("theirs.dxf"), theirs);
    // The drawing's own file is saved over without a question.
    r = runScript("SAVE " + dir + "/own.dxf\nMORVEK\n0,0\n0\nSAVE " + dir + "/own.dxf\nSAVE\n\n");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(r.output.find("already exists"), std::string::npos) << r.output;
    EXPECT_EQ(countOf(r.output, "Saved " + dir + "/own.dxf."), 3) << r.output;
}

TEST_F(Script, HelpListsHostAndPlugInCommands) {
    RunResult r = runScript("HELP\n");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    for (const char* part :
         {"NEW", "SAVE", "QUIT", "APPLOAD", "APPUNLOAD", "MORVEK", "KAZHELP", "(group ZTZT_APP)"})
        EXPECT_NE(r.output.find(part), std::string::npos) << part;
}

TEST_F(Script, UnloadRunsTheShutDownAndRemovesTheCommands) {
    RunResult r =
        runScript("APPUNLOAD ZTMorvek\nAPPLOAD " + bin() + "/ZTMorvek.so\nAPPUNLOAD ZTMorvek\nMORVEK\n");
    EXPECT_EQ(r.exitCode, 1) << "the MORVEK after the unload is unknown\n" << r.output;
    EXPECT_NE(r.output.find("ZTMorvek unloaded."), std::string::npos) << r.output;
    EXPECT_EQ(countOf(r.output, "Unknown command \"MORVEK\""), 1) << r.output;
    EXPECT_EQ(countOf(r.output, ">>KAZ Coupling Library Program ..."), 2);
}

TEST_F(Script, PluginOptionPicksTheBuildOfAHostRelease) {
    struct Case {
        std::string option;
        const char* app;     // the library that was loaded, by the name APPUNLOAD takes
        const char* banner;  // its banner
    } cases[] = {
        {"", "ZTMorvek", ">>KAZ Coupling Library Program ..."},
        {"--plugin R14", "ZTMorvekR14", ">>KAZ-Coupling Library Program ..."},
        {"--plugin=r15", "ZTMorvek", ">>KAZ Coupling Library Program ..."},
        {"--plugin R16", "ZTMorvekR16", ">>KAZ Coupling Library Program ..."},
        {"--plugin " + bin() + "/ZTMorvekR16.so", "ZTMorvekR16", ">>KAZ Coupling Library Program ..."},
    };
    for (const Case& c : cases) {
        RunResult r = runScript(std::string("APPUNLOAD ") + c.app + "\n", c.option);
        EXPECT_EQ(r.exitCode, 0) << c.option << "\n" << r.output;
        EXPECT_NE(r.output.find(std::string(c.app) + " unloaded."), std::string::npos) << c.option << "\n"
                                                                                       << r.output;
        EXPECT_EQ(countOf(r.output, c.banner), 1) << c.option << "\n" << r.output;
    }
}

TEST_F(Script, CancelTokenAndEndOfScriptInsideAPrompt) {
    RunResult r = runScript("SAVE\n^C\nNEW\nSAVE\n");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("*Cancel*"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("Drawing2 is the current drawing."), std::string::npos);
}

TEST(Morvek, BadStartsSayWhy) {
    mvk::test::TempFolder folder;
    folder.write("empty.scr", "");
    struct Case {
        std::string args;
        int exitCode;
        const char* message;
    } cases[] = {
        {"-s /no/such/script.scr", 1, "morvek: error: can't open the script \"/no/such/script.scr\""},
        {"-s " + folder.folder(), 1, "is a folder; give a script file."},
        {"-s /dev/zero", 1, "is not a regular file"},
        {"--plugin /no/such/plugin.so -s " + folder.file("empty.scr"), 1,
         "Can't load the application /no/such/plugin.so"},
        {"--plugin=/no/such/plugin.so -s " + folder.file("empty.scr"), 1,
         "Can't load the application /no/such/plugin.so"},
        {"--bogus", 2, "morvek: error: unknown argument \"--bogus\""},
        {"-s", 2, "morvek: error: -s needs a value"},
        {"--plugin=", 2, "morvek: error: --plugin needs a value"},
        {"--support", 2, "morvek: error: --support needs a value"},
        {"--no-plugin=yes", 2, "unknown argument \"--no-plugin=yes\""},
        {"\"$(printf '\\055-\\033[31mred')\"", 2, "unknown argument \"--^[[31mred\""},
    };
    for (const auto& c : cases) {
        RunResult r = mvk::test::runCommandApart("timeout 20 " + bin() + "/morvek " + c.args + " </dev/null");
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args << "\n" << r.output << r.errors;
        EXPECT_NE(r.errors.find(c.message), std::string::npos) << c.args << "\n" << r.errors;
        EXPECT_EQ(r.output.find(c.message[0] ? c.message : "\x01"), std::string::npos)
            << c.args << ": errors go to standard error only\n"
            << r.output;
        EXPECT_EQ(r.errors.find('\x1b'), std::string::npos) << "no raw control characters";
    }
}

TEST(Morvek, VersionAndHelp) {
    RunResult version = morvek("--version");
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.output.rfind("morvek ", 0), 0u) << version.output;
    RunResult help = morvek("--help");
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.output.find("--version"), std::string::npos) << help.output;
}

TEST_F(Script, ErrorsGoToStandardErrorAndTheRestToStandardOutput) {
    folder.write("test.scr", "SAVE " + dir + "/ok.dxf\nFROBNICATE\n");
    RunResult r = mvk::test::runCommandApart(bin() + "/morvek -s " + folder.file("test.scr") + " </dev/null");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.errors.find("Unknown command \"FROBNICATE\""), std::string::npos) << r.errors;
    EXPECT_NE(r.errors.find("line 2: that line failed; the script stops there."), std::string::npos)
        << r.errors;
    EXPECT_EQ(r.output.find("Unknown command"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("Saved " + dir + "/ok.dxf."), std::string::npos) << r.output;
    EXPECT_NE(r.output.find(">>KAZ Coupling Library Program ..."), std::string::npos) << r.output;
}

// SAVE takes a file name: quotes go, a missing extension becomes .dxf, folders and formats it
// cannot write are refused with a message and nothing is written.
TEST_F(Script, SaveNamesAreCheckedBeforeAnythingIsWritten) {
    std::filesystem::create_directory(dir + "/sub");
    folder.write("test.scr", "");
    struct Case {
        std::string answer;
        int exitCode;
        const char* message;  // in the output
        std::string written;  // the file that must exist afterwards ("" for none)
    } cases[] = {
        {dir + "/sub", 1, "is a folder: give the name of the file to save", ""},
        {dir + "/sub/", 1, "is a folder", ""},
        {"\"" + dir + "/sub\"", 1, "is a folder", ""},
        {".", 1, "is a folder", ""},
        {"..", 1, "is a folder", ""},
        {"/", 1, "is a folder", ""},
        {dir + "/pic.bmp", 1,
         "Can't save as .bmp: SAVE writes .dxf (the drawing) or .svg, .png or .pdf (a picture of it).", ""},
        {dir + "/pic.png", 0, "Saved", dir + "/pic.png"},
        {dir + "/pic.PDF", 0, "Saved", dir + "/pic.PDF"},
        {"\"" + dir + "/a b.dxf\"", 0, "Saved", dir + "/a b.dxf"},
        {"\"" + dir + "/quoted\"", 0, "Saved", dir + "/quoted.dxf"},
        {dir + "/plain", 0, "Saved", dir + "/plain.dxf"},
        {dir + "/Pic.SVG", 0, "Saved", dir + "/Pic.SVG"},
        {dir + "/v1.2.dxf", 0, "Saved", dir + "/v1.2.dxf"},
    };
    for (const auto& c : cases) {
        const auto before = std::distance(std::filesystem::directory_iterator(dir), {});
        RunResult r = runScript("SAVE " + c.answer + "\n");
        EXPECT_EQ(r.exitCode, c.exitCode) << c.answer << "\n" << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << c.answer << "\n" << r.output;
        const auto after = std::distance(std::filesystem::directory_iterator(dir), {});
        if (c.written.empty()) {
            EXPECT_EQ(after, before) << c.answer << ": nothing is written";
        } else {
            EXPECT_TRUE(std::filesystem::is_regular_file(c.written)) << c.answer;
        }
    }
    for (const char* never : {"/sub.dxf", "/sub/.dxf", "/pic.png.dxf", "/pic.bmp"})
        EXPECT_FALSE(std::filesystem::exists(dir + never)) << never;
    EXPECT_FALSE(std::filesystem::exists("..dxf"));
    EXPECT_FALSE(std::filesystem::exists("/.dxf"));
}

// A script's lines are bounded and whole: a NUL byte or an overlong line ends the script with
// an error that names the line, and nothing of that line runs.
TEST_F(Script, UnreadableLinesEndTheScriptWithAnError) {
    struct Case {
        std::string text;
        const char* message;
    } cases[] = {
        {"NEW\nSAVE " + dir + "/a" + std::string(1, '\0') + "x.dxf\nSAVE " + dir + "/after.dxf\n",
         "test.scr line 2 holds a NUL byte; the input ends there."},
        {"NEW\n; comment\nSAVE " + dir + "/" + std::string(5000, 'l') + ".dxf\nSAVE " + dir + "/after.dxf\n",
         "test.scr line 3 is longer than 4096 bytes; the input ends there."},
    };
    for (const auto& c : cases) {
        folder.write("test.scr", c.text);
        RunResult r = mvk::test::runCommandApart("timeout 20 " + bin() + "/morvek -s " +
                                                 folder.file("test.scr") + " </dev/null");
        EXPECT_EQ(r.exitCode, 1) << r.output << r.errors;
        EXPECT_NE(r.errors.find(c.message), std::string::npos) << r.errors;
        EXPECT_FALSE(std::filesystem::exists(dir + "/a.dxf"));
        EXPECT_FALSE(std::filesystem::exists(dir + "/after.dxf")) << "the script ends at the bad line";
    }
}

// An answer a prompt refuses is a failed command in a script: the prompt does not take the
// script's next lines as more tries, and nothing after the refused line runs. Absurd angles are
// refused where they are typed; Shift outside a placement is passed over.
TEST_F(Script, ARefusedAnswerStopsTheScript) {
    struct Case {
        std::string lines;  // after MORVEK
        int line;           // the refused line
        const char* message;
    } cases[] = {
        {"not-a-point\n0,0\n30", 3, "Invalid point or angle, or option keyword required."},
        {"0,0\n1e308\n30", 4, "An angle must lie between -1000000 and 1000000 degrees."},
        {"0,0\nnan\n30", 4, "Invalid point or angle"},
        // The selection dialog's text form: a value it refuses keeps its field in the window, but
        // in a script it is the end.
        {"S\nleft -5\nOK\n0,0\n", 4, ""},
        {"S\nsize -1\nOK\n0,0\n", 4, ""},
        {"S\nwobble 3\nOK\n0,0\n", 4, "No field or button \"wobble\""},
    };
    for (const Case& c : cases) {
        RunResult r = runScript("<SHIFT>\nMORVEK\n" + c.lines + "\nSAVE " + dir + "/placed.dxf\n");
        EXPECT_EQ(r.exitCode, 1) << c.lines << "\n" << r.output;
        EXPECT_EQ(r.output.find("Unknown command"), std::string::npos) << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
        EXPECT_NE(r.output.find("test.scr, line " + std::to_string(c.line) + ": that line failed"),
                  std::string::npos)
            << c.lines << "\n"
            << r.output;
        EXPECT_FALSE(std::filesystem::exists(dir + "/placed.dxf")) << c.lines << "\n" << r.output;
    }

    RunResult clean = runScript("MORVEK\n0,0\n30\nSAVE " + dir + "/clean.dxf\n");
    EXPECT_EQ(clean.exitCode, 0) << clean.output;
}

// Scripts never ask: CLOSE and QUIT drop unsaved changes as CAD scripts do.
TEST_F(Script, ScriptsCloseAndQuitWithoutAsking) {
    RunResult r = runScript("MORVEK\n0,0\n0\nCLOSE\nMORVEK\n0,0\n0\nQUIT\n");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(r.output.find("Discard"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("Drawing1 closed."), std::string::npos) << r.output;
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
        {"DC25CS5-5 -o " + folder.file("x.dxf"), 1,
         "The catalogue has no DC25CS. Size 25 comes in the styles A B C SA SB SC."},
        {"NOPE -o " + folder.file("x.dxf"), 2, "is not a spec code"},
        {"HC16C --view up", 2, "--view takes front, left or right"},
        {"HC16C --option sparkle", 2, "unknown option \"sparkle\""},
        {"HC16C -o x.bmp", 2, "-o takes a .dxf, .svg, .png or .pdf file"},
        {"HC16C3-5 --size 640x320 -o " + folder.file("small.png"), 0, "Saved"},
        {"HC16C3-5 -o " + folder.file("sheet.pdf"), 0, "Saved"},
        {"HC16C --size 0 -o " + folder.file("x.png"), 2,
         "--size takes a width, or WIDTHxHEIGHT, of 1 to 20000"},
        {"HC16C --size 640x-3 -o " + folder.file("x.png"), 2, "--size takes a width"},
        {"HC16C --size 99999 -o " + folder.file("x.png"), 2, "--size takes a width"},
        {"HC16C --size 20000x20000 -o " + folder.file("x.png"), 1, "64 million in all"},
        {"HC16C --angle 1e308", 2,
         "--angle 1e308 is too large: an angle lies between -1000000 and 1000000 degrees"},
        {"HC16C --angle nan", 2, "--angle needs a number of degrees"},
        {"HC16C --angle=-inf", 2, "--angle needs a number of degrees"},
        {"HC16C6.350000000001-3", 1,
         "The left bore 6.350000000001 is outside the range of HC16C: 3 to 6.35."},
        {"HC16C3-5 --view=up", 2, "--view takes front, left or right"},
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
    EXPECT_FALSE(std::filesystem::exists(folder.file("x.png")));
    std::string png = mvk::test::TempFolder::readFile(folder.file("small.png"));
    ASSERT_GT(png.size(), 24u);
    EXPECT_EQ(png.substr(1, 3), "PNG");
    // The PNG header's width and height: 640 x 320 as asked.
    auto be32 = [&](std::size_t at) {
        return (unsigned(static_cast<unsigned char>(png[at])) << 24) |
               (unsigned(static_cast<unsigned char>(png[at + 1])) << 16) |
               (unsigned(static_cast<unsigned char>(png[at + 2])) << 8) |
               static_cast<unsigned char>(png[at + 3]);
    };
    EXPECT_EQ(be32(16), 640u);
    EXPECT_EQ(be32(20), 320u);
    EXPECT_EQ(mvk::test::TempFolder::readFile(folder.file("sheet.pdf")).rfind("%PDF", 0), 0u);
}

// On success standard output has the saved file's line and nothing else is printed; the
// plug-in's banner and messages show with --verbose, or when the drawing fails.
TEST(MorvekDraw, PrintsOnlyTheSavedFileUnlessAskedOrFailing) {
    mvk::test::TempFolder folder;
    const std::string out = folder.file("q.dxf");
    RunResult quiet = mvk::test::runCommandApart(bin() +
                                                 "/morvek draw HC16C3-6 --view=left --option=mirror "
                                                 "--angle=30 --output=" +
                                                 out);
    EXPECT_EQ(quiet.exitCode, 0) << quiet.errors;
    EXPECT_EQ(quiet.output, "Saved " + out + ".\n");
    EXPECT_EQ(quiet.errors, "");
    RunResult verbose = mvk::test::runCommandApart(bin() + "/morvek draw HC16C3-6 --verbose -o " + out);
    EXPECT_EQ(verbose.exitCode, 0) << verbose.errors;
    EXPECT_EQ(verbose.output, "Saved " + out + ".\n");
    EXPECT_NE(verbose.errors.find(">>KAZ Coupling Library Program ..."), std::string::npos) << verbose.errors;
    RunResult failing =
        mvk::test::runCommandApart(bin() + "/morvek draw HC16C3-50 -o " + folder.file("f.dxf"));
    EXPECT_EQ(failing.exitCode, 1);
    EXPECT_EQ(failing.output, "");
    EXPECT_NE(failing.errors.find(">>KAZ Coupling Library Program ..."), std::string::npos) << failing.errors;
    EXPECT_NE(failing.errors.find("The right bore 50 is outside the range of HC16C"), std::string::npos);
}

TEST(MorvekDraw, DrawsEveryCouplingTypeFromTheRightHub) {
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
}

}  // namespace

// Drawing and saving never touch the catalogue database: its libraries (and nothing else the
// batch path does not need) stay unloaded, which keeps `morvek draw` quick to start.
TEST(MorvekDraw, LoadsNoLibraryTheBatchPathDoesNotUse) {
    mvk::test::TempFolder folder;
    RunResult run = mvk::test::runCommandApart("LD_DEBUG=libs " + bin() + "/morvek draw HC16C3-6 -o " +
                                               folder.file("x.dxf"));
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    ASSERT_NE(run.errors.find("ZTMorvek.so"), std::string::npos) << "the dynamic loader printed nothing";
    for (const char* library : {"libodbc", "libodbcinst", "libsqlite3", "libltdl"})
        EXPECT_EQ(run.errors.find(library), std::string::npos) << library << " was loaded";
}

namespace {

// The entities of a DXF file as group code / value pairs, without the handles and the links
// made of handles (two drawings made along different paths number their objects differently).
std::vector<std::pair<std::string, std::string>> entitiesOf(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::pair<std::string, std::string>> pairs;
    std::string code, value;
    bool inside = false;
    while (std::getline(in, code) && std::getline(in, value)) {
        auto trim = [](std::string s) {
            s.erase(0, s.find_first_not_of(" \r"));
            s.erase(s.find_last_not_of(" \r") + 1);
            return s;
        };
        code = trim(code);
        value = trim(value);
        if (code == "2" && value == "ENTITIES")
            inside = true;
        else if (inside && code == "0" && value == "ENDSEC")
            break;
        else if (inside && code != "5" && code != "330" && code != "102" && code != "360" && code != "340" &&
                 !(code == "50" && std::abs(std::atof(value.c_str())) < 1e-9))
            pairs.emplace_back(code, value);  // a zero angle is the same as none
    }
    return pairs;
}

// The same pairs, numbers equal within a nanometre (a placement turns the drawing through a
// matrix, which leaves rounding in the last digits).
bool sameEntities(const std::vector<std::pair<std::string, std::string>>& a,
                  const std::vector<std::pair<std::string, std::string>>& b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].first != b[i].first)
            return false;
        const int code = std::atoi(a[i].first.c_str());
        const bool real =
            (code >= 10 && code <= 59) || (code >= 140 && code <= 147) || (code >= 1010 && code <= 1059);
        if (real ? std::abs(std::atof(a[i].second.c_str()) - std::atof(b[i].second.c_str())) > 1e-9
                 : a[i].second != b[i].second)
            return false;
    }
    return true;
}

}  // namespace

// Choosing a coupling in the selection dialog's text form and placing it gives the drawing the
// batch command makes of the same spec code at the same point.
TEST_F(Script, ACouplingChosenInTheDialogIsTheOneDrawnByItsSpecCode) {
    RunResult chosen =
        runScript("MORVEK\nS\nseries JC\nsize 25\nstyle CS\nleft 8\nright 10\nOK\n0,0\n\nSAVE " + dir +
                  "/chosen.dxf\nQUIT\n");
    ASSERT_EQ(chosen.exitCode, 0) << chosen.output;
    EXPECT_NE(chosen.output.find("code: JC25CS8-10"), std::string::npos) << chosen.output;
    RunResult drawn = morvek("draw JC25CS8-10 -o " + dir + "/drawn.dxf");
    ASSERT_EQ(drawn.exitCode, 0) << drawn.output;
    const auto a = entitiesOf(dir + "/chosen.dxf");
    const auto b = entitiesOf(dir + "/drawn.dxf");
    EXPECT_GT(a.size(), 100u);
    EXPECT_TRUE(sameEntities(a, b)) << a.size() << " pairs against " << b.size();
}

namespace {

std::string readWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

// Enter at the angle prompt places the coupling unturned: the very drawing an angle of 0 gives,
// with no trace of a turn by 2 pi in the coordinates or the text rotations.
TEST_F(Script, EnterAtTheAnglePlacesExactlyAsAnAngleOfZero) {
    for (const char* answer : {"0", ""}) {
        const std::string file = dir + (*answer ? "/zero.dxf" : "/enter.dxf");
        RunResult r = runScript("MORVEK\n12.5,-7\n" + std::string(answer) + "\nSAVE " + file + "\nQUIT\n");
        ASSERT_EQ(r.exitCode, 0) << r.output;
    }
    const std::string zero = readWhole(dir + "/zero.dxf");
    ASSERT_FALSE(zero.empty());
    EXPECT_TRUE(zero == readWhole(dir + "/enter.dxf"));
}

namespace {

// A European designer's locale: the catalogue loads whole, a point and an angle typed with a
// decimal point place the coupling exactly there, and the drawing, its picture and the settings
// file are byte for byte the ones written under C.UTF-8, at the terminal and in the window.
TEST(Locale, ADecimalCommaLocaleReadsAndWritesTheSameNumbers) {
    const auto locpath = mvk::test::makeLocaleAvailable("de_DE.UTF-8");
    ASSERT_TRUE(locpath)
        << "the locale de_DE.UTF-8 cannot be made (tools/deps.sh installs the locales package)";
    mvk::test::TempFolder folder;
    auto run = [&](const std::string& name, const std::string& locale, const std::string& mode) {
        std::filesystem::create_directories(folder.file(name + "-config"));
        folder.write(name + ".scr", "MORVEK\nS\nfixed on\nangle 12.5\nOK\n10.5,20.25\nSAVE " +
                                        folder.file(name) + ".dxf\nSAVE " + folder.file(name) +
                                        ".svg\nQUIT\n");
        return mvk::test::runCommand(
            "env LC_ALL=" + locale + " LOCPATH='" + *locpath + "' XDG_CONFIG_HOME='" +
            folder.file(name + "-config") + "' DISPLAY=:0 QT_QPA_PLATFORM=offscreen timeout 120 " + bin() +
            "/morvek " + mode + " -s '" + folder.file(name + ".scr") + "' </dev/null");
    };
    const RunResult reference = run("c", "C.UTF-8", "");
    ASSERT_EQ(reference.exitCode, 0) << reference.output;
    EXPECT_NE(reference.output.find("[정면도 (10.5000, 20.2500)"), std::string::npos) << reference.output;
    const std::string settings = "/morvek/MORVEK.INI";
    EXPECT_NE(folder.read("c-config" + settings).find("Angle=12.5"), std::string::npos);
    for (const char* mode : {"", "--window"}) {
        const std::string name = std::string("de") + mode;
        const RunResult r = run(name, "de_DE.UTF-8", mode);
        EXPECT_EQ(r.exitCode, 0) << mode << "\n" << r.output;
        EXPECT_EQ(r.output.find("is left out"), std::string::npos) << "the catalogue lost records\n"
                                                                   << r.output;
        EXPECT_EQ(folder.read(name + ".dxf"), folder.read("c.dxf")) << mode;
        EXPECT_EQ(folder.read(name + ".svg"), folder.read("c.svg")) << mode;
        EXPECT_EQ(folder.read(name + "-config" + settings), folder.read("c-config" + settings)) << mode;
    }
}

}  // namespace

namespace {

// A menu item whose macro chooses itself would type itself for ever: it is stopped, told, and
// the script ends there instead of hanging.
TEST(Menus, AMacroThatChoosesItselfIsStopped) {
    mvk::test::TempFolder folder;
    for (const char* file : {"ZTMorvek.so", "MORVEK.DAX", "MORVEK.INI", "acadiso.lin"})
        std::filesystem::copy_file(bin() + "/" + file, folder.file(file));
    folder.write(
        "MORVEK.MNS",
        "***MENUGROUP=MORVEK\n***POP1\n**MORVEK\nID_Morvek [&MORVEK]\nID_Again [&Again]^C^CMENU MORVEK 1\n");
    folder.write("s.scr", "MENU MORVEK 1\nSAVE " + folder.file("x.dxf") + "\n");
    const RunResult r =
        mvk::test::runCommand("timeout 60 " + bin() + "/morvek --plugin " + folder.file("ZTMorvek.so") +
                              " -s " + folder.file("s.scr") + " </dev/null");
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_NE(r.output.find("The menu MORVEK item 1 chooses menu items without end"), std::string::npos)
        << r.output;
    EXPECT_FALSE(std::filesystem::exists(folder.file("x.dxf")));
}

}  // namespace

namespace {

std::string withoutSeed(std::string dxf) {
    const std::size_t at = dxf.find("$HANDSEED\n");
    if (at != std::string::npos) {
        std::size_t end = at;
        for (int lines = 0; lines < 3; ++lines)
            end = dxf.find('\n', end) + 1;
        dxf.erase(at, end - at);
    }
    return dxf;
}

// Each command is one step the user can take back and do again, at the terminal and in scripts:
// the drawing saved after UNDO is the one saved before the command (the handle seed aside: an
// undone object's handle is never given out again).
TEST_F(Script, UndoTakesBackWholeCommandsAndRedoDoesThemAgain) {
    RunResult r = runScript(
        "SAVE " + dir + "/empty.dxf\nMORVEK\n0,0\n0\nSAVE " + dir + "/one.dxf\nUNDO\n\nSAVE " + dir +
        "/undone.dxf\nREDO\nSAVE " + dir + "/redone.dxf\nU\nMORVEK\nS\nseries JC\nOK\n100,0\n0\nSAVE " + dir +
        "/second.dxf\nERASE\nL\n\nSAVE " + dir + "/erased.dxf\nU\nSAVE " + dir + "/back.dxf\nU\nU\nU\n");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("MORVEK taken back."), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("MORVEK done again."), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("ERASE taken back."), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("There is nothing to take back."), std::string::npos) << r.output;
    EXPECT_TRUE(withoutSeed(folder.read("undone.dxf")) == withoutSeed(folder.read("empty.dxf")));
    EXPECT_TRUE(folder.read("redone.dxf") == folder.read("one.dxf"));
    EXPECT_TRUE(folder.read("back.dxf") == folder.read("second.dxf"));
    // Only the second coupling is in the drawing: a jaw coupling.
    auto placed = mvk::test::runCommand("/usr/bin/python3 -c \"import ezdxf; d = ezdxf.readfile('" + dir +
                                        "/second.dxf'); print(sorted({t.dxf.text for t in d.modelspace()"
                                        ".query('TEXT')}))\"");
    EXPECT_EQ(placed.output, "['JC20C4-4']\n") << placed.output;
    for (const char* file : {"/second.dxf", "/erased.dxf", "/back.dxf"}) {
        auto audit = mvk::test::auditDxf(dir + file);
        EXPECT_EQ(audit.exitCode, 0) << file << "\n" << audit.output;
    }
}

// ERASE picks as the host's selection prompts do: a point on an entity picks it with its
// coupling's group, a box drawn left to right keeps what lies inside, right to left also what
// it crosses; L the last one drawn, ALL every one.
TEST_F(Script, EraseByPointBoxLastAndAll) {
    struct Case {
        std::string selection;
        std::size_t erased;  // of the two couplings' entities, each coupling one group
    } cases[] = {
        {"L", 1},
        {"ALL", 2},
        {"-100,-100\n-90,-90", 0},    // an empty window
        {"-1000,-1000\n50,1000", 1},  // a window around the first
        {"50,1000\n-1000,-1000", 1},  // drawn the other way: crossing the first
        {"W\n-1000,-1000\n1000,1000", 2},
        {"C\n40,-1\n60,1", 0},
    };
    RunResult base = runScript("MORVEK\n0,0\n0\nMORVEK\n100,0\n0\nSAVE " + dir + "/two.dxf\n");
    ASSERT_EQ(base.exitCode, 0) << base.output;
    auto countOfEntities = [&](const std::string& file) {
        auto r = mvk::test::runCommand("/usr/bin/python3 -c \"import ezdxf; print(len(ezdxf.readfile('" +
                                       file + "').modelspace()))\"");
        return std::stoul(r.output);
    };
    const std::size_t all = countOfEntities(dir + "/two.dxf");
    ASSERT_EQ(all % 2, 0u);
    for (const Case& c : cases) {
        std::filesystem::remove(dir + "/after.dxf");
        RunResult r = runScript("MORVEK\n0,0\n0\nMORVEK\n100,0\n0\nERASE\n" + c.selection + "\n\nSAVE " +
                                dir + "/after.dxf\n");
        ASSERT_EQ(r.exitCode, 0) << c.selection << "\n" << r.output;
        EXPECT_EQ(countOfEntities(dir + "/after.dxf"), all - c.erased * all / 2) << c.selection << "\n"
                                                                                 << r.output;
    }
}

}  // namespace
