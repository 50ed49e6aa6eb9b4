// The plug-in's three builds, each loaded as the host loads it (the real library files), held to
// its release family's column: the entry's frame and the order of its handlers, the command
// flags, the generation of host names it calls, the banner, where the draw state lives, the icon
// ids of the series list, and what a missing catalogue file leads to.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/ap/documents.h"
#include "platform/db/database.h"
#include "platform/ed/editor.h"
#include "platform/rx/application.h"
#include "platform/rx/call_log.h"
#include "platform/ui/cursor.h"
#include "platform/ui/menus.h"
#include "platform/win/registry.h"
#include "tests/catalogue/odbc_setup.h"
#include "tests/support/run_command.h"
#include "tests/support/scripted_front_end.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using mvk::test::countOf;

std::string binFolder() {
    const char* bin = std::getenv("MORVEK_BIN");
    return bin ? std::string(bin) + "/" : std::string("./");
}

// One column of the builds' table.
struct Column {
    const char* file;
    const char* banner;
    const char* otherBanner;
    // The frame's calls when the library loads, unloads and gets an external-function call.
    std::vector<std::string> load, unload, invoke;
    int commandFlags;
    const char* printName;  // every line the plug-in prints goes through it
    bool drawStatePerDocument;
    int iconBase;
    bool importsMissingCatalogue;
    const char* databaseCall;  // how the placement reaches the drawing ("" for the working database)
    bool inputPointMonitor;
    bool crosshairTip;
};

const std::vector<Column>& columns() {
    static const std::vector<Column> table = {
        {"ZTMorvekR14.so",
         "\n>>KAZ-Coupling Library Program ...",
         ">>KAZ Coupling",
         {"unlockApplication", "addCommand ZTZT_APP MORVEK 3", "addCommand ZTZT_APP KAZHELP 3"},
         {"removeGroup ZTZT_APP"},
         {"ads_retvoid", "ads_getfuncode"},
         3,
         "ads_printf",
         false,
         207,
         false,
         "acdbCurDwg",
         false,
         false},
        {"ZTMorvek.so",
         "\n>>KAZ Coupling Library Program ...",
         ">>KAZ-Coupling",
         {"unlockApplication", "registerAppMDIAware", "addCommand ZTZT_APP MORVEK 3",
          "addCommand ZTZT_APP KAZHELP 3"},
         {"removeGroup ZTZT_APP"},
         {"acedRetVoid", "acedGetFunCode"},
         3,
         "acutPrintf",
         true,
         207,
         false,
         "",
         true,
         false},
        {"ZTMorvekR16.so",
         "\n>>KAZ Coupling Library Program ...",
         ">>KAZ-Coupling",
         {"AcRxArxApp::On_kInitAppMsg", "unlockApplication", "registerAppMDIAware",
          "addCommand ZTZT_APP MORVEK 1", "addCommand ZTZT_APP KAZHELP 1", "AcRxArxApp::On_kLoadDwgMsg"},
         {"AcRxArxApp::On_kUnloadDwgMsg", "AcRxArxApp::On_kUnloadAppMsg", "removeGroup ZTZT_APP"},
         {"AcRxArxApp::On_kInvkSubrMsg", "acedRetVoid", "acedGetFunCode"},
         1,
         "acutPrintf",
         true,
         200,
         true,
         "",
         true,
         true},
    };
    return table;
}

// The calls of the application frame (the log without the printing and prompting).
std::vector<std::string> frameCalls(const std::vector<std::string>& log) {
    std::vector<std::string> out;
    for (const std::string& entry : log) {
        if (entry.starts_with("AcRxArxApp::") || entry.starts_with("addCommand ") ||
            entry.starts_with("removeGroup ") || entry == "unlockApplication" ||
            entry == "registerAppMDIAware")
            out.push_back(entry);
    }
    return out;
}

bool logged(const std::vector<std::string>& log, const std::string& name) {
    return std::find(log.begin(), log.end(), name) != log.end();
}

