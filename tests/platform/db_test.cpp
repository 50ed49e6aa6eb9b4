// The drawing database stand-in: the open/close protocol, tables, appending, transforms, groups,
// linetype files and the DXF output (audited by an independent reader).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <set>
#include <sstream>
#include <thread>

#include "platform/db/database.h"
#include "platform/db/interned_name.h"
#include "platform/db/linetype_file.h"
#include "platform/db/opened.h"
#include "platform/db/run_sort.h"
#include "tests/support/dxf_audit.h"
#include "tests/support/scripted_front_end.h"
#include "tests/support/solid_hatch.h"
#include "tests/support/temp_folder.h"

namespace {

constexpr double kTol = 1e-9;

class Drawing : public ::testing::Test {
protected:
    void SetUp() override {
        AcDbBlockTable* bt = nullptr;
        ASSERT_EQ(db.getBlockTable(bt, AcDb::kForRead), Acad::eOk);
        ASSERT_EQ(bt->getAt(ACDB_MODEL_SPACE, ms, AcDb::kForWrite), Acad::eOk);
        bt->close();
    }
    void TearDown() override {
        if (ms)
            ms->close();
        EXPECT_EQ(db.openObjectCount(), 0) << "an object was left open";
        EXPECT_EQ(db.protocolViolations(), 0);
    }
    AcDbObjectId add(AcDbEntity* e) {
        AcDbObjectId id;
        Acad::ErrorStatus es = ms->appendAcDbEntity(id, e);
        EXPECT_EQ(es, Acad::eOk) << acadErrorStatusText(es);
        if (es == Acad::eOk)
            e->close();
        return id;
    }
    void addLayer(const char* name, unsigned short color) {
        AcDbLayerTable* lt = nullptr;
        ASSERT_EQ(db.getLayerTable(lt, AcDb::kForWrite), Acad::eOk);
        auto* rec = new AcDbLayerTableRecord();
        rec->setName(name);
        AcCmColor c;
        c.setColorIndex(color);
        rec->setColor(c);
        rec->setLinetypeObjectId(db.continuousLinetype());
        ASSERT_EQ(lt->add(rec), Acad::eOk);
        rec->close();
        lt->close();
    }
    template <class T>
    void transform(AcDbObjectId id, const AcGeMatrix3d& m) {
        T* e = nullptr;
        ASSERT_EQ(acdbOpenObject(e, id, AcDb::kForWrite), Acad::eOk);
        ASSERT_EQ(e->transformBy(m), Acad::eOk);
        e->close();
    }

