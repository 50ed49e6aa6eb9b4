// The setup program's decisions: texts, mode, which releases and products are offered, and the
// registration written and removed below a product key.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "setup/core/releases.h"
#include "setup/core/texts.h"
#include "tests/setup/memory_registry.h"

namespace ztsetup {
namespace {

using testing::MemoryRegistry;
using Lines = std::vector<std::string>;

// kReleases is indexed in the order R14, R15, R16, the keys "R14.0", "R15.0" and "R16.0" that the
// page tests expect.
constexpr Hive kMachine = Hive::LocalMachine;
const Release& kR14 = kReleases[0];
const Release& kR15 = kReleases[1];
const Release& kR16 = kReleases[2];

// The display name and the R14, R15 and R16 file names, which the placeholders AppDisplayName,
// R14Filename, R15Filename and R16Filename expand to below.
SetupVariables Variables() {
    return {"ZTMorvek", "ZTMorvekR14.arx", "ZTMorvek.arx", "ZTMorvekR16.arx"};
}

// Placeholder names match without regard to case, "%%" is skipped over, and an unclosed "%" leaves
// the rest as it is. The first unknown or empty variable stops the scan: "%AppDisplayName%
// %Nothing% %R14Filename%" expands only the first placeholder.
TEST(ExpandPlaceholders, FollowsTheScanRules) {
    SetupVariables v = Variables();
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        {"AutoCAD 용 %AppDisplayName% 설정", "AutoCAD 용 ZTMorvek 설정"},
        {"%appdisplayname%/%R14FILENAME%", "ZTMorvek/ZTMorvekR14.arx"},
        {"%R15Filename%%R16Filename%", "ZTMorvek.arxZTMorvekR16.arx"},
        // "%%" is passed over and stays.
        {"100%% %AppDisplayName%", "100%% ZTMorvek"},
        {"%AppDisplayName%%%", "ZTMorvek%%"},
        {"%%AppDisplayName%", "%%AppDisplayName%"},
        // No closing "%": the rest stays.
        {"%AppDisplayName% 50% done", "ZTMorvek 50% done"},
        {"%AppDisplayName", "%AppDisplayName"},
        // An unknown or empty variable ends the expansion, later placeholders included.
        {"%Nothing% %AppDisplayName%", "%Nothing% %AppDisplayName%"},
        {"%AppDisplayName% %Nothing% %R14Filename%", "ZTMorvek %Nothing% %R14Filename%"},
        {"", ""},
        {"no placeholders", "no placeholders"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ExpandPlaceholders(c.text, v), c.expected) << c.text;
    }
}

// Scanning resumes after an inserted value, so "%R14Filename%" inside the display name stays
// literal while the later %R16Filename% still expands. Default-constructed variables are all
// empty, so the first placeholder ends the expansion at once.
TEST(ExpandPlaceholders, DoesNotScanInsertedValuesAndKeepsTextWithoutValues) {
    SetupVariables v = Variables();
    v.appDisplayName = "A%R14Filename%";
    EXPECT_EQ(ExpandPlaceholders("[%AppDisplayName%] %R16Filename%", v), "[A%R14Filename%] ZTMorvekR16.arx");
    EXPECT_EQ(ExpandPlaceholders("AutoCAD 용 %AppDisplayName% 설정", SetupVariables{}),
              "AutoCAD 용 %AppDisplayName% 설정");
}

// Only "/" or "-" directly followed by "U" counts, wherever it stands, so "x-ux" removes. A space
// between them, a backslash, or a bare "u" installs.
TEST(ModeFromCommandLine, RemovalWhenSlashOrDashUAppearsAnywhereInAnyCase) {
    struct Case {
        const char* commandLine;
        Mode expected;
    } cases[] = {
        {"", Mode::Install},    {"/U", Mode::Remove},   {"/u", Mode::Remove},
        {"-U", Mode::Remove},   {"-u", Mode::Remove},   {"/quiet /uninstall", Mode::Remove},
        {"x-ux", Mode::Remove}, {"/I", Mode::Install},  {"u U", Mode::Install},
        {"/ U", Mode::Install}, {"\\U", Mode::Install},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ModeFromCommandLine(c.commandLine), c.expected) << c.commandLine;
    }
}

