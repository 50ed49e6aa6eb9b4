// Start-up and shut-down of the global state against real files in a folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "catalogue/catalogue_file.h"
#include "catalogue/kaz_global.h"
#include "platform/ui/message_box.h"
#include "platform/win/module.h"
#include "tests/support/scripted_front_end.h"
#include "tests/support/temp_folder.h"

namespace {

std::string shippedCatalogue() {
    const char* bin = std::getenv("MORVEK_BIN");
    return std::string(bin ? bin : "bin") + "/MORVEK.DAX";
}

struct Startup : ::testing::Test {
    mvk::test::TempFolder dir;
    mvk::test::ScriptedFrontEnd frontEnd;
    ZTKazGlobal global;
};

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

    global.Shutdown();
    EXPECT_TRUE(dir.exists("MORVEK.INI")) << "the settings are written even when nothing changed";
    EXPECT_TRUE(global.boltList.empty() && global.boringList.empty() && global.tapList.empty());
    EXPECT_EQ(frontEnd.boxes().size(), 1u);
}

TEST_F(Startup, ShippedCatalogueGivesTheDefaultSeries) {
    std::filesystem::copy_file(shippedCatalogue(), dir.file("MORVEK.DAX"));
    dir.write("MORVEK.INI", "[OPTION]\r\nOption=5\r\nAngle=30\r\n");
    EXPECT_EQ(global.StartupIn(dir.folder()), 0);
    EXPECT_TRUE(frontEnd.boxes().empty());
    EXPECT_EQ(global.options, 5) << "settings are read";
    ASSERT_NE(global.currentSeries, nullptr);
    EXPECT_EQ(global.currentSeries, global.FindSeries(kTypeHC, kStyleC, 16.0));
    EXPECT_EQ(global.currentSeries, global.seriesList.front().get());
    for (const auto& r : global.seriesList) {
        if (r->clampBoltSize != 0) {
            EXPECT_NE(r->bolt, nullptr) << "rows looked up while reading";
        }
    }
    EXPECT_EQ(global.FindSeries(kTypeHC, kStyleC, 16.0000001), nullptr);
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

TEST(ModuleFolder, IsTheFolderOfTheModuleFileWithItsSeparator) {
    EXPECT_EQ(ModuleFolderOf("/opt/morvek/bin/libZTMorvek.so"), "/opt/morvek/bin/");
    EXPECT_EQ(ModuleFolderOf("C:\\Program Files\\ZT\\ZTMorvek.arx"), "C:\\Program Files\\ZT\\");
    EXPECT_EQ(ModuleFolderOf("plain"), "");

    char path[4096];
    DWORD n = GetModuleFileNameA(ZTModuleHandle(), path, sizeof path);
    ASSERT_GT(n, 0u);
    std::filesystem::path self(std::string(path, n));
    EXPECT_EQ(ModuleFolderOf(self.string()), self.parent_path().string() + "/");
}

TEST(ShowMessage, CaptionIsTheAppNameAndTheCaptionString) {
    mvk::test::ScriptedFrontEnd frontEnd;
    frontEnd.answerBoxesWith(IDCANCEL);
    ZTKazGlobal g;
    EXPECT_EQ(g.ShowMessage(nullptr, 104, 103, MB_OKCANCEL), IDCANCEL);
    ASSERT_EQ(frontEnd.boxes().size(), 1u);
    EXPECT_EQ(frontEnd.boxes()[0].caption, "카즈커플링-작업오류");
    EXPECT_EQ(frontEnd.boxes()[0].text, "존재하지 않는 사양입니다. \n설정내용을 다시한번 확인하여 주십시오.");
}

}  // namespace
