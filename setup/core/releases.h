// The CAD releases the add-in has builds for, which of them this machine can use, the products
// offered on each release's page, and the demand-loading registration written below a product's
// registry key and removed again.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "setup/core/registry.h"
#include "setup/core/texts.h"

namespace ztsetup {

// Where the host keeps its releases and products, below HKEY_LOCAL_MACHINE.
inline constexpr std::string_view kAutoCadRoot = "SOFTWARE\\Autodesk\\AutoCAD";
// The add-in's command group: the host's loader learns from it which commands load the add-in.
inline constexpr std::string_view kCommandGroup = "ZTZT_APP";
// Load control "load when the host starts".
inline constexpr std::uint32_t kLoadAtStartup = 2;

enum class Layout {
    AutodeskApps,           // AutodeskApps\A with loader and name, Applications\A pointing at it
    AutodeskAppsWithGroup,  // the same plus the command group
    ApplicationsOnly,       // everything in Applications\A
};

struct Release {
    std::string_view key;       // release key below kAutoCadRoot
    std::string_view tabLabel;  // label of its tab in the dialog
    std::string SetupVariables::*fileVariable;
    Layout layout;
};

// In the order the dialog shows them and OK processes them.
inline constexpr std::array<Release, 3> kReleases = {{
    {"R14.0", "ACAD R14", &SetupVariables::r14Filename, Layout::AutodeskApps},
    {"R15.0", "ACAD 2000/2000i/2002", &SetupVariables::r15Filename, Layout::AutodeskAppsWithGroup},
    {"R16.0", "ACAD 2004", &SetupVariables::r16Filename, Layout::ApplicationsOnly},
}};

// Tells whether a regular file exists at a path.
using FileProbe = std::function<bool(const std::string& path)>;

// Drive and folder of the program's own file, ending with its separator.
std::string SetupFolderOf(std::string_view programPath);
// Registry path of a release key, below HKEY_LOCAL_MACHINE.
std::string ReleaseKeyPath(const Release& release);
// Full path of the add-in build of a release in the setup folder.
std::string AddinPath(const Release& release, const SetupVariables& variables,
                      const std::string& setupFolder);

// Whether any release key exists at all (without one there is no supported host to set up).
bool AnyReleaseInstalled(const Registry& registry);
// The release the user last ran: CurVer of the current user, else of the machine.
std::string CurrentRelease(const Registry& registry);
// A release is usable when the product has a build for it, that build is in the setup folder
// and the release is installed.
bool IsUsable(const Release& release, const Registry& registry, const SetupVariables& variables,
              const std::string& setupFolder, const FileProbe& fileExists);

struct ProductItem {
    std::string text;     // AcadLocation + " {" + product key name + "}"
    std::string keyPath;  // full path of the product key below HKEY_LOCAL_MACHINE
};

struct ReleasePage {
    const Release* release = nullptr;
    std::vector<ProductItem> products;          // products with a non-empty AcadLocation
    std::optional<std::size_t> currentProduct;  // preselected on the current release's page
};

struct SetupPages {
    std::vector<ReleasePage> pages;          // one per usable release, in release order
    std::optional<std::size_t> currentPage;  // the current release's page, when usable
};

SetupPages BuildPages(const Registry& registry, const SetupVariables& variables,
                      const std::string& setupFolder, const FileProbe& fileExists);

// Results are kResultOk, kResultRegistry (a key the layout needs is missing, or a write failed:
// the steps before it stay) and kResultMissingFile (the build is not in the setup folder, or the
// product description is missing).
int RegisterProduct(Registry& registry, const Release& release, const std::string& productKeyPath,
                    const SetupVariables& variables, const std::string& setupFolder,
                    const FileProbe& fileExists);
// Removes what RegisterProduct writes; what is not there is skipped.
int RemoveProduct(Registry& registry, const Release& release, const std::string& productKeyPath,
                  const SetupVariables& variables);

struct Selection {
    const Release* release = nullptr;
    std::vector<std::string> productKeyPaths;
};

// Registers or removes every selected product, in the given order, and stops at the first
// result that is not kResultOk; what was done before it stays.
int ApplySelections(Registry& registry, Mode mode, const std::vector<Selection>& selections,
                    const SetupVariables& variables, const std::string& setupFolder,
                    const FileProbe& fileExists);

}  // namespace ztsetup
