// Every file morvek and the plug-in read, as users reach them: a named pipe in the file's place
// is refused at once with a message naming it, and nothing waits on it. Each run has a time
// limit (timeout), so that a reader that waits fails the test instead of hanging it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/run_command.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using mvk::test::runCommand;
using mvk::test::TempFolder;

std::string bin() {
    const char* b = std::getenv("MORVEK_BIN");
    return b ? std::string(b) : std::string(".");
}

std::string quoted(const std::string& s) {
    return "'" + s + "'";
}

constexpr int kTimedOut = 124;  // timeout's status when it had to end the command

TEST(MorvekInputFiles, ANamedPipeInPlaceOfAnyFileIsRefusedWithItsName) {
    TempFolder folder;
    struct Case {
        const char* name;
        const char* file;  // replaced by a named pipe: in the plug-in's folder, or the user's settings
        std::string script;
        std::string args;  // what morvek is run with, after the plug-in and the script
    };
    const std::string pipe = "@PIPE@";
    const Case cases[] = {
        {"a drawing at start", "drawing.dxf", "QUIT\n", "--no-plugin " + pipe},
        {"a drawing opened", "drawing.dxf", "OPEN " + pipe + "\nQUIT\n", "--no-plugin"},
        {"the catalogue", "MORVEK.DAX", "QUIT\n", ""},
        {"the shipped settings", "MORVEK.INI", "QUIT\n", ""},
        {"the user's settings", "user/morvek/MORVEK.INI", "QUIT\n", ""},
        {"the maker's data", "MAKER.INI", "MORVEK\nS\nabout\nCancel\nCancel\nX\nQUIT\n", ""},
        {"the menu file", "MORVEK.MNS", "QUIT\n", ""},
        {"the help", "MORVEK.chm", "KAZHELP\nQUIT\n", ""},
        {"the linetype file", "acadiso.lin", "MORVEK\n0,0\n\nX\nQUIT\n", "--support @FOLDER@"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The plug-in and its files in a folder of their own, one named pipe among them.
        const fs::path plugin = fs::path(folder.folder()) / std::to_string(++n);
        fs::create_directories(plugin / "user" / "morvek");
        for (const char* file : {"ZTMorvek.so", "MORVEK.DAX", "MORVEK.INI", "MAKER.INI", "MORVEK.MNS",
                                 "MORVEK.chm", "acadiso.lin"})
            fs::copy_file(bin() + "/" + file, plugin / file);
        const std::string path = (plugin / c.file).string();
        fs::remove(path);
        ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
        auto fill = [&](std::string text) {
            for (std::size_t at; (at = text.find(pipe)) != std::string::npos;)
                text.replace(at, pipe.size(), path);
            for (std::size_t at; (at = text.find("@FOLDER@")) != std::string::npos;)
                text.replace(at, 8, plugin.string());
            return text;
        };
        folder.write("s.scr", fill(c.script));
        auto r = runCommand("XDG_CONFIG_HOME=" + quoted((plugin / "user").string()) + " timeout -k 5 60 " +
                            bin() + "/morvek --text --plugin " + quoted((plugin / "ZTMorvek.so").string()) +
                            " -s " + quoted(folder.file("s.scr")) + " " + fill(c.args) + " </dev/null");
        ASSERT_NE(r.exitCode, kTimedOut) << "morvek waits on the named pipe\n" << r.output;
        EXPECT_NE(r.output.find(path + " is not a regular file (a named pipe)"), std::string::npos)
            << r.output;
        struct stat st {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "the named pipe was replaced";
    }
}

// The batch commands that read a drawing, and a device in a drawing's place.
TEST(MorvekInputFiles, DrawIntoAndAuditRefuseWhatIsNoRegularFile) {
    TempFolder folder;
    const std::string pipe = folder.file("pipe.dxf");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    struct Case {
        std::string command;
        std::string said;
    };
    const Case cases[] = {
        {"draw HC16C3-6 -o " + quoted(folder.file("out.dxf")) + " --into " + quoted(pipe),
         "morvek draw: error: can't open " + pipe + ": " + pipe + " is not a regular file (a named pipe)\n"},
        {"draw HC16C3-6 -o " + quoted(folder.file("out.dxf")) + " --into /dev/zero",
         "morvek draw: error: can't open /dev/zero: /dev/zero is not a regular file (a character device)\n"},
        {"audit " + quoted(pipe),
         "morvek audit: error: can't open " + pipe + ": " + pipe + " is not a regular file (a named pipe)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        auto r = runCommand("timeout -k 5 60 " + bin() + "/morvek " + c.command + " </dev/null");
        ASSERT_NE(r.exitCode, kTimedOut) << "morvek waits on the file\n" << r.output;
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.output, c.said);
    }
    EXPECT_FALSE(fs::exists(folder.file("out.dxf")));
}

}  // namespace