    mvk::test::ScriptedFrontEnd frontEnd;
    AcDbDatabase db;
    AcDbBlockTableRecord* ms = nullptr;
};

TEST_F(Drawing, OpenProtocolRefusesASecondWriterAndCountsReaders) {
    AcDbObjectId id = add(new AcDbLine({0, 0, 0}, {1, 0, 0}));
    AcDbEntity *w = nullptr, *again = nullptr;
    ASSERT_EQ(acdbOpenAcDbEntity(w, id, AcDb::kForWrite), Acad::eOk);
    EXPECT_EQ(acdbOpenAcDbEntity(again, id, AcDb::kForWrite), Acad::eWasOpenedForWrite);
    EXPECT_EQ(acdbOpenAcDbEntity(again, id, AcDb::kForRead), Acad::eWasOpenedForWrite);
    EXPECT_EQ(again, nullptr);
    w->close();

    AcDbEntity *r1 = nullptr, *r2 = nullptr;
    ASSERT_EQ(acdbOpenAcDbEntity(r1, id, AcDb::kForRead), Acad::eOk);
    ASSERT_EQ(acdbOpenAcDbEntity(r2, id, AcDb::kForRead), Acad::eOk);
    EXPECT_EQ(acdbOpenAcDbEntity(again, id, AcDb::kForWrite), Acad::eWasOpenedForRead);
    EXPECT_EQ(db.openObjectCount(), 2);  // model space and the line
    r1->close();
    r2->close();

    // Wrong class: refused and left closed.
    AcDbCircle* circle = nullptr;
    EXPECT_EQ(acdbOpenObject(circle, id, AcDb::kForRead), Acad::eWrongObjectType);
    // Erased objects open only on request.
    ASSERT_EQ(acdbOpenAcDbEntity(w, id, AcDb::kForWrite), Acad::eOk);
    ASSERT_EQ(w->erase(), Acad::eOk);
    w->close();
    EXPECT_EQ(acdbOpenAcDbEntity(w, id, AcDb::kForRead), Acad::eWasErased);
    ASSERT_EQ(acdbOpenAcDbEntity(w, id, AcDb::kForRead, true), Acad::eOk);
    w->close();
    EXPECT_EQ(acdbOpenAcDbEntity(w, AcDbObjectId::kNull, AcDb::kForRead), Acad::eNullObjectId);
}

TEST_F(Drawing, OpenedClosesWhatItHoldsWhenItsScopeEnds) {
    AcDbObjectId id = add(new AcDbLine({0, 0, 0}, {1, 0, 0}));
    const int before = db.openObjectCount();  // model space
    {
        mvk::db::Opened<AcDbLine> line(id, AcDb::kForWrite);
        ASSERT_TRUE(line);
        EXPECT_EQ(line.openStatus(), Acad::eOk);
        EXPECT_EQ(line->setEndPoint({2, 0, 0}), Acad::eOk);
        EXPECT_EQ(db.openObjectCount(), before + 1);
        // A second writer is refused and holds nothing.
        mvk::db::Opened<AcDbEntity> again(id, AcDb::kForWrite);
        EXPECT_FALSE(again);
        EXPECT_EQ(again.openStatus(), Acad::eWasOpenedForWrite);
    }
    EXPECT_EQ(db.openObjectCount(), before);

    // The wrong class is refused and the object is left closed.
    mvk::db::Opened<AcDbCircle> circle(id, AcDb::kForRead);
    EXPECT_FALSE(circle);
    EXPECT_EQ(circle.openStatus(), Acad::eWrongObjectType);
    EXPECT_EQ(db.openObjectCount(), before);

    // Filled by an opener through receive(); a second receive closes the first object.
    mvk::db::Opened<AcDbEntity> entity;
    ASSERT_EQ(acdbOpenAcDbEntity(entity.receive(), id, AcDb::kForRead), Acad::eOk);
    EXPECT_EQ(db.openObjectCount(), before + 1);
    ASSERT_EQ(acdbOpenAcDbEntity(entity.receive(), id, AcDb::kForWrite), Acad::eOk)
        << "the read open was closed first";
    EXPECT_EQ(db.openObjectCount(), before + 1);

    // Moved: one close, by the new holder; closed early: nothing left to close at the end.
    mvk::db::Opened<AcDbEntity> moved(std::move(entity));
    EXPECT_FALSE(entity);
    EXPECT_EQ(moved.close(), Acad::eOk);
    EXPECT_EQ(moved.close(), Acad::eOk);
    EXPECT_EQ(db.openObjectCount(), before);

    // Released: the caller closes it.
    AcDbLine* released = mvk::db::Opened<AcDbLine>(id, AcDb::kForRead).release();
    ASSERT_NE(released, nullptr);
    EXPECT_EQ(db.openObjectCount(), before + 1);
    released->close();
    EXPECT_EQ(db.openObjectCount(), before);
}

TEST_F(Drawing, AppendChecksLayerAndLinetypeAndOpenState) {
    auto* line = new AcDbLine({0, 0, 0}, {1, 1, 0});
    line->setLayer("NO_SUCH_LAYER");
    AcDbObjectId id;
    EXPECT_EQ(ms->appendAcDbEntity(id, line), Acad::eKeyNotFound);
    EXPECT_TRUE(id.isNull());
    line->setLayer("0");
    line->setLinetype("NOPE");
    EXPECT_EQ(ms->appendAcDbEntity(id, line), Acad::eUndefinedLineType);
    line->setLinetype("ByLayer");
    ASSERT_EQ(ms->appendAcDbEntity(id, line), Acad::eOk);
    EXPECT_TRUE(line->isWriteEnabled());
    // The tables remember the names they were asked for last: a record added or erased since
    // still counts, and names are found without case.
    {
        AcDbLinetypeTable* linetypes = nullptr;
        ASSERT_EQ(db.getLinetypeTable(linetypes, AcDb::kForWrite), Acad::eOk);
        auto* nope = new AcDbLinetypeTableRecord();
        ASSERT_EQ(nope->setName("NOPE"), Acad::eOk);
        ASSERT_EQ(linetypes->add(nope), Acad::eOk);
        nope->close();
        linetypes->close();
        AcDbLayerTable* layers = nullptr;
        ASSERT_EQ(db.getLayerTable(layers, AcDb::kForWrite), Acad::eOk);
        auto* temp = new AcDbLayerTableRecord();
        ASSERT_EQ(temp->setName("TEMP"), Acad::eOk);
        ASSERT_EQ(layers->add(temp), Acad::eOk);
        temp->close();
        layers->close();
        auto onTemp = [&] {
            auto* e = new AcDbLine({0, 0, 0}, {2, 0, 0});
            e->setLayer("temp");
            e->setLinetype("NOPE");  // refused above, before the table had it
            AcDbObjectId added;
            Acad::ErrorStatus es = ms->appendAcDbEntity(added, e);
            if (es == Acad::eOk)
                e->close();
            else
                delete e;
            return es;
        };
        EXPECT_EQ(onTemp(), Acad::eOk);
        ASSERT_EQ(db.getLayerTable(layers, AcDb::kForRead), Acad::eOk);
        AcDbLayerTableRecord* record = nullptr;
        ASSERT_EQ(layers->getAt("TEMP", record, AcDb::kForWrite), Acad::eOk);
        layers->close();
        record->erase();
        record->close();
        EXPECT_EQ(onTemp(), Acad::eKeyNotFound);
    }
    AcDbObjectId again;
    EXPECT_EQ(ms->appendAcDbEntity(again, line), Acad::eAlreadyInDb);
    line->close();
    // A resident entity checks its new layer at once.
    AcDbEntity* e = nullptr;
    ASSERT_EQ(acdbOpenAcDbEntity(e, id, AcDb::kForWrite), Acad::eOk);
    EXPECT_EQ(e->setLayer("MISSING"), Acad::eKeyNotFound);
    EXPECT_EQ(e->layer(), "0");
    e->close();

    // Model space open for read cannot take entities.
    ms->close();
    AcDbBlockTable* bt = nullptr;
    ASSERT_EQ(db.getBlockTable(bt, AcDb::kForRead), Acad::eOk);
    AcDbBlockTableRecord* readOnly = nullptr;
    ASSERT_EQ(bt->getAt(ACDB_MODEL_SPACE, readOnly, AcDb::kForRead), Acad::eOk);
    bt->close();
    auto* other = new AcDbLine();
    EXPECT_EQ(readOnly->appendAcDbEntity(id, other), Acad::eNotOpenForWrite);
    delete other;
    readOnly->close();
    ms = nullptr;
}

TEST_F(Drawing, SymbolTablesFindNamesWithoutCaseAndErasedRecordsOnRequest) {
    addLayer("CENTER", 1);
    AcDbLayerTable* lt = nullptr;
    ASSERT_EQ(db.getLayerTable(lt, AcDb::kForWrite), Acad::eOk);
    EXPECT_TRUE(lt->has("center"));
    auto* dup = new AcDbLayerTableRecord();
    dup->setName("Center");
    EXPECT_EQ(lt->add(dup), Acad::eDuplicateKey);
    delete dup;
    auto* bad = new AcDbLayerTableRecord();
    EXPECT_EQ(bad->setName("a/b"), Acad::eInvalidSymbolTableName);
    // A leading '*' marks the reserved names of blocks; a layer or linetype of such a name would
    // only be refused when the drawing is saved.
    EXPECT_EQ(bad->setName("*Model_Space"), Acad::eInvalidSymbolTableName);
    delete bad;
    auto* dashes = new AcDbLinetypeTableRecord();
    EXPECT_EQ(dashes->setName("*DASHED"), Acad::eInvalidSymbolTableName);
    EXPECT_EQ(dashes->setName("DASHED*"), Acad::eInvalidSymbolTableName);
    EXPECT_EQ(dashes->setName("DASHED"), Acad::eOk);
    delete dashes;
    auto* block = new AcDbBlockTableRecord();
    EXPECT_EQ(block->setName("*U1"), Acad::eOk);
    delete block;
    AcDbLayerTableRecord* rec = nullptr;
    ASSERT_EQ(lt->getAt("CENTER", rec, AcDb::kForWrite), Acad::eOk);
    rec->erase();
    rec->close();
    AcDbObjectId id;
    EXPECT_EQ(lt->getAt("CENTER", id), Acad::eKeyNotFound);
    EXPECT_EQ(lt->getAt("CENTER", id, true), Acad::eOk);
    lt->close();
}

TEST_F(Drawing, TransformsKeepEveryCurveTheSameCurve) {
    AcDbObjectId line = add(new AcDbLine({0, 0, 0}, {1, 0, 0}));
    transform<AcDbLine>(line, AcGeMatrix3d::rotation(M_PI / 2, AcGeVector3d(0, 0, 0.1), {0, 0, 0}));
    AcDbLine* l = nullptr;
    ASSERT_EQ(acdbOpenObject(l, line, AcDb::kForRead), Acad::eOk);
    EXPECT_NEAR(l->endPoint().x, 0, kTol);
    EXPECT_NEAR(l->endPoint().y, 1, kTol);
    l->close();

    // Mirror in the vertical through x = 1: a quarter arc from 0 to 90 degrees about (2, 0)
    // becomes the arc about (0, 0) from 90 to 180 degrees, still counter-clockwise.
    AcGeMatrix3d mirror = AcGeMatrix3d::mirroring(AcGeLine3d({1, 0, 0}, {1, 1, 0}));
    AcDbObjectId arc = add(new AcDbArc({2, 0, 0}, 1, 0, M_PI / 2));
    transform<AcDbArc>(arc, mirror);
    AcDbArc* a = nullptr;
    ASSERT_EQ(acdbOpenObject(a, arc, AcDb::kForRead), Acad::eOk);
    EXPECT_NEAR(a->center().x, 0, kTol);
    EXPECT_NEAR(a->startAngle(), M_PI / 2, kTol);
    EXPECT_NEAR(a->endAngle(), M_PI, kTol);
    a->close();

    // A polyline's bulges change sign so that each arc bends the same way as the mirrored curve.
    auto* pl = new AcDbPolyline();
    pl->addVertexAt(0, {2, 0}, 1.0);  // half circle from (2,0) to (4,0) below the chord
    pl->addVertexAt(1, {4, 0});
    AcDbObjectId plId = add(pl);
    transform<AcDbPolyline>(plId, mirror);
    AcDbPolyline* p = nullptr;
    ASSERT_EQ(acdbOpenObject(p, plId, AcDb::kForRead), Acad::eOk);
    double bulge = 0;
    p->getBulgeAt(0, bulge);
    EXPECT_DOUBLE_EQ(bulge, -1.0);
    AcDbExtents ext;
    p->getGeomExtents(ext);
    EXPECT_NEAR(ext.minPoint().y, -1, kTol);  // still below the chord
    EXPECT_NEAR(ext.minPoint().x, -2, kTol);
    p->close();

    // Ellipse: the upper half about (3, 0) mirrored stays the upper half about (-1, 0).
    auto* el = new AcDbEllipse();
    ASSERT_EQ(el->set({3, 0, 0}, {0, 0, 1}, {2, 0, 0}, 0.5, 0, M_PI), Acad::eOk);
    AcDbObjectId elId = add(el);
    transform<AcDbEllipse>(elId, mirror);
    AcDbEllipse* e = nullptr;
    ASSERT_EQ(acdbOpenObject(e, elId, AcDb::kForRead), Acad::eOk);
    AcGePoint3d mid = e->pointAtParam((e->startParam() + e->endParam()) / 2);
    EXPECT_NEAR(mid.x, -1, kTol);
    EXPECT_NEAR(mid.y, 1, kTol);
    e->getGeomExtents(ext);
    EXPECT_NEAR(ext.minPoint().y, 0, kTol);
    e->close();

    // A text created mirrored in X reads normally after the final mirror.
    auto* t = new AcDbText({5, 0, 0}, "HC16C8-10", AcDbObjectId::kNull, 0.16, 0);
    t->mirrorInX(true);
    AcDbObjectId tId = add(t);
    transform<AcDbText>(tId, mirror);
    AcDbText* tx = nullptr;
    ASSERT_EQ(acdbOpenObject(tx, tId, AcDb::kForRead), Acad::eOk);
    EXPECT_FALSE(tx->isMirroredInX());
    EXPECT_NEAR(tx->rotation(), 0, kTol);
    EXPECT_NEAR(tx->position().x, -3, kTol);
    tx->close();
}

TEST_F(Drawing, EllipseRefusesARatioAboveOneAndHatchNeedsAClosedLoop) {
    AcDbEllipse el;
    EXPECT_EQ(el.set({0, 0, 0}, {0, 0, 1}, {1, 0, 0}, 1.5), Acad::eInvalidInput);
    EXPECT_EQ(el.set({0, 0, 0}, {0, 0, 1}, {0, 0, 0}, 0.5), Acad::eInvalidInput);

    AcDbObjectId open = add(new AcDbLine({0, 0, 0}, {1, 0, 0}));
    AcDbHatch hatch;
    EXPECT_EQ(hatch.setPattern(AcDbHatch::kPreDefined, "NO_PATTERN"), Acad::eUnknownHatchPattern);
    ASSERT_EQ(hatch.setPattern(AcDbHatch::kPreDefined, "ANSI37"), Acad::eOk);
    EXPECT_EQ(hatch.appendLoop(AcDbHatch::kExternal, {open}), Acad::eNotClosedLoop);
    EXPECT_EQ(hatch.evaluateHatch(), Acad::eInvalidInput);
    // A boundary still open for write by someone else cannot be read.
    AcDbObjectId circle = add(new AcDbCircle({0, 0, 0}, {0, 0, 1}, 2));
    AcDbEntity* busy = nullptr;
    ASSERT_EQ(acdbOpenAcDbEntity(busy, circle, AcDb::kForWrite), Acad::eOk);
    EXPECT_EQ(hatch.appendLoop(AcDbHatch::kExternal, {circle}), Acad::eWasOpenedForWrite);
    busy->close();
    EXPECT_EQ(hatch.appendLoop(AcDbHatch::kExternal, {circle}), Acad::eOk);
    EXPECT_EQ(hatch.evaluateHatch(), Acad::eOk);
}

TEST_F(Drawing, AnonymousGroupsGetTheirOwnKeysAndSkipErasedMembers) {
    AcDbObjectId a = add(new AcDbLine({0, 0, 0}, {1, 0, 0}));
    AcDbObjectId b = add(new AcDbCircle({0, 0, 0}, {0, 0, 1}, 1));
    for (int i = 0; i < 2; ++i) {
        AcDbDictionary* dict = nullptr;
        ASSERT_EQ(db.getGroupDictionary(dict, AcDb::kForWrite), Acad::eOk);
        auto* group = new AcDbGroup();
        AcDbObjectId gid;
        ASSERT_EQ(dict->setAt("Anonymous", group, gid), Acad::eOk);
        dict->close();
        ASSERT_EQ(group->setAnonymous(), Acad::eOk);
        group->setDescription("Heli.-Coupling  HC16C8-10");
        EXPECT_EQ(group->append(a), Acad::eOk);
        EXPECT_EQ(group->append(b), Acad::eOk);
        EXPECT_EQ(group->append(a), Acad::eAlreadyInDb);
        group->close();
    }
    AcDbDictionary* dict = nullptr;
    ASSERT_EQ(db.getGroupDictionary(dict, AcDb::kForRead), Acad::eOk);
    auto entries = dict->entries();
    dict->close();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].first, "*A1");
    EXPECT_EQ(entries[1].first, "*A2");
    EXPECT_EQ(db.reactorsOf(a).size(), 2u);

    AcDbEntity* e = nullptr;
    ASSERT_EQ(acdbOpenAcDbEntity(e, b, AcDb::kForWrite), Acad::eOk);
    e->erase();
    e->close();
    ms->close();
    ms = nullptr;
    std::string dxf = db.dxfOutToString();
    // The erased circle is neither written nor referenced by the groups.
    EXPECT_EQ(dxf.find("\nCIRCLE\n"), std::string::npos);
    std::ostringstream handle;
    handle << std::hex << std::uppercase << b.handle();
    EXPECT_EQ(dxf.find("340\n" + handle.str() + "\n"), std::string::npos);
}

