// The variables the product description library supplies, the expansion of %NAME% placeholders
// in every text the user sees, the mode chosen by the command line and the message of a result.
#pragma once

#include <string>
#include <string_view>

namespace ztsetup {

// String-table ids of the product description library ZTARX.DLL.
inline constexpr int kAppDisplayNameId = 1;
inline constexpr int kR14FilenameId = 2;
inline constexpr int kR15FilenameId = 3;
inline constexpr int kR16FilenameId = 4;

// File-name value that says the product has no build for a release.
inline constexpr std::string_view kNoBuild = "NONE";

struct SetupVariables {
    std::string appDisplayName;
    std::string r14Filename;
    std::string r15Filename;
    std::string r16Filename;
};

// Compares ASCII letters without regard to case, as the registry compares key names.
bool EqualsIgnoringCase(std::string_view a, std::string_view b);

// The value of the variable called `name` (compared without regard to case); empty for an
// unknown name.
std::string VariableValue(const SetupVariables& variables, std::string_view name);

// Replaces %NAME% placeholders from the left. "%%" is passed over and stays as it is. A
// placeholder whose value is empty, or a "%" without a closing one, ends the expansion: the rest
// of the text stays unchanged. Inserted values are not scanned again.
std::string ExpandPlaceholders(std::string_view text, const SetupVariables& variables);

enum class Mode { Install, Remove };

// Removal when the upper-cased command line contains "/U" or "-U" anywhere.
Mode ModeFromCommandLine(std::string_view commandLine);

// Program string-table ids.
inline constexpr int kTitleInstallId = 50;
inline constexpr int kTitleRemoveId = 51;
inline constexpr int kOkInstallId = 52;
inline constexpr int kOkRemoveId = 53;
inline constexpr int kDoneInstallId = 54;
inline constexpr int kDoneRemoveId = 55;
inline constexpr int kNoAutoCadId = 56;
inline constexpr int kRegistryFailedId = 57;
inline constexpr int kMissingFilesId = 58;
inline constexpr int kUnknownErrorId = 59;

// Results of registering or removing one product.
inline constexpr int kResultOk = 0;
inline constexpr int kResultRegistry = 5;
inline constexpr int kResultMissingFile = 6;

// The string id of the message that reports `result` in `mode`.
int MessageIdForResult(int result, Mode mode);

}  // namespace ztsetup
