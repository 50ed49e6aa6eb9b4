// The MORVEK command end to end, in process: the real plug-in loaded through its entry from a
// folder of its own (catalogue and settings file beside it), the command run from the command
// stack, answered by a scripted front end through the real jig.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/ap/documents.h"
#include "platform/ed/jig.h"
#include "platform/rx/application.h"
#include "tests/support/scripted_front_end.h"
#include "tests/support/temp_folder.h"

namespace {

constexpr int kIdOk = 1;
constexpr int kIdDrawCancel = 8;

class MorvekCommand : public ::testing::Test {
protected:
    void load(int options, double angle = 0.0, const std::string& extraSettings = "") {
        const std::string bin = std::getenv("MORVEK_BIN") ? std::getenv("MORVEK_BIN") : ".";
        std::filesystem::copy_file(bin + "/ZTMorvek.so", folder.file("ZTMorvek.so"));
        // A test may put a catalogue of its own there first.
        std::filesystem::copy_file(bin + "/MORVEK.DAX", folder.file("MORVEK.DAX"),
                                   std::filesystem::copy_options::skip_existing);
        folder.write("MORVEK.INI", "[OPTION]\nOption=" + std::to_string(options) +
                                       "\nAngle=" + std::to_string(angle) + "\n" + extraSettings);
        // The settings beside the plug-in are the first content of the user's own: a fresh user.
        ::setenv("XDG_CONFIG_HOME", folder.file("config").c_str(), 1);
        acdbHostApplicationServices()->setSupportPath({bin});
        doc = acDocManager->newDocument();
        ASSERT_TRUE(acrxDynamicLinker->loadApp(folder.file("ZTMorvek.so"))) << frontEnd.output();
    }
    void TearDown() override {
        acrxDynamicLinker->unloadAll();
        acDocManager->closeAll();
        acdbHostApplicationServices()->setSupportPath({});
    }
    void morvek(const std::vector<std::string>& answers) {
        frontEnd.addAnswers(answers);
        acedRegCmds->lookupCmd("MORVEK")->function();
        // Each run, re-runs and continuous placements included, closes model space and every
        // object it opened before the command returns.
        EXPECT_EQ(doc->database()->openObjectCount(), 0);
        EXPECT_EQ(doc->database()->protocolViolations(), 0);
    }
    struct Census {
        int visible = 0, hidden = 0;
        AcDbExtents extents;  // of the visible entities
    };
    Census census() {
        Census c;
        AcDbBlockTableRecord* ms = nullptr;
        AcDbBlockTable* bt = nullptr;
        doc->database()->getBlockTable(bt, AcDb::kForRead);
        bt->getAt(ACDB_MODEL_SPACE, ms, AcDb::kForRead);
        bt->close();
        for (AcDbObjectId id : ms->entityIds()) {
            AcDbEntity* e = nullptr;
            if (acdbOpenAcDbEntity(e, id, AcDb::kForRead) != Acad::eOk)
                continue;
            if (e->visibility() == AcDb::kVisible) {
                ++c.visible;
                AcDbExtents one;
                if (e->getGeomExtents(one) == Acad::eOk)
                    c.extents.addExt(one);
            } else {
                ++c.hidden;
            }
            e->close();
        }
        ms->close();
        return c;
    }
    // How many entities one drawing of the default coupling has in a view.
    int drawingSize(const std::vector<std::string>& answers) {
        int before = census().visible;
        morvek(answers);
        return census().visible - before;
    }

