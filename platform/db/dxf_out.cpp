// DXF output of the drawing: R2000 (AC1015) ASCII, section by section, every handle from
// the drawing's one allocator. Tables and objects that no code of ours opens (viewport, text
// and dimension styles, layouts, ...) are written with their standard contents.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/db/database.h"
#include "platform/db/dxf_writer.h"
#include "platform/ed/editor.h"
#include "platform/win/whole_file.h"

using mvk::db::FixedRecord;
using mvk::dxf::Writer;

// ----- entity fields ------------------------------------------------------------------------

void AcDbLine::dxfOutFields(Writer& out) const {
    out.str(100, "AcDbLine");
    out.point(10, start_.x, start_.y, start_.z);
    out.point(11, end_.x, end_.y, end_.z);
}

void AcDbPolyline::dxfOutFields(Writer& out) const {
    out.str(100, "AcDbPolyline");
    out.integer(90, static_cast<long long>(vertices_.size()));
    out.integer(70, closed_ ? 1 : 0);
    for (const auto& v : vertices_) {
        out.point2(10, v.point.x, v.point.y);
        if (v.startWidth > 0 || v.endWidth > 0) {
            out.real(40, std::max(0.0, v.startWidth));
            out.real(41, std::max(0.0, v.endWidth));
        }
        if (v.bulge != 0)
            out.real(42, v.bulge);
    }
}

void AcDbCircle::dxfOutFields(Writer& out) const {
    out.str(100, "AcDbCircle");
    out.point(10, center_.x, center_.y, center_.z);
    out.real(40, radius_);
}

void AcDbArc::dxfOutFields(Writer& out) const {
    out.str(100, "AcDbCircle");
    out.point(10, center_.x, center_.y, center_.z);
    out.real(40, radius_);
    out.str(100, "AcDbArc");
    double start = acgeNormalizeAngle(start_);
    out.angle(50, start);
    out.angle(51, acgeNormalizeAngle(start + acgeCcwSweep(start_, end_)));
}

void AcDbEllipse::dxfOutFields(Writer& out) const {
    out.str(100, "AcDbEllipse");
    out.point(10, center_.x, center_.y, center_.z);
    out.point(11, major_.x, major_.y, major_.z);
    out.point(210, 0, 0, 1);
    out.real(40, ratio_);
    double start = acgeNormalizeAngle(start_);
    double sweep = acgeCcwSweep(start_, end_);
    out.real(41, start);
    out.real(42, acgeIsFullTurn(sweep) ? start + kTwoPi : start + sweep);
}

void AcDbText::dxfOutFields(Writer& out) const {
    out.str(100, "AcDbText");
    out.point(10, position_.x, position_.y, position_.z);
    out.real(40, height_);
    out.text(1, text_);
    if (rotation_ != 0)
        out.angle(50, acgeNormalizeAngle(rotation_));
    if (widthFactor_ != 1.0)
        out.real(41, widthFactor_);
    out.str(7, "Standard");
    int flags = (mirroredX_ ? 2 : 0) | (mirroredY_ ? 4 : 0);
    if (flags)
        out.integer(71, flags);
    out.str(100, "AcDbText");
}