// The database the newest build imports from when its catalogue file is missing: the shipped
// catalogue written into SQLite by the catalogue tool, behind the data source MORVEK_DATA.
class ReleaseBuilds : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        odbc_ = new mvk::test::PrivateOdbc();
        const std::string db = odbc_->file("catalogue.db");
        const std::string command = "'" + binFolder() + "morvek' catalogue export-db '" + binFolder() +
                                    "MORVEK.DAX' '" + db + "' >/dev/null 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        odbc_->useDataSources(mvk::test::PrivateOdbc::sqliteSource("MORVEK_DATA", db));
    }
    static void TearDownTestSuite() {
        delete odbc_;
        odbc_ = nullptr;
    }
    void SetUp() override {
        // Each user's settings file (where the data source is named) of this test's own.
        ::setenv("XDG_CONFIG_HOME", (own.folder() + "config").c_str(), 1);
        acdbHostApplicationServices()->setSupportPath({binFolder()});
        if (!acDocManager->curDocument())
            acDocManager->newDocument();
    }
    void TearDown() override {
        mvk::setHostCallLogging(false);
        acrxDynamicLinker->unloadAll();
        acDocManager->closeAll();
        mvk::ui::HostMenus::instance().reset();
        acdbHostApplicationServices()->setSupportPath({});
    }
    // The build in a folder of its own with the data files beside it (the catalogue file only
    // when asked for). A new folder each time: an unloaded library may stay mapped.
    std::string buildBeside(const Column& column, bool withCatalogue) {
        const fs::path folder = fs::path(own.folder()) / std::to_string(++copies);
        fs::create_directories(folder);
        std::vector<std::string> files = {column.file, "MORVEK.INI", "acadiso.lin"};
        if (withCatalogue)
            files.push_back("MORVEK.DAX");
        for (const std::string& file : files)
            fs::copy_file(binFolder() + file, folder / file);
        return (folder / column.file).string();
    }
    static std::string appName(const Column& column) { return fs::path(column.file).stem().string(); }

    static mvk::test::PrivateOdbc* odbc_;
    int copies = 0;
    mvk::test::TempFolder own;
};
mvk::test::PrivateOdbc* ReleaseBuilds::odbc_ = nullptr;

// At the first dialog a new drawing becomes current (and the dialog is cancelled): the rest of
// that command's run happens in the new drawing, and the drawing it started in keeps what it was
// left with.
class SwitchingFrontEnd : public mvk::test::ScriptedFrontEnd {
public:
    using ScriptedFrontEnd::ScriptedFrontEnd;
    void runDialog(CDialog& dialog) override {
        if (!started_) {
            started_ = acDocManager->curDocument();
            acDocManager->newDocument();
        }
        ScriptedFrontEnd::runDialog(dialog);
    }
    AcApDocument* started() const { return started_; }

private:
    AcApDocument* started_ = nullptr;
};