    mvk::test::ScriptedFrontEnd frontEnd;
    mvk::test::TempFolder folder;
    AcApDocument* doc = nullptr;
};

// Centre lines, spec code, group, bolts, both tip parts: the factory options without mirror.
constexpr int kOptions = 0x01 | 0x04 | 0x10 | 0x20 | 0x80 | 0x100;

TEST_F(MorvekCommand, APickedPointAndAngleMoveTurnAndShowTheCoupling) {
    load(kOptions);
    morvek({"10,20", "90"});
    Census c = census();
    EXPECT_GT(c.visible, 20);
    EXPECT_EQ(c.hidden, 0);
    // The front view (x from -dim08 - 1 to L - dim08 + 1 about the axis) turned by 90 degrees
    // about the insertion point: it now runs up from y = 20 - dim08 - 1.
    EXPECT_NEAR((c.extents.minPoint().x + c.extents.maxPoint().x) / 2, 10, 1.0);
    EXPECT_LT(c.extents.minPoint().y, 20);
    EXPECT_GT(c.extents.maxPoint().y, 30);
    // The tip follows the cursor: view name, coordinates, then the description.
    ASSERT_FALSE(frontEnd.tips().empty());
    EXPECT_EQ(frontEnd.tips().front(), "정면도 (10.0000, 20.0000)\nHeli.-Coupling  HC16C3-3");
    EXPECT_EQ(frontEnd.tips().back(), "정면도 (90.0000 °)\nHeli.-Coupling  HC16C3-3");
    // The insertion prompt once, then the angle prompt alone.
    EXPECT_EQ(frontEnd.prompts(), (std::vector<std::string>{"\n사양설정(S)/작도취소(X)/<삽입점>: ",
                                                            "\n명령취소(U)/작도취소(X)/각도 <0.0000>"}));
    EXPECT_TRUE(frontEnd.dialogs().empty()) << "a new drawing draws at once";
}

// The tip gives the angle as it gives coordinates, in four decimals, within a turn.
TEST_F(MorvekCommand, TheTipsAngleIsWithinATurnInFourDecimals) {
    load(kOptions);
    struct Case {
        const char* answer;
        const char* shown;
    } cases[] = {
        {"", "0.0000"},  // Enter: unturned
        {"30", "30.0000"},       {"-90", "270.0000"},    {"720", "0.0000"},
        {"359.99999", "0.0000"}, {"-0.00001", "0.0000"}, {"12.34567", "12.3457"},
    };
    int x = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("angle \"") + c.answer + "\"");
        // Each at a point of its own: the tip follows a cursor that moved.
        morvek({std::to_string(x += 40) + ",20", c.answer});
        ASSERT_FALSE(frontEnd.tips().empty());
        EXPECT_EQ(frontEnd.tips().back(),
                  std::string("정면도 (") + c.shown + " °)\nHeli.-Coupling  HC16C3-3");
    }
}

TEST_F(MorvekCommand, AnEmptyCatalogueIsToldInsteadOfDrawingNothingSilently) {
    folder.write("MORVEK.DAX", std::string(4, '\0'));
    load(kOptions);
    frontEnd.clearOutput();
    morvek({});
    EXPECT_EQ(frontEnd.output(), "\nERROR : The catalogue is empty: there is no coupling to draw.");
    EXPECT_EQ(census().visible + census().hidden, 0);
}

TEST_F(MorvekCommand, SettingEnterExitAndCancelLeaveNothingBehind) {
    load(kOptions);
    struct Case {
        std::vector<std::string> answers;
        bool dialogNext;
    } cases[] = {
        {{"S"}, true},         {{""}, true},          {{"X"}, false},
        {{"<CANCEL>"}, false}, {{"1,1", "X"}, false}, {{"1,1", "<CANCEL>"}, false},
    };
    for (const auto& c : cases) {
        // "Setting" (or Enter) runs the command again with the dialog first (Cancel keeps the
        // selection and draws it again, here ended by X); eXit and cancel just end it.
        const std::size_t dialogsBefore = frontEnd.dialogs().size();
        auto answers = c.answers;
        answers.push_back("X");
        morvek(answers);
        EXPECT_EQ(frontEnd.dialogs().size() - dialogsBefore, c.dialogNext ? 1u : 0u) << c.answers.front();
        Census after = census();
        EXPECT_EQ(after.visible + after.hidden, 0) << c.answers.front();
        frontEnd.clearOutput();
    }
}

TEST_F(MorvekCommand, DialogOutcomes) {
    load(kOptions);
    morvek({"S"});
    frontEnd.answerDialogsWith({kIdDrawCancel});
    morvek({});
    EXPECT_EQ(census().visible + census().hidden, 0) << "작도취소 draws nothing";
    std::size_t dialogs = frontEnd.dialogs().size();
    morvek({"1,1", "0"});
    EXPECT_EQ(frontEnd.dialogs().size(), dialogs) << "after 작도취소 the next run draws at once";
    EXPECT_GT(census().visible, 0);
    int one = census().visible;
    morvek({"S"});
    frontEnd.answerDialogsWith({kIdOk});
    morvek({"5,5", "0"});
    EXPECT_EQ(census().visible, 2 * one) << "OK draws the selection";
}

TEST_F(MorvekCommand, UndoDrawsTheSameCouplingAgainAndEnterKeepsItUnrotated) {
    load(kOptions);
    int one = drawingSize({"0,0", ""});
    morvek({"0,0", "U", "30,0", ""});
    Census c = census();
    EXPECT_EQ(c.visible, 2 * one);
    EXPECT_EQ(c.hidden, 0);
}

