/*
 * Decides which releases this machine can set up, lists each release's products for the dialog,
 * and writes or deletes the add-in's demand-loading registration below the chosen product keys.
 * BuildPages filters kReleases through IsUsable, then reads each remaining release key's subkeys
 * and keeps those with an AcadLocation. ApplySelections later walks the user's selections and
 * calls RegisterProduct or RemoveProduct for each product key path. Every read and write goes
 * through the Registry interface, below HKEY_LOCAL_MACHINE except the current user's CurVer, and
 * file presence through the FileProbe, so the same logic runs on a test registry. A step that
 * fails part way leaves the earlier steps in place.
 */
#include "setup/core/releases.h"

#include <algorithm>

namespace ztsetup {

namespace {

constexpr Hive kMachine = Hive::LocalMachine;

// Joins two registry path parts with one backslash and trims nothing, so a parent that already
// ends in a backslash would give a doubled one.
std::string Join(std::string_view parent, std::string_view child) {
    std::string path(parent);
    path += '\\';
    path += child;
    return path;
}

// Only the ApplicationsOnly layout (R16.0 in kReleases) has no AutodeskApps key. This check
// decides both the keys RegisterProduct requires and the keys RemoveProduct deletes.
bool NeedsAutodeskApps(const Release& release) {
    return release.layout != Layout::ApplicationsOnly;
}

// Writes the registration of `appName` below the product key P. Every single write is checked:
// a registration with a step missing would leave the host unable to load the add-in while the
// user is told that all went well.
bool WriteRegistration(Registry& registry, const Release& release, const std::string& productKeyPath,
                       const std::string& appName, const std::string& modulePath) {
    // Applications\A is used by every layout. For ApplicationsOnly it holds the whole
    // registration; for the others it holds only LOADCTRLS and REGPATH, which point at
    // AutodeskApps\A.
    const std::string applicationKey = Join(Join(productKeyPath, "Applications"), appName);
    if (release.layout == Layout::ApplicationsOnly) {
        // && stops at the first failed write, and the values written before it stay. Commands is
        // created empty.
        return registry.WriteString(kMachine, applicationKey, "DESCRIPTION", appName) &&
               registry.WriteDword(kMachine, applicationKey, "LOADCTRLS", kLoadAtStartup) &&
               registry.WriteString(kMachine, applicationKey, "LOADER", modulePath) &&
               registry.CreateKey(kMachine, Join(applicationKey, "Commands")) &&
               registry.WriteString(kMachine, Join(applicationKey, "Groups"), std::string(kCommandGroup),
                                    std::string(kCommandGroup));
    }
    // Creating Commands first also creates AutodeskApps\A itself, because CreateKey makes every
    // missing key on the path.
    const std::string appKey = Join(Join(productKeyPath, "AutodeskApps"), appName);
    if (!registry.CreateKey(kMachine, Join(appKey, "Commands"))) {
        return false;
    }
    // Only AutodeskAppsWithGroup (R15.0) gets the Groups value.
    if (release.layout == Layout::AutodeskAppsWithGroup &&
        !registry.WriteString(kMachine, Join(appKey, "Groups"), std::string(kCommandGroup),
                              std::string(kCommandGroup))) {
        return false;
    }
    // REGPATH is a full registry path: for product key P and name A it becomes
    // \\HKEY_LOCAL_MACHINE\P\AutodeskApps\A.
    const std::string regPath = "\\\\HKEY_LOCAL_MACHINE\\" + appKey;
    return registry.WriteString(kMachine, Join(appKey, "Loader"), "MODULE", modulePath) &&
           registry.WriteString(kMachine, Join(appKey, "Name"), appName, appName) &&
           registry.WriteDword(kMachine, applicationKey, "LOADCTRLS", kLoadAtStartup) &&
           registry.WriteString(kMachine, applicationKey, "REGPATH", regPath);
}

}  // namespace

std::string SetupFolderOf(std::string_view programPath) {
    // Keeps everything up to and including the last slash or backslash: C:\Setup\setup.exe gives
    // C:\Setup\. With no separator the result is empty, and AddinPath then yields the bare file
    // name.
    const std::size_t separator = programPath.find_last_of("\\/");
    return separator == std::string_view::npos ? std::string()
                                               : std::string(programPath.substr(0, separator + 1));
}

std::string ReleaseKeyPath(const Release& release) {
    return Join(kAutoCadRoot, release.key);
}

std::string AddinPath(const Release& release, const SetupVariables& variables,
                      const std::string& setupFolder) {
    // The member pointer picks the release's own file-name field, for example r15Filename for
    // R15.0. It is appended as it is, so setupFolder must already end in its separator.
    return setupFolder + variables.*release.fileVariable;
}

bool AnyReleaseInstalled(const Registry& registry) {
    // Returns true as soon as one of the release keys opens.
    return std::any_of(kReleases.begin(), kReleases.end(), [&](const Release& release) {
        return registry.KeyExists(kMachine, ReleaseKeyPath(release));
    });
}

std::string CurrentRelease(const Registry& registry) {
    const std::string root(kAutoCadRoot);
    // The current user's CurVer wins. A missing or empty value falls back to the machine's, and if
    // both are missing the result is empty, which matches no release key in BuildPages.
    std::string release = registry.ReadString(Hive::CurrentUser, root, "CurVer").value_or("");
    if (release.empty()) {
        release = registry.ReadString(kMachine, root, "CurVer").value_or("");
    }
    return release;
}

bool IsUsable(const Release& release, const Registry& registry, const SetupVariables& variables,
              const std::string& setupFolder, const FileProbe& fileExists) {
    // && short-circuits, so the registry is only checked for a release whose build file was found.
    const std::string& fileName = variables.*release.fileVariable;
    // An empty name would make the setup folder itself stand for the build.
    return !fileName.empty() && fileName != kNoBuild &&
           fileExists(AddinPath(release, variables, setupFolder)) &&
           registry.KeyExists(kMachine, ReleaseKeyPath(release));
}

SetupPages BuildPages(const Registry& registry, const SetupVariables& variables,
                      const std::string& setupFolder, const FileProbe& fileExists) {
    SetupPages result;
    const std::string currentRelease = CurrentRelease(registry);
    for (const Release& release : kReleases) {
        if (!IsUsable(release, registry, variables, setupFolder, fileExists)) {
            continue;
        }
        const bool isCurrent = EqualsIgnoringCase(release.key, currentRelease);
        // The index is taken before emplace_back, so pages.size() is the position this page is
        // about to get. If R14.0 is skipped and R15.0 is current, currentPage is 0.
        if (isCurrent) {
            result.currentPage = result.pages.size();
        }
        ReleasePage& page = result.pages.emplace_back();
        // Points into kReleases, which has static storage, so the pointer outlives the result.
        page.release = &release;
        const std::string releaseKey = ReleaseKeyPath(release);
        // Only the current release's page reads the release key's own CurVer, the product to
        // preselect. Other pages get an empty name and so no preselection.
        const std::string currentProduct =
            isCurrent ? registry.ReadString(kMachine, releaseKey, "CurVer").value_or("") : std::string();
        for (const std::string& name : registry.SubkeyNames(kMachine, releaseKey)) {
            const std::string keyPath = Join(releaseKey, name);
            const std::string location = registry.ReadString(kMachine, keyPath, "AcadLocation").value_or("");
            // A subkey without an AcadLocation, or with an empty one, is not offered.
            if (location.empty()) {
                continue;
            }
            // The first case-insensitive match wins. Its index is taken before push_back, so it is
            // that item's position in products.
            if (!page.currentProduct && !currentProduct.empty() && EqualsIgnoringCase(name, currentProduct)) {
                page.currentProduct = page.products.size();
            }
            // An AcadLocation of C:\CAD below key P is shown as "C:\CAD {P}". keyPath keeps the
            // full path that RegisterProduct later receives.
            page.products.push_back({location + " {" + name + "}", keyPath});
        }
    }
    return result;
}

int RegisterProduct(Registry& registry, const Release& release, const std::string& productKeyPath,
                    const SetupVariables& variables, const std::string& setupFolder,
                    const FileProbe& fileExists) {
    // An empty description is reported as a missing file, the same result as an absent build.
    if (variables.appDisplayName.empty()) {
        return kResultMissingFile;
    }
    // Every key the layout writes below must already exist. A missing one gives kResultRegistry
    // before anything is written.
    if (!registry.KeyExists(kMachine, productKeyPath) ||
        (NeedsAutodeskApps(release) && !registry.KeyExists(kMachine, Join(productKeyPath, "AutodeskApps"))) ||
        !registry.KeyExists(kMachine, Join(productKeyPath, "Applications"))) {
        return kResultRegistry;
    }
    const std::string modulePath = AddinPath(release, variables, setupFolder);
    // The build is probed again here, at write time, not only in IsUsable.
    if (!fileExists(modulePath)) {
        return kResultMissingFile;
    }
    return WriteRegistration(registry, release, productKeyPath, variables.appDisplayName, modulePath)
               ? kResultOk
               : kResultRegistry;
}

int RemoveProduct(Registry& registry, const Release& release, const std::string& productKeyPath,
                  const SetupVariables& variables) {
    // Without the name the paths below would be the parents of every add-in's registration.
    if (variables.appDisplayName.empty()) {
        return kResultMissingFile;
    }
    if (!registry.KeyExists(kMachine, productKeyPath)) {
        return kResultRegistry;
    }
    // AutodeskApps\A, when the layout has it, is deleted before Applications\A.
    std::vector<std::string> keys;
    if (NeedsAutodeskApps(release)) {
        keys.push_back(Join(Join(productKeyPath, "AutodeskApps"), variables.appDisplayName));
    }
    keys.push_back(Join(Join(productKeyPath, "Applications"), variables.appDisplayName));
    for (const std::string& key : keys) {
        // A key that is not there is skipped, so removing a never-registered product returns
        // kResultOk. A failed delete stops at once, and keys already deleted stay gone.
        if (registry.KeyExists(kMachine, key) && !registry.DeleteTree(kMachine, key)) {
            return kResultRegistry;
        }
    }
    return kResultOk;
}

int ApplySelections(Registry& registry, Mode mode, const std::vector<Selection>& selections,
                    const SetupVariables& variables, const std::string& setupFolder,
                    const FileProbe& fileExists) {
    for (const Selection& selection : selections) {
        for (const std::string& productKeyPath : selection.productKeyPaths) {
            // One mode holds for the whole run. selection.release is dereferenced, so every
            // selection must name a release.
            const int result = mode == Mode::Install
                                   ? RegisterProduct(registry, *selection.release, productKeyPath, variables,
                                                     setupFolder, fileExists)
                                   : RemoveProduct(registry, *selection.release, productKeyPath, variables);
            if (result != kResultOk) {
                return result;
            }
        }
    }
    return kResultOk;
}

}  // namespace ztsetup
