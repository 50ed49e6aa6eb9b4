// Every record of the shipped catalogue, of all four types, in all three views, with the option
// bits on and off and the bores at both ends of their ranges: it draws without a message, every
// entity is on a role layer and inside the coupling's box, and the DXF passes the independent
// reader's audit, reads back as the drawing held it and renders without a complaint.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>

#include "catalogue/hub_styles.h"
#include "catalogue/kaz_global.h"
#include "catalogue/number_text.h"
#include "catalogue/spec_code.h"
#include "drawkit/model_space.h"
#include "generators/base_points.h"
#include "generators/draw_chosen.h"
#include "generators/frame.h"
#include "generators/generate.h"
#include "generators/principal_dimensions.h"
#include "platform/ap/documents.h"
#include "platform/db/opened.h"
#include "tests/support/dxf_audit.h"
#include "tests/support/scripted_front_end.h"
#include "tests/support/shipped_catalogue.h"
#include "tests/support/temp_folder.h"

namespace {

// The shipped catalogue started in a folder of its own, the plug-in's global state and support
// path set for the drawings, and let go of afterwards.
class ShippedCatalogue : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string bin = mvk::test::copyShippedCatalogue(folder);
        ASSERT_FALSE(bin.empty());
        acdbHostApplicationServices()->setSupportPath({bin});
        g_pKazGlobal = &global;
        ASSERT_EQ(global.StartupIn(folder.folder()), 0) << frontEnd.output();
    }
    void TearDown() override {
        g_pKazGlobal = nullptr;
        acdbHostApplicationServices()->setSupportPath({});
    }
    mvk::test::ScriptedFrontEnd frontEnd;
    mvk::test::TempFolder folder;
    ZTKazGlobal global;
};

TEST_F(ShippedCatalogue, EveryRecordDrawsInEveryView) {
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
}

// The extents of what a drawing shows of the part itself: its outline, hidden lines and
// fasteners, without the centre lines (which overhang) and the spec code.
AcDbExtents PartExtents() {
    AcDbExtents part;
    AcDbBlockTableRecord* ms = nullptr;
    EXPECT_EQ(OpenModelSpace(ms), 1);
    if (!ms)
        return part;
    for (const AcDbObjectId& id : ms->entityIds()) {
        mvk::db::Opened<AcDbEntity> e(id, AcDb::kForRead);
        AcDbExtents ext;
        if (e && std::string(e->layer()) != "CENTER" && !AcDbText::cast(e.get()) &&
            e->getGeomExtents(ext) == Acad::eOk)
            part.addExt(ext);
    }
    ms->close();
    return part;
}

// The dimensions a data sheet draws stand on the drawing's own geometry, for every record and
// view, whichever hub is the base, mirrored or turned.
TEST_F(ShippedCatalogue, PrincipalDimensionsStandOnTheDrawnPart) {
    struct Variant {
        int options, baseAtRight;
        double angle;
    };
    const Variant variants[] = {{0, 0, 0},
                                {0, 1, 0},
                                {kOptMirror, 1, 0},
                                {kOptMirror | kOptFixedAngle, 0, 90},
                                {kOptFixedAngle, 1, -90}};
    constexpr double kClose = 1e-6;
    for (const auto& record : global.seriesList) {
        DrawRequest request;
        request.record = record.get();
        request.boreLeft = HubBoreRange(*record, true).low;
        request.boreRight = HubBoreRange(*record, false).high;
        for (const Variant& variant : variants) {
            for (int view = 0; view < 3; ++view) {
                request.view = view;
                request.options = variant.options;
                request.baseAtRight = variant.baseAtRight;
                request.angle = variant.angle;
                const std::string what = request.specCode() + " view " + std::to_string(view) + " options " +
                                         std::to_string(variant.options) + " base " +
                                         std::to_string(variant.baseAtRight);
                AcApDocument* doc = acDocManager->newDocument();
                ASSERT_EQ(DrawChosenCoupling(global, request), Acad::eOk) << what << frontEnd.output();
                const AcDbExtents part = PartExtents();
                acDocManager->closeDocument(doc);
                const std::vector<DimensionLine> dims = PrincipalDimensions(request);
                const AcGePoint3d lo = part.minPoint(), hi = part.maxPoint();
                if (view == 0) {
                    // Length along the bottom, diameter up the end: together they span the part.
                    ASSERT_EQ(dims.size(), 2u) << what;
                    EXPECT_NEAR((dims[0].to - dims[0].from).length(), record->overallLength, kClose) << what;
                    EXPECT_NEAR((dims[1].to - dims[1].from).length(), record->outerDiameter, kClose) << what;
                    EXPECT_EQ(dims[0].text, FormatNumber(record->overallLength)) << what;
                    EXPECT_EQ(dims[1].text, "\xc3\x98" + FormatNumber(record->outerDiameter)) << what;
                    double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
                    for (const DimensionLine& d : dims) {
                        for (const AcGePoint2d& p : {d.from, d.to}) {
                            minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
                            minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
                        }
                        // The dimension line stands off the part, not across it.
                        const AcGePoint2d middle(((d.from.x + d.to.x) / 2), (d.from.y + d.to.y) / 2);
                        const AcGePoint2d centre((lo.x + hi.x) / 2, (lo.y + hi.y) / 2);
                        EXPECT_GT((middle - centre).dotProduct(d.outward), 0) << what;
                    }
                    EXPECT_NEAR(minX, lo.x, kClose) << what;
                    EXPECT_NEAR(maxX, hi.x, kClose) << what;
                    EXPECT_NEAR(minY, lo.y, kClose) << what;
                    EXPECT_NEAR(maxY, hi.y, kClose) << what;
                } else {
                    // The bore's diameter, through the middle of the hub seen end on.
                    ASSERT_EQ(dims.size(), 1u) << what;
                    const double bore = view == 1 ? request.boreLeft : request.boreRight;
                    EXPECT_EQ(dims[0].kind, DimensionLine::Kind::Diameter) << what;
                    EXPECT_EQ(dims[0].text, "\xc3\x98" + FormatNumber(bore)) << what;
                    EXPECT_NEAR((dims[0].to - dims[0].from).length(), bore, kClose) << what;
                    EXPECT_NEAR((dims[0].from.x + dims[0].to.x) / 2, (lo.x + hi.x) / 2, 0.05) << what;
                    EXPECT_NEAR((dims[0].from.y + dims[0].to.y) / 2, (lo.y + hi.y) / 2, 0.05) << what;
                }
            }
        }
    }
}

}  // namespace
