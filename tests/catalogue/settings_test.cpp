// The settings file: where each user's file lives and what it starts from, what is read from
// which keys, the defaults for what is missing or out of range, the texts in the Korean code
// page, and a write-back that changes only what the user changed, once, whole or not at all.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "catalogue/kaz_global.h"
#include "catalogue/settings_file.h"
#include "platform/win/codepage.h"
#include "platform/win/private_profile.h"
#include "tests/catalogue/user_config.h"
#include "tests/support/scripted_front_end.h"
#include "tests/support/temp_folder.h"

namespace {

// Turns UTF-8 test text into the bytes the file stores. It dereferences the result, so it may be
// used only on text the code page can hold.
std::string cp949(const std::string& utf8) {
    return *mvk::utf8ToCodePage(utf8);
}

struct Settings : ::testing::Test {
    mvk::test::UserConfigFolder config;
    mvk::test::TempFolder dir;  // the add-in's folder, with the shipped settings
    ZTKazGlobal global;
    mvk::test::ScriptedFrontEnd frontEnd;
    // moduleFolder must point at dir before ReadSettings, since the shipped file is looked for
    // there.
    void read() {
        global.moduleFolder = dir.folder();
        ReadSettings(global);
    }
    // The "<missing>" default tells an absent key apart from an empty value, and n is the length
    // that was copied.
    std::string value(const char* section, const char* key) const {
        char buffer[256];
        DWORD n = GetPrivateProfileStringA(section, key, "<missing>", buffer, sizeof buffer,
                                           config.settingsFile().c_str());
        return std::string(buffer, n);
    }
};

TEST_F(Settings, FreshInstallationWritesDefaultsAtUnload) {
    read();
    EXPECT_EQ(global.options, 949);
    EXPECT_EQ(global.drawAngle, 0.0);
    for (int role = 0; role < kLayerRoleCount; ++role)
        EXPECT_EQ(global.layerSettings[role], FactoryLayerSetting(role));
    WriteSettings(global);
    EXPECT_EQ(value("OPTION", "Option"), "949");
    EXPECT_EQ(value("OPTION", "Angle"), "0");
    EXPECT_EQ(value("LAYER SETTING", "BODY LABEL"), cp949("실    선"));
    EXPECT_EQ(value("LAYER SETTING", "BODY NAME"), "0");
    EXPECT_EQ(value("LAYER SETTING", "CENTER LABEL"), cp949("중 심 선"));
    EXPECT_EQ(value("LAYER SETTING", "HIDDEN COLOR"), "2");
    EXPECT_EQ(value("LAYER SETTING", "PHANTOM LTYPE"), "PHANTOM");
    // A null key asks for every key name, each ending in a null. Counting the nulls within n
    // counts the keys: 20 is five roles times LABEL, NAME, COLOR and LTYPE.
    char keys[1024];
    DWORD n = GetPrivateProfileStringA("LAYER SETTING", nullptr, "", keys, sizeof keys,
                                       config.settingsFile().c_str());
    int count = 0;
    for (DWORD i = 0; i < n; ++i)
        count += keys[i] == '\0';
    EXPECT_EQ(count, 20);
    EXPECT_TRUE(frontEnd.output().empty()) << frontEnd.output();
    EXPECT_EQ(dir.entryCount(), 0u) << "the program's folder is not written";

    // A second object reading the written file must get the same layers back.
    ZTKazGlobal again;
    again.moduleFolder = dir.folder();
    ReadSettings(again);
    EXPECT_EQ(again.layerSettings, global.layerSettings);
}

// With no user file yet, the shipped file's bytes start it. The user's file keeps them as a
// prefix, has the missing keys appended and lives in a folder made with mode 0700.
TEST_F(Settings, TheShippedFileIsTheFirstContentOfTheUsersOwn) {
    const std::string shipped = "; shipped\r\n[OPTION]\r\nOption=5\r\nAngle=30.0\r\n";
    dir.write("MORVEK.INI", shipped);
    read();
    EXPECT_EQ(global.options, 5);
    EXPECT_EQ(global.drawAngle, 30.0);
    EXPECT_EQ(global.profile.GetPath(), config.settingsFile());
    WriteSettings(global);
    ASSERT_TRUE(config.hasSettings());
    const std::string mine = config.readSettings();
    EXPECT_EQ(mine.substr(0, shipped.size()), shipped) << "the shipped lines stay as they are";
    EXPECT_NE(mine.find("BODY NAME=0"), std::string::npos) << "and what it lacks is added";
    EXPECT_EQ(dir.read("MORVEK.INI"), shipped) << "the shipped file is never written";
    struct stat st {};
    ASSERT_EQ(::stat(config.folder().file("morvek").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // From now on the user's file counts; the shipped one is only a start.
    dir.write("MORVEK.INI", "[OPTION]\r\nOption=7\r\n");
    ZTKazGlobal next;
    next.moduleFolder = dir.folder();
    ReadSettings(next);
    EXPECT_EQ(next.options, 5);
}

// The search order is an absolute XDG_CONFIG_HOME (a trailing slash is fine), then HOME/.config,
// then the program folder. An empty or relative XDG_CONFIG_HOME and an empty HOME are skipped.
TEST(SettingsPlace, UserFolderFromTheEnvironmentWithTheProgramFolderAsTheLastResort) {
    const char* savedConfig = std::getenv("XDG_CONFIG_HOME");
    const char* savedHome = std::getenv("HOME");
    // The values are copied before setenv runs, since changing the environment can invalidate
    // getenv's pointers. They are restored afterwards for the tests that follow.
    const std::string config = savedConfig ? savedConfig : "", home = savedHome ? savedHome : "";
    struct Case {
        const char* xdg;   // nullptr: unset
        const char* home;  // nullptr: unset
        const char* path;
    } cases[] = {
        {"/cfg", "/home/u", "/cfg/morvek/MORVEK.INI"},
        {"/cfg/", "/home/u", "/cfg/morvek/MORVEK.INI"},
        {nullptr, "/home/u", "/home/u/.config/morvek/MORVEK.INI"},
        {"", "/home/u", "/home/u/.config/morvek/MORVEK.INI"},
        {"relative/cfg", "/home/u", "/home/u/.config/morvek/MORVEK.INI"},  // only absolute folders count
        {nullptr, nullptr, "/opt/morvek/lib/MORVEK.INI"},
        {nullptr, "", "/opt/morvek/lib/MORVEK.INI"},
    };
    for (const Case& c : cases) {
        c.xdg ? ::setenv("XDG_CONFIG_HOME", c.xdg, 1) : ::unsetenv("XDG_CONFIG_HOME");
        c.home ? ::setenv("HOME", c.home, 1) : ::unsetenv("HOME");
        EXPECT_EQ(UserSettingsPath("/opt/morvek/lib/"), c.path) << (c.xdg ? c.xdg : "-");
    }
    savedConfig ? ::setenv("XDG_CONFIG_HOME", config.c_str(), 1) : ::unsetenv("XDG_CONFIG_HOME");
    savedHome ? ::setenv("HOME", home.c_str(), 1) : ::unsetenv("HOME");
    // SettingsPath names the file in the program folder, whatever the environment says.
    EXPECT_EQ(SettingsPath("/opt/morvek/lib/"), "/opt/morvek/lib/MORVEK.INI");
}

// An empty value gives 20 or 45, while a missing key or section gives the defaults 949 and 0.
// Section and key names ignore case, and values parse like atoi and atof: " 300abc" gives 300, "x"
// gives 0 and "-30 degrees" gives -30.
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
        config.writeSettings(c.file);
        ZTKazGlobal g;
        g.moduleFolder = dir.folder();
        ReadSettings(g);
        EXPECT_EQ(g.options, c.options) << c.file;
        EXPECT_EQ(g.drawAngle, c.angle) << c.file;
    }
    EXPECT_TRUE(frontEnd.output().empty()) << frontEnd.output();
}

// An angle that was not changed keeps its text "12.50", while a changed one is written short as
// "30.25".
TEST_F(Settings, AChangedAngleIsWrittenInShortFormAnUnchangedOneAsItWas) {
    config.writeSettings("[OPTION]\r\nOption=949\r\nAngle=12.50\r\n");
    read();
    EXPECT_EQ(global.drawAngle, 12.5);
    WriteSettings(global);
    EXPECT_EQ(value("OPTION", "Angle"), "12.50");
    global.drawAngle = 30.250;
    WriteSettings(global);
    EXPECT_EQ(value("OPTION", "Angle"), "30.25");
}

// A present layer section: what a key lacks keeps the factory value, what breaks a rule is told
// with its key and replaced in memory only.
TEST_F(Settings, LayerValuesOutOfTheirRulesAreToldAndReplacedByTheDefaults) {
    struct Case {
        const char* line;
        LayerSetting body;    // what BODY gets
        const char* message;  // nullptr: none
    } cases[] = {
        {"BODY NAME=OUTLINE", {"실    선", "OUTLINE", 7, "CONTINUOUS"}, nullptr},
        {"BODY LABEL=", {"", "0", 7, "CONTINUOUS"}, nullptr},
        {"BODY COLOR=255", {"실    선", "0", 255, "CONTINUOUS"}, nullptr},
        {"BODY NAME=외형선", {"실    선", "외형선", 7, "CONTINUOUS"}, nullptr},
        {"BODY COLOR=-1", FactoryLayerSetting(kLayerBody),
         "[LAYER SETTING] BODY COLOR=-1: a layer colour must be 1 to 255; the default 7 is used."},
        {"BODY COLOR=65536", FactoryLayerSetting(kLayerBody),
         "BODY COLOR=65536: a layer colour must be 1 to 255"},
        {"BODY COLOR=65537", FactoryLayerSetting(kLayerBody), "BODY COLOR=65537"},
        {"BODY COLOR=0", FactoryLayerSetting(kLayerBody), "BODY COLOR=0"},
        {"BODY COLOR=red", FactoryLayerSetting(kLayerBody), "BODY COLOR=red"},
        {"BODY NAME=", FactoryLayerSetting(kLayerBody),
         "[LAYER SETTING] BODY NAME=: a name must not be empty; the default 0 is used."},
        {"BODY NAME=*A<B>\"", FactoryLayerSetting(kLayerBody), "BODY NAME=*A<B>\": a name must not hold *"},
        {"BODY LTYPE=*X", FactoryLayerSetting(kLayerBody), "BODY LTYPE=*X: a name must not hold *"},
        {"BODY LTYPE=DASH;ED", FactoryLayerSetting(kLayerBody), "a name must not hold ;"},
        {"BODY NAME=a,b", FactoryLayerSetting(kLayerBody), "a name must not hold ,"},
        {"BODY NAME=tab\there", FactoryLayerSetting(kLayerBody),
         "BODY NAME=tab\\x09here: a name must not hold control characters"},
        {"BODY NAME=a\x7F", FactoryLayerSetting(kLayerBody), "control characters"},
        {"BODY NAME=a|b", FactoryLayerSetting(kLayerBody), "a name must not hold |"},
        {"BODY NAME=a=b", FactoryLayerSetting(kLayerBody), "a name must not hold ="},
    };
    for (const Case& c : cases) {
        frontEnd.clearOutput();
        // Each case changes only one BODY line. The THIN NAME line checks that keys after it are
        // still read, and the other three roles must stay at their factory values.
        config.writeSettings(cp949("[LAYER SETTING]\r\n" + std::string(c.line) + "\r\nTHIN NAME=T2\r\n"));
        ZTKazGlobal g;
        g.moduleFolder = dir.folder();
        ReadSettings(g);
        // A colour must be 1 to 255. An empty label is allowed, but an empty name or linetype is
        // not. Names may not hold * , ; | = or control characters, and the message names the first
        // offending character, such as * for "*A<B>\"".
        EXPECT_EQ(g.layerSettings[kLayerBody], c.body) << c.line;
        EXPECT_EQ(g.layerSettings[kLayerThin].name, "T2") << c.line;
        for (int role : {kLayerCenter, kLayerHidden, kLayerPhantom})
            EXPECT_EQ(g.layerSettings[role], FactoryLayerSetting(role)) << c.line;
        if (c.message) {
            EXPECT_NE(frontEnd.output().find("\nERROR : " + config.settingsFile() + ": "), std::string::npos)
                << frontEnd.output();
            EXPECT_NE(frontEnd.output().find(c.message), std::string::npos) << c.line << "\n"
                                                                            << frontEnd.output();
            // Tabs and DEL never reach the output raw; they appear as \xNN.
            EXPECT_EQ(frontEnd.output().find_first_of("\t\x7F"), std::string::npos)
                << "control characters are shown as \\xNN: " << frontEnd.output();
        } else {
            EXPECT_EQ(frontEnd.output(), "") << c.line;
        }
    }
    // Longer than a name may be.
    frontEnd.clearOutput();
    // A 256-byte name is refused and falls back to "0", while a 255-byte linetype is kept, so the
    // limit includes 255.
    config.writeSettings("[LAYER SETTING]\r\nBODY NAME=" + std::string(256, 'N') +
                         "\r\nBODY LTYPE=" + std::string(255, 'L') + "\r\n");
    read();
    EXPECT_EQ(global.layerSettings[kLayerBody].name, "0");
    EXPECT_EQ(global.layerSettings[kLayerBody].linetype, std::string(255, 'L'));
    EXPECT_NE(frontEnd.output().find("a name must not be longer than 255 bytes"), std::string::npos)
        << frontEnd.output();
}

// Options must be 0 to 1023 and the angle -360 to 360, both inclusive. NaN, infinities, 1e308,
// 360.5 and the overflowing 99999999999 are refused. Each value is judged on its own, so
// Option=1024 falls back while Angle=360 is kept.
TEST_F(Settings, OptionsAndAnglesOutOfRangeAreToldAndReplacedByTheDefaults) {
    struct Case {
        const char* file;
        int options;
        double angle;
        const char* message;
    } cases[] = {
        {"Option=1023\r\nAngle=-360", 1023, -360.0, nullptr},
        {"Option=1024\r\nAngle=360", 949, 360.0, "[OPTION] Option=1024: the options word must be 0 to 1023"},
        {"Option=-1\r\nAngle=0", 949, 0.0,
         "Option=-1: the options word must be 0 to 1023; the default 949 is used."},
        {"Option=99999999999\r\nAngle=0", 949, 0.0, "Option=99999999999"},
        {"Option=5\r\nAngle=nan", 5, 0.0,
         "[OPTION] Angle=nan: the angle must be a number of degrees from -360 to 360; the default 0 is "
         "used."},
        {"Option=5\r\nAngle=inf", 5, 0.0, "Angle=inf"},
        {"Option=5\r\nAngle=-INFINITY", 5, 0.0, "Angle=-INFINITY"},
        {"Option=5\r\nAngle=1e308", 5, 0.0, "Angle=1e308"},
        {"Option=5\r\nAngle=360.5", 5, 0.0, "Angle=360.5"},
    };
    for (const Case& c : cases) {
        frontEnd.clearOutput();
        config.writeSettings("[OPTION]\r\n" + std::string(c.file) + "\r\n");
        ZTKazGlobal g;
        g.moduleFolder = dir.folder();
        ReadSettings(g);
        EXPECT_EQ(g.options, c.options) << c.file;
        EXPECT_EQ(g.drawAngle, c.angle) << c.file;
        if (c.message)
            EXPECT_NE(frontEnd.output().find(c.message), std::string::npos) << c.file << "\n"
                                                                            << frontEnd.output();
        else
            EXPECT_EQ(frontEnd.output(), "") << c.file;
    }
}

// Whatever the user did not change comes back byte for byte, refused values included: they are
// replaced in memory only.
TEST_F(Settings, UnchangedValuesAreWrittenBackExactlyAsRead) {
    // 400 x's, three Korean characters (6 bytes) and 790 y's make 1196 bytes, past the 255-byte
    // limit and past value()'s buffer.
    const std::string longLabel = cp949(std::string(400, 'x') + "가나다") + std::string(790, 'y');
    const std::string cases[] = {
        "[LAYER SETTING]\r\nBODY LABEL=" + longLabel + "\r\n",
        std::string("[LAYER SETTING]\r\nBODY LABEL=A\0B\r\n", 33),
        "[LAYER SETTING]\r\nBODY COLOR=-1\r\nTHIN COLOR=65536\r\nCENTER COLOR=007\r\n",
        "[OPTION]\r\nOption=949\r\nAngle=1e308\r\n",
        "[OPTION]\r\nOption=0949 \r\nAngle=nan\r\n",
        "[OPTION]\r\nOption=4096\r\nAngle=12.50\r\n",
        "[LAYER SETTING]\r\nBODY NAME=*A<B>\"\r\nBODY LTYPE=\r\n",
        "; a comment\n[OPTION]\nOption = \"949\"\nAngle=0\n\n[Other]\nkept=1\n",
    };
    // The first pass only completes the file. A second read and write on the completed file must
    // change no byte and, going by the write counter, not write at all.
    for (const std::string& original : cases) {
        // A complete file, so that nothing needs adding.
        config.writeSettings(original);
        {
            ZTKazGlobal g;
            g.moduleFolder = dir.folder();
            ReadSettings(g);
            WriteSettings(g);
        }
        const std::string completed = config.readSettings();
        // This passes only if the completed file is at least as long as the original.
        ASSERT_EQ(completed.substr(0, original.size()).size(), original.size());
        const unsigned long writes = mvk::privateProfileFileWrites();
        ZTKazGlobal g;
        g.moduleFolder = dir.folder();
        ReadSettings(g);
        WriteSettings(g);
        EXPECT_EQ(config.readSettings(), completed) << original;
        EXPECT_EQ(mvk::privateProfileFileWrites(), writes) << "nothing changed: not written\n" << original;
        // The keys of the original file keep their lines.
        for (std::size_t at = 0, next; at < original.size(); at = next + 1) {
            next = original.find('\n', at);
            if (next == std::string::npos)
                next = original.size();
            const std::string line = original.substr(at, next - at);
            EXPECT_NE(completed.find(line), std::string::npos) << "lost: " << line;
        }
    }
}

TEST_F(Settings, KoreanTextsAreKeptInCodePage949) {
    // The label is stored in the code page and read back as UTF-8. \xFF\xFF is not valid there, so
    // that label is emptied and reported.
    config.writeSettings("[LAYER SETTING]\r\nBODY LABEL=" + cp949("외형선") + "\r\nTHIN LABEL=\xFF\xFF\r\n");
    read();
    EXPECT_EQ(global.layerSettings[kLayerBody].label, "외형선");
    EXPECT_EQ(global.layerSettings[kLayerThin].label, "") << "bytes that are not code page 949 text";
    EXPECT_NE(frontEnd.output().find("THIN LABEL is not Korean"), std::string::npos) << frontEnd.output();

    // A value cut at 255 bytes inside a two-byte character keeps the characters before it.
    std::string label;
    // 128 of these characters are 256 bytes in the code page. The cut at 255 falls inside the last
    // one, so 127 remain, which is 381 bytes in UTF-8.
    for (int i = 0; i < 128; ++i)
        label += "가";
    config.writeSettings("[LAYER SETTING]\r\nBODY LABEL=" + cp949(label) + "\r\n");
    read();
    EXPECT_EQ(global.layerSettings[kLayerBody].label, label.substr(0, 127 * 3));

    // A label the code page cannot hold is reported on write. The other settings are still
    // written, and the old line is kept.
    global.layerSettings[kLayerBody].label = "😀";  // not in the code page
    frontEnd.clearOutput();
    WriteSettings(global);
    EXPECT_NE(frontEnd.output().find("cannot be written in the Korean code page"), std::string::npos)
        << frontEnd.output();
    EXPECT_EQ(value("OPTION", "Option"), "949") << "the other settings are still written";
    EXPECT_NE(config.readSettings().find("BODY LABEL=" + cp949(label) + "\r\n"), std::string::npos)
        << "the old value stays whole";
}

TEST_F(Settings, AFileInAnEncodingNotReadIsRefusedAndLeftAlone) {
    // These cases cover FF FE, FE FF, alternating zero bytes without a mark, FF FE 00 00 (read as
    // UTF-32) and a UTF-8 mark. Each is refused on read, leaving the defaults, and left byte for
    // byte on write with a save error.
    struct Case {
        std::string bytes;
        const char* what;
    } cases[] = {
        {std::string("\xFF\xFE[\0O\0P\0T\0I\0O\0N\0]\0\r\0\n\0", 22), "UTF-16 text (byte-order mark FF FE)"},
        {std::string("\xFE\xFF\0[\0O", 6), "UTF-16 text (byte-order mark FE FF)"},
        {std::string("[\0O\0P\0T\0", 8), "UTF-16 text without a byte-order mark"},
        {std::string("\xFF\xFE\0\0[\0\0\0", 8), "UTF-32 text"},
        {"\xEF\xBB\xBF[OPTION]\r\nOption=5\r\n", "UTF-8 text with a byte-order mark"},
    };
    for (const Case& c : cases) {
        frontEnd.clearOutput();
        config.writeSettings(c.bytes);
        ZTKazGlobal g;
        g.moduleFolder = dir.folder();
        ReadSettings(g);
        EXPECT_EQ(g.options, 949) << c.what;
        EXPECT_EQ(g.layerSettings[kLayerBody], FactoryLayerSetting(kLayerBody));
        EXPECT_NE(frontEnd.output().find(config.settingsFile() + ": the file is " + c.what),
                  std::string::npos)
            << frontEnd.output();
        g.options = 5;
        frontEnd.clearOutput();
        WriteSettings(g);
        EXPECT_EQ(config.readSettings(), c.bytes) << c.what;
        EXPECT_NE(frontEnd.output().find("\nERROR : Can't save the settings: "), std::string::npos)
            << frontEnd.output();
        // The Windows functions refuse it too.
        EXPECT_FALSE(WritePrivateProfileStringA("OPTION", "Option", "5", config.settingsFile().c_str()));
        EXPECT_EQ(config.readSettings(), c.bytes) << c.what;
    }
}

TEST_F(Settings, ASettingsFileThatCannotBeReadOrWrittenIsReportedAndLeftAlone) {
    // A folder where the file should be: neither readable nor replaceable, for any user.
    std::filesystem::create_directories(config.settingsFile() + "/inside");
    read();
    EXPECT_EQ(global.options, 949);
    EXPECT_EQ(global.layerSettings[kLayerBody], FactoryLayerSetting(kLayerBody));
    EXPECT_NE(frontEnd.output().find("is a folder"), std::string::npos) << frontEnd.output();
    frontEnd.clearOutput();
    WriteSettings(global);
    const std::string& out = frontEnd.output();
    EXPECT_NE(out.find("\nERROR : Can't save the settings: "), std::string::npos) << out;
    // Searching again after the first "ERROR" must find nothing, so the error is reported exactly
    // once.
    EXPECT_EQ(out.find("ERROR", out.find("ERROR") + 1), std::string::npos) << "reported once: " << out;
    EXPECT_TRUE(std::filesystem::is_directory(config.settingsFile() + "/inside"));
}

// HasSection is true only for a section holding at least one key, and it ignores case. SetValue
// changes only memory until Save, which puts the key under its existing header.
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
    EXPECT_EQ(dir.read("MORVEK.INI"), "[EMPTY]\r\n[FULL]\r\nk=\r\n") << "written only by Save";
    ASSERT_TRUE(p.Save());
    EXPECT_EQ(dir.read("MORVEK.INI"), "[EMPTY]\r\nk=v\r\n[FULL]\r\nk=\r\n");
}

}  // namespace