// An entity freed after its erasure gives its slot to a new one, so that a session of drawings
// made and erased again does not grow; an id of the freed entity stays that entity's: erased,
// not opened, equal to no new id, its handle never given again.
TEST_F(Drawing, AFreedEntitysSlotServesANewEntityWhileItsOldIdStaysErased) {
    std::vector<AcDbObjectId> erased;
    std::set<const mvk::db::ObjectSlot*> slotsUsed;
    std::uint64_t highest = 0;
    for (std::size_t round = 0; round < AcDbDatabase::kKeptErased + 100; ++round) {
        AcDbObjectId id = add(new AcDbLine({0, 0, 0}, {1, double(round), 0}));
        slotsUsed.insert(id.slot());
        highest = std::max(highest, id.handle());
        AcDbEntity* e = nullptr;
        ASSERT_EQ(acdbOpenAcDbEntity(e, id, AcDb::kForWrite), Acad::eOk);
        e->erase();
        e->close();
        erased.push_back(id);
    }
    EXPECT_LT(slotsUsed.size(), erased.size()) << "freed slots were taken again";
    const AcDbObjectId fresh = add(new AcDbCircle({0, 0, 0}, {0, 0, 1}, 5));
    EXPECT_GT(fresh.handle(), highest);
    EXPECT_EQ(std::count(erased.begin(), erased.end(), fresh), 0);
    const AcDbObjectId oldest = erased.front();
    EXPECT_TRUE(oldest.isErased());
    EXPECT_EQ(oldest.slot(), nullptr);
    AcDbEntity* e = nullptr;
    EXPECT_EQ(acdbOpenAcDbEntity(e, oldest, AcDb::kForRead, true), Acad::eWasErased);
    ASSERT_EQ(acdbOpenAcDbEntity(e, fresh, AcDb::kForRead), Acad::eOk);
    EXPECT_NE(AcDbCircle::cast(e), nullptr);
    e->close();
    // The block holds the new entity once, and writes it.
    EXPECT_EQ(std::count(ms->entityIds().begin(), ms->entityIds().end(), fresh), 1);
    ms->close();
    ms = nullptr;
    EXPECT_NE(db.dxfOutToString().find("\nCIRCLE\n"), std::string::npos);
}