void AcDbHatch::dxfOutFields(Writer& out) const {
    out.str(100, "AcDbHatch");
    out.point(10, 0, 0, 0);
    out.point(210, 0, 0, 1);
    out.str(2, patternName_);
    out.integer(70, 0);
    out.integer(71, associative_ ? 1 : 0);
    out.integer(91, static_cast<long long>(loops_.size()));
    for (const auto& loop : loops_) {
        out.integer(92, loop.type & ~kPolyline);
        out.integer(93, static_cast<long long>(loop.edges.size()));
        for (const auto& e : loop.edges) {
            switch (e.kind) {
                case Edge::kLine:
                    out.integer(72, 1);
                    out.point2(10, e.start.x, e.start.y);
                    out.point2(11, e.end.x, e.end.y);
                    break;
                case Edge::kArc: {
                    out.integer(72, 2);
                    out.point2(10, e.center.x, e.center.y);
                    out.real(40, e.radius);
                    double sweep = acgeCcwSweep(e.startAngle, e.endAngle);
                    double start = acgeNormalizeAngle(e.startAngle);
                    if (acgeIsFullTurn(sweep)) {
                        out.real(50, 0.0);
                        out.real(51, 360.0);
                    } else {
                        out.angle(50, start);
                        out.angle(51, start + sweep);
                    }
                    out.integer(73, 1);
                    break;
                }
                case Edge::kEllipse: {
                    out.integer(72, 3);
                    out.point2(10, e.center.x, e.center.y);
                    out.point2(11, e.majorAxis.x, e.majorAxis.y);
                    out.real(40, e.ratio);
                    double start = acgeNormalizeAngle(e.startAngle);
                    out.angle(50, start);
                    out.angle(51, start + acgeCcwSweep(e.startAngle, e.endAngle));
                    out.integer(73, 1);
                    break;
                }
            }
        }
        out.integer(97, 0);
    }
    out.integer(75, style_);
    out.integer(76, patternType_);
    out.angle(52, acgeNormalizeAngle(patternAngle_));
    out.real(41, patternScale_);
    out.integer(77, 0);
    const auto* lines = mvk::db::findHatchPattern(patternName_);
    out.integer(78, lines ? static_cast<long long>(lines->size()) : 0);
    if (lines) {
        // Pattern lines as the file stores them: already turned by the hatch angle and scaled,
        // the offset to the next line given in drawing coordinates.
        double rot = patternAngle_;
        for (const auto& l : *lines) {
            double a = l.angleDeg * M_PI / 180.0 + rot;
            AcGeVector2d base = AcGeVector2d(l.baseX, l.baseY).rotateBy(rot) * patternScale_;
            AcGeVector2d offset = AcGeVector2d(l.shift, l.spacing).rotateBy(a) * patternScale_;
            out.angle(53, acgeNormalizeAngle(a));
            out.real(43, base.x);
            out.real(44, base.y);
            out.real(45, offset.x);
            out.real(46, offset.y);
            out.integer(79, static_cast<long long>(l.dashes.size()));
            for (double d : l.dashes)
                out.real(49, d * patternScale_);
        }
    }
    // One seed point inside the area: the middle of the first loop's box.
    AcDbExtents ext;
    getGeomExtents(ext);
    out.integer(98, 1);
    out.point2(10, (ext.minPoint().x + ext.maxPoint().x) / 2, (ext.minPoint().y + ext.maxPoint().y) / 2);
}

// ----- table records, dictionaries, groups --------------------------------------------------

void AcDbBlockTableRecord::dxfOutFields(Writer& out) const {
    out.str(100, "AcDbSymbolTableRecord");
    out.str(100, "AcDbBlockTableRecord");
    out.name(2, getName(), true);
}

void AcDbLinetypeTableRecord::dxfOutFields(Writer& out) const {
    out.str(100, "AcDbSymbolTableRecord");
    out.str(100, "AcDbLinetypeTableRecord");
    out.name(2, getName());
    out.integer(70, 0);
    out.text(3, comments_);
    out.integer(72, 65);
    out.integer(73, static_cast<long long>(dashes_.size()));
    out.real(40, patternLength());
    for (double d : dashes_) {
        out.real(49, d);
        out.integer(74, 0);
    }
}

void AcDbLayerTableRecord::dxfOutFields(Writer& out) const {
    out.str(100, "AcDbSymbolTableRecord");
    out.str(100, "AcDbLayerTableRecord");
    out.name(2, getName());
    out.integer(70, 0);
    out.integer(62, color_.colorIndex() >= 1 && color_.colorIndex() <= 255 ? color_.colorIndex() : 7);
    std::string ltName = "Continuous";
    if (mvk::db::ObjectSlot* slot = linetype_.slot(); slot && slot->object)
        if (auto* lt = AcDbLinetypeTableRecord::cast(slot->object))
            ltName = lt->getName();
    out.name(6, ltName);
    out.integer(370, -3);
}

namespace mvk::db {
// Whether the object goes into the file: not erased, and not a group all of whose members are
// gone (a group of nothing is left out rather than written for readers to purge).
bool writtenToFile(AcDbObjectId id) {
    if (id.isErased() || !id.slot() || !id.slot()->object)
        return false;
    if (auto* group = AcDbGroup::cast(id.slot()->object)) {
        for (const AcDbObjectId& member : group->allEntityIds())
            if (!member.isErased() && member.slot()->object)
                return true;
        return false;
    }
    return true;
}
}  // namespace mvk::db

