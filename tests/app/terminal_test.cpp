// The interactive command line in a real pseudo-terminal: Esc and Ctrl+C cancel a prompt, the
// line editor edits whole (Korean) characters, moves and recalls earlier lines (of this session
// and of the one before), Tab is Shift only while a coupling is placed, unsaved drawings are not
// dropped without asking, and the terminal is put back however morvek ends.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/damaged_help.h"
#include "tests/support/temp_folder.h"

namespace {

std::string morvekPath() {
    const char* b = std::getenv("MORVEK_BIN");
    return (b ? std::string(b) : std::string(".")) + "/morvek";
}

class Terminal {
public:
    // Runs morvek in a new pseudo-terminal, with HOME (and so its history) in `home`. With
    // `thenStty` a shell runs it and prints the terminal's modes (stty -a) when it has ended;
    // otherwise it gets `args`. `environment` sets variables of its own.
    explicit Terminal(const std::string& home, bool thenStty = false,
                      const std::vector<std::string>& args = {},
                      const std::vector<std::pair<std::string, std::string>>& environment = {}) {
        const std::string exe = morvekPath();
        std::vector<char*> argv{const_cast<char*>(exe.c_str())};
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        pid_ = forkpty(&fd_, nullptr, nullptr, nullptr);
        if (pid_ == 0) {
            setenv("HOME", home.c_str(), 1);
            unsetenv("XDG_DATA_HOME");
            setenv("TERM", "xterm", 1);
            // The terminal's command line, also where a display would open the window.
            unsetenv("DISPLAY");
            unsetenv("WAYLAND_DISPLAY");
            unsetenv("QT_QPA_PLATFORM");
            for (const auto& [name, value] : environment)
                setenv(name.c_str(), value.c_str(), 1);
            if (thenStty) {
                const std::string line = "'" + exe + "'; echo; echo MODES; stty -a; echo END";
                execl("/bin/sh", "sh", "-c", line.c_str(), static_cast<char*>(nullptr));
            } else {
                execv(exe.c_str(), argv.data());
            }
            _exit(127);
        }
    }
    ~Terminal() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (fd_ >= 0)
            close(fd_);
    }
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    void type(const std::string& keys) { (void)!write(fd_, keys.data(), keys.size()); }
    // Reads until the text appears after what was waited for before (or 10 s pass).
    bool waitFor(const std::string& text, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
        auto deadline = std::chrono::steady_clock::now() + limit;
        while (screen_.find(text, seen_) == std::string::npos) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            pollfd p{fd_, POLLIN, 0};
            if (poll(&p, 1, 100) <= 0)
                continue;
            char buf[1024];
            ssize_t n = read(fd_, buf, sizeof buf);
            if (n <= 0)
                return false;
            screen_.append(buf, static_cast<std::size_t>(n));
        }
        seen_ = screen_.find(text, seen_) + text.size();
        return true;
    }
    // The exit code, or -1 when the program has not ended within 10 s (it is killed then).
    int exitCode() {
        int status = 0;
        for (int i = 0; i < 100; ++i) {
            pid_t done = waitpid(pid_, &status, WNOHANG);
            if (done == pid_) {
                pid_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            // Keep reading the terminal so that the program never blocks on its output.
            if (!waitFor("\x01never", std::chrono::milliseconds(100)))
                usleep(100000);
        }
        return -1;
    }
    // The morvek process: the terminal's first process, or the shell's child.
    pid_t morvekPid() const {
        std::ifstream children("/proc/" + std::to_string(pid_) + "/task/" + std::to_string(pid_) +
                               "/children");
        pid_t child = 0;
        return (children >> child) ? child : pid_;
    }
    const std::string& screen() const { return screen_; }
    // What was printed after the last text waited for.
    std::string rest() const { return screen_.substr(seen_); }

private:
    int fd_ = -1;
    pid_t pid_ = -1;
    std::string screen_;
    std::size_t seen_ = 0;
};

class TerminalTest : public ::testing::Test {
protected:
    mvk::test::TempFolder home;
    const std::string dir = home.folder().substr(0, home.folder().size() - 1);
};

TEST_F(TerminalTest, EscAndCtrlCCancelAndEnterRepeats) {
    Terminal t(dir);
    ASSERT_TRUE(t.waitFor("Command: ")) << t.screen();
    t.type("save\r");
    ASSERT_TRUE(t.waitFor("Save drawing as <Drawing1.dxf>: ")) << t.screen();
    t.type("\x1b");
    ASSERT_TRUE(t.waitFor("*Cancel*")) << t.screen();
    ASSERT_TRUE(t.waitFor("Command: "));
    t.type("\r");  // Enter repeats SAVE
    ASSERT_TRUE(t.waitFor("Save drawing as")) << t.screen();
    t.type("\x03");
    ASSERT_TRUE(t.waitFor("*Cancel*")) << t.screen();
    ASSERT_TRUE(t.waitFor("Command: "));
    t.type("HELX\x7fP\r");  // Backspace edits the line
    ASSERT_TRUE(t.waitFor("Host commands:")) << t.screen();
    t.type("quit\r");
    EXPECT_EQ(t.exitCode(), 0) << t.screen();
}