// A placement session erases and redraws its preview without end: the drawing keeps the most
// recent erased entities whole (they open on request and can be un-erased) and lets older ones go,
// with the anonymous groups they leave empty, whose slots serve new objects as the entities' do;
// a named group stays, empty.
TEST_F(Drawing, LongSessionsOfErasuresKeepRecentEntitiesAndFreeOlderOnes) {
    constexpr std::size_t kRounds = AcDbDatabase::kKeptErased + 8;  // two entities a round
    std::vector<AcDbObjectId> erased;
    AcDbObjectId namedGroup, firstGroup;
    const mvk::db::ObjectSlot* firstGroupSlot = nullptr;
    bool firstGroupSlotServedAgain = false;
    for (std::size_t round = 0; round < kRounds; ++round) {
        AcDbObjectId a = add(new AcDbLine({0, 0, 0}, {1, double(round), 0}));
        AcDbObjectId b = add(new AcDbCircle({0, 0, 0}, {0, 0, 1}, 1 + double(round)));
        firstGroupSlotServedAgain =
            firstGroupSlotServedAgain || a.slot() == firstGroupSlot || b.slot() == firstGroupSlot;
        AcDbDictionary* dict = nullptr;
        ASSERT_EQ(db.getGroupDictionary(dict, AcDb::kForWrite), Acad::eOk);
        auto* group = new AcDbGroup();
        AcDbObjectId gid;
        ASSERT_EQ(dict->setAt(round == 0 ? "KEPT" : "Anonymous", group, gid), Acad::eOk);
        dict->close();
        if (round == 0)
            namedGroup = gid;
        else
            ASSERT_EQ(group->setAnonymous(), Acad::eOk);
        if (round == 1) {
            firstGroup = gid;
            firstGroupSlot = gid.slot();
        } else {
            firstGroupSlotServedAgain = firstGroupSlotServedAgain || gid.slot() == firstGroupSlot;
        }
        group->append(a);
        group->append(b);
        group->close();
        for (AcDbObjectId id : {a, b}) {
            AcDbEntity* e = nullptr;
            ASSERT_EQ(acdbOpenAcDbEntity(e, id, AcDb::kForWrite), Acad::eOk);
            e->erase();
            e->close();
            erased.push_back(id);
        }
    }
    // The oldest are gone for good; the most recent still open on request and can come back.
    AcDbEntity* e = nullptr;
    EXPECT_EQ(acdbOpenAcDbEntity(e, erased.front(), AcDb::kForRead, true), Acad::eWasErased);
    EXPECT_TRUE(erased.front().isErased());
    ASSERT_EQ(acdbOpenAcDbEntity(e, erased.back(), AcDb::kForWrite, true), Acad::eOk);
    EXPECT_EQ(e->erase(false), Acad::eOk);
    e->close();
    EXPECT_FALSE(erased.back().isErased());
    // The block lets go of what it no longer holds.
    EXPECT_LT(ms->entityIds().size(), erased.size());
    EXPECT_EQ(std::count(ms->entityIds().begin(), ms->entityIds().end(), erased.back()), 1);
    // The emptied anonymous group left the dictionary; the named one stays, with no members.
    AcDbDictionary* dict = nullptr;
    ASSERT_EQ(db.getGroupDictionary(dict, AcDb::kForRead), Acad::eOk);
    EXPECT_TRUE(dict->keyOf(firstGroup).empty());
    EXPECT_TRUE(firstGroup.isErased());
    EXPECT_TRUE(firstGroupSlotServedAgain) << "a freed group's slot is taken again";
    EXPECT_EQ(dict->keyOf(namedGroup), "KEPT");
    EXPECT_LT(dict->numEntries(), kRounds);
    dict->close();
    AcDbGroup* kept = nullptr;
    ASSERT_EQ(acdbOpenObject(kept, namedGroup, AcDb::kForRead), Acad::eOk);
    EXPECT_EQ(kept->numEntities(), 0u);
    kept->close();
    // The drawing still writes whole: the un-erased circle and nothing erased.
    ms->close();
    ms = nullptr;
    std::string dxf = db.dxfOutToString();
    ASSERT_FALSE(dxf.empty());
    std::size_t circles = 0;
    for (auto at = dxf.find("\nCIRCLE\n"); at != std::string::npos; at = dxf.find("\nCIRCLE\n", at + 1))
        ++circles;
    EXPECT_EQ(circles, 1u);
    EXPECT_EQ(dxf.find("\nLINE\n"), std::string::npos);
}

