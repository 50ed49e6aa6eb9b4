// Locales for the tests that check that numbers read and write the same text whatever the user's
// locale is. A fresh machine has only C and C.UTF-8 generated; the locales package has the
// sources of the others.
#pragma once

#include <optional>
#include <string>

namespace mvk::test {

// Makes the locale `name` ("de_DE.UTF-8") available to this process and to the programs it
// starts: the system's when it has it, else one compiled with localedef into a folder kept for
// later tests, which LOCPATH then names (set in this process's environment too). Returns the
// value LOCPATH must have ("" for the system's locales), or nothing when it cannot be had.
std::optional<std::string> makeLocaleAvailable(const std::string& name);

// Sets the whole C locale of this process for its lifetime, and restores the one before.
class ProcessLocale {
public:
    explicit ProcessLocale(const std::string& name);
    ~ProcessLocale();
    ProcessLocale(const ProcessLocale&) = delete;
    ProcessLocale& operator=(const ProcessLocale&) = delete;
    bool active() const { return active_; }

private:
    std::string previous_;
    bool active_ = false;
};

}  // namespace mvk::test
