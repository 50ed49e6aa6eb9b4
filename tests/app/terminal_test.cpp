// The interactive command line in a real pseudo-terminal: Esc and Ctrl+C cancel a prompt,
// Backspace edits, Enter at "Command: " repeats the last command.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>

namespace {

class Terminal {
public:
    Terminal() {
        const char* b = std::getenv("MORVEK_BIN");
        std::string exe = (b ? std::string(b) : std::string(".")) + "/morvek";
        pid_ = forkpty(&fd_, nullptr, nullptr, nullptr);
        if (pid_ == 0) {
            execl(exe.c_str(), exe.c_str(), static_cast<char*>(nullptr));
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
    void type(const std::string& keys) { (void)!write(fd_, keys.data(), keys.size()); }
    // Reads until the text appears (or 10 s pass); returns everything read so far.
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
    const std::string& screen() const { return screen_; }

private:
    int fd_ = -1;
    pid_t pid_ = -1;
    std::string screen_;
    std::size_t seen_ = 0;
};

TEST(Terminal, EscAndCtrlCCancelAndEnterRepeats) {
    Terminal t;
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
    EXPECT_EQ(t.exitCode(), 0);
}

}  // namespace