TEST_F(Drawing, DictionaryKnowsEachObjectsKeyThroughRenamesAndRemovals) {
    AcDbDictionary* dict = nullptr;
    ASSERT_EQ(db.getGroupDictionary(dict, AcDb::kForWrite), Acad::eOk);
    AcDbObjectId taken, first, second, third;
    AcDbGroup* groups[4] = {new AcDbGroup("set by hand"), new AcDbGroup(), new AcDbGroup(), new AcDbGroup()};
    ASSERT_EQ(dict->setAt("*A2", groups[0], taken), Acad::eOk);  // a key taken by hand
    ASSERT_EQ(dict->setAt("Anonymous", groups[1], first), Acad::eOk);
    EXPECT_EQ(dict->keyOf(first), "Anonymous");
    EXPECT_EQ(dict->makeAnonymousKey(first), "*A1");
    EXPECT_EQ(dict->makeAnonymousKey(first), "*A1") << "already anonymous";
    ASSERT_EQ(dict->setAt("Anonymous", groups[2], second), Acad::eOk);
    EXPECT_EQ(dict->makeAnonymousKey(second), "*A3") << "*A2 is taken";
    ASSERT_EQ(dict->setAt("Named", groups[3], third), Acad::eOk);
    EXPECT_EQ(dict->keyOf(third), "Named");
    ASSERT_EQ(dict->remove("Named"), Acad::eOk);
    EXPECT_EQ(dict->keyOf(third), "");
    EXPECT_EQ(dict->makeAnonymousKey(third), "") << "not in the dictionary any more";
    // The same object under a new key leaves its old key.
    AcDbObjectId same;
    ASSERT_EQ(dict->setAt("Renamed", groups[2], same), Acad::eOk);
    EXPECT_EQ(same, second);
    EXPECT_EQ(dict->keyOf(second), "Renamed");
    EXPECT_FALSE(dict->has("*A3"));
    std::vector<std::string> keys;
    for (const auto& [key, id] : dict->entries())
        keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"*A1", "*A2", "Renamed"}));
    dict->close();
    for (AcDbGroup* group : groups)
        group->close();
}

// Entities share one text per layer or linetype name; threads (the configurator's) name the same
// layers at once, each through its own cache of recent names.
TEST(InternedName, OneTextPerNameWhicheverThreadNamesIt) {
    constexpr int kThreads = 4, kNames = 40;  // more names than a thread's cache holds
    std::vector<std::vector<const std::string*>> seen(kThreads, std::vector<const std::string*>(kNames));
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&seen, t] {
            for (int round = 0; round < 3; ++round)
                for (int i = 0; i < kNames; ++i) {
                    const int n = (i * 7 + t + round) % kNames;  // another order in each thread
                    const mvk::db::InternedName name("LAYER-" + std::to_string(n));
                    const std::string* text = &name.str();
                    if (round > 0 && seen[t][n] != text)
                        text = nullptr;  // the same thread was given another text: fails below
                    seen[t][n] = text;
                }
        });
    for (std::thread& th : threads)
        th.join();
    std::set<const std::string*> distinct;
    for (int n = 0; n < kNames; ++n) {
        ASSERT_NE(seen[0][n], nullptr);
        EXPECT_EQ(*seen[0][n], "LAYER-" + std::to_string(n));
        for (int t = 1; t < kThreads; ++t)
            EXPECT_EQ(seen[t][n], seen[0][n]) << n;
        distinct.insert(seen[0][n]);
    }
    EXPECT_EQ(distinct.size(), static_cast<std::size_t>(kNames));
    // The text is kept as written: a layer table finds names without case, the entity shows the
    // name it was given.
    EXPECT_FALSE(mvk::db::InternedName("Parts") == mvk::db::InternedName("PARTS"));
    AcDbLine line;
    ASSERT_EQ(line.setLayer("Parts"), Acad::eOk);
    std::unique_ptr<AcDbObject> copy(line.clone());
    EXPECT_EQ(static_cast<AcDbLine*>(copy.get())->layer(), "Parts");
    EXPECT_EQ(line.setLayer(""), Acad::eInvalidInput);
    EXPECT_EQ(line.layer(), "Parts");
}

// A file's handles come in runs: merged when few, sorted outright when many; equal keys keep
// their order (the first object of a handle keeps it).
TEST(StableSortRuns, SortsLikeAStableSortWhateverTheRuns) {
    for (int runs : {1, 2, 3, 7, 63, 64, 65, 300}) {
        std::vector<std::pair<int, int>> v;  // (key, place): the place shows the order of equal keys
        for (int r = 0; r < runs; ++r)
            for (int k = 0; k < 50; ++k)
                v.emplace_back((k * 7 + r * 13) % 97 / 3 + k, static_cast<int>(v.size()));
        auto expected = v;
        auto byKey = [](const auto& a, const auto& b) { return a.first < b.first; };
        std::stable_sort(expected.begin(), expected.end(), byKey);
        mvk::db::stableSortRuns(v.begin(), v.end(), byKey);
        EXPECT_EQ(v, expected) << runs << " runs";
    }
    std::vector<int> none;
    mvk::db::stableSortRuns(none.begin(), none.end(), std::less<>());
    EXPECT_TRUE(none.empty());
}

TEST(LinetypeFile, ReadsDefinitionsAndSaysWhatIsWrong) {
    const std::string file =
        ";; test file\n*CENTER,Centre ____ . ____\nA,24,-3,0,-3\n*CONTINUOUS,Solid\n*BROKEN,Bad\nA,12,x\n"
        "*NOPAT,No pattern\n*SHAPE,Shape\nA,1,-1,[\"T\",STANDARD]\n*GAPFIRST,Gap\nA,-1,1\n";
    struct Case {
        const char* name;
        Acad::ErrorStatus status;
        const char* problemPart;  // nullptr: no problem text
        std::size_t dashes;
    } cases[] = {
        {"center", Acad::eOk, nullptr, 4},
        {"CONTINUOUS", Acad::eOk, nullptr, 0},
        {"BROKEN", Acad::eInvalidLinetypeFile, "line 6: \"x\"", 0},
        {"NOPAT", Acad::eInvalidLinetypeFile, "has no pattern line", 0},
        {"SHAPE", Acad::eInvalidLinetypeFile, "not supported", 0},
        {"GAPFIRST", Acad::eInvalidLinetypeFile, "must begin with a dash", 0},
        {"MISSING", Acad::eUndefinedLineType, nullptr, 0},
    };
    for (const auto& c : cases) {
        mvk::db::LinetypeDefinition def;
        std::string problem;
        EXPECT_EQ(mvk::db::parseLinetypeDefinition(file, "test.lin", c.name, def, problem), c.status)
            << c.name;
        if (c.problemPart) {
            EXPECT_NE(problem.find(c.problemPart), std::string::npos) << c.name << ": " << problem;
        } else {
            EXPECT_TRUE(problem.empty()) << problem;
        }
        if (c.status == Acad::eOk) {
            EXPECT_EQ(def.dashes.size(), c.dashes) << c.name;
        }
    }
}