TEST_F(ReleaseBuilds, EachBuildLoadsRunsAndUnloadsAsItsColumnSays) {
    for (const Column& column : columns()) {
        SCOPED_TRACE(column.file);
        mvk::test::ScriptedFrontEnd frontEnd;
        const std::string path = buildBeside(column, true);

        // Load: the frame's calls in order, then the banner through the build's print.
        mvk::setHostCallLogging(true);
        ASSERT_TRUE(acrxDynamicLinker->loadApp(path)) << frontEnd.output();
        std::vector<std::string> log = mvk::hostCallLog();
        EXPECT_EQ(frameCalls(log), column.load);
        EXPECT_EQ(frontEnd.output().find(column.banner), 0u) << frontEnd.output();
        EXPECT_EQ(countOf(frontEnd.output(), column.banner), 1);
        EXPECT_EQ(countOf(frontEnd.output(), column.otherBanner), 0);
        EXPECT_TRUE(logged(log, column.printName));
        const char* otherPrint = std::string(column.printName) == "ads_printf" ? "acutPrintf" : "ads_printf";
        EXPECT_FALSE(logged(log, otherPrint)) << "one generation of names per build";
        // The banner is printed after everything the frame does at the init message (the
        // drawing's load message follows it).
        const auto lastCommand =
            std::find(log.rbegin(), log.rend(),
                      column.load[column.load.size() - 1].starts_with("AcRxArxApp::On_kLoadDwg")
                          ? column.load[column.load.size() - 2]
                          : column.load.back());
        ASSERT_NE(lastCommand, log.rend());
        EXPECT_TRUE(std::find(log.rbegin(), lastCommand, column.printName) != lastCommand)
            << "the banner comes after the commands are registered";

        // The commands, their group and flags.
        for (const char* name : {"MORVEK", "KAZHELP"}) {
            const AcEdCommand* cmd = acedRegCmds->lookupCmd(name);
            ASSERT_NE(cmd, nullptr) << name;
            EXPECT_EQ(cmd->group, "ZTZT_APP");
            EXPECT_EQ(cmd->flags, column.commandFlags) << name;
        }
        EXPECT_FALSE(acrxDynamicLinker->isApplicationLocked(path));

        // An external-function call: the frame first, then the add-in's answer.
        auto entry = reinterpret_cast<AcRxEntryPointFunction>(
            acrxDynamicLinker->getSymbolAddress(appName(column), "acrxEntryPoint"));
        ASSERT_NE(entry, nullptr);
        mvk::setHostCallLogging(true);
        EXPECT_EQ(entry(AcRx::kInvkSubrMsg, nullptr), AcRx::kRetOK);
        EXPECT_EQ(mvk::hostCallLog(), column.invoke);

        // The series list's icons.
        auto iconId = reinterpret_cast<int (*)(int)>(
            acrxDynamicLinker->getSymbolAddress(appName(column), "ztSeriesIconId"));
        ASSERT_NE(iconId, nullptr);
        for (int type = 0; type < 4; ++type)
            EXPECT_EQ(iconId(type), column.iconBase + type) << "type " << type;

        // Unload: the frame's calls, and the commands are gone.
        mvk::setHostCallLogging(true);
        ASSERT_TRUE(acrxDynamicLinker->unloadApp(appName(column)));
        EXPECT_EQ(frameCalls(mvk::hostCallLog()), column.unload);
        EXPECT_EQ(acedRegCmds->lookupCmd("MORVEK"), nullptr);
        EXPECT_EQ(acedRegCmds->lookupCmd("KAZHELP"), nullptr);
        mvk::setHostCallLogging(false);
    }
}

TEST_F(ReleaseBuilds, ThePlacementReachesTheDrawingWatchesTheCursorAndShowsItsTipAsItsColumnSays) {
    for (const Column& column : columns()) {
        SCOPED_TRACE(column.file);
        // Shift three times (the view comes round to the front again; the keys go through the
        // message filter, which relays them to the tip), a point and an angle place the coupling.
        mvk::test::ScriptedFrontEnd frontEnd({"<SHIFT>", "<SHIFT>", "<SHIFT>", "10,10", "0", "<CANCEL>"});
        ASSERT_TRUE(acrxDynamicLinker->loadApp(buildBeside(column, true))) << frontEnd.output();
        const HCURSOR before = GetCursor();
        mvk::setHostCallLogging(true);
        acedRegCmds->lookupCmd("MORVEK")->function();
        const std::vector<std::string> log = mvk::hostCallLog();
        mvk::setHostCallLogging(false);
        EXPECT_GT(countOf(frontEnd.output(), "각도"), 0) << frontEnd.output();
        if (*column.databaseCall)
            EXPECT_TRUE(logged(log, column.databaseCall));
        else
            EXPECT_FALSE(logged(log, "acdbCurDwg"));
        EXPECT_EQ(logged(log, "addPointMonitor"), column.inputPointMonitor);
        // Every build shows the tip and refreshes it as the cursor moves.
        EXPECT_FALSE(frontEnd.tips().empty());
        EXPECT_EQ(logged(log, "SetCursor IDC_CROSS"), column.crosshairTip);
        EXPECT_EQ(GetCursor(), before) << "the cursor found is given back";
        ASSERT_TRUE(acrxDynamicLinker->unloadApp(appName(column)));
        acDocManager->closeAll();
        acDocManager->newDocument();
    }
}