// Success has a message per mode, 54 for installing and 55 for removing. A registry failure gives
// 57 and a missing file 58 in either mode, and any other result, here 1 and -1, falls to 59.
TEST(MessageIdForResult, MapsResultsAndModes) {
    EXPECT_EQ(MessageIdForResult(kResultOk, Mode::Install), 54);
    EXPECT_EQ(MessageIdForResult(kResultOk, Mode::Remove), 55);
    for (Mode mode : {Mode::Install, Mode::Remove}) {
        EXPECT_EQ(MessageIdForResult(kResultRegistry, mode), 57);
        EXPECT_EQ(MessageIdForResult(kResultMissingFile, mode), 58);
        EXPECT_EQ(MessageIdForResult(1, mode), 59);
        EXPECT_EQ(MessageIdForResult(-1, mode), 59);
    }
}

// Keeps everything up to and including the last backslash; a name without any backslash gives the
// empty string.
TEST(SetupFolderOf, KeepsDriveAndFolderWithSeparator) {
    EXPECT_EQ(SetupFolderOf("C:\\Program Files\\ZT\\ZTSetup.exe"), "C:\\Program Files\\ZT\\");
    EXPECT_EQ(SetupFolderOf("D:\\ZTSetup.exe"), "D:\\");
    EXPECT_EQ(SetupFolderOf("ZTSetup.exe"), "");
}

// A machine with the host installed: one product of each release ready for add-ins, plus
// another add-in's registration that must never be touched.
class SetupRegistry : public ::testing::Test {
protected:
    // The folder of the first three entries in files, so a default Register finds every build.
    static constexpr const char* kFolder = "C:\\ZT\\";

    void SetUp() override {
        for (const Release& release : kReleases) {
            const std::string product = Product(release);
            registry.Seed(kMachine, product, "AcadLocation", "C:\\ACAD " + std::string(release.key));
            registry.Seed(kMachine, product + "\\Applications\\Other", "LOADCTRLS", "keep");
            if (release.layout != Layout::ApplicationsOnly) {
                registry.Seed(kMachine, product + "\\AutodeskApps\\Other\\Loader", "MODULE", "other.arx");
            }
        }
        files = {"C:\\ZT\\ZTMorvekR14.arx",  "C:\\ZT\\ZTMorvek.arx",  "C:\\ZT\\ZTMorvekR16.arx",
                 "D:\\New\\ZTMorvekR14.arx", "D:\\New\\ZTMorvek.arx", "D:\\New\\ZTMorvekR16.arx"};
    }

    // A fresh registry also clears the write counter and any FailWrite; SetUp then reseeds and
    // resets files.
    void Reset() {
        registry = MemoryRegistry();
        SetUp();
    }

    // For R14 this is SOFTWARE\\Autodesk\\AutoCAD\\R14.0\\ACAD-1:409, as the REGPATH values
    // expected below show.
    static std::string Product(const Release& release) { return ReleaseKeyPath(release) + "\\ACAD-1:409"; }

    // Captures this, so the probe sees later changes to files; it must not outlive the fixture.
    FileProbe Probe() const {
        return [this](const std::string& path) { return files.count(path) != 0; };
    }

    int Register(const Release& release, const SetupVariables& v = Variables(),
                 const std::string& folder = kFolder) {
        return RegisterProduct(registry, release, Product(release), v, folder, Probe());
    }

    // What the registration adds below the product key, in the registry's dump format.
    Lines Added(const Lines& before, const Release& release) const {
        // A changed line counts as added and a vanished line is not reported at all, which is why
        // callers also check that the old lines survive. The result keeps the dump's sorted order.
        Lines after = registry.Dump(kMachine, Product(release));
        std::set<std::string> old(before.begin(), before.end());
        Lines added;
        for (const std::string& line : after) {
            if (old.count(line) == 0) {
                added.push_back(line);
            }
        }
        return added;
    }

    MemoryRegistry registry;
    std::set<std::string> files;
};

