/*
 * Runs external commands for the tests and collects what they print. runCommand and
 * runCommandApart go through popen; the latter sends standard error to a temporary file that is
 * read back once the command has ended. runMeasured forks and execs the program without a shell,
 * redirects both streams into temporary files, and takes the child's peak memory from wait4.
 * countOf counts occurrences in the collected text.
 */
#include "tests/support/run_command.h"

#include <fcntl.h>
#include <sys/resource.h>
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
    // pclose waits for the shell and returns its wait status. A command ended by a signal gets -1,
    // and so does a failed popen, through the default.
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
    // The parentheses make the redirection cover the whole line, including any pipeline or list in
    // it.
    CommandResult r = runShell("( " + commandLine + " ) 2>" + errorsFile);
    std::ifstream in(errorsFile, std::ios::binary);
    r.errors.assign(std::istreambuf_iterator<char>(in), {});
    std::remove(errorsFile);
    return r;
}

CommandResult runMeasured(const std::vector<std::string>& argv, const std::string& folder, long& maxRssKb) {
    CommandResult r;
    maxRssKb = -1;
    char outFile[] = "/tmp/morvek-stdout-XXXXXX", errFile[] = "/tmp/morvek-stderr-XXXXXX";
    const int out = mkstemp(outFile), err = mkstemp(errFile);
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // No fork happens when a temporary file could not be made or argv is empty. exitCode and
    // maxRssKb then stay -1.
    const pid_t pid = out < 0 || err < 0 || argv.empty() ? -1 : fork();
    // The child leaves only through _exit, so the parent's stdio buffers and exit handlers are not
    // run a second time. Exit code 126 marks a folder that cannot be entered, and 127 a program
    // that could not be executed.
    if (pid == 0) {
        if (chdir(folder.c_str()) != 0)
            _exit(126);
        dup2(out, STDOUT_FILENO);
        dup2(err, STDERR_FILENO);
        const int in = open("/dev/null", O_RDONLY);
        dup2(in, STDIN_FILENO);
        execv(args[0], args.data());
        _exit(127);
    }
    if (pid > 0) {
        int status = 0;
        rusage usage{};
        // On Linux, ru_maxrss is given in kilobytes.
        if (wait4(pid, &status, 0, &usage) == pid) {
            r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            maxRssKb = usage.ru_maxrss;
        }
    }
    // The descriptors are closed and the files are reopened by name, so the reads see everything
    // the child wrote.
    for (int fd : {out, err})
        if (fd >= 0)
            close(fd);
    std::ifstream o(outFile, std::ios::binary), e(errFile, std::ios::binary);
    r.output.assign(std::istreambuf_iterator<char>(o), {});
    r.errors.assign(std::istreambuf_iterator<char>(e), {});
    std::remove(outFile);
    std::remove(errFile);
    return r;
}

int countOf(const std::string& text, const std::string& part) {
    int n = 0;
    // Searching again from pos + 1 counts overlapping matches: "aa" in "aaa" gives 2. An empty
    // part matches at every position, so "ab" gives 3.
    for (std::size_t pos = text.find(part); pos != std::string::npos; pos = text.find(part, pos + 1))
        ++n;
    return n;
}

}  // namespace mvk::test
