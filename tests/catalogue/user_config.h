// A configuration folder of the test's own: each user's settings file lives below
// $XDG_CONFIG_HOME, which points at a fresh temporary folder while this object lives.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

#include "tests/support/temp_folder.h"

namespace mvk::test {

class UserConfigFolder {
public:
    UserConfigFolder() {
        if (const char* old = std::getenv("XDG_CONFIG_HOME"))
            previous_ = old;
        ::setenv("XDG_CONFIG_HOME", folder_.folder().c_str(), 1);
    }
    ~UserConfigFolder() {
        if (previous_)
            ::setenv("XDG_CONFIG_HOME", previous_->c_str(), 1);
        else
            ::unsetenv("XDG_CONFIG_HOME");
    }
    UserConfigFolder(const UserConfigFolder&) = delete;
    UserConfigFolder& operator=(const UserConfigFolder&) = delete;

    // The user's settings file.
    std::string settingsFile() const { return folder_.file("morvek/MORVEK.INI"); }
    std::string readSettings() const { return TempFolder::readFile(settingsFile()); }
    void writeSettings(const std::string& bytes) const {
        std::filesystem::create_directories(folder_.file("morvek"));
        folder_.write("morvek/MORVEK.INI", bytes);
    }
    bool hasSettings() const { return std::filesystem::exists(settingsFile()); }
    const TempFolder& folder() const { return folder_; }

private:
    TempFolder folder_;
    std::optional<std::string> previous_;
};

}  // namespace mvk::test