// R14 and R15 register under Applications with a REGPATH to their AutodeskApps entry, and only R15
// adds the ZTZT_APP group. R16 keeps everything under Applications, with LOADER and DESCRIPTION.
// Each expected list is in dump order, so "Applications\\ZTMorvek\\Commands" precedes
// "Applications\\ZTMorvek|…".
TEST_F(SetupRegistry, WritesTheLayoutOfEachRelease) {
    struct Case {
        const Release& release;
        Lines expected;
    } cases[] = {
        {kR14,
         {"Applications\\ZTMorvek", "Applications\\ZTMorvek|LOADCTRLS|DWORD|2",
          "Applications\\ZTMorvek|REGPATH|SZ|\\\\HKEY_LOCAL_MACHINE\\SOFTWARE\\Autodesk\\AutoCAD\\R14."
          "0\\ACAD-1:409"
          "\\AutodeskApps\\ZTMorvek",
          "AutodeskApps\\ZTMorvek", "AutodeskApps\\ZTMorvek\\Commands", "AutodeskApps\\ZTMorvek\\Loader",
          "AutodeskApps\\ZTMorvek\\Loader|MODULE|SZ|C:\\ZT\\ZTMorvekR14.arx", "AutodeskApps\\ZTMorvek\\Name",
          "AutodeskApps\\ZTMorvek\\Name|ZTMorvek|SZ|ZTMorvek"}},
        {kR15,
         {"Applications\\ZTMorvek", "Applications\\ZTMorvek|LOADCTRLS|DWORD|2",
          "Applications\\ZTMorvek|REGPATH|SZ|\\\\HKEY_LOCAL_MACHINE\\SOFTWARE\\Autodesk\\AutoCAD\\R15."
          "0\\ACAD-1:409"
          "\\AutodeskApps\\ZTMorvek",
          "AutodeskApps\\ZTMorvek", "AutodeskApps\\ZTMorvek\\Commands", "AutodeskApps\\ZTMorvek\\Groups",
          "AutodeskApps\\ZTMorvek\\Groups|ZTZT_APP|SZ|ZTZT_APP", "AutodeskApps\\ZTMorvek\\Loader",
          "AutodeskApps\\ZTMorvek\\Loader|MODULE|SZ|C:\\ZT\\ZTMorvek.arx", "AutodeskApps\\ZTMorvek\\Name",
          "AutodeskApps\\ZTMorvek\\Name|ZTMorvek|SZ|ZTMorvek"}},
        {kR16,
         {"Applications\\ZTMorvek", "Applications\\ZTMorvek\\Commands", "Applications\\ZTMorvek\\Groups",
          "Applications\\ZTMorvek\\Groups|ZTZT_APP|SZ|ZTZT_APP",
          "Applications\\ZTMorvek|DESCRIPTION|SZ|ZTMorvek", "Applications\\ZTMorvek|LOADCTRLS|DWORD|2",
          "Applications\\ZTMorvek|LOADER|SZ|C:\\ZT\\ZTMorvekR16.arx"}},
    };
    for (const auto& c : cases) {
        // Taken per release, just before that release is registered.
        const Lines before = registry.Dump(kMachine, Product(c.release));
        ASSERT_EQ(Register(c.release), kResultOk) << c.release.key;
        EXPECT_EQ(Added(before, c.release), c.expected) << c.release.key;
        // Nothing that was there before is gone or changed.
        const Lines after = registry.Dump(kMachine, Product(c.release));
        // Registration may add lines but must leave every seeded line, the other add-in's
        // included, exactly as it was.
        for (const std::string& line : before) {
            EXPECT_NE(std::find(after.begin(), after.end(), line), after.end()) << line;
        }
    }
}