void AcDbDictionary::dxfOutFields(Writer& out) const {
    out.str(100, "AcDbDictionary");
    out.integer(281, 1);
    for (const auto& [key, id] : entries_) {
        if (!mvk::db::writtenToFile(id))
            continue;
        out.text(3, key);
        out.handle(350, id.handle());
    }
}

void AcDbGroup::dxfOutFields(Writer& out) const {
    out.str(100, "AcDbGroup");
    out.text(300, description_);
    out.integer(70, anonymous_ ? 1 : 0);
    out.integer(71, selectable_ ? 1 : 0);
    for (const auto& id : ids_)
        if (!id.isErased() && id.slot()->object)
            out.handle(340, id.handle());
}

// ----- the document ---------------------------------------------------------------------

namespace {

struct DocumentWriter {
    AcDbDatabase& db;
    Writer out;

    // Handles of what only the file holds.
    std::uint64_t h(FixedRecord record) { return db.fixedHandle(record); }

    void beginSection(const char* name) {
        out.str(0, "SECTION");
        out.str(2, name);
    }
    void endSection() { out.str(0, "ENDSEC"); }

    template <class F>
    void table(const char* name, std::uint64_t handle, int count, F&& records) {
        out.str(0, "TABLE");
        out.str(2, name);
        out.handle(5, handle);
        out.handle(330, 0);
        out.str(100, "AcDbSymbolTable");
        out.integer(70, count);
        if (std::strcmp(name, "DIMSTYLE") == 0)
            out.str(100, "AcDbDimStyleTable");
        records();
        out.str(0, "ENDTAB");
    }

    static AcDbObject* objectOf(AcDbObjectId id) { return id.slot() ? id.slot()->object : nullptr; }

    // The groups an entity belongs to, as its persistent reactors.
    void reactors(AcDbObjectId id) {
        const std::vector<AcDbObjectId>& groups = db.reactorsOf(id);
        if (std::none_of(groups.begin(), groups.end(), mvk::db::writtenToFile))
            return;
        out.str(102, "{ACAD_REACTORS");
        for (const auto& g : groups)
            if (mvk::db::writtenToFile(g))
                out.handle(330, g.handle());
        out.str(102, "}");
    }

    void header(const AcDbExtents& ext) {
        beginSection("HEADER");
        auto var = [&](const char* name) { out.str(9, name); };
        var("$ACADVER");
        out.str(1, "AC1015");
        var("$ACADMAINTVER");
        out.integer(70, 6);
        // The texts are written in code page 949, Windows' code page for Korean (the Unified Hangul
        // Code: every Korean syllable, ASCII unchanged); a reader decodes them by this name.
        var("$DWGCODEPAGE");
        out.str(3, "ANSI_949");
        var("$INSBASE");
        out.point(10, 0, 0, 0);
        var("$EXTMIN");
        if (ext.isEmpty()) {
            out.point(10, 0, 0, 0);
        } else {
            out.point(10, ext.minPoint().x, ext.minPoint().y, ext.minPoint().z);
        }
        var("$EXTMAX");
        if (ext.isEmpty()) {
            out.point(10, 0, 0, 0);
        } else {
            out.point(10, ext.maxPoint().x, ext.maxPoint().y, ext.maxPoint().z);
        }
        var("$LIMMIN");
        out.point2(10, 0, 0);
        var("$LIMMAX");
        out.point2(10, 420, 297);
        var("$LTSCALE");
        out.real(40, 1.0);
        var("$TEXTSTYLE");
        out.str(7, "Standard");
        var("$CLAYER");
        out.str(8, "0");
        var("$CELTYPE");
        out.str(6, "ByLayer");
        var("$CECOLOR");
        out.integer(62, 256);
        var("$DIMSTYLE");
        out.str(2, "Standard");
        var("$LUNITS");
        out.integer(70, 2);
        var("$LUPREC");
        out.integer(70, 4);
        var("$AUNITS");
        out.integer(70, 0);
        var("$AUPREC");
        out.integer(70, 4);
        var("$MEASUREMENT");
        out.integer(70, 1);
        var("$INSUNITS");
        out.integer(70, 4);
        var("$PSLTSCALE");
        out.integer(70, 1);
        var("$HANDSEED");
        out.handle(5, db.handseed());
        endSection();
    }

