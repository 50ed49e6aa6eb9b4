// Start-up and shut-down of the global state against real files in a folder.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "catalogue/catalogue_file.h"
#include "catalogue/kaz_global.h"
#include "platform/ui/message_box.h"
#include "platform/win/module.h"
#include "platform/win/private_profile.h"
#include "tests/catalogue/user_config.h"
#include "tests/support/scripted_front_end.h"
#include "tests/support/temp_folder.h"

namespace {

// Uses MORVEK_BIN when it is set, and otherwise a "bin" folder relative to the working directory.
std::string shippedCatalogue() {
    const char* bin = std::getenv("MORVEK_BIN");
    return std::string(bin ? bin : "bin") + "/MORVEK.DAX";
}

// Each test gets a private user-settings folder, a temporary folder that stands as the module
// folder, a front end that records message boxes and output, and a fresh global.
struct Startup : ::testing::Test {
    mvk::test::UserConfigFolder config;
    mvk::test::TempFolder dir;
    mvk::test::ScriptedFrontEnd frontEnd;
    ZTKazGlobal global;
};

// A missing catalogue returns -1 and shows one box with no series loaded. The six built-in bolt
// rows are still loaded, and the module folder is still recorded.
TEST_F(Startup, MissingCatalogueIsToldOnceAndTheAddInStaysUsable) {
    EXPECT_EQ(global.StartupIn(dir.folder()), -1);
    ASSERT_EQ(frontEnd.boxes().size(), 1u);
    EXPECT_EQ(frontEnd.boxes()[0].text,
              "카즈 커플링 치수데이터 화일을 찾을 수 없습니다. \n해당 프로그램을 재설치하여주십시오.");
    EXPECT_EQ(frontEnd.boxes()[0].caption, "카즈커플링-읽기오류");
    EXPECT_EQ(frontEnd.boxes()[0].style, MB_OK | MB_ICONEXCLAMATION);
    EXPECT_TRUE(global.seriesList.empty());
    EXPECT_EQ(global.currentSeries, nullptr);
    EXPECT_EQ(global.boltList.size(), 6u) << "the tables are there without a catalogue";
    EXPECT_EQ(global.moduleFolder, dir.folder());

    // Shutdown writes the user's settings file but nothing in the module folder, empties the bolt,
    // boring and tap tables, and shows no further box.
    global.Shutdown();
    EXPECT_TRUE(config.hasSettings()) << "the first unload makes the user's own settings file";
    EXPECT_FALSE(dir.exists("MORVEK.INI")) << "the program's folder is not written";
    EXPECT_TRUE(global.boltList.empty() && global.boringList.empty() && global.tapList.empty());
    EXPECT_EQ(frontEnd.boxes().size(), 1u);
}

// Option=5 comes from the user's settings. The default series is the HC, style C, size 16.0 entry,
// which is the catalogue's first record.
TEST_F(Startup, ShippedCatalogueGivesTheDefaultSeries) {
    std::filesystem::copy_file(shippedCatalogue(), dir.file("MORVEK.DAX"));
    config.writeSettings("[OPTION]\r\nOption=5\r\nAngle=30\r\n");
    EXPECT_EQ(global.StartupIn(dir.folder()), 0);
    EXPECT_TRUE(frontEnd.boxes().empty());
    EXPECT_EQ(global.options, 5) << "settings are read";
    ASSERT_NE(global.currentSeries, nullptr);
    EXPECT_EQ(global.currentSeries, global.FindSeries(kTypeHC, kStyleC, 16.0));
    EXPECT_EQ(global.currentSeries, global.seriesList.front().get());
    // Every record with a nonzero clamp bolt size must already point at its bolt row after
    // loading.
    for (const auto& r : global.seriesList) {
        if (r->clampBoltSize != 0) {
            EXPECT_NE(r->bolt, nullptr) << "rows looked up while reading";
        }
    }
    // FindSeries needs the size to match exactly, so 16.0000001 finds nothing.
    EXPECT_EQ(global.FindSeries(kTypeHC, kStyleC, 16.0000001), nullptr);
    // The changed options are saved at Shutdown and read back by the next start-up, and Angle=30
    // from the settings written above survives the save.
    global.options = 0x3F;
    global.Shutdown();
    EXPECT_TRUE(global.seriesList.empty());
    EXPECT_EQ(global.currentSeries, nullptr);

    ZTKazGlobal next;
    EXPECT_EQ(next.StartupIn(dir.folder()), 0);
    EXPECT_EQ(next.options, 0x3F);
    EXPECT_EQ(next.drawAngle, 30.0);
    next.Shutdown();
}

// A 28-byte file that fails at its first record returns -2 and shows one box naming the file and
// the record. Nothing is loaded, and Shutdown leaves the file's bytes as they were.
TEST_F(Startup, DamagedCatalogueIsToldWithFileAndRecordAndNothingIsLoaded) {
    std::string bytes = std::string("\x02\0\0\0\0\0\0\0", 8) + std::string(20, '\0');
    dir.write("MORVEK.DAX", bytes);
    EXPECT_EQ(global.StartupIn(dir.folder()), -2);
    ASSERT_EQ(frontEnd.boxes().size(), 1u);
    EXPECT_EQ(frontEnd.boxes()[0].caption, "카즈커플링-읽기오류");
    EXPECT_NE(frontEnd.boxes()[0].text.find(dir.file("MORVEK.DAX") + ": record 1 of 2"), std::string::npos)
        << frontEnd.boxes()[0].text;
    EXPECT_TRUE(global.seriesList.empty());
    EXPECT_EQ(global.currentSeries, nullptr);
    global.Shutdown();
    EXPECT_EQ(dir.read("MORVEK.DAX"), bytes) << "the damaged file is left for inspection";
}

// A catalogue that is there but cannot be read as a file is not "missing": it is told with its
// path and why.
TEST_F(Startup, ACatalogueThatIsAFolderIsToldWithItsPath) {
    // A folder in place of the catalogue returns -2, as a damaged file does, rather than the -1
    // for a missing file.
    std::filesystem::create_directory(dir.file("MORVEK.DAX"));
    EXPECT_EQ(global.StartupIn(dir.folder()), -2);
    ASSERT_EQ(frontEnd.boxes().size(), 1u);
    EXPECT_NE(frontEnd.boxes()[0].text.find(dir.file("MORVEK.DAX") + " is a folder"), std::string::npos)
        << frontEnd.boxes()[0].text;
    EXPECT_TRUE(global.seriesList.empty());
    global.Shutdown();
}

// The settings file is read once at load and written once at unload, and only when its text
// changed: a run that changes nothing leaves the very same file (same inode, no write).
TEST_F(Startup, SettingsAreWrittenAtMostOncePerRunAndNotAtAllWhenNothingChanged) {
    std::filesystem::copy_file(shippedCatalogue(), dir.file("MORVEK.DAX"));
    const char* bin = std::getenv("MORVEK_BIN");
    std::filesystem::copy_file(std::string(bin ? bin : "bin") + "/MORVEK.INI", dir.file("MORVEK.INI"));
    // Counts private-profile file writes across one whole start-up, change and shut-down.
    auto run = [&](const std::function<void(ZTKazGlobal&)>& change) {
        const unsigned long before = mvk::privateProfileFileWrites();
        ZTKazGlobal g;
        EXPECT_EQ(g.StartupIn(dir.folder()), 0);
        change(g);
        g.Shutdown();
        return mvk::privateProfileFileWrites() - before;
    };
    // The settings file's inode stays the same only while the file is not written anew.
    auto inode = [&] {
        struct stat st {};
        EXPECT_EQ(::stat(config.settingsFile().c_str(), &st), 0);
        return st.st_ino;
    };
    // The first run copies the shipped INI text into the user's file with one write.
    EXPECT_EQ(run([](ZTKazGlobal&) {}), 1u) << "the first run makes the user's copy of the shipped file";
    EXPECT_EQ(config.readSettings(), dir.read("MORVEK.INI")) << "the shipped text, unchanged";
    const auto first = inode();
    EXPECT_EQ(run([](ZTKazGlobal&) {}), 0u);
    EXPECT_EQ(inode(), first);
    // The three changes are saved together in one write, and the file gets a new inode.
    EXPECT_EQ(run([](ZTKazGlobal& g) {
                  g.options = 0x3F;
                  g.drawAngle = 15;
                  g.layerSettings[kLayerBody].color = 5;
              }),
              1u)
        << "three changes, one write";
    EXPECT_NE(inode(), first);
    const std::string changed = config.readSettings();
    // Options 0x3F is written in decimal as 63.
    EXPECT_NE(changed.find("Option=63\r\nAngle=15\r\n"), std::string::npos) << changed;
    EXPECT_NE(changed.find("BODY COLOR=5\r\n"), std::string::npos) << changed;
    EXPECT_EQ(run([](ZTKazGlobal&) {}), 0u);
    EXPECT_EQ(config.readSettings(), changed);
    EXPECT_TRUE(frontEnd.output().empty()) << frontEnd.output();
}

// A catalogue with no records still returns 0, but the problem is shown both in a box and in the
// output.
TEST_F(Startup, AnEmptyCatalogueIsToldAtStartUp) {
    dir.write("MORVEK.DAX", std::string(4, '\0'));
    EXPECT_EQ(global.StartupIn(dir.folder()), 0);
    ASSERT_EQ(frontEnd.boxes().size(), 1u);
    EXPECT_NE(frontEnd.boxes()[0].text.find(dir.file("MORVEK.DAX") + ": the catalogue holds no records"),
              std::string::npos)
        << frontEnd.boxes()[0].text;
    EXPECT_NE(frontEnd.output().find("\nERROR : " + dir.file("MORVEK.DAX") +
                                     ": the catalogue holds no records; MORVEK has nothing to draw"),
              std::string::npos)
        << frontEnd.output();
    EXPECT_EQ(global.currentSeries, nullptr);
}

TEST_F(Startup, RecordsTheDrawingsCannotUseAreLeftOutAndNamed) {
    // The shipped catalogue with the style of its first record (HC16C) made 99.
    std::string content = FromTextMode(mvk::test::TempFolder::readFile(shippedCatalogue()));
    // Checks the style character at offset 12 before replacing the five bytes from offset 8 with
    // six. The edit is made on the text from FromTextMode and written back through ToTextMode.
    ASSERT_EQ(content[12], '2');
    content.replace(8, 5,
                    std::string("\x02\0\0\0"
                                "99",
                                6));
    dir.write("MORVEK.DAX", ToTextMode(content));
    // The bad record is left out and named in the output, while start-up still returns 0. The
    // other 115 records load, each with a style below kStyleCount. No default series is found,
    // because HC16C was the record left out.
    EXPECT_EQ(global.StartupIn(dir.folder()), 0);
    EXPECT_NE(
        frontEnd.output().find("\nERROR : " + dir.file("MORVEK.DAX") +
                               ": record 1 (HC16?): hubStyle: must be 0 to 8 (A, B, C, CS, S, SA, SB, SC, "
                               "SS), is 99; the record is left out."),
        std::string::npos)
        << frontEnd.output();
    ASSERT_EQ(frontEnd.boxes().size(), 1u);
    EXPECT_EQ(global.seriesList.size(), 115u);
    EXPECT_EQ(global.currentSeries, nullptr) << "HC16C was the record left out";
    for (const auto& r : global.seriesList)
        EXPECT_LT(r->hubStyle, kStyleCount);
}

TEST(ModuleFolder, IsTheFolderOfTheModuleFileWithItsSeparator) {
    // The folder keeps its trailing separator, '/' or '\\', and a path with no separator gives an
    // empty folder.
    EXPECT_EQ(ModuleFolderOf("/opt/morvek/bin/libZTMorvek.so"), "/opt/morvek/bin/");
    EXPECT_EQ(ModuleFolderOf("C:\\Program Files\\ZT\\ZTMorvek.arx"), "C:\\Program Files\\ZT\\");
    EXPECT_EQ(ModuleFolderOf("plain"), "");

    char path[4096];
    // The test's own module path, from GetModuleFileNameA, must give the same folder as
    // std::filesystem plus "/".
    DWORD n = GetModuleFileNameA(ZTModuleHandle(), path, sizeof path);
    ASSERT_GT(n, 0u);
    std::filesystem::path self(std::string(path, n));
    EXPECT_EQ(ModuleFolderOf(self.string()), self.parent_path().string() + "/");
}

TEST(ShowMessage, CaptionIsTheAppNameAndTheCaptionString) {
    mvk::test::ScriptedFrontEnd frontEnd;
    // The recorded front end answers every box with IDCANCEL, and ShowMessage must return that
    // answer.
    frontEnd.answerBoxesWith(IDCANCEL);
    ZTKazGlobal g;
    EXPECT_EQ(g.ShowMessage(nullptr, 104, 103, MB_OKCANCEL), IDCANCEL);
    ASSERT_EQ(frontEnd.boxes().size(), 1u);
    EXPECT_EQ(frontEnd.boxes()[0].caption, "카즈커플링-작업오류");
    EXPECT_EQ(frontEnd.boxes()[0].text, "존재하지 않는 사양입니다. \n설정내용을 다시한번 확인하여 주십시오.");
}

}  // namespace