// Both runs are diffed against the state before the first, so leftovers or duplicates from the
// first run would show as extra or unequal lines.
TEST_F(SetupRegistry, RegisteringTwiceLeavesOneRegistrationWithTheSecondRunsValues) {
    for (const Release& release : kReleases) {
        const Lines before = registry.Dump(kMachine, Product(release));
        ASSERT_EQ(Register(release), kResultOk);
        const Lines first = Added(before, release);
        ASSERT_EQ(Register(release, Variables(), "D:\\New\\"), kResultOk);
        Lines second = Added(before, release);
        ASSERT_EQ(second.size(), first.size()) << release.key;
        for (std::string& line : second) {
            // "D:\\New\\" is 7 characters, replaced by the 6 of "C:\\ZT\\". After that,
            // folder-bearing values must match the first run exactly.
            const std::size_t at = line.find("D:\\New\\");
            if (at != std::string::npos) {
                line.replace(at, 7, "C:\\ZT\\");
            }
        }
        EXPECT_EQ(second, first) << release.key;
    }
}

// Removal must delete every key it added, empty ones too, and leave the dump equal to its seeded
// state.
TEST_F(SetupRegistry, RemovingRestoresTheProductKeyAndLeavesOtherAddinsAlone) {
    for (const Release& release : kReleases) {
        const Lines before = registry.Dump(kMachine, Product(release));
        ASSERT_EQ(Register(release), kResultOk);
        // The build need not be there any more.
        const std::set<std::string> builds = std::exchange(files, {});
        EXPECT_EQ(RemoveProduct(registry, release, Product(release), Variables()), kResultOk);
        files = builds;
        EXPECT_EQ(registry.Dump(kMachine, Product(release)), before) << release.key;
    }
}

// None of these removals writes, so WriteCount stays 0, and seeding Bare is not counted either.
TEST_F(SetupRegistry, RemovingWhatWasNeverRegisteredSucceedsWithoutWriting) {
    const Lines before = registry.Dump(kMachine, std::string(kAutoCadRoot));
    for (const Release& release : kReleases) {
        EXPECT_EQ(RemoveProduct(registry, release, Product(release), Variables()), kResultOk);
    }
    // A product without the AutodeskApps key has nothing below it to remove either.
    registry.Seed(kMachine, ReleaseKeyPath(kR15) + "\\Bare");
    EXPECT_EQ(RemoveProduct(registry, kR15, ReleaseKeyPath(kR15) + "\\Bare", Variables()), kResultOk);
    EXPECT_EQ(registry.WriteCount(), 0);
    // Called after the count is checked, only to undo the seed so the final dump matches.
    registry.DeleteTree(kMachine, ReleaseKeyPath(kR15) + "\\Bare");
    EXPECT_EQ(registry.Dump(kMachine, std::string(kAutoCadRoot)), before);
}

// Each case lacks one of the keys its layout needs: an unknown product, R14 without Applications,
// and R15 without AutodeskApps.
TEST_F(SetupRegistry, MissingKeysAndBuildsAreReportedBeforeAnythingIsWritten) {
    registry.Seed(kMachine, ReleaseKeyPath(kR14) + "\\NoApps\\AutodeskApps");
    registry.Seed(kMachine, ReleaseKeyPath(kR15) + "\\NoAutodeskApps\\Applications");
    registry.Seed(kMachine, ReleaseKeyPath(kR16) + "\\OnlyApplications\\Applications");
    struct Case {
        const Release& release;
        std::string product;
        int expected;
    } cases[] = {
        {kR15, ReleaseKeyPath(kR15) + "\\ACAD-9:409", kResultRegistry},
        {kR14, ReleaseKeyPath(kR14) + "\\NoApps", kResultRegistry},
        {kR15, ReleaseKeyPath(kR15) + "\\NoAutodeskApps", kResultRegistry},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RegisterProduct(registry, c.release, c.product, Variables(), kFolder, Probe()), c.expected)
            << c.product;
    }
    EXPECT_EQ(RemoveProduct(registry, kR15, ReleaseKeyPath(kR15) + "\\ACAD-9:409", Variables()),
              kResultRegistry);
    // A missing build and empty variables both give the missing-file result, removal included, and
    // in every case before any write.
    files.erase("C:\\ZT\\ZTMorvek.arx");
    EXPECT_EQ(Register(kR15), kResultMissingFile);
    EXPECT_EQ(Register(kR14, SetupVariables{}), kResultMissingFile);
    EXPECT_EQ(RemoveProduct(registry, kR14, Product(kR14), SetupVariables{}), kResultMissingFile);
    // Every failing registration and removal above stopped before writing anything.
    EXPECT_EQ(registry.WriteCount(), 0);
    // The 2004 layout needs only the Applications key.
    EXPECT_EQ(RegisterProduct(registry, kR16, ReleaseKeyPath(kR16) + "\\OnlyApplications", Variables(),
                              kFolder, Probe()),
              kResultOk);
}

