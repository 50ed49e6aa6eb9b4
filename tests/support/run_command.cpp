#include "tests/support/run_command.h"

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace mvk::test {

namespace {

// Runs the shell command line, its standard output into the result.
CommandResult runShell(const std::string& shellLine) {
    CommandResult r;
    FILE* p = popen(shellLine.c_str(), "r");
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

}  // namespace

CommandResult runCommand(const std::string& commandLine) {
    return runShell(commandLine + " 2>&1");
}

CommandResult runCommandApart(const std::string& commandLine) {
    char errorsFile[] = "/tmp/morvek-stderr-XXXXXX";
    int fd = mkstemp(errorsFile);
    if (fd < 0)
        return {};
    close(fd);
    CommandResult r = runShell("( " + commandLine + " ) 2>" + errorsFile);
    std::ifstream in(errorsFile, std::ios::binary);
    r.errors.assign(std::istreambuf_iterator<char>(in), {});
    std::remove(errorsFile);
    return r;
}

int countOf(const std::string& text, const std::string& part) {
    int n = 0;
    for (std::size_t pos = text.find(part); pos != std::string::npos; pos = text.find(part, pos + 1))
        ++n;
    return n;
}

}  // namespace mvk::test