TEST_F(ReleaseBuilds, TheDrawStateFollowsTheDocumentExceptInTheSingleDocumentBuild) {
    for (const Column& column : columns()) {
        SCOPED_TRACE(column.file);
        // "S" leaves the first drawing asking for the dialog; the dialog's run then goes on in a
        // second drawing, where Esc ends the placement. Back in the first drawing, MORVEK opens
        // the dialog again when the state is the drawing's own, and draws at once when it is the
        // one state of the single-document build (which Esc left at "stop").
        SwitchingFrontEnd frontEnd({"S", "<CANCEL>", "<CANCEL>"});
        ASSERT_TRUE(acrxDynamicLinker->loadApp(buildBeside(column, true))) << frontEnd.output();
        acedRegCmds->lookupCmd("MORVEK")->function();
        ASSERT_EQ(frontEnd.dialogs().size(), 1u) << frontEnd.output();
        ASSERT_NE(frontEnd.started(), nullptr);
        ASSERT_EQ(acDocManager->setCurDocument(frontEnd.started()), Acad::eOk);
        acedRegCmds->lookupCmd("MORVEK")->function();
        EXPECT_EQ(frontEnd.dialogs().size(), column.drawStatePerDocument ? 2u : 1u) << frontEnd.output();
        ASSERT_TRUE(acrxDynamicLinker->unloadApp(appName(column)));
        acDocManager->closeAll();
        acDocManager->newDocument();
    }
}

// The angle pick of the selection dialog asks through the build's generation of names.
TEST_F(ReleaseBuilds, TheDialogsAnglePickAsksThroughTheBuildsNames) {
    for (const Column& column : columns()) {
        SCOPED_TRACE(column.file);
        const bool r14 = std::string(column.printName) == "ads_printf";
        mvk::test::ScriptedFrontEnd frontEnd({"S", "fixed on", "pick", "30", "Cancel", "<CANCEL>"});
        frontEnd.useTextForms();
        ASSERT_TRUE(acrxDynamicLinker->loadApp(buildBeside(column, true))) << frontEnd.output();
        mvk::setHostCallLogging(true);
        acedRegCmds->lookupCmd("MORVEK")->function();
        const std::vector<std::string> log = mvk::hostCallLog();
        mvk::setHostCallLogging(false);
        EXPECT_NE(frontEnd.output().find("angle: 30"), std::string::npos) << frontEnd.output();
        EXPECT_TRUE(logged(log, r14 ? "ads_initget" : "acedInitGet"));
        EXPECT_TRUE(logged(log, r14 ? "ads_getangle" : "acedGetAngle"));
        EXPECT_FALSE(logged(log, r14 ? "acedGetAngle" : "ads_getangle")) << "one generation of names per build";
        ASSERT_TRUE(acrxDynamicLinker->unloadApp(appName(column)));
        acDocManager->closeAll();
        acDocManager->newDocument();
    }
}

TEST_F(ReleaseBuilds, AMissingCatalogueFileIsToldAndOnlyTheNewestBuildImportsTheDatabase) {
    for (const Column& column : columns()) {
        SCOPED_TRACE(column.file);
        mvk::test::ScriptedFrontEnd frontEnd({"<CANCEL>"});
        const std::string path = buildBeside(column, false);
        ASSERT_TRUE(acrxDynamicLinker->loadApp(path)) << frontEnd.output();
        // The message box, once, in every build; the commands are there all the same.
        ASSERT_EQ(frontEnd.boxes().size(), 1u) << frontEnd.output();
        EXPECT_NE(acedRegCmds->lookupCmd("MORVEK"), nullptr);
        const bool imported =
            frontEnd.output().find("catalogue records imported from the data source MORVEK_DATA") !=
            std::string::npos;
        EXPECT_EQ(imported, column.importsMissingCatalogue) << frontEnd.output();

        // With the import there is a coupling to place; without it the catalogue is empty.
        frontEnd.clearOutput();
        acedRegCmds->lookupCmd("MORVEK")->function();
        const bool empty = frontEnd.output().find("The catalogue is empty") != std::string::npos;
        EXPECT_EQ(empty, !column.importsMissingCatalogue) << frontEnd.output();
        EXPECT_EQ(frontEnd.prompts().size(), column.importsMissingCatalogue ? 1u : 0u) << frontEnd.output();
        // The import never writes the catalogue file.
        EXPECT_FALSE(fs::exists(fs::path(path).parent_path() / "MORVEK.DAX"));
        ASSERT_TRUE(acrxDynamicLinker->unloadApp(appName(column)));
    }
}