// Measures a clean run's writes, then fails each in turn. Ending with failing + 1 writes proves
// nothing further is tried after the refused write.
TEST_F(SetupRegistry, AFailedWriteEndsTheRegistrationWithResult5) {
    for (const Release& release : kReleases) {
        Reset();
        ASSERT_EQ(Register(release), kResultOk);
        const int writes = registry.WriteCount();
        ASSERT_GE(writes, 5) << release.key;
        for (int failing = 0; failing < writes; ++failing) {
            Reset();
            registry.FailWrite(failing);
            EXPECT_EQ(Register(release), kResultRegistry) << release.key << " write " << failing;
            EXPECT_EQ(registry.WriteCount(), failing + 1)
                << release.key << " went on after write " << failing;
        }
    }
}

// Removal deletes AutodeskApps\\ZTMorvek before Applications\\ZTMorvek. Failing write 0 keeps both
// keys, while failing write 1 removes the first and keeps the second.
TEST_F(SetupRegistry, AFailedDeletionEndsTheRemovalWithResult5) {
    const std::string autodeskApp = Product(kR15) + "\\AutodeskApps\\ZTMorvek";
    const std::string application = Product(kR15) + "\\Applications\\ZTMorvek";
    for (int failing : {0, 1}) {
        Reset();
        ASSERT_EQ(Register(kR15), kResultOk);
        // The next write number after registering is the removal's first deletion.
        registry.FailWrite(registry.WriteCount() + failing);
        EXPECT_EQ(RemoveProduct(registry, kR15, Product(kR15), Variables()), kResultRegistry);
        EXPECT_EQ(registry.KeyExists(kMachine, autodeskApp), failing == 0);
        EXPECT_TRUE(registry.KeyExists(kMachine, application));
    }
}

// The invalid first R15 product stops everything: R14 stays registered, while R15's valid product
// and R16 are never reached.
TEST_F(SetupRegistry, ApplyingSelectionsStopsAtTheFirstFailureAndKeepsWhatWasDone) {
    const std::string missing = ReleaseKeyPath(kR15) + "\\ACAD-9:409";
    std::vector<Selection> selections = {
        {&kR14, {Product(kR14)}}, {&kR15, {missing, Product(kR15)}}, {&kR16, {Product(kR16)}}};
    EXPECT_EQ(ApplySelections(registry, Mode::Install, selections, Variables(), kFolder, Probe()),
              kResultRegistry);
    EXPECT_TRUE(registry.KeyExists(kMachine, Product(kR14) + "\\Applications\\ZTMorvek"));
    EXPECT_FALSE(registry.KeyExists(kMachine, Product(kR15) + "\\Applications\\ZTMorvek"));
    EXPECT_FALSE(registry.KeyExists(kMachine, Product(kR16) + "\\Applications\\ZTMorvek"));

    selections[1].productKeyPaths = {Product(kR15)};
    // R14 is registered a second time here, which must still succeed.
    EXPECT_EQ(ApplySelections(registry, Mode::Install, selections, Variables(), kFolder, Probe()), kResultOk);
    for (const Release& release : kReleases) {
        EXPECT_TRUE(registry.KeyExists(kMachine, Product(release) + "\\Applications\\ZTMorvek"));
    }
    EXPECT_EQ(ApplySelections(registry, Mode::Remove, selections, Variables(), kFolder, Probe()), kResultOk);
    for (const Release& release : kReleases) {
        EXPECT_FALSE(registry.KeyExists(kMachine, Product(release) + "\\Applications\\ZTMorvek"));
    }
}

