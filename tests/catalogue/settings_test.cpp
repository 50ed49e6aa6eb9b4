// The settings file: what is read from which keys, the defaults for what is missing, the texts
// in the Korean code page, and a write-back that loses nothing when it fails.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "catalogue/kaz_global.h"
#include "catalogue/settings_file.h"
#include "platform/win/codepage.h"
#include "platform/win/private_profile.h"
#include "tests/support/scripted_front_end.h"
#include "tests/support/temp_folder.h"

namespace {

std::string cp949(const std::string& utf8) {
    return *mvk::utf8ToCodePage(utf8);
}

std::string value(const mvk::test::TempFolder& dir, const char* section, const char* key) {
    char buffer[256];
    DWORD n = GetPrivateProfileStringA(section, key, "<missing>", buffer, sizeof buffer,
                                       dir.file("MORVEK.INI").c_str());
    return std::string(buffer, n);
}

struct Settings : ::testing::Test {
    ZTKazGlobal global;
    mvk::test::TempFolder dir;
    mvk::test::ScriptedFrontEnd frontEnd;
    void read() {
        global.moduleFolder = dir.folder();
        ReadSettings(global);
    }
};

TEST_F(Settings, FreshInstallationWritesDefaultsAtUnload) {
    read();
    EXPECT_EQ(global.options, 949);
    EXPECT_EQ(global.drawAngle, 0.0);
    for (int role = 0; role < kLayerRoleCount; ++role)
        EXPECT_EQ(global.layerSettings[role], FactoryLayerSetting(role));
    WriteSettings(global);
    EXPECT_EQ(value(dir, "OPTION", "Option"), "949");
    EXPECT_EQ(value(dir, "OPTION", "Angle"), "0");
    EXPECT_EQ(value(dir, "LAYER SETTING", "BODY LABEL"), cp949("실    선"));
    EXPECT_EQ(value(dir, "LAYER SETTING", "BODY NAME"), "0");
    EXPECT_EQ(value(dir, "LAYER SETTING", "CENTER LABEL"), cp949("중 심 선"));
    EXPECT_EQ(value(dir, "LAYER SETTING", "HIDDEN COLOR"), "2");
    EXPECT_EQ(value(dir, "LAYER SETTING", "PHANTOM LTYPE"), "PHANTOM");
    char keys[1024];
    DWORD n = GetPrivateProfileStringA("LAYER SETTING", nullptr, "", keys, sizeof keys,
                                       dir.file("MORVEK.INI").c_str());
    int count = 0;
    for (DWORD i = 0; i < n; ++i)
        count += keys[i] == '\0';
    EXPECT_EQ(count, 20);
    EXPECT_TRUE(frontEnd.output().empty()) << frontEnd.output();

    ZTKazGlobal again;
    again.moduleFolder = dir.folder();
    ReadSettings(again);
    EXPECT_EQ(again.layerSettings, global.layerSettings);
}

TEST_F(Settings, ValuesAreReadAsAtoiAndAtofWithDefaultsForEmptyOnes) {
    struct Case {
        const char* file;
        int options;
        double angle;
    } cases[] = {
        {"[OPTION]\r\nOption=\r\n", 20, 45.0},
        {"[OPTION]\r\nOption=7\r\nAngle=\r\n", 7, 45.0},
        {"[option]\r\noption= 300abc\r\nangle=12.50\r\n", 300, 12.5},
        {"[OPTION]\r\nOption=x\r\nAngle=-30 degrees\r\n", 0, -30.0},
        {"[OPTION]\r\n; no keys\r\n", 949, 0.0},
        {"[OTHER]\r\nOption=1\r\n", 949, 0.0},
    };
    for (const Case& c : cases) {
        dir.write("MORVEK.INI", c.file);
        ZTKazGlobal g;
        g.moduleFolder = dir.folder();
        ReadSettings(g);
        EXPECT_EQ(g.options, c.options) << c.file;
        EXPECT_EQ(g.drawAngle, c.angle) << c.file;
    }
}

TEST_F(Settings, AngleIsWrittenBackInShortForm) {
    dir.write("MORVEK.INI", "[OPTION]\r\nOption=949\r\nAngle=12.50\r\n");
    read();
    EXPECT_EQ(global.drawAngle, 12.5);
    WriteSettings(global);
    EXPECT_EQ(value(dir, "OPTION", "Angle"), "12.5");
}

TEST_F(Settings, APresentLayerSectionReplacesEveryRoleAsAUnit) {
    dir.write("MORVEK.INI",
              "[LAYER SETTING]\r\nBODY NAME=OUTLINE\r\nTHIN COLOR=65537\r\nCENTER COLOR=-1\r\n");
    read();
    EXPECT_EQ(global.layerSettings[kLayerBody], (LayerSetting{"", "OUTLINE", 0, ""}));
    EXPECT_EQ(global.layerSettings[kLayerThin], (LayerSetting{"", "", 1, ""}));
    EXPECT_EQ(global.layerSettings[kLayerCenter].color, 65535);
    for (int role : {kLayerHidden, kLayerPhantom})
        EXPECT_EQ(global.layerSettings[role], LayerSetting{});
}

TEST_F(Settings, KoreanTextsAreKeptInCodePage949) {
    dir.write("MORVEK.INI",
              "[LAYER SETTING]\r\nBODY LABEL=" + cp949("외형선") + "\r\nTHIN LABEL=\xFF\xFF\r\n");
    read();
    EXPECT_EQ(global.layerSettings[kLayerBody].label, "외형선");
    EXPECT_EQ(global.layerSettings[kLayerThin].label, "") << "bytes that are not code page 949 text";
    EXPECT_NE(frontEnd.output().find("THIN LABEL is not Korean"), std::string::npos) << frontEnd.output();

    // A value cut at 255 bytes inside a two-byte character keeps the characters before it.
    std::string label;
    for (int i = 0; i < 128; ++i)
        label += "가";
    dir.write("MORVEK.INI", "[LAYER SETTING]\r\nBODY LABEL=" + cp949(label) + "\r\n");
    read();
    EXPECT_EQ(global.layerSettings[kLayerBody].label, label.substr(0, 127 * 3));

    global.layerSettings[kLayerBody].label = "😀";  // not in the code page
    frontEnd.clearOutput();
    WriteSettings(global);
    EXPECT_NE(frontEnd.output().find("cannot be written in the Korean code page"), std::string::npos)
        << frontEnd.output();
    EXPECT_EQ(value(dir, "OPTION", "Option"), "949") << "the other settings are still written";
}

TEST_F(Settings, ASettingsFileThatCannotBeReadOrWrittenIsReportedAndLeftAlone) {
    // A folder where the file should be: neither readable nor replaceable, for any user.
    std::filesystem::create_directory(dir.file("MORVEK.INI"));
    std::filesystem::create_directory(dir.file("MORVEK.INI") + "/inside");
    read();
    EXPECT_EQ(global.options, 949);
    EXPECT_EQ(global.layerSettings[kLayerBody], FactoryLayerSetting(kLayerBody));
    EXPECT_NE(frontEnd.output().find("is a folder"), std::string::npos) << frontEnd.output();
    frontEnd.clearOutput();
    WriteSettings(global);
    const std::string& out = frontEnd.output();
    EXPECT_NE(out.find("\nERROR : Can't save the settings: "), std::string::npos) << out;
    EXPECT_EQ(out.find("ERROR", out.find("ERROR") + 1), std::string::npos) << "reported once: " << out;
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("MORVEK.INI") + "/inside"));
    EXPECT_EQ(dir.entryCount(), 1u);
}

TEST_F(Settings, HasSectionNeedsAKey) {
    dir.write("MORVEK.INI", "[EMPTY]\r\n[FULL]\r\nk=\r\n");
    ZTProfile p;
    p.SetPath(dir.file("MORVEK.INI"));
    EXPECT_FALSE(p.HasSection("EMPTY"));
    EXPECT_TRUE(p.HasSection("full"));
    EXPECT_FALSE(p.HasSection("NONE"));
    EXPECT_TRUE(p.SetValue("EMPTY", "k", "v"));
    EXPECT_TRUE(p.HasSection("EMPTY"));
    EXPECT_EQ(p.GetValue("empty", "K"), "v");
}

}  // namespace