TEST_F(MorvekCommand, FixedAngleSkipsTheAnglePrompt) {
    load(kOptions | 0x40, 90);
    morvek({"10,20"});
    EXPECT_EQ(frontEnd.output().find("각도 <0.0000>"), std::string::npos);
    Census c = census();
    EXPECT_GT(c.visible, 0);
    EXPECT_EQ(c.hidden, 0);
    EXPECT_NEAR((c.extents.minPoint().x + c.extents.maxPoint().x) / 2, 10, 1.0)
        << "turned by the fixed 90 degrees";
}

TEST_F(MorvekCommand, ContinuousDrawingUntilExit) {
    load(kOptions | 0x02);
    morvek({"0,0", "0", "40,0", "0", "80,0", "0", "X"});
    Census c = census();
    EXPECT_EQ(c.hidden, 0) << "nothing is left hidden";
    int one = c.visible / 3;
    EXPECT_EQ(c.visible, 3 * one);
    EXPECT_GT(one, 20);
}

TEST_F(MorvekCommand, ShiftCyclesTheViewAndTheNextRunKeepsIt) {
    load(kOptions);
    const int front = drawingSize({"0,0", "0"});
    const int left = drawingSize({"<SHIFT>", "50,0", "0"});
    EXPECT_NE(left, front);
    EXPECT_EQ(drawingSize({"100,0", "0"}), left) << "the next run draws the last view shown";
    const int right = drawingSize({"<SHIFT>", "150,0", "0"});
    EXPECT_EQ(drawingSize({"<SHIFT>", "200,0", "0"}), front) << "right, then front again";
    EXPECT_GT(right, 0);
    EXPECT_EQ(census().hidden, 0);
    EXPECT_NE(frontEnd.tips().end(), std::find(frontEnd.tips().begin(), frontEnd.tips().end(),
                                               "좌측면도 (50.0000, 0.0000)\nHeli.-Coupling  HC16C3-3"));
}

TEST_F(MorvekCommand, EachShiftShowsTheNewViewAtOnce) {
    load(kOptions);
    morvek({"<SHIFT>", "<SHIFT>", "<SHIFT>", "X"});
    // One tip per Shift, naming the view it turned to, before any point is typed.
    ASSERT_EQ(frontEnd.tips().size(), 3u) << frontEnd.output();
    const char* views[] = {"좌측면도 ", "우측면도 ", "정면도 "};
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(frontEnd.tips()[i].rfind(views[i], 0), 0u) << i << ": " << frontEnd.tips()[i];
}

TEST_F(MorvekCommand, BadInputIsAskedAgain) {
    load(kOptions);
    morvek({"abc", "1,2,3,4", "1,1", "north", "45"});
    EXPECT_NE(frontEnd.output().find("Invalid point or angle, or option keyword required."),
              std::string::npos);
    EXPECT_EQ(census().hidden, 0);
    EXPECT_GT(census().visible, 0);
}

TEST_F(MorvekCommand, AFailedGenerationEndsTheRunAndTheNextDrawsAtOnce) {
    // The BODY layer's linetype is misspelt: the layer is not made, so drawing on it fails.
    load(kOptions, 0,
         "[LAYER SETTING]\nBODY NAME=OUTLINE\nBODY COLOR=7\nBODY LTYPE=CONTINOUS\nCENTER NAME=CENTER\n"
         "CENTER COLOR=1\nCENTER LTYPE=CENTER\n");
    morvek({"S"});
    EXPECT_NE(frontEnd.output().find("ERROR : Can't append line to Model Space."), std::string::npos)
        << frontEnd.output();
    EXPECT_EQ(census().hidden, 0) << "nothing was hidden";
    std::size_t prompts = frontEnd.prompts().size();
    morvek({});
    EXPECT_TRUE(frontEnd.dialogs().empty()) << "drawState 1: no dialog";
    EXPECT_EQ(frontEnd.prompts().size(), prompts) << "no placement after a failed generation";
}

TEST_F(MorvekCommand, ThePreviewNeverWritesToTheDrawing) {
    load(kOptions);
    const std::uint64_t before = doc->database()->handseed();
    mvk::previewStats() = {};
    morvek({"X"});
    EXPECT_EQ(mvk::previewStats().draws, 0) << "X before any sample";
    const std::uint64_t afterGeneration = doc->database()->handseed();
    EXPECT_GT(afterGeneration, before);
    mvk::previewStats() = {};
    morvek({"1,1", "5", "X"});
    EXPECT_GE(mvk::previewStats().draws, 2);
    EXPECT_GT(mvk::previewStats().primitives, 20);
}

}  // namespace