// Several releases and products, as the dialog's pages see them. The current user last ran the
// 2000 family, the machine the 2004 release.
class SetupPagesTest : public ::testing::Test {
protected:
    // R15's products cover a plain, an ExpandSz, an empty and a missing AcadLocation. Its CurVer
    // is in lower case. The user's and the machine's current releases differ.
    void SetUp() override {
        const std::string r14 = ReleaseKeyPath(kR14), r15 = ReleaseKeyPath(kR15), r16 = ReleaseKeyPath(kR16);
        registry.Seed(kMachine, r14 + "\\ACAD-1:409", "AcadLocation", "C:\\ACADR14");
        registry.Seed(kMachine, r15 + "\\ACAD-4:412", "AcadLocation", "C:\\ACAD2002");
        registry.Seed(kMachine, r15 + "\\ACAD-1:409", "AcadLocation", "%ProgramFiles%\\ACAD2000",
                      MemoryRegistry::Type::ExpandSz);
        registry.Seed(kMachine, r15 + "\\ACAD-2:412", "AcadLocation", "");
        registry.Seed(kMachine, r15 + "\\ACAD-3:412", "Language", "Korean");
        registry.Seed(kMachine, r15, "CurVer", "acad-4:412");
        registry.Seed(kMachine, r16 + "\\ACAD-201:412", "AcadLocation", "C:\\ACAD2004");
        registry.Seed(kMachine, r16, "CurVer", "ACAD-201:412");
        registry.Seed(kMachine, std::string(kAutoCadRoot), "CurVer", "R16.0");
        registry.Seed(Hive::CurrentUser, std::string(kAutoCadRoot), "CurVer", "R15.0");
        files = {"C:\\ZT\\ZTMorvekR14.arx", "C:\\ZT\\ZTMorvek.arx", "C:\\ZT\\ZTMorvekR16.arx"};
    }

    SetupPages Pages(const SetupVariables& v = Variables()) const {
        return BuildPages(registry, v, "C:\\ZT\\",
                          [this](const std::string& path) { return files.count(path) != 0; });
    }

    static Lines Keys(const SetupPages& pages) {
        Lines keys;
        for (const ReleasePage& page : pages.pages) {
            keys.emplace_back(page.release->key);
        }
        return keys;
    }

    MemoryRegistry registry;
    std::set<std::string> files;
};

// Products with an empty or missing location are left out, and an ExpandSz location is shown
// unexpanded as "location {product}". The page comes from the user's current release, and the
// product matches CurVer without regard to case. The lists are sorted because product order is not
// asserted.
TEST_F(SetupPagesTest, ListsProductsWithALocationAndPreselectsTheCurrentOnes) {
    const SetupPages pages = Pages();
    ASSERT_EQ(Keys(pages), (Lines{"R14.0", "R15.0", "R16.0"}));
    EXPECT_EQ(pages.pages[1].release->tabLabel, "ACAD 2000/2000i/2002");
    ASSERT_EQ(pages.currentPage, 1u);

    const ReleasePage& page = pages.pages[1];
    ASSERT_EQ(page.products.size(), 2u);
    Lines texts, paths;
    for (const ProductItem& item : page.products) {
        texts.push_back(item.text);
        paths.push_back(item.keyPath);
    }
    std::sort(texts.begin(), texts.end());
    std::sort(paths.begin(), paths.end());
    EXPECT_EQ(texts, (Lines{"%ProgramFiles%\\ACAD2000 {ACAD-1:409}", "C:\\ACAD2002 {ACAD-4:412}"}));
    EXPECT_EQ(paths, (Lines{"SOFTWARE\\Autodesk\\AutoCAD\\R15.0\\ACAD-1:409",
                            "SOFTWARE\\Autodesk\\AutoCAD\\R15.0\\ACAD-4:412"}));
    ASSERT_TRUE(page.currentProduct);
    EXPECT_EQ(page.products[*page.currentProduct].text, "C:\\ACAD2002 {ACAD-4:412}");
    // The other releases' own current products are not preselected.
    EXPECT_FALSE(pages.pages[0].currentProduct);
    EXPECT_FALSE(pages.pages[2].currentProduct);
}