TEST_F(Drawing, LoadsLinetypesFromTheSupportPathOnce) {
    mvk::test::TempFolder folder;
    const std::string dir = folder.folder().substr(0, folder.folder().size() - 1);
    {
        std::ofstream(dir + "/acadiso.lin") << "*HIDDEN,Hidden __ __\nA,12,-3\n*BAD,Bad\nA,zz\n";
        std::ofstream(dir + "/binary.lin") << std::string("*X,y\0\0", 6);
    }
    acdbHostApplicationServices()->setSupportPath({dir});
    EXPECT_EQ(db.loadLineTypeFile("HIDDEN", "acadiso.lin"), Acad::eOk);
    EXPECT_EQ(db.loadLineTypeFile("hidden", "acadiso.lin"), Acad::eOk);  // already there
    EXPECT_EQ(db.loadLineTypeFile("DASHED", "acadiso.lin"), Acad::eUndefinedLineType);
    EXPECT_EQ(db.loadLineTypeFile("BAD", "acadiso.lin"), Acad::eInvalidLinetypeFile);
    EXPECT_NE(frontEnd.output().find("acadiso.lin, line 4"), std::string::npos) << frontEnd.output();
    EXPECT_EQ(db.loadLineTypeFile("X", "binary.lin"), Acad::eInvalidLinetypeFile);
    EXPECT_EQ(db.loadLineTypeFile("HIDDEN", "nowhere.lin"), Acad::eFileNotFound);
    // A missing file is told by its status only: the caller knows what the file was for and says so.
    EXPECT_EQ(frontEnd.output().find("nowhere.lin"), std::string::npos) << frontEnd.output();

    AcDbLinetypeTable* table = nullptr;
    ASSERT_EQ(db.getLinetypeTable(table, AcDb::kForRead), Acad::eOk);
    AcDbLinetypeTableRecord* rec = nullptr;
    ASSERT_EQ(table->getAt("HIDDEN", rec, AcDb::kForRead), Acad::eOk);
    table->close();
    EXPECT_EQ(rec->numDashes(), 2);
    EXPECT_DOUBLE_EQ(rec->patternLength(), 15);
    rec->close();
    acdbHostApplicationServices()->setSupportPath({});
}

TEST_F(Drawing, DxfOfEveryEntityKindPassesTheIndependentAudit) {
    addLayer("CENTER", 1);
    addLayer("외형선", 7);
    auto* line = new AcDbLine({0, 0, 0}, {10, 5, 0});
    line->setLayer("CENTER");
    line->setLinetypeScale(0.1);
    add(line);
    auto* pl = new AcDbPolyline();
    pl->addVertexAt(0, {0, 0});
    pl->addVertexAt(1, {10, 0}, std::tan(M_PI / 8));
    pl->addVertexAt(2, {10, 10}, 0, 0.2, 0.4);
    pl->setClosed(true);
    AcDbObjectId plId = add(pl);
    add(new AcDbCircle({5, 5, 0}, {0, 0, 1}, 2));
    add(new AcDbArc({5, 5, 0}, 3, 5.5, 0.5));  // crosses 0 degrees
    auto* el = new AcDbEllipse();
    el->set({20, 0, 0}, {0, 0, 1}, {0, 4, 0}, 0.5, -M_PI / 2, M_PI / 2);
    add(el);
    auto* text = new AcDbText({0, -5, 0}, "HC16C8-10 카즈 ¢\x01", AcDbObjectId::kNull, 1.0, 0.3);
    text->setLayer("외형선");
    text->mirrorInX(true);
    add(text);
    auto* hidden = new AcDbCircle({30, 0, 0}, {0, 0, 1}, 1);
    hidden->setVisibility(AcDb::kInvisible);
    hidden->setColorIndex(3);
    add(hidden);
    auto* hatch = new AcDbHatch();
    hatch->setPattern(AcDbHatch::kPreDefined, "ANSI37");
    hatch->setPatternScale(0.1);
    ASSERT_EQ(hatch->appendLoop(AcDbHatch::kExternal, {plId}), Acad::eOk);
    hatch->evaluateHatch();
    AcDbObjectId hatchId = add(hatch);
    add(mvk::test::solidSquareWithHole(40, 0, 10, 2));
    AcDbDictionary* dict = nullptr;
    ASSERT_EQ(db.getGroupDictionary(dict, AcDb::kForWrite), Acad::eOk);
    auto* group = new AcDbGroup();
    AcDbObjectId gid;
    dict->setAt("Anonymous", group, gid);
    dict->close();
    group->setAnonymous();
    group->setDescription("Heli.-Coupling  HC16C8-10");
    group->append(plId);
    group->append(hatchId);
    group->close();
    // Mirror and rotate everything, as the generators' finishing step does.
    for (AcDbObjectId id : ms->entityIds()) {
        transform<AcDbEntity>(id, AcGeMatrix3d::mirroring(AcGeLine3d({1, 0, 0}, {1, 1, 0})));
        transform<AcDbEntity>(id, AcGeMatrix3d::rotation(0.7, AcGeVector3d::kZAxis, {1, 2, 0}));
    }
    ms->close();
    ms = nullptr;

    mvk::test::TempFolder folder;
    const std::string dir = folder.folder().substr(0, folder.folder().size() - 1);
    std::string path = dir + "/every-kind.dxf";
    ASSERT_TRUE(mvk::test::saveWithExpectation(db, path));
    auto audit = mvk::test::auditDxf(path, true);
    EXPECT_EQ(audit.exitCode, 0) << audit.output;
    for (const char* part : {"\"LINE@CENTER\": 1", "\"LWPOLYLINE@0\": 1", "\"CIRCLE@0\": 2", "\"ARC@0\": 1",
                             "\"ELLIPSE@0\": 1", "\"TEXT@\\uc678\\ud615\\uc120\": 1", "\"HATCH@0\": 2",
                             "[\"Heli.-Coupling  HC16C8-10\", 2]", "\"encoding\": \"cp949\""}) {
        EXPECT_NE(audit.output.find(part), std::string::npos) << part << "\n" << audit.output;
    }
    std::string dxf = db.dxfOutToString();
    EXPECT_NE(dxf.find("HC16C8-10 \xC4\xAB\xC1\xEE"), std::string::npos) << "Korean text in code page 949";
    EXPECT_NE(dxf.find("\\U+00A2\\U+0001"), std::string::npos) << "unrepresentable characters escaped";
    EXPECT_NE(dxf.find(" 60\n1\n"), std::string::npos) << "the hidden circle is flagged invisible";
    EXPECT_NE(dxf.find("  2\nSOLID\n 70\n1\n"), std::string::npos) << "the solid hatch is flagged filled";
    // Read back, it is the solid hatch again.
    std::string error;
    auto again = AcDbDatabase::readDxfText(dxf, error);
    ASSERT_NE(again, nullptr) << error;
    int solid = 0;
    AcDbBlockTableRecord* space = nullptr;
    ASSERT_EQ(acdbOpenObject(space, again->modelSpaceId(), AcDb::kForRead), Acad::eOk);
    for (AcDbObjectId id : space->entityIds()) {
        AcDbEntity* e = nullptr;
        if (acdbOpenAcDbEntity(e, id, AcDb::kForRead) != Acad::eOk)
            continue;
        if (auto* h = AcDbHatch::cast(e); h && h->patternName() == "SOLID" && h->numLoops() == 2)
            ++solid;
        e->close();
    }
    space->close();
    EXPECT_EQ(solid, 1);
}

