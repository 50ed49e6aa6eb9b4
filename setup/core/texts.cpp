/*
 * Compares ASCII text without regard to case, looks up the four setup variables by name, expands
 * %NAME% placeholders, reads the mode from the command line and maps a result to its message id.
 * ExpandPlaceholders depends on VariableValue, which depends on EqualsIgnoringCase;
 * ModeFromCommandLine upper-cases with the same AsciiUpper.
 */
#include "setup/core/texts.h"

#include <algorithm>
#include <cctype>

namespace ztsetup {

namespace {

char AsciiUpper(char c) {
    // Casting through unsigned char keeps bytes above 127, such as parts of UTF-8 text, from
    // reaching toupper as negative values.
    return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

}  // namespace

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    // Sizes are compared first, so std::equal never reads past the end of b.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return AsciiUpper(x) == AsciiUpper(y); });
}

std::string VariableValue(const SetupVariables& variables, std::string_view name) {
    if (EqualsIgnoringCase(name, "AppDisplayName")) {
        return variables.appDisplayName;
    }
    if (EqualsIgnoringCase(name, "R14Filename")) {
        return variables.r14Filename;
    }
    if (EqualsIgnoringCase(name, "R15Filename")) {
        return variables.r15Filename;
    }
    if (EqualsIgnoringCase(name, "R16Filename")) {
        return variables.r16Filename;
    }
    return {};
}

std::string ExpandPlaceholders(std::string_view text, const SetupVariables& variables) {
    std::string result(text);
    std::size_t pos = 0;
    while (true) {
        const std::size_t open = result.find('%', pos);
        if (open == std::string::npos) {
            break;
        }
        // pos jumps over both signs, so "100%% of %AppDisplayName%" keeps its "%%" and still
        // expands the name.
        if (open + 1 < result.size() && result[open + 1] == '%') {
            pos = open + 2;
            continue;
        }
        const std::size_t close = result.find('%', open + 1);
        if (close == std::string::npos) {
            break;
        }
        const std::string value =
            VariableValue(variables, std::string_view(result).substr(open + 1, close - open - 1));
        // An unknown name also yields empty and ends the loop, so in "%X% then %AppDisplayName%"
        // nothing is expanded.
        if (value.empty()) {
            break;
        }
        result.replace(open, close - open + 1, value);
        // Scanning resumes after the inserted value. "Setup %AppDisplayName%" with name ZT gives
        // open 6 and close 21; 16 characters are replaced, and pos becomes 8.
        pos = open + value.size();
    }
    return result;
}

Mode ModeFromCommandLine(std::string_view commandLine) {
    std::string upper(commandLine);
    std::transform(upper.begin(), upper.end(), upper.begin(), AsciiUpper);
    // Any match counts, so "/uninstall", or a "-u" inside a quoted path, also selects removal.
    const bool removal = upper.find("/U") != std::string::npos || upper.find("-U") != std::string::npos;
    return removal ? Mode::Remove : Mode::Install;
}

int MessageIdForResult(int result, Mode mode) {
    switch (result) {
        case kResultOk:
            return mode == Mode::Install ? kDoneInstallId : kDoneRemoveId;
        case kResultRegistry:
            return kRegistryFailedId;
        case kResultMissingFile:
            return kMissingFilesId;
        default:
            return kUnknownErrorId;
    }
}

}  // namespace ztsetup
