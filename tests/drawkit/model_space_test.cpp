// Preparing model space: the five role layers take the configured colour and linetype every
// time, a bad linetype costs only its own layer, a missing linetype file ends the run with one
// message, and a model space that cannot be opened says so.
#include <gtest/gtest.h>

#include <cstdlib>

#include "catalogue/kaz_global.h"
#include "drawkit/model_space.h"
#include "platform/ap/documents.h"
#include "tests/support/scripted_front_end.h"

namespace {

// Each test gets a fresh document whose support path is the folder named by MORVEK_BIN, or "."
// when that is unset, with every role layer reset to its factory setting. g_pKazGlobal points at
// this fixture's global only between SetUp and TearDown.
class ModelSpace : public ::testing::Test {
protected:
    void SetUp() override {
        const char* bin = std::getenv("MORVEK_BIN");
        // The linetype file is looked for along this support path. The missing-file test replaces
        // the path with folders that do not exist.
        acdbHostApplicationServices()->setSupportPath({bin ? bin : "."});
        doc = acDocManager->newDocument();
        g_pKazGlobal = &global;
        // Every role is reset to its factory setting, so no test sees a colour or linetype left by
        // another.
        for (int role = 0; role < kLayerRoleCount; ++role)
            global.SetLayerSetting(role, FactoryLayerSetting(role));
    }
    void TearDown() override {
        g_pKazGlobal = nullptr;
        // Checked before the document closes. Any object that a test or OpenModelSpace left open
        // fails the test here.
        EXPECT_EQ(doc->database()->openObjectCount(), 0);
        acDocManager->closeDocument(doc);
        acdbHostApplicationServices()->setSupportPath({});
    }
    struct Layer {
        unsigned short color;
        std::string linetype;
    };
    // Reads the colour index and linetype name of the named layer. Colour 0 and "<missing>" remain
    // when the layer is absent. "<missing>" alone remains when its linetype record cannot be
    // opened, so an unset linetype shows up, not a wrong one.
    Layer layer(const char* name) {
        AcDbLayerTable* table = nullptr;
        EXPECT_EQ(doc->database()->getLayerTable(table, AcDb::kForRead), Acad::eOk);
        AcDbLayerTableRecord* rec = nullptr;
        Layer out{0, "<missing>"};
        // Records are closed innermost first: linetype, then layer, then table.
        if (table->getAt(name, rec, AcDb::kForRead) == Acad::eOk) {
            out.color = rec->color().colorIndex();
            AcDbLinetypeTableRecord* lt = nullptr;
            if (acdbOpenObject(lt, rec->linetypeObjectId(), AcDb::kForRead) == Acad::eOk) {
                out.linetype = lt->getName();
                lt->close();
            }
            rec->close();
        }
        table->close();
        return out;
    }
    mvk::test::ScriptedFrontEnd frontEnd;
    ZTKazGlobal global;
    AcApDocument* doc = nullptr;
};

TEST_F(ModelSpace, RoleLayersAreMadeWhenMissingAndTheDrawingsOwnKeepTheirColourAndLinetype) {
    // A drawing that already has CENTER in another colour and linetype: it stays as it is.
    {
        AcDbLayerTable* table = nullptr;
        ASSERT_EQ(doc->database()->getLayerTable(table, AcDb::kForWrite), Acad::eOk);
        auto* rec = new AcDbLayerTableRecord();
        rec->setName("CENTER");
        AcCmColor blue;
        blue.setColorIndex(5);
        rec->setColor(blue);
        rec->setLinetypeObjectId(doc->database()->continuousLinetype());
        ASSERT_EQ(table->add(rec), Acad::eOk);
        rec->close();
        table->close();
    }
    AcDbBlockTableRecord* ms = nullptr;
    // A return of 1 leaves model space open for write. The caller must close it, or the open count
    // in TearDown is not zero.
    ASSERT_EQ(OpenModelSpace(ms), 1);
    ASSERT_NE(ms, nullptr);
    EXPECT_TRUE(ms->isWriteEnabled());
    ms->close();
    struct Expected {
        const char* layer;
        unsigned short color;
        const char* linetype;
    } expected[] = {{"0", 7, "Continuous"},
                    {"THIN", 3, "Continuous"},
                    {"CENTER", 5, "Continuous"},
                    {"HIDDEN", 2, "HIDDEN"},
                    {"PHANTOM", 6, "PHANTOM"}};
    // CENTER keeps the blue (5) and Continuous it was given above. The other four layers are
    // expected to carry their factory values.
    for (const auto& e : expected) {
        Layer l = layer(e.layer);
        EXPECT_EQ(l.color, e.color) << e.layer;
        EXPECT_EQ(l.linetype, e.linetype) << e.layer;
    }
    EXPECT_EQ(frontEnd.output(), "\nLayer CENTER keeps the drawing's colour 5 and linetype Continuous.");
    // Said once per drawing, not at every run.
    ASSERT_EQ(OpenModelSpace(ms), 1);
    ms->close();
    // The second call adds nothing to the output, so the note about CENTER stays a single line.
    EXPECT_EQ(frontEnd.output(), "\nLayer CENTER keeps the drawing's colour 5 and linetype Continuous.");
    EXPECT_STREQ(RoleLayer(kLayerCenter), "CENTER");
}

// A linetype name that the file lacks does not stop the run, since the result is still 1. The
// message names the file and the unknown linetype, never the raw status. Only HIDDEN goes without
// a linetype; PHANTOM still gets its own.
TEST_F(ModelSpace, AMisspeltLinetypeCostsOnlyItsOwnLayer) {
    LayerSetting hidden = FactoryLayerSetting(kLayerHidden);
    hidden.linetype = "HIDEN";
    global.SetLayerSetting(kLayerHidden, hidden);
    AcDbBlockTableRecord* ms = nullptr;
    ASSERT_EQ(OpenModelSpace(ms), 1);
    ms->close();
    EXPECT_NE(frontEnd.output().find("\nERROR : The linetype file "), std::string::npos) << frontEnd.output();
    EXPECT_NE(frontEnd.output().find("acadiso.lin has no linetype HIDEN."), std::string::npos)
        << frontEnd.output();
    EXPECT_EQ(frontEnd.output().find("eUndefinedLineType"), std::string::npos) << "no raw status names";
    EXPECT_EQ(layer("HIDDEN").linetype, "<missing>");
    EXPECT_EQ(layer("PHANTOM").linetype, "PHANTOM");
}

TEST_F(ModelSpace, AMissingLinetypeFileIsOneMessageNamingTheFileAndTheFoldersAndEndsTheRun) {
    // Neither folder exists, so the file is found nowhere. The message lists both folders in the
    // order given, separated by ", ".
    acdbHostApplicationServices()->setSupportPath({"/no/such/support/", "/nor/this/"});
    AcDbBlockTableRecord* ms = nullptr;
    EXPECT_EQ(OpenModelSpace(ms), 0);
    EXPECT_EQ(ms, nullptr);
    EXPECT_EQ(frontEnd.output(),
              "\nERROR : Can't find the linetype file acadiso.lin; looked in /no/such/support/, /nor/this/.");
}

// The first open still holds model space for write, so the second gets 0, a null pointer and the
// message. The first is closed only at the end so that TearDown finds nothing open.
TEST_F(ModelSpace, ModelSpaceAlreadyOpenForWriteIsReported) {
    AcDbBlockTableRecord* first = nullptr;
    ASSERT_EQ(OpenModelSpace(first), 1);
    AcDbBlockTableRecord* second = nullptr;
    EXPECT_EQ(OpenModelSpace(second), 0);
    EXPECT_EQ(second, nullptr);
    EXPECT_EQ(frontEnd.output(), "\nFailed to open MODEL SPACE for a write operation. ");
    first->close();
}

}  // namespace