// The handles (group code 5 and 105) of a DXF text after its header ($HANDSEED is written under
// code 5 too), in file order.
std::vector<std::uint64_t> HandlesOf(const std::string& dxf) {
    std::istringstream in(dxf);
    std::vector<std::uint64_t> handles;
    std::string code, value;
    bool pastHeader = false;
    while (std::getline(in, code) && std::getline(in, value)) {
        const int c = std::stoi(code);
        if (c == 0 && value.rfind("ENDSEC", 0) == 0)
            pastHeader = true;
        else if (pastHeader && (c == 5 || c == 105))
            handles.push_back(std::stoull(value, nullptr, 16));
    }
    return handles;
}

TEST_F(Drawing, RecordsOnlyTheFileHoldsKeepOneHandleEachFromSaveToSave) {
    add(new AcDbLine({0, 0, 0}, {1, 0, 0}));
    const std::vector<std::uint64_t> first = HandlesOf(db.dxfOutToString());
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(std::set<std::uint64_t>(first.begin(), first.end()).size(), first.size()) << "no handle twice";
    EXPECT_EQ(HandlesOf(db.dxfOutToString()), first) << "a second save allocates nothing";

    AcDbObjectId later = add(new AcDbCircle({0, 0, 0}, AcGeVector3d::kZAxis, 1));
    const std::vector<std::uint64_t> second = HandlesOf(db.dxfOutToString());
    const std::set<std::uint64_t> secondSet(second.begin(), second.end());
    EXPECT_EQ(second.size(), first.size() + 1);
    for (std::uint64_t h : first)
        EXPECT_TRUE(secondSet.count(h)) << std::hex << h << " kept";
    EXPECT_GT(later.handle(), *std::max_element(first.begin(), first.end()));
    EXPECT_GT(db.handseed(), *std::max_element(second.begin(), second.end()));
}

TEST_F(Drawing, SaveIsWholeOrNothing) {
    add(new AcDbLine({0, 0, 0}, {1, 0, 0}));
    // A line the writer refuses part way through the drawing: its coordinate is not a number.
    const AcDbObjectId bad = add(new AcDbLine({0, 0, 0}, {std::numeric_limits<double>::quiet_NaN(), 0, 0}));
    ms->close();
    ms = nullptr;
    mvk::test::TempFolder folder;
    const std::string dir = folder.folder().substr(0, folder.folder().size() - 1);
    const std::string path = dir + "/keep.dxf", taken = dir + "/taken.dxf";
    std::ofstream(path) << "old contents";
    std::filesystem::create_directory(taken);
    auto contents = [&] {
        std::ifstream in(path);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    };
    // After each failing save the folder is as it was: the old file whole, the folder in the
    // way still a folder, and no temporary file left behind.
    auto unchanged = [&](const std::string& what) {
        EXPECT_EQ(contents(), "old contents") << what;
        EXPECT_TRUE(std::filesystem::is_directory(taken) && std::filesystem::is_empty(taken)) << what;
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 2) << what;
    };
    EXPECT_EQ(db.dxfOut(path.c_str()), Acad::eFileWriteError);
    unchanged("a drawing that cannot be written, over the old file");
    AcDbEntity* e = nullptr;
    ASSERT_EQ(acdbOpenAcDbEntity(e, bad, AcDb::kForWrite), Acad::eOk);
    e->erase();
    e->close();
    EXPECT_EQ(db.dxfOut(taken.c_str()), Acad::eFileWriteError);
    unchanged("a target that cannot be replaced (a folder of that name)");
    EXPECT_EQ(db.dxfOut((dir + "/no/such/folder.dxf").c_str()), Acad::eFileWriteError);
    unchanged("a folder that does not exist");
    EXPECT_NE(frontEnd.output().find("Can't save"), std::string::npos);
    ASSERT_EQ(db.dxfOut(path.c_str()), Acad::eOk);
    EXPECT_EQ(contents().rfind("  0\nSECTION\n", 0), 0u) << "the good drawing replaces the old file";
    // No temporary files are left behind.
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        files += entry.is_regular_file();
    EXPECT_EQ(files, 1);
}

}  // namespace

