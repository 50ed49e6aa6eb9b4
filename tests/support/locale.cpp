/*
 * Makes a named locale usable by probing it with setlocale and, when the system lacks it,
 * compiling it with localedef into a per-user folder under the temporary folder that LOCPATH then
 * names. canSet tests a name without leaving the process's locale changed. makeLocaleAvailable
 * calls it both before compiling and after setting LOCPATH. ProcessLocale switches the whole
 * locale for a scope and restores the one active when it was made.
 */
#include "tests/support/locale.h"

#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>

#include "tests/support/run_command.h"

namespace mvk::test {
namespace {

// The current name is copied before the probe because a later setlocale call may overwrite the
// string it returned.
bool canSet(const std::string& name) {
    const char* now = std::setlocale(LC_ALL, nullptr);
    const std::string previous = now ? now : "C";
    const bool ok = std::setlocale(LC_ALL, name.c_str()) != nullptr;
    std::setlocale(LC_ALL, previous.c_str());
    return ok;
}

}  // namespace

std::optional<std::string> makeLocaleAvailable(const std::string& name) {
    if (canSet(name))
        return std::string();
    namespace fs = std::filesystem;
    // There is one folder per user id, kept across runs, so a locale is compiled only when its
    // folder is missing.
    const fs::path folder = fs::temp_directory_path() / ("morvek-locales-" + std::to_string(::getuid()));
    const fs::path target = folder / name;
    std::error_code ec;
    if (!fs::is_directory(target, ec)) {
        // Compiled beside the target and moved into place whole, so that tests running at the
        // same time never see half a locale.
        fs::create_directories(folder, ec);
        const fs::path part = folder / (name + ".part-" + std::to_string(::getpid()));
        // "de_DE.UTF-8" splits into language de_DE and charset UTF-8. A name without a dot gets
        // UTF-8.
        const std::string::size_type dot = name.find('.');
        const std::string language = name.substr(0, dot);
        const std::string charset = dot == std::string::npos ? "UTF-8" : name.substr(dot + 1);
        const CommandResult made =
            runCommand("localedef -i " + language + " -f " + charset + " '" + part.string() + "'");
        // Only a missing folder counts as failure, so a nonzero exit that still wrote the locale
        // is accepted.
        if (made.exitCode != 0 && !fs::is_directory(part, ec))
            return std::nullopt;
        fs::rename(part, target, ec);
        // Clears whatever part the rename did not take.
        fs::remove_all(part, ec);
    }
    ::setenv("LOCPATH", folder.c_str(), 1);
    // Probed again because only a successful setlocale under the new LOCPATH proves the compiled
    // locale loads.
    if (!canSet(name))
        return std::nullopt;
    return folder.string();
}

ProcessLocale::ProcessLocale(const std::string& name) {
    const char* now = std::setlocale(LC_ALL, nullptr);
    previous_ = now ? now : "C";
    active_ = std::setlocale(LC_ALL, name.c_str()) != nullptr;
}

ProcessLocale::~ProcessLocale() {
    std::setlocale(LC_ALL, previous_.c_str());
}

}  // namespace mvk::test