    void classes() {
        beginSection("CLASSES");
        auto cls = [&](const char* dxf, const char* cpp, int flags) {
            out.str(0, "CLASS");
            out.str(1, dxf);
            out.str(2, cpp);
            out.str(3, "ObjectDBX Classes");
            out.integer(90, flags);
            out.integer(280, 0);
            out.integer(281, 0);
        };
        cls("ACDBDICTIONARYWDFLT", "AcDbDictionaryWithDefault", 0);
        cls("ACDBPLACEHOLDER", "AcDbPlaceHolder", 0);
        cls("LAYOUT", "AcDbLayout", 0);
        endSection();
    }

    void recordHeader(const char* type, AcDbObjectId id, AcDbObjectId owner) {
        out.setContext(type, id.handle());
        out.str(0, type);
        out.handle(5, id.handle());
        out.handle(330, owner.handle());
    }

    template <class Table>
    void symbolTable(const char* name, AcDbObjectId tableId) {
        auto* tbl = static_cast<const Table*>(objectOf(tableId));
        std::vector<AcDbObjectId> live;
        for (const auto& id : tbl->recordIds())
            if (!id.isErased() && objectOf(id))
                live.push_back(id);
        table(name, tableId.handle(), static_cast<int>(live.size()), [&] {
            for (const auto& id : live) {
                AcDbObject* rec = objectOf(id);
                recordHeader(rec->dxfName(), id, tableId);
                rec->dxfOutFields(out);
                if (auto* btr = AcDbBlockTableRecord::cast(rec))
                    out.handle(340, h(btr->getName() == ACDB_MODEL_SPACE ? FixedRecord::ModelLayout
                                                                         : FixedRecord::PaperLayout));
            }
        });
    }

    void tables() {
        beginSection("TABLES");
        table("VPORT", h(FixedRecord::VportTable), 1, [&] {
            out.str(0, "VPORT");
            out.handle(5, h(FixedRecord::ActiveVport));
            out.handle(330, h(FixedRecord::VportTable));
            out.str(100, "AcDbSymbolTableRecord");
            out.str(100, "AcDbViewportTableRecord");
            out.str(2, "*Active");
            out.integer(70, 0);
            out.point2(10, 0, 0);
            out.point2(11, 1, 1);
            out.point2(12, 0, 0);
            out.point2(13, 0, 0);
            out.point2(14, 0.5, 0.5);
            out.point2(15, 0.5, 0.5);
            out.point(16, 0, 0, 1);
            out.point(17, 0, 0, 0);
            out.real(40, 297.0);
            out.real(41, 1.414);
            out.real(42, 50.0);
            out.real(43, 0.0);
            out.real(44, 0.0);
            out.real(50, 0.0);
            out.real(51, 0.0);
            out.integer(71, 0);
            out.integer(72, 1000);
            out.integer(73, 1);
            out.integer(74, 3);
            out.integer(75, 0);
            out.integer(76, 0);
            out.integer(77, 0);
            out.integer(78, 0);
        });
        symbolTable<AcDbLinetypeTable>("LTYPE", db.linetypeTableId());
        symbolTable<AcDbLayerTable>("LAYER", db.layerTableId());
        table("STYLE", h(FixedRecord::StyleTable), 1, [&] {
            out.str(0, "STYLE");
            out.handle(5, h(FixedRecord::StandardStyle));
            out.handle(330, h(FixedRecord::StyleTable));
            out.str(100, "AcDbSymbolTableRecord");
            out.str(100, "AcDbTextStyleTableRecord");
            out.str(2, "Standard");
            out.integer(70, 0);
            out.real(40, 0.0);
            out.real(41, 1.0);
            out.real(50, 0.0);
            out.integer(71, 0);
            out.real(42, 2.5);
            out.str(3, "txt");
            out.str(4, "");
        });
        table("VIEW", h(FixedRecord::ViewTable), 0, [] {});
        table("UCS", h(FixedRecord::UcsTable), 0, [] {});
        table("APPID", h(FixedRecord::AppidTable), 1, [&] {
            out.str(0, "APPID");
            out.handle(5, h(FixedRecord::AcadAppid));
            out.handle(330, h(FixedRecord::AppidTable));
            out.str(100, "AcDbSymbolTableRecord");
            out.str(100, "AcDbRegAppTableRecord");
            out.str(2, "ACAD");
            out.integer(70, 0);
        });
        table("DIMSTYLE", h(FixedRecord::DimstyleTable), 1, [&] {
            out.str(0, "DIMSTYLE");
            out.handle(105, h(FixedRecord::StandardDimstyle));
            out.handle(330, h(FixedRecord::DimstyleTable));
            out.str(100, "AcDbSymbolTableRecord");
            out.str(100, "AcDbDimStyleTableRecord");
            out.str(2, "Standard");
            out.integer(70, 0);
            out.real(41, 2.5);
            out.real(42, 0.625);
            out.real(43, 3.75);
            out.real(44, 1.25);
            out.real(140, 2.5);
            out.real(141, 2.5);
            out.real(147, 0.625);
            out.integer(77, 1);
            out.integer(271, 2);
            out.handle(340, h(FixedRecord::StandardStyle));
        });
        symbolTable<AcDbBlockTable>("BLOCK_RECORD", db.blockTableId());
        endSection();
    }

