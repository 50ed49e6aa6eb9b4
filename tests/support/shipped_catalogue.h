// The catalogue the build ships, for the tests that start the plug-in's global state on it.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/temp_folder.h"

namespace mvk::test {

// Copies the shipped catalogue (MORVEK.DAX of the build's folder, MORVEK_BIN) into a test's
// folder, and gives the build's folder; empty, and the test failed, when MORVEK_BIN is not set.
inline std::string copyShippedCatalogue(const TempFolder& folder) {
    const char* bin = std::getenv("MORVEK_BIN");
    if (!bin) {
        ADD_FAILURE() << "MORVEK_BIN is not set";
        return {};
    }
    std::filesystem::copy_file(std::string(bin) + "/MORVEK.DAX", folder.file("MORVEK.DAX"));
    return bin;
}

}  // namespace mvk::test
