// Small helpers of the end-to-end tests: running a shell command and counting in its output.
#pragma once

#include <string>
#include <vector>

namespace mvk::test {

struct CommandResult {
    int exitCode = -1;   // the command's exit status, -1 when it did not exit normally
    std::string output;  // standard output and standard error together (runCommand), or
                         // standard output alone (runCommandApart)
    std::string errors;  // standard error (runCommandApart only)
};

// Runs the command line through the shell, with standard error joined to standard output.
CommandResult runCommand(const std::string& commandLine);
// The same with standard output and standard error kept apart.
CommandResult runCommandApart(const std::string& commandLine);

// Runs the program (argv[0], a path) with its arguments in `folder`, standard output and standard
// error kept apart, without a shell; `maxRssKb` is the peak resident memory of that process, in
// kilobytes, as the system measured it.
CommandResult runMeasured(const std::vector<std::string>& argv, const std::string& folder, long& maxRssKb);

// How often `part` occurs in `text`.
int countOf(const std::string& text, const std::string& part);

}  // namespace mvk::test