    void blocks() {
        beginSection("BLOCKS");
        struct Space {
            AcDbObjectId id;
            const char* name;
            FixedRecord begin, end;
        };
        for (const Space& block : {Space{db.modelSpaceId(), ACDB_MODEL_SPACE, FixedRecord::ModelSpaceBegin,
                                         FixedRecord::ModelSpaceEnd},
                                   Space{db.paperSpaceId(), ACDB_PAPER_SPACE, FixedRecord::PaperSpaceBegin,
                                         FixedRecord::PaperSpaceEnd}}) {
            const AcDbObjectId space = block.id;
            const char* name = block.name;
            out.str(0, "BLOCK");
            out.handle(5, h(block.begin));
            out.handle(330, space.handle());
            out.str(100, "AcDbEntity");
            if (space == db.paperSpaceId())
                out.integer(67, 1);
            out.str(8, "0");
            out.str(100, "AcDbBlockBegin");
            out.str(2, name);
            out.integer(70, 0);
            out.point(10, 0, 0, 0);
            out.str(3, name);
            out.str(1, "");
            out.str(0, "ENDBLK");
            out.handle(5, h(block.end));
            out.handle(330, space.handle());
            out.str(100, "AcDbEntity");
            if (space == db.paperSpaceId())
                out.integer(67, 1);
            out.str(8, "0");
            out.str(100, "AcDbBlockEnd");
        }
        endSection();
    }

    void entity(const AcDbEntity& ent, AcDbObjectId owner) {
        out.setContext(ent.dxfName(), ent.objectId().handle());
        out.str(0, ent.dxfName());
        out.handle(5, ent.objectId().handle());
        reactors(ent.objectId());
        out.handle(330, owner.handle());
        out.str(100, "AcDbEntity");
        out.name(8, ent.layer());
        if (ent.linetype() != "ByLayer")
            out.name(6, ent.linetype());
        if (ent.colorIndex() != 256)
            out.integer(62, ent.colorIndex());
        if (ent.linetypeScale() != 1.0)
            out.real(48, ent.linetypeScale());
        if (ent.visibility() == AcDb::kInvisible)
            out.integer(60, 1);
        ent.dxfOutFields(out);
    }

    void entities() {
        beginSection("ENTITIES");
        auto* ms = static_cast<const AcDbBlockTableRecord*>(objectOf(db.modelSpaceId()));
        for (const auto& id : ms->entityIds()) {
            if (id.isErased())
                continue;
            if (auto* ent = AcDbEntity::cast(objectOf(id)))
                entity(*ent, db.modelSpaceId());
        }
        endSection();
    }

    void dictionaryHeader(std::uint64_t handle, std::uint64_t owner) {
        out.str(0, "DICTIONARY");
        out.handle(5, handle);
        out.handle(330, owner);
        out.str(100, "AcDbDictionary");
        out.integer(281, 1);
    }