TEST_F(TerminalTest, TheLineEditorEditsWholeCharactersMovesAndRemembers) {
    {
        Terminal t(dir);
        ASSERT_TRUE(t.waitFor("Command: ")) << t.screen();
        // Backspace after a Korean character removes all of it.
        t.type("SAVE " + dir + "/\xEA\xB0\x81\x7f" + "b.dxf\r");
        ASSERT_TRUE(t.waitFor("Saved " + dir + "/b.dxf.")) << t.screen();
        // Left moves: "c.dxf" with the cursor moved back 4 and "d" typed is "cd.dxf".
        ASSERT_TRUE(t.waitFor("Command: "));
        t.type("SAVE " + dir + "/c.dxf\x1b[D\x1b[D\x1b[D\x1b[Dd\r");
        ASSERT_TRUE(t.waitFor("Saved " + dir + "/cd.dxf.")) << t.screen();
        // Up recalls the line before, Down goes forward again.
        ASSERT_TRUE(t.waitFor("Command: "));
        std::filesystem::remove(dir + "/b.dxf");
        t.type("\x1b[A\x1b[A\x1b[A\x1b[B\r");
        ASSERT_TRUE(t.waitFor("Saved " + dir + "/cd.dxf.")) << t.screen();
        ASSERT_TRUE(t.waitFor("Command: "));
        t.type("QUIT\r");
        EXPECT_EQ(t.exitCode(), 0) << t.screen();
    }
    EXPECT_TRUE(std::filesystem::exists(dir + "/cd.dxf"));
    EXPECT_FALSE(std::filesystem::exists(dir + "/b.dxf")) << "Up Up Up Down is the second line";
    EXPECT_FALSE(std::filesystem::exists(dir + "/\xEA\xB0\x81" + "b.dxf"));
    const auto history = dir + "/.local/share/morvek/history";
    ASSERT_TRUE(std::filesystem::exists(history));
    EXPECT_EQ(std::filesystem::status(history).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    {
        // The next session recalls the lines of the one before.
        Terminal t(dir);
        ASSERT_TRUE(t.waitFor("Command: ")) << t.screen();
        t.type("\x1b[A\x1b[A\x1b[A\r");  // QUIT, SAVE .../cd.dxf, SAVE .../b.dxf
        ASSERT_TRUE(t.waitFor("Saved " + dir + "/b.dxf.")) << t.screen();
        t.type("\x04");  // Ctrl+D on an empty line ends the session
        EXPECT_EQ(t.exitCode(), 0) << t.screen();
    }
}

TEST_F(TerminalTest, TabCyclesTheViewOnlyWhilePlacingAndShowsTheNewViewAtOnce) {
    Terminal t(dir);
    ASSERT_TRUE(t.waitFor("Command: ")) << t.screen();
    t.type("HE\tLP\r");  // Tab at "Command: " does nothing and keeps the typed text
    ASSERT_TRUE(t.waitFor("Host commands:")) << t.screen();
    ASSERT_TRUE(t.waitFor("Command: "));
    t.type("SAVE\r");
    ASSERT_TRUE(t.waitFor("Save drawing as <Drawing1.dxf>: "));
    t.type("\t" + dir + "/tab.dxf\r");  // Tab at SAVE cancels nothing
    ASSERT_TRUE(t.waitFor("Saved " + dir + "/tab.dxf.")) << t.screen();
    ASSERT_TRUE(t.waitFor("Command: "));
    t.type("MORVEK\r");
    ASSERT_TRUE(t.waitFor("<삽입점>: ")) << t.screen();
    for (const char* view : {"[좌측면도 ", "[우측면도 ", "[정면도 "}) {
        t.type("\t");
        ASSERT_TRUE(t.waitFor(view, std::chrono::seconds(5))) << view << "\n" << t.screen();
        ASSERT_TRUE(t.waitFor("<삽입점>: ")) << t.screen();
    }
    t.type("5,5\t");  // typed text stays on the line through a Tab
    ASSERT_TRUE(t.waitFor("[좌측면도 ")) << t.screen();
    ASSERT_TRUE(t.waitFor("<삽입점>: ")) << t.screen();
    t.type("\r");
    ASSERT_TRUE(t.waitFor("각도 <0.0000>")) << t.screen();
    t.type("X\r");
    ASSERT_TRUE(t.waitFor("Command: "));
    EXPECT_EQ(t.screen().find("SHIFT"), std::string::npos) << t.screen();
    EXPECT_EQ(t.screen().find("*Cancel*"), std::string::npos) << t.screen();
    // Nothing was placed: the drawing is as it was saved, and QUIT has nothing to ask.
    t.type("QUIT\r");
    EXPECT_EQ(t.exitCode(), 0) << t.screen();
    EXPECT_EQ(t.screen().find("Discard them?"), std::string::npos) << t.screen();
}

TEST_F(TerminalTest, CloseAndQuitAskBeforeUnsavedChangesGo) {
    Terminal t(dir);
    ASSERT_TRUE(t.waitFor("Command: ")) << t.screen();
    t.type("QUIT\r");  // nothing to lose: no question
    EXPECT_EQ(t.exitCode(), 0) << t.screen();
    EXPECT_EQ(t.screen().find("Discard"), std::string::npos);

    Terminal u(dir);
    ASSERT_TRUE(u.waitFor("Command: ")) << u.screen();
    u.type("MORVEK\r0,0\r0\r");
    ASSERT_TRUE(u.waitFor("Command: ")) << u.screen();
    u.type("CLOSE\r");
    ASSERT_TRUE(u.waitFor("Drawing1 has changes that are not saved. Discard them? [Yes/No] <No>: "))
        << u.screen();
    u.type("\r");  // No keeps it
    ASSERT_TRUE(u.waitFor("Command: ")) << u.screen();
    EXPECT_EQ(u.rest().find("closed"), std::string::npos);
    u.type("QUIT\r");
    ASSERT_TRUE(u.waitFor("Discard them?")) << u.screen();
    u.type("maybe\r");
    ASSERT_TRUE(u.waitFor("Answer Y (discard the changes) or N (keep the drawing open).")) << u.screen();
    ASSERT_TRUE(u.waitFor("Discard them?")) << u.screen();
    u.type("n\r");
    ASSERT_TRUE(u.waitFor("Command: ")) << u.screen();
    u.type("SAVE " + dir + "/kept.dxf\r");
    ASSERT_TRUE(u.waitFor("Saved")) << u.screen();
    ASSERT_TRUE(u.waitFor("Command: "));
    u.type("QUIT\r");  // saved: no question
    EXPECT_EQ(u.exitCode(), 0) << u.screen();
    EXPECT_TRUE(std::filesystem::exists(dir + "/kept.dxf"));
}

// KAZHELP at the terminal: the page with its links numbered and listed; a number prints that page
// with its own links, a number that is no link is refused and asked again, and Enter leaves the
// help at "Command: ". Under a Korean locale the pages are the Korean ones.
TEST_F(TerminalTest, KazhelpFollowsThePagesLinksByNumber) {
    struct Case {
        const char* lang;
        std::string tree;      // where the pages are
        const char* contents;  // the first link of every page
        const char* example;   // on the catalogue page
    } cases[] = {
        {"C.UTF-8", "/CONTENTS/", "Contents", "JC25CS8-10"},
        {"ko_KR.UTF-8", "/ko/CONTENTS/", "\xeb\xaa\xa9\xec\xb0\xa8", "JC25CS8-10"},  // 목차
    };
    for (const Case& c : cases) {
        Terminal t(dir, false, {}, {{"LANG", c.lang}, {"LC_ALL", ""}, {"LC_MESSAGES", ""}});
        ASSERT_TRUE(t.waitFor("Command: ")) << t.screen();
        t.type("KAZHELP\r");
        ASSERT_TRUE(t.waitFor("[Help " + c.tree + "about.htm]")) << t.screen();
        ASSERT_TRUE(t.waitFor(std::string(c.contents) + " [1]")) << t.screen();
        ASSERT_TRUE(t.waitFor("Links:")) << t.screen();
        ASSERT_TRUE(t.waitFor(std::string("1  ") + c.contents)) << t.screen();
        ASSERT_TRUE(t.waitFor("Link to follow [1-5] <leave help>: ")) << t.screen();
        t.type("9\r");
        ASSERT_TRUE(t.waitFor("Give the number of a link, 1-5; Enter leaves the help.")) << t.screen();
        ASSERT_TRUE(t.waitFor("Link to follow [1-5] <leave help>: ")) << t.screen();
        t.type("1\r");
        ASSERT_TRUE(t.waitFor("[Help " + c.tree + "contents.htm]")) << t.screen();
        ASSERT_TRUE(t.waitFor("Link to follow [1-5] <leave help>: ")) << t.screen();
        t.type("5\r");
        ASSERT_TRUE(t.waitFor("[Help " + c.tree + "catalogue.htm]")) << t.screen();
        ASSERT_TRUE(t.waitFor(c.example)) << t.screen();
        ASSERT_TRUE(t.waitFor("<leave help>: ")) << t.screen();
        t.type("\r");
        ASSERT_TRUE(t.waitFor("Command: ")) << t.screen();
        EXPECT_EQ(t.rest().find("[Help "), std::string::npos) << t.screen();
        t.type("QUIT\r");
        EXPECT_EQ(t.exitCode(), 0) << t.screen();
    }
}

// Help files with the damage that used to crash the decompressor inside morvek: at the terminal
// KAZHELP says so, and the coupling placed before it is still in the drawing to be saved.
TEST_F(TerminalTest, ADamagedHelpFileLeavesTheDrawingToSave) {
    const char* b = std::getenv("MORVEK_BIN");
    const std::string bin = b ? b : ".";
    mvk::test::TempFolder plugins;
    const std::string plugin = mvk::test::pluginFolder(plugins, bin);
    const std::set<std::string> crashedBefore = {"control data version", "window size", "block length",
                                                 "cache size"};
    int ran = 0;
    for (const auto& c : mvk::test::damagedHelpFiles(mvk::test::TempFolder::readFile(bin + "/MORVEK.chm"))) {
        if (!crashedBefore.count(c.name))
            continue;
        ++ran;
        mvk::test::placeDamagedHelp(c, plugins.file("MORVEK.chm"));
        Terminal t(dir, false, {"--plugin", plugin});
        ASSERT_TRUE(t.waitFor("Command: ")) << c.name << "\n" << t.screen();
        t.type("MORVEK\r100,50\r30\r");
        ASSERT_TRUE(t.waitFor("Command: ")) << c.name << "\n" << t.screen();
        t.type("KAZHELP\r");
        ASSERT_TRUE(t.waitFor("Can't show the help: ")) << c.name << "\n" << t.screen();
        ASSERT_TRUE(t.waitFor(c.says)) << c.name << "\n" << t.screen();
        ASSERT_TRUE(t.waitFor("Command: ")) << c.name << "\n" << t.screen();
        const std::string saved = dir + "/" + std::to_string(ran) + ".dxf";
        t.type("SAVE " + saved + "\r");
        ASSERT_TRUE(t.waitFor("Saved " + saved + ".")) << c.name << "\n" << t.screen();
        ASSERT_TRUE(t.waitFor("Command: "));
        t.type("QUIT\r");
        EXPECT_EQ(t.exitCode(), 0) << c.name << "\n" << t.screen();
        const std::string dxf = mvk::test::TempFolder::readFile(saved);
        EXPECT_NE(dxf.find("\nLWPOLYLINE\n"), std::string::npos)
            << c.name << ": the coupling is not in the drawing";
    }
    EXPECT_EQ(ran, 4);
}

// The terminal's modes as `stty -a` printed them after morvek ended: "icanon" or "-icanon".
std::set<std::string> modesAfter(Terminal& t) {
    std::set<std::string> modes;
    if (!t.waitFor("MODES") || !t.waitFor("END"))
        return modes;
    std::istringstream words(t.screen().substr(t.screen().find("MODES")));
    for (std::string w; words >> w;)
        modes.insert(w);
    return modes;
}

// A killed or crashed morvek leaves the terminal as it found it: echo, lines and signals on.
TEST_F(TerminalTest, TheTerminalIsPutBackWhateverEndsMorvek) {
    for (int signo : {0, SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGSEGV, SIGABRT, SIGKILL}) {
        Terminal t(dir, true);
        ASSERT_TRUE(t.waitFor("Command: ")) << signo << "\n" << t.screen();
        t.type("SAV");  // the line editor has the terminal now
        ASSERT_TRUE(t.waitFor("SAV")) << t.screen();
        if (signo == 0)
            t.type("\x15\x04");  // Ctrl+U empties the line, Ctrl+D ends the session
        else
            kill(t.morvekPid(), signo);
        const auto modes = modesAfter(t);
        ASSERT_FALSE(modes.empty()) << signo << "\n" << t.screen();
        // SIGKILL cannot be caught: it shows that this test sees a terminal left raw.
        const bool restored = signo != SIGKILL;
        for (const char* mode : {"icanon", "echo", "isig"}) {
            EXPECT_EQ(modes.count(mode), restored ? 1u : 0u) << "signal " << signo << ": " << mode;
            EXPECT_EQ(modes.count(std::string("-") + mode), restored ? 0u : 1u)
                << "signal " << signo << ": " << mode;
        }
    }
}

}  // namespace