namespace {

// The drawing as saved, without $HANDSEED: undo never gives a handle out again, so the seed
// stays above the handles an undone step used.
std::string savedWithoutSeed(AcDbDatabase& db) {
    std::string text = db.dxfOutToString();
    const std::size_t at = text.find("$HANDSEED\n");
    if (at != std::string::npos) {
        std::size_t end = at;
        for (int lines = 0; lines < 3; ++lines)
            end = text.find('\n', end) + 1;
        text.erase(at, end - at);
    }
    return text;
}

class Undo : public ::testing::Test {
protected:
    AcDbObjectId addLine(double y, AcDbObjectId* group = nullptr) {
        mvk::db::Opened<AcDbBlockTableRecord> ms(db.modelSpaceId(), AcDb::kForWrite);
        AcDbObjectId id;
        auto* line = new AcDbLine({0, y, 0}, {10, y, 0});
        EXPECT_EQ(ms->appendAcDbEntity(id, line), Acad::eOk);
        line->close();
        if (group) {
            mvk::db::Opened<AcDbDictionary> groups(db.groupDictionaryId(), AcDb::kForWrite);
            auto* g = new AcDbGroup("a coupling");
            EXPECT_EQ(groups->setAt("*", g, *group), Acad::eOk);
            g->append(id);
            g->setAnonymous();
            g->close();
        }
        return id;
    }
    void erase(AcDbObjectId id) {
        mvk::db::Opened<AcDbEntity> e(id, AcDb::kForWrite);
        ASSERT_TRUE(e);
        e->erase();
    }
    void setLayerColour(AcDbObjectId layer, unsigned short colour) {
        mvk::db::Opened<AcDbLayerTableRecord> rec(layer, AcDb::kForWrite);
        AcCmColor c;
        c.setColorIndex(colour);
        rec->setColor(c);
    }
    mvk::test::ScriptedFrontEnd frontEnd;
    AcDbDatabase db;
};

// Made, changed and erased objects come back exactly as they were, step by step, and forward
// again; the handles of undone objects are never given again.
TEST_F(Undo, EachStepIsTakenBackAndDoneAgainExactly) {
    const std::string empty = savedWithoutSeed(db);
    db.beginUndoStep("FIRST");
    AcDbObjectId group;
    const AcDbObjectId first = addLine(0, &group);
    db.endUndoStep();
    const std::string afterFirst = savedWithoutSeed(db);

    db.beginUndoStep("SECOND");
    erase(first);
    const AcDbObjectId second = addLine(5);
    setLayerColour(db.layerZero(), 3);
    db.endUndoStep();
    const std::string afterSecond = savedWithoutSeed(db);

    EXPECT_EQ(db.undoSteps(), 2u);
    EXPECT_EQ(db.nextUndoName(), "SECOND");
    ASSERT_TRUE(db.undo());
    EXPECT_TRUE(savedWithoutSeed(db) == afterFirst);
    EXPECT_FALSE(first.isErased());
    EXPECT_TRUE(second.isErased());
    ASSERT_TRUE(db.undo());
    EXPECT_TRUE(savedWithoutSeed(db) == empty);
    EXPECT_FALSE(db.undo()) << "nothing is left to take back";
    ASSERT_TRUE(db.redo());
    EXPECT_TRUE(savedWithoutSeed(db) == afterFirst);
    ASSERT_TRUE(db.redo());
    EXPECT_TRUE(savedWithoutSeed(db) == afterSecond);
    EXPECT_FALSE(db.redo());

    // A new step after an undo drops what could have been done again, and gets a new handle.
    ASSERT_TRUE(db.undo());
    db.beginUndoStep("THIRD");
    const AcDbObjectId third = addLine(9);
    db.endUndoStep();
    EXPECT_EQ(db.redoSteps(), 0u);
    EXPECT_GT(third.handle(), second.handle());
    EXPECT_EQ(db.openObjectCount(), 0);
    EXPECT_EQ(db.protocolViolations(), 0);
}

// A step that changed nothing (objects opened for write and left as they were, objects made
// and erased again) is no step; an object still open refuses undo.
// The header's extents are those of model space's entities after every kind of change: lines
// added, one changed before its first close and after it, one erased and brought back by undo,
// and one still open for write when the drawing is saved.
TEST_F(Undo, TheHeadersExtentsFollowEveryChange) {
    const auto extents = [this] {
        const std::string text = db.dxfOutToString();
        const auto point = [&](const char* name) {
            std::size_t at = text.find(std::string(name) + "\n");
            double xy[2] = {NAN, NAN};
            for (double& v : xy) {
                for (int lines = 0; lines < 2 && at != std::string::npos; ++lines)
                    at = text.find('\n', at) + 1;
                v = std::strtod(text.c_str() + at, nullptr);
            }
            return std::vector<double>{xy[0], xy[1]};
        };
        const std::vector<double> min = point("$EXTMIN"), max = point("$EXTMAX");
        return std::vector<double>{min[0], min[1], max[0], max[1]};
    };
    using Box = std::vector<double>;
    addLine(0);
    const AcDbObjectId upper = addLine(5);
    EXPECT_EQ(extents(), (Box{0, 0, 10, 5}));
    AcDbObjectId changed;
    {
        mvk::db::Opened<AcDbBlockTableRecord> ms(db.modelSpaceId(), AcDb::kForWrite);
        auto* line = new AcDbLine({0, 0, 0}, {1, 1, 0});
        ASSERT_EQ(ms->appendAcDbEntity(changed, line), Acad::eOk);
        line->setEndPoint({20, 7, 0});  // before its first close
        line->close();
    }
    EXPECT_EQ(extents(), (Box{0, 0, 20, 7}));
    {
        mvk::db::Opened<AcDbLine> line(changed, AcDb::kForWrite);
        line->setEndPoint({3, 2, 0});
    }
    EXPECT_EQ(extents(), (Box{0, 0, 10, 5})) << "a line moved in: the extents shrink";
    db.beginUndoStep("ERASE");
    erase(upper);
    db.endUndoStep();
    EXPECT_EQ(extents(), (Box{0, 0, 10, 2}));
    ASSERT_TRUE(db.undo());
    EXPECT_EQ(extents(), (Box{0, 0, 10, 5}));
    mvk::db::Opened<AcDbBlockTableRecord> ms(db.modelSpaceId(), AcDb::kForWrite);
    AcDbObjectId open;
    auto* far = new AcDbLine({50, 50, 0}, {60, 60, 0});
    ASSERT_EQ(ms->appendAcDbEntity(open, far), Acad::eOk);
    ms.close();
    EXPECT_EQ(extents(), (Box{0, 0, 60, 60})) << "a new line still open for write";
    far->close();
    EXPECT_EQ(extents(), (Box{0, 0, 60, 60}));
}

TEST_F(Undo, StepsThatChangedNothingAreNoStepsAndOpenObjectsBlockUndo) {
    db.beginUndoStep("LOOK");
    setLayerColour(db.layerZero(), 7);  // the colour it has
    { mvk::db::Opened<AcDbBlockTableRecord> ms(db.modelSpaceId(), AcDb::kForWrite); }
    for (int i = 0; i < 3000; ++i)
        erase(addLine(i));  // a preview redrawn again and again
    db.endUndoStep();
    EXPECT_EQ(db.undoSteps(), 0u);

    db.beginUndoStep("DRAW");
    const AcDbObjectId line = addLine(1);
    db.endUndoStep();
    mvk::db::Opened<AcDbEntity> held(line, AcDb::kForRead);
    EXPECT_FALSE(db.undo());
    held.close();
    EXPECT_TRUE(db.undo());
}

// A step can be cut in two by the command that records it (each coupling of continuous drawing
// is taken back on its own); erased objects that undo can bring back are never freed, however
// many others are erased after them.
TEST_F(Undo, ClosedStepsAndErasedObjectsKeptForUndo) {
    db.beginUndoStep("MORVEK");
    const AcDbObjectId a = addLine(0);
    db.closeUndoStep();
    const AcDbObjectId b = addLine(1);
    db.endUndoStep();
    EXPECT_EQ(db.undoSteps(), 2u);
    EXPECT_EQ(db.nextUndoName(), "MORVEK");

    db.beginUndoStep("ERASE");
    erase(a);
    db.endUndoStep();
    db.beginUndoStep("MANY");
    for (std::size_t i = 0; i < AcDbDatabase::kKeptErased + 10; ++i)
        erase(addLine(10 + static_cast<double>(i)));
    db.endUndoStep();
    EXPECT_EQ(db.undoSteps(), 3u) << "the step that made and erased its lines is no step";
    ASSERT_TRUE(db.undo());
    EXPECT_FALSE(a.isErased());
    mvk::db::Opened<AcDbLine> back(a, AcDb::kForRead);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->startPoint().y, 0.0);
    back.close();
    ASSERT_TRUE(db.undo());  // the second coupling of the continuous run, alone
    EXPECT_TRUE(b.isErased());
    EXPECT_FALSE(a.isErased());
    ASSERT_TRUE(db.undo());
    EXPECT_TRUE(a.isErased());
}

}  // namespace