    void layout(FixedRecord record, const char* name, int tabOrder, AcDbObjectId block) {
        out.str(0, "LAYOUT");
        out.handle(5, h(record));
        out.handle(330, h(FixedRecord::LayoutDictionary));
        out.str(100, "AcDbPlotSettings");
        out.str(1, "");
        out.str(2, "none_device");
        out.str(4, "");
        out.str(6, "");
        for (int c : {40, 41, 42, 43})
            out.real(c, 0.0);
        out.real(44, 420.0);
        out.real(45, 297.0);
        for (int c : {46, 47, 48, 49, 140, 141})
            out.real(c, 0.0);
        out.real(142, 1.0);
        out.real(143, 1.0);
        out.integer(70, tabOrder == 0 ? 1024 : 0);
        out.integer(72, 1);
        out.integer(73, 0);
        out.integer(74, 5);
        out.str(7, "");
        out.integer(75, 16);
        out.integer(76, 0);
        out.integer(77, 2);
        out.integer(78, 300);
        out.real(147, 1.0);
        out.real(148, 0.0);  // the paper image origin: x under 148, y under 149
        out.real(149, 0.0);
        out.str(100, "AcDbLayout");
        out.str(1, name);
        out.integer(70, 1);
        out.integer(71, tabOrder);
        out.point2(10, 0, 0);
        out.point2(11, 420, 297);
        out.point(12, 0, 0, 0);
        out.point(14, 0, 0, 0);
        out.point(15, 0, 0, 0);
        out.real(146, 0.0);
        out.point(13, 0, 0, 0);
        out.point(16, 1, 0, 0);
        out.point(17, 0, 1, 0);
        out.integer(76, 0);
        out.handle(330, block.handle());
    }

    void objects() {
        beginSection("OBJECTS");
        AcDbObjectId rootId;
        {
            // The root dictionary: its own entries plus the standard ones of the file.
            AcDbObjectId groups = db.groupDictionaryId();
            auto* groupDict = static_cast<const AcDbDictionary*>(objectOf(groups));
            rootId = groupDict->ownerId();
            auto* named = static_cast<const AcDbDictionary*>(objectOf(rootId));
            std::vector<std::pair<std::string, std::uint64_t>> entries;
            for (const auto& [key, id] : named->entries())
                if (!id.isErased() && objectOf(id))
                    entries.emplace_back(key, id.handle());
            entries.emplace_back("ACAD_LAYOUT", h(FixedRecord::LayoutDictionary));
            entries.emplace_back("ACAD_MLINESTYLE", h(FixedRecord::MlinestyleDictionary));
            entries.emplace_back("ACAD_PLOTSETTINGS", h(FixedRecord::PlotSettingsDictionary));
            entries.emplace_back("ACAD_PLOTSTYLENAME", h(FixedRecord::PlotStyleNameDictionary));
            std::sort(entries.begin(), entries.end());
            dictionaryHeader(rootId.handle(), 0);
            for (const auto& [key, handle] : entries) {
                out.str(3, key);
                out.handle(350, handle);
            }
            // Dictionaries and groups that belong to the drawing, in handle order.
            for (const auto& [key, id] : named->entries()) {
                if (id.isErased() || !objectOf(id))
                    continue;
                writeObjectTree(id, rootId);
            }
        }
        dictionaryHeader(h(FixedRecord::LayoutDictionary), rootId.handle());
        out.str(3, "Layout1");
        out.handle(350, h(FixedRecord::PaperLayout));
        out.str(3, "Model");
        out.handle(350, h(FixedRecord::ModelLayout));
        dictionaryHeader(h(FixedRecord::MlinestyleDictionary), rootId.handle());
        out.str(3, "Standard");
        out.handle(350, h(FixedRecord::StandardMlinestyle));
        dictionaryHeader(h(FixedRecord::PlotSettingsDictionary), rootId.handle());
        out.str(0, "ACDBDICTIONARYWDFLT");
        out.handle(5, h(FixedRecord::PlotStyleNameDictionary));
        out.handle(330, rootId.handle());
        out.str(100, "AcDbDictionary");
        out.integer(281, 1);
        out.str(3, "Normal");
        out.handle(350, h(FixedRecord::NormalPlaceholder));
        out.str(100, "AcDbDictionaryWithDefault");
        out.handle(340, h(FixedRecord::NormalPlaceholder));
        out.str(0, "ACDBPLACEHOLDER");
        out.handle(5, h(FixedRecord::NormalPlaceholder));
        out.handle(330, h(FixedRecord::PlotStyleNameDictionary));
        layout(FixedRecord::ModelLayout, "Model", 0, db.modelSpaceId());
        layout(FixedRecord::PaperLayout, "Layout1", 1, db.paperSpaceId());
        out.str(0, "MLINESTYLE");
        out.handle(5, h(FixedRecord::StandardMlinestyle));
        out.handle(330, h(FixedRecord::MlinestyleDictionary));
        out.str(100, "AcDbMlineStyle");
        out.str(2, "Standard");
        out.integer(70, 0);
        out.str(3, "");
        out.integer(62, 256);
        out.real(51, 90.0);
        out.real(52, 90.0);
        out.integer(71, 2);
        out.real(49, 0.5);
        out.integer(62, 256);
        out.str(6, "BYLAYER");
        out.real(49, -0.5);
        out.integer(62, 256);
        out.str(6, "BYLAYER");
        endSection();
    }

