// Scripts are files of the user's (or anyone's) making. The script reader on arbitrary bytes:
// every answer it gives is one line of bounded length, line numbers only grow, and it reaches the
// end of the file in at most one answer per line.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/front_ends.h"

namespace {

constexpr std::size_t kLongestAnswer = 4096;

// The script lives in memory; the reader opens it by path like any file.
int scriptFile() {
    static int fd = [] {
        // The reader echoes every answer to standard output: the fuzzer's own output is on
        // standard error.
        int null = ::open("/dev/null", O_WRONLY);
        if (null < 0 || ::dup2(null, STDOUT_FILENO) < 0)
            std::abort();
        ::close(null);
        int f = ::memfd_create("script.scr", 0);
        if (f < 0)
            std::abort();
        return f;
    }();
    return fd;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const int fd = scriptFile();
    if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, data, size, 0) != static_cast<ssize_t>(size))
        std::abort();
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    std::string error;
    mvk::ScriptFrontEnd script(path, error);
    if (!error.empty())
        return 0;
    const auto lines = static_cast<int>(std::count(data, data + size, '\n')) + 1;
    int answers = 0, lastLine = 0;
    while (true) {
        mvk::EditorFrontEnd::Input in = script.readInput("Command: ");
        if (in.status == mvk::EditorFrontEnd::InputStatus::End)
            break;
        if (++answers > lines)
            std::abort();  // more answers than lines: the reader does not advance
        if (script.lineNumber() <= lastLine || script.lineNumber() > lines)
            std::abort();
        lastLine = script.lineNumber();
        if (in.text.size() > kLongestAnswer || in.text.find('\n') != std::string::npos)
            std::abort();
        if (in.status == mvk::EditorFrontEnd::InputStatus::Key && in.text != "SHIFT")
            std::abort();
    }
    return 0;
}
