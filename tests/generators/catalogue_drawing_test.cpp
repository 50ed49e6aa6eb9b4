// Every record of the shipped catalogue, of all four types, in all three views, with the option
// bits on and off and the bores at both ends of their ranges: it draws without a message, every
// entity is on a role layer and inside the coupling's box, and the DXF passes the independent
// reader's audit, reads back as the drawing held it and renders without a complaint.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <set>

#include "catalogue/hub_styles.h"
#include "catalogue/kaz_global.h"
#include "catalogue/spec_code.h"
#include "drawkit/model_space.h"
#include "generators/base_points.h"
#include "generators/frame.h"
#include "generators/generate.h"
#include "platform/ap/documents.h"
#include "tests/support/dxf_audit.h"
#include "tests/support/scripted_front_end.h"
#include "tests/support/temp_folder.h"

namespace {

TEST(ShippedCatalogue, EveryRecordDrawsInEveryView) {
    mvk::test::ScriptedFrontEnd frontEnd;
    const char* bin = std::getenv("MORVEK_BIN");
    ASSERT_NE(bin, nullptr);
    mvk::test::TempFolder folder;
    std::filesystem::copy_file(std::string(bin) + "/MORVEK.DAX", folder.file("MORVEK.DAX"));
    acdbHostApplicationServices()->setSupportPath({bin});
    ZTKazGlobal global;
    g_pKazGlobal = &global;
    ASSERT_EQ(global.StartupIn(folder.folder()), 0) << frontEnd.output();

    const std::set<std::string> roleLayers = {"0", "THIN", "CENTER", "HIDDEN", "PHANTOM"};
    const int everything = kOptCenterLines | kOptSpecCode | kOptGroup | kOptBolts;
    std::vector<std::string> files;
    int records[kTypeCount] = {};
    for (const auto& record : global.seriesList) {
        ++records[record->typeCode];
        LCKazSeries& s = *record;
        const BoreLimits leftBores = HubBoreRange(s, true), rightBores = HubBoreRange(s, false);
        const double leftLow = leftBores.low, leftHigh = leftBores.high, rightLow = rightBores.low,
                     rightHigh = rightBores.high;
        global.currentSeries = &s;
        int run = 0;
        for (int view = 0; view < 3; ++view) {
            for (int options : {0, everything, everything | kOptMirror | kOptFixedAngle}) {
                // The smallest bore on one side and the largest on the other, and the base
                // hub, by turns.
                const bool smallLeft = run++ % 2 == 0;
                s.boreLeft = smallLeft ? leftLow : leftHigh;
                s.boreRight = smallLeft ? rightHigh : rightLow;
                const std::string what =
                    s.GetSpecCode() + " view " + std::to_string(view) + " options " + std::to_string(options);
                global.options = options;
                global.drawAngle = 30;
                AcApDocument* doc = acDocManager->newDocument();
                AcDbBlockTableRecord* ms = nullptr;
                ASSERT_EQ(OpenModelSpace(ms), 1);
                s.PrepareDrawParams(global);
                s.modelSpace = ms;
                s.drawFromRight = smallLeft ? 0 : 1;
                SetBasePoints(s, AcGePoint2d(0, 0), CurrentDrawRequest(global));
                frontEnd.clearOutput();
                EXPECT_EQ(GenerateSeries(s, view), Acad::eOk) << what << frontEnd.output();
                EXPECT_EQ(frontEnd.output(), "") << what;
                EXPECT_FALSE(s.entities.empty()) << what;

                // The box of the coupling (front) or of the hub (side) about leftPoint, plus the
                // 1 mm overhang of centre lines; checked where nothing turns the drawing.
                const double D = s.outerDiameter, L = s.overallLength, x0 = s.leftPoint.x - s.dim08;
                const double minX = view == 0 ? x0 - 1 : s.leftPoint.x - D / 2 - 1,
                             maxX = view == 0 ? x0 + L + 1 : s.leftPoint.x + D / 2 + 1;
                for (const AcDbObjectId& id : s.entities) {
                    AcDbEntity* e = nullptr;
                    ASSERT_EQ(acdbOpenAcDbEntity(e, id, AcDb::kForRead), Acad::eOk);
                    EXPECT_TRUE(roleLayers.count(e->layer()))
                        << what << " " << e->dxfName() << " on " << e->layer();
                    if (auto* el = AcDbEllipse::cast(e)) {
                        EXPECT_LE(el->radiusRatio(), 1.0) << what;
                    }
                    AcDbExtents ext;
                    if (!(options & kOptMirror) && e->getGeomExtents(ext) == Acad::eOk) {
                        EXPECT_GE(ext.minPoint().x, minX - 1e-6) << what << " " << e->dxfName();
                        EXPECT_LE(ext.maxPoint().x, maxX + 1e-6) << what << " " << e->dxfName();
                        EXPECT_GE(ext.minPoint().y, -D / 2 - 1 - 1e-6) << what << " " << e->dxfName();
                        EXPECT_LE(ext.maxPoint().y, D / 2 + 1 + 1e-6) << what << " " << e->dxfName();
                    }
                    e->close();
                }
                ClearDrawnEntities(s);
                s.modelSpace = nullptr;
                ms->close();
                EXPECT_EQ(doc->database()->openObjectCount(), 0) << what;
                files.push_back(folder.file(s.GetSpecCode() + "-" + std::to_string(view) + "-" +
                                            std::to_string(options) + ".dxf"));
                ASSERT_TRUE(mvk::test::saveWithExpectation(*doc->database(), files.back()));
                acDocManager->closeDocument(doc);
            }
        }
    }
    for (int type = 0; type < kTypeCount; ++type)
        EXPECT_GE(records[type], 20) << "the shipped catalogue holds the range of " << SeriesTypeName(type);
    // One audit run for all the files: load, audit, read-back against the drawings, rendering.
    std::string all;
    for (const auto& f : files)
        all += (all.empty() ? "" : "' '") + f;
    auto audit = mvk::test::auditDxf(all, mvk::test::AuditOptions{});
    EXPECT_EQ(audit.exitCode, 0) << audit.output;
    g_pKazGlobal = nullptr;
    acdbHostApplicationServices()->setSupportPath({});
}

}  // namespace