    // A dictionary of the drawing with everything in it (groups, nested dictionaries).
    void writeObjectTree(AcDbObjectId id, AcDbObjectId owner) {
        AcDbObject* obj = objectOf(id);
        out.setContext(obj->dxfName(), id.handle());
        out.str(0, obj->dxfName());
        out.handle(5, id.handle());
        if (AcDbGroup::cast(obj)) {
            out.str(102, "{ACAD_REACTORS");
            out.handle(330, owner.handle());
            out.str(102, "}");
        }
        out.handle(330, owner.handle());
        obj->dxfOutFields(out);
        if (auto* dict = AcDbDictionary::cast(obj)) {
            for (const auto& [key, child] : dict->entries())
                if (mvk::db::writtenToFile(child))
                    writeObjectTree(child, id);
        }
    }
};

}  // namespace

bool AcDbDatabase::dxfOutTo(mvk::dxf::Sink& sink, std::string& error) {
    // Every handle the file needs exists before $HANDSEED is written.
    for (int record = 0; record < mvk::db::kFixedRecordCount; ++record)
        fixedHandle(static_cast<mvk::db::FixedRecord>(record));

    AcDbExtents ext;
    auto* ms = static_cast<const AcDbBlockTableRecord*>(modelSpace_.slot()->object);
    for (const auto& id : ms->entityIds()) {
        if (id.isErased() || !id.slot()->object)
            continue;
        if (auto* ent = AcDbEntity::cast(id.slot()->object)) {
            AcDbExtents e;
            if (ent->getGeomExtents(e) == Acad::eOk)
                ext.addExt(e);
        }
    }

    DocumentWriter doc{*this, Writer(sink)};
    doc.header(ext);
    doc.classes();
    doc.tables();
    doc.blocks();
    doc.entities();
    doc.objects();
    doc.out.setContext(nullptr, 0);
    doc.out.str(0, "EOF");
    if (!doc.out.finish()) {
        error = doc.out.error();
        return false;
    }
    return true;
}

std::string AcDbDatabase::dxfOutToString(std::string* error) {
    std::string text;
    mvk::dxf::StringSink sink(text);
    std::string why;
    if (!dxfOutTo(sink, why)) {
        if (error)
            *error = why;
        return {};
    }
    return text;
}

namespace {
// The DXF text streamed into the temporary file of a whole-file write.
class FileSink : public mvk::dxf::Sink {
public:
    explicit FileSink(mvk::WholeFileWriter& file) : file_(file) {}
    bool write(const char* data, std::size_t size, std::string& error) override {
        return file_.write(data, size, &error);
    }

private:
    mvk::WholeFileWriter& file_;
};
}  // namespace

Acad::ErrorStatus AcDbDatabase::dxfOut(const char* fileName) {
    if (!fileName || !*fileName)
        return Acad::eInvalidInput;
    std::string error;
    mvk::WholeFileWriter file;
    bool saved = file.open(fileName, &error);
    if (saved) {
        FileSink sink(file);
        saved = dxfOutTo(sink, error) && file.commit(&error);
    }
    if (!saved) {
        file.abandon();
        acutPrintf("\nCan't save the drawing: %s", error.c_str());
        return Acad::eFileWriteError;
    }
    return Acad::eOk;
}