TEST_F(ReleaseBuilds, TheR14MenuStepRunTwiceLeavesOneGroupAndOnePopValueNamingMorvekInEachProfile) {
    mvk::test::ScriptedFrontEnd frontEnd;
    mvk::win::UserRegistry& registry = mvk::win::UserRegistry::instance();
    registry.reload();  // this test's profile folder
    const std::string products = "SOFTWARE\\Autodesk\\AutoCAD\\R14.0";
    const std::string unnamed = products + "\\ACAD-1:409\\Profiles\\<<Unnamed Profile>>\\Menus";
    const std::string work = products + "\\ACAD-1:409\\Profiles\\Work\\Menus";
    const std::string bare = products + "\\ACAD-2:412\\Profiles\\Bare";
    ASSERT_TRUE(registry.setString(unnamed, "Group1", "ACAD C:\\R14\\support\\acad"));
    ASSERT_TRUE(registry.setString(unnamed, "Pop1", "ACAD POP1"));
    // An empty group slot, and a pull-down value of ours from an older install.
    ASSERT_TRUE(registry.setString(work, "Group1", "ACAD C:\\R14\\support\\acad"));
    ASSERT_TRUE(registry.setString(work, "Group2", ""));
    ASSERT_TRUE(registry.setString(work, "Pop1", "ACAD POP1"));
    ASSERT_TRUE(registry.setString(work, "Pop2", "MORVEK pop9"));
    // A list with a gap: the new entry must not take the place of the host's Group3.
    const std::string gap = products + "\\ACAD-2:412\\Profiles\\Gap\\Menus";
    ASSERT_TRUE(registry.setString(gap, "Group1", "ACAD C:\\R14\\support\\acad"));
    ASSERT_TRUE(registry.setString(gap, "Group3", "EXPRESS C:\\R14\\express\\acetmain"));
    // A profile without a menu list yet.
    ASSERT_TRUE(registry.setString(bare, "Name", "Bare"));

    // The 2000 build leaves the registry alone.
    ASSERT_TRUE(acrxDynamicLinker->loadApp(buildBeside(columns()[1], true))) << frontEnd.output();
    ASSERT_TRUE(acrxDynamicLinker->unloadApp("ZTMorvek"));
    registry.reload();
    EXPECT_EQ(registry.values(unnamed).size(), 2u);

    const std::string path = buildBeside(columns()[0], true);
    const std::string groupData = "MORVEK " + fs::path(path).parent_path().string() + "/MORVEK";
    for (int load = 0; load < 2; ++load) {
        ASSERT_TRUE(acrxDynamicLinker->loadApp(path)) << frontEnd.output();
        ASSERT_TRUE(acrxDynamicLinker->unloadApp("ZTMorvekR14"));
    }
    EXPECT_TRUE(mvk::ui::HostMenus::instance().bar().empty()) << "the R14 build does not use the menu bar";

    registry.reload();  // as the file holds it
    for (const std::string& menus : {unnamed, work, gap, bare + "\\Menus"}) {
        SCOPED_TRACE(menus);
        int groups = 0, pops = 0;
        for (const auto& value : registry.values(menus)) {
            if (value.data.find("MORVEK") == std::string::npos)
                continue;
            if (value.name.find("Group") != std::string::npos) {
                ++groups;
                EXPECT_EQ(value.data, groupData);
            }
            if (value.name.find("Pop") != std::string::npos) {
                ++pops;
                EXPECT_EQ(value.data, "MORVEK pop1");
            }
        }
        EXPECT_EQ(groups, 1);
        EXPECT_EQ(pops, 1);
    }
    // The new values take the number after the non-empty ones; the old pull-down value is
    // brought up to date where it is.
    auto valueOf = [&](const std::string& key, const std::string& name) {
        for (const auto& value : registry.values(key))
            if (value.name == name)
                return value.data;
        return std::string("<none>");
    };
    EXPECT_EQ(valueOf(unnamed, "Group2"), groupData);
    EXPECT_EQ(valueOf(unnamed, "Pop2"), "MORVEK pop1");
    EXPECT_EQ(valueOf(work, "Group2"), groupData);
    EXPECT_EQ(valueOf(work, "Pop2"), "MORVEK pop1");
    EXPECT_EQ(valueOf(bare + "\\Menus", "Group1"), groupData);
    EXPECT_EQ(valueOf(gap, "Group3"), "EXPRESS C:\\R14\\express\\acetmain");
    EXPECT_EQ(valueOf(gap, "Group4"), groupData);
}

}  // namespace