TEST_F(SetupPagesTest, CurrentReleaseComesFromTheUserElseFromTheMachine) {
    EXPECT_EQ(CurrentRelease(registry), "R15.0");
    // An empty user value counts as none, so the machine's value is used.
    registry.Seed(Hive::CurrentUser, std::string(kAutoCadRoot), "CurVer", "");
    EXPECT_EQ(CurrentRelease(registry), "R16.0");
    const SetupPages pages = Pages();
    ASSERT_EQ(pages.currentPage, 2u);
    ASSERT_TRUE(pages.pages[2].currentProduct);
    EXPECT_EQ(pages.pages[2].products[*pages.pages[2].currentProduct].text, "C:\\ACAD2004 {ACAD-201:412}");
    // A current release without a usable page selects nothing.
    files.erase("C:\\ZT\\ZTMorvekR16.arx");
    // Without its build, R16 has no page, so currentPage stays empty.
    EXPECT_FALSE(Pages().currentPage);
}

TEST_F(SetupPagesTest, OffersOnlyReleasesWithABuildInTheFolderAndAnInstalledKey) {
    struct Case {
        const char* change;
        std::function<void(SetupVariables&)> apply;
        Lines expected;
    } cases[] = {
        {"nothing", [](SetupVariables&) {}, {"R14.0", "R15.0", "R16.0"}},
        {"R15Filename NONE", [](SetupVariables& v) { v.r15Filename = "NONE"; }, {"R14.0", "R16.0"}},
        {"R14Filename empty", [](SetupVariables& v) { v.r14Filename.clear(); }, {"R15.0", "R16.0"}},
        {"R14 build missing",
         [this](SetupVariables&) { files.erase("C:\\ZT\\ZTMorvekR14.arx"); },
         {"R15.0", "R16.0"}},
        {"R16 not installed",
         [this](SetupVariables&) { registry.DeleteTree(kMachine, ReleaseKeyPath(kR16)); },
         {"R14.0", "R15.0"}},
    };
    // Each case starts from a fresh registry and SetUp, which also restores files after a case
    // erased one.
    for (const auto& c : cases) {
        registry = MemoryRegistry();
        SetUp();
        SetupVariables v = Variables();
        c.apply(v);
        // A file name of "NONE" or empty, a missing build, and a deleted release key each drop
        // just that release.
        EXPECT_EQ(Keys(Pages(v)), c.expected) << c.change;
    }
}

TEST(SetupPages, AMachineWithOnlyTheNewestReleaseShowsOneTabUnlessThereIsNoBuildForIt) {
    MemoryRegistry registry;
    registry.Seed(kMachine, ReleaseKeyPath(kR16) + "\\ACAD-201:409", "AcadLocation", "C:\\ACAD2004");
    // Every path counts as present, so only the registry and the variables decide the pages.
    const FileProbe all = [](const std::string&) { return true; };
    const SetupPages pages = BuildPages(registry, Variables(), "C:\\ZT\\", all);
    ASSERT_EQ(pages.pages.size(), 1u);
    EXPECT_EQ(pages.pages[0].release->tabLabel, "ACAD 2004");
    EXPECT_EQ(pages.pages[0].products.size(), 1u);
    SetupVariables none = Variables();
    none.r16Filename = "NONE";
    // With no build for the only installed release, no page is offered.
    EXPECT_TRUE(BuildPages(registry, none, "C:\\ZT\\", all).pages.empty());
}

TEST(AnyReleaseInstalled, NeedsOneOfTheReleaseKeys) {
    MemoryRegistry registry;
    EXPECT_FALSE(AnyReleaseInstalled(registry));
    // R13.0 is not among kReleases, so its key does not count; R15.0 is.
    registry.Seed(kMachine, std::string(kAutoCadRoot) + "\\R13.0");
    EXPECT_FALSE(AnyReleaseInstalled(registry));
    registry.Seed(kMachine, std::string(kAutoCadRoot) + "\\R15.0");
    EXPECT_TRUE(AnyReleaseInstalled(registry));
}

}  // namespace
}  // namespace ztsetup
