// A drawing ready for a generator: the global state with the fastener tables and the factory
// layers, a new document with the role layers, model space open; and readers of what was drawn.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "catalogue/catalogue_source.h"
#include "catalogue/fastener_tables.h"
#include "catalogue/kaz_global.h"
#include "drawkit/model_space.h"
#include "platform/ap/documents.h"
#include "tests/support/scripted_front_end.h"
#include "tests/support/temp_folder.h"

namespace mvk::test {

// The record of one row of the type's catalogue source table ("ID,SERIES,MODEL,..." in the
// table's column order), read by the catalogue's own source reader, so that a fixture states its
// coupling as the catalogue does. Throws with the reader's message when the row does not load.
template <class Series>
std::unique_ptr<Series> ReadSourceRow(int typeCode, const std::string& row) {
    TempFolder folder;
    for (int type = 0; type < kTypeCount; ++type)
        folder.write(SourceFileName(type), SourceHeader(type) + "\n" + (type == typeCode ? row + "\n" : ""));
    SeriesList records;
    std::string error;
    if (!LoadCatalogueSource(folder.folder(), records, error))
        throw std::runtime_error("the fixture's source row does not load: " + error);
    if (records.size() != 1)
        throw std::runtime_error("the fixture's source row gave " + std::to_string(records.size()) +
                                 " records");
    auto* typed = dynamic_cast<Series*>(records.front().get());
    if (!typed)
        throw std::runtime_error("the fixture's source row is of another coupling type");
    records.front().release();
    return std::unique_ptr<Series>(typed);
}

class GenerationFixture : public ::testing::Test {
protected:
    void SetUp() override {
        const char* bin = std::getenv("MORVEK_BIN");
        acdbHostApplicationServices()->setSupportPath({bin ? bin : "."});
        g_pKazGlobal = &global;
        FillFastenerTables(global);
        for (int role = 0; role < kLayerRoleCount; ++role)
            global.SetLayerSetting(role, FactoryLayerSetting(role));
        doc = acDocManager->newDocument();
        ASSERT_EQ(OpenModelSpace(modelSpace), 1);
    }
    void TearDown() override {
        if (modelSpace)
            modelSpace->close();
        EXPECT_EQ(doc->database()->openObjectCount(), 0) << "an object was left open";
        EXPECT_EQ(doc->database()->protocolViolations(), 0);
        acDocManager->closeDocument(doc);
        g_pKazGlobal = nullptr;
        acdbHostApplicationServices()->setSupportPath({});
    }
    // Puts the record into the run: its rows and derived values, model space, reference points
    // at the origin (left hub as the base).
    void prepare(LCKazSeries& s) {
        s.PrepareDrawParams(global);
        s.modelSpace = modelSpace;
        s.drawFromRight = 0;
        s.leftPoint = AcGePoint2d(0, 0);
        s.rightPoint = AcGePoint2d(s.overallLength - s.dim08 - s.dim09, 0);
        global.currentSeries = &s;
    }

    // One drawn entity as the tests compare it: its kind, its layer and its defining points.
    struct Drawn {
        std::string kind, layer;
        std::vector<AcGePoint2d> points;  // line ends, polyline vertices, circle/arc centre
        double radius = 0;
        bool visible = true;
    };
    std::vector<Drawn> drawn(const AcDbObjectIdArray& ids) {
        std::vector<Drawn> out;
        for (const AcDbObjectId& id : ids) {
            AcDbEntity* e = nullptr;
            if (acdbOpenAcDbEntity(e, id, AcDb::kForRead) != Acad::eOk) {
                out.push_back({"<unreadable>", "", {}, 0, false});
                continue;
            }
            Drawn d{e->dxfName(), e->layer(), {}, 0, e->visibility() == AcDb::kVisible};
            if (auto* l = AcDbLine::cast(e)) {
                d.points = {l->startPoint().convert2d(), l->endPoint().convert2d()};
            } else if (auto* p = AcDbPolyline::cast(e)) {
                for (const auto& v : p->vertices())
                    d.points.push_back(v.point);
            } else if (auto* c = AcDbCircle::cast(e)) {
                d.points = {c->center().convert2d()};
                d.radius = c->radius();
            } else if (auto* a = AcDbArc::cast(e)) {
                d.points = {a->center().convert2d(), a->startPoint().convert2d(), a->endPoint().convert2d()};
                d.radius = a->radius();
            } else if (auto* el = AcDbEllipse::cast(e)) {
                d.points = {el->center().convert2d(), el->pointAtParam(el->startParam()).convert2d(),
                            el->pointAtParam(el->endParam()).convert2d()};
                d.radius = el->radiusRatio();
            } else if (auto* t = AcDbText::cast(e)) {
                d.points = {t->position().convert2d()};
            }
            e->close();
            out.push_back(d);
        }
        return out;
    }
    // "LINE@0 LINE@0 ARC@0 ..." for comparing the order of what was drawn.
    std::string sequence(const std::vector<Drawn>& ds) {
        std::string s;
        for (const auto& d : ds)
            s += (s.empty() ? "" : " ") + d.kind + "@" + d.layer;
        return s;
    }
    // How many of the entities are of the kind on the layer ("ARC@0").
    static int count(const std::vector<Drawn>& ds, const std::string& kindAtLayer) {
        int n = 0;
        for (const auto& d : ds)
            n += (d.kind + "@" + d.layer) == kindAtLayer;
        return n;
    }
    // Whether a line on the layer joins the two points (in either direction).
    static bool hasLine(const std::vector<Drawn>& ds, const AcGePoint2d& a, const AcGePoint2d& b,
                        const std::string& layer = "0") {
        auto near = [](const AcGePoint2d& p, const AcGePoint2d& q) { return p.distanceTo(q) < 1e-9; };
        for (const auto& d : ds) {
            if (d.kind != "LINE" || d.layer != layer)
                continue;
            if ((near(d.points[0], a) && near(d.points[1], b)) ||
                (near(d.points[0], b) && near(d.points[1], a)))
                return true;
        }
        return false;
    }
    // "item item item" for expected sequences.
    static std::string repeat(const std::string& item, int n) {
        std::string out;
        for (int i = 0; i < n; ++i)
            out += (out.empty() ? "" : " ") + item;
        return out;
    }
    static void expectPoint(const AcGePoint2d& p, double x, double y, const std::string& what = "") {
        EXPECT_NEAR(p.x, x, 1e-9) << what;
        EXPECT_NEAR(p.y, y, 1e-9) << what;
    }

    ScriptedFrontEnd frontEnd;
    ZTKazGlobal global;
    AcApDocument* doc = nullptr;
    AcDbBlockTableRecord* modelSpace = nullptr;
};

}  // namespace mvk::test
