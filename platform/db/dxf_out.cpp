// DXF output of the drawing: R2000 (AC1015) ASCII, section by section, every handle from
// the drawing's one allocator. Tables and objects that no code of ours opens (viewport, text
// and dimension styles, layouts, ...) are written with their standard contents.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <unordered_map>

#include "platform/db/database.h"
#include "platform/db/dxf_fields.h"
#include "platform/db/dxf_kept.h"
#include "platform/db/dxf_reader.h"
#include "platform/db/dxf_writer.h"
#include "platform/ed/editor.h"
#include "platform/win/whole_file.h"

using mvk::db::FixedRecord;
using mvk::dxf::Writer;

// ----- entity fields ------------------------------------------------------------------------

namespace {
namespace fields = mvk::db::dxf_fields;

// Whether a value is what a record that leaves the field out means.
bool atDefault(const fields::Field& field, const fields::Value& v) {
    switch (field.kind) {
        case fields::Kind::Integer:
            return v.integer == static_cast<long long>(field.fallback);
        case fields::Kind::Angle:
            return v.number == field.fallback * M_PI / 180.0;
        case fields::Kind::Text:
        case fields::Kind::Name:
        case fields::Kind::Keyword:
            return v.text == field.word;
        default:
            return v.number == field.fallback;
    }
}

// One field's value, unless the declaration leaves it out.
void writeField(Writer& out, const fields::Field& field, const fields::Value& v) {
    if (field.write == fields::Write::Never || !out.versionHas(field.since) ||
        (field.write == fields::Write::UnlessDefault && atDefault(field, v)))
        return;
    switch (field.kind) {
        case fields::Kind::Angle:
            out.angle(field.code, v.number);
            break;
        case fields::Kind::Integer:
        case fields::Kind::Count:
            out.integer(field.code, v.integer);
            break;
        case fields::Kind::Derived:
            out.real(field.code, v.number);
            break;
        case fields::Kind::Text:
            out.text(field.code, v.text);
            break;
        case fields::Kind::Name:
            out.name(field.code, v.text);
            break;
        case fields::Kind::Fixed:
        case fields::Kind::Constant:
            out.str(field.code, field.word);
            break;
        case fields::Kind::Keyword:
            out.str(field.code, v.text);
            break;
        case fields::Kind::Dropped:
            break;
        case fields::Kind::Handle:
            out.handle(field.code, static_cast<std::uint64_t>(v.integer));
            break;
        case fields::Kind::Real:
            out.real(field.code, v.number);
    }
}

// A run of declared fields in its order: the values of those the object gives, in order (the
// others as the declaration spells them).
void writeRun(Writer& out, std::span<const fields::Field> run, std::initializer_list<fields::Value> values) {
    auto v = values.begin();
    for (const fields::Field& field : run)
        writeField(out, field, field.valued() && v != values.end() ? *v++ : fields::Value{});
}

// A record's fields by its declaration: each subclass's marker, then its values in the
// declaration's order (angles given in radians, texts in UTF-8), the format's fixed values where
// it declares them, then the members of a repeated group: `memberCount` of them, each filled in
// by `member(i, values)` (values for all its repeated fields).
template <typename Member = void (*)(std::size_t, fields::Value*)>
void writeDeclared(Writer& out, const fields::Declaration& declared, const fields::Value* values,
                   std::size_t memberCount = 0, Member member = nullptr) {
    static const fields::Value kNone;
    for (const fields::Subclass& subclass : declared.subclasses) {
        out.str(100, subclass.marker);
        for (const fields::Field& field : subclass.fields)
            writeField(out, field, field.valued() ? *values++ : kNone);
        if (subclass.repeated.empty())
            continue;
        std::array<fields::Value, fields::kMaxRepeated> m;
        for (std::size_t i = 0; i < memberCount; ++i) {
            member(i, m.data());
            bool together = false;
            for (std::size_t k = 0; k < subclass.repeated.size(); ++k)
                together = together || (subclass.repeated[k].write == fields::Write::Together &&
                                        !atDefault(subclass.repeated[k], m[k]));
            for (std::size_t k = 0; k < subclass.repeated.size(); ++k)
                if (subclass.repeated[k].write != fields::Write::Together || together)
                    writeField(out, subclass.repeated[k], m[k]);
        }
    }
}

// The same for a declaration of plain numbers (every field a number or an angle, always
// written): the values as numbers, without a kind to look at for each, as the entities drawings
// hold most of (lines, circles, arcs) are written.
void writeDeclared(Writer& out, const fields::Declaration& declared, const double* values) {
    for (const fields::Subclass& subclass : declared.subclasses) {
        out.str(100, subclass.marker);
        for (const fields::Field& field : subclass.fields) {
            if (field.kind == fields::Kind::Angle)
                out.angle(field.code, *values++);
            else
                out.real(field.code, *values++);
        }
    }
}
}  // namespace

void AcDbLine::dxfOutFields(Writer& out) const {
    static_assert(fields::kLine.plainNumbers());
    const double values[] = {start_.x, start_.y, start_.z, end_.x, end_.y, end_.z};
    writeDeclared(out, fields::kLine, values);
}

void AcDbPolyline::dxfOutFields(Writer& out) const {
    const fields::Value values[] = {
        {.integer = static_cast<long long>(vertices_.size())}, {.integer = closed_ ? 1 : 0}, {}};
    static_assert(std::size(fields::kPolylineVertexFields) == 6);
    writeDeclared(out, fields::kPolyline, values, vertices_.size(), [&](std::size_t i, fields::Value* m) {
        const Vertex& v = vertices_[i];
        // Widths of -1 (the default width) are written as none.
        m[0] = {v.point.x};
        m[1] = {v.point.y};
        m[2] = {std::max(0.0, v.startWidth)};
        m[3] = {std::max(0.0, v.endWidth)};
        m[4] = {v.bulge};
    });
}

void AcDbCircle::dxfOutFields(Writer& out) const {
    static_assert(fields::kCircle.plainNumbers());
    const double values[] = {center_.x, center_.y, center_.z, radius_};
    writeDeclared(out, fields::kCircle, values);
}

void AcDbArc::dxfOutFields(Writer& out) const {
    static_assert(fields::kArc.plainNumbers());
    const double start = acgeNormalizeAngle(start_);
    const double values[] = {center_.x, center_.y, center_.z,
                             radius_,   start,     acgeNormalizeAngle(start + acgeCcwSweep(start_, end_))};
    writeDeclared(out, fields::kArc, values);
}

void AcDbEllipse::dxfOutFields(Writer& out) const {
    const double start = acgeNormalizeAngle(start_);
    const double sweep = acgeCcwSweep(start_, end_);
    const fields::Value values[] = {
        {center_.x}, {center_.y}, {center_.z},
        {major_.x},  {major_.y},  {major_.z},
        {ratio_},    {start},     {acgeIsFullTurn(sweep) ? start + kTwoPi : start + sweep}};
    writeDeclared(out, fields::kEllipse, values);
}

void AcDbText::dxfOutFields(Writer& out) const {
    const fields::Value values[] = {
        {position_.x},   {position_.y},
        {position_.z},   {height_},
        {.text = text_}, {rotation_ == 0 ? 0.0 : acgeNormalizeAngle(rotation_)},
        {widthFactor_},  {.integer = (mirroredX_ ? 2 : 0) | (mirroredY_ ? 4 : 0)},
    };
    writeDeclared(out, fields::kText, values);
}

void AcDbHatch::dxfOutFields(Writer& out) const {
    using V = fields::Value;
    auto whole = [](auto n) { return V{.integer = static_cast<long long>(n)}; };
    auto number = [](double x) { return V{.number = x}; };
    out.str(100, "AcDbHatch");
    writeRun(out, fields::kHatchFields,
             {V{.text = patternName_}, whole(patternName_ == mvk::db::kSolidHatchPattern ? 1 : 0),
              whole(associative_ ? 1 : 0), whole(loops_.size())});
    for (const auto& loop : loops_) {
        // Every loop is written as its edges, whatever form the file gave it.
        writeRun(out, fields::kHatchLoopFields, {whole(loop.type & ~kPolyline)});
        writeRun(out, fields::kHatchEdgeLoopFields, {whole(loop.edges.size())});
        for (const auto& e : loop.edges) {
            switch (e.kind) {
                case Edge::kLine:
                    writeRun(out, fields::kHatchEdgeKindFields, {whole(fields::kHatchLineEdge)});
                    writeRun(out, fields::kHatchLineEdgeFields,
                             {number(e.start.x), number(e.start.y), number(e.end.x), number(e.end.y)});
                    break;
                case Edge::kArc: {
                    double sweep = acgeCcwSweep(e.startAngle, e.endAngle);
                    double start = acgeNormalizeAngle(e.startAngle);
                    if (acgeIsFullTurn(sweep)) {
                        start = 0.0;
                        sweep = kTwoPi;
                    }
                    writeRun(out, fields::kHatchEdgeKindFields, {whole(fields::kHatchArcEdge)});
                    writeRun(out, fields::kHatchArcEdgeFields,
                             {number(e.center.x), number(e.center.y), number(e.radius), number(start),
                              number(start + sweep), whole(1)});
                    break;
                }
                case Edge::kEllipse: {
                    const double start = acgeNormalizeAngle(e.startAngle);
                    writeRun(out, fields::kHatchEdgeKindFields, {whole(fields::kHatchEllipseEdge)});
                    writeRun(out, fields::kHatchEllipseEdgeFields,
                             {number(e.center.x), number(e.center.y), number(e.majorAxis.x),
                              number(e.majorAxis.y), number(e.ratio), number(start),
                              number(start + acgeCcwSweep(e.startAngle, e.endAngle)), whole(1)});
                    break;
                }
            }
        }
        writeRun(out, fields::kHatchLoopSourceFields, {whole(0)});
    }
    writeRun(out, fields::kHatchStyleFields, {whole(style_), whole(patternType_)});
    const auto* lines = mvk::db::findHatchPattern(patternName_);
    writeRun(
        out, fields::kHatchPatternFields,
        {number(acgeNormalizeAngle(patternAngle_)), number(patternScale_), whole(lines ? lines->size() : 0)});
    if (lines) {
        // Pattern lines as the file stores them: already turned by the hatch angle and scaled,
        // the offset to the next line given in drawing coordinates.
        double rot = patternAngle_;
        for (const auto& l : *lines) {
            double a = l.angleDeg * M_PI / 180.0 + rot;
            AcGeVector2d base = AcGeVector2d(l.baseX, l.baseY).rotateBy(rot) * patternScale_;
            AcGeVector2d offset = AcGeVector2d(l.shift, l.spacing).rotateBy(a) * patternScale_;
            writeRun(out, fields::kHatchPatternLineFields,
                     {number(acgeNormalizeAngle(a)), number(base.x), number(base.y), number(offset.x),
                      number(offset.y), whole(l.dashes.size())});
            for (double d : l.dashes)
                writeRun(out, fields::kHatchDashFields, {number(d * patternScale_)});
        }
    }
    // One seed point inside the area: the middle of the first loop's box.
    AcDbExtents ext;
    getGeomExtents(ext);
    writeRun(out, fields::kHatchSeedFields, {whole(1)});
    writeRun(out, fields::kHatchSeedPointFields,
             {number((ext.minPoint().x + ext.maxPoint().x) / 2),
              number((ext.minPoint().y + ext.maxPoint().y) / 2)});
}

// ----- table records, dictionaries, groups --------------------------------------------------

void AcDbBlockTableRecord::dxfOutFields(Writer& out) const {
    out.str(100, "AcDbSymbolTableRecord");
    out.str(100, "AcDbBlockTableRecord");
    out.name(2, getName(), true);
}

void AcDbLinetypeTableRecord::dxfOutFields(Writer& out) const {
    const fields::Value values[] = {{.text = getName()},
                                    {.text = comments_},
                                    {.integer = static_cast<long long>(dashes_.size())},
                                    {patternLength()}};
    writeDeclared(out, fields::kLinetype, values, dashes_.size(),
                  [&](std::size_t i, fields::Value* m) { m[0] = {dashes_[i]}; });
}

void AcDbLayerTableRecord::dxfOutFields(Writer& out) const {
    const int color = color_.colorIndex() >= 1 && color_.colorIndex() <= 255 ? color_.colorIndex() : 7;
    std::string ltName = "Continuous";
    if (mvk::db::ObjectSlot* slot = linetype_.slot(); slot && slot->object)
        if (auto* lt = AcDbLinetypeTableRecord::cast(slot->object))
            ltName = lt->getName();
    const fields::Value values[] = {
        {.text = getName()}, {.integer = off_ ? -color : color}, {.text = ltName}};
    writeDeclared(out, fields::kLayer, values);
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
    const fields::Value values[] = {
        {.text = description_}, {.integer = anonymous_ ? 1 : 0}, {.integer = selectable_ ? 1 : 0}};
    static_assert(std::size(values) == fields::kGroup.fieldCount());
    std::vector<std::uint64_t> members;
    for (const auto& id : ids_)
        if (!id.isErased() && id.slot()->object)
            members.push_back(id.handle());
    writeDeclared(out, fields::kGroup, values, members.size(), [&](std::size_t i, fields::Value* m) {
        m[0].integer = static_cast<long long>(members[i]);
    });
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
        if (!owner.isNull())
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

namespace {

using KeptTags = std::vector<std::pair<int, std::string_view>>;

// What the declarations say of a subclass's codes, for the merge of a changed record with the
// file's: the codes the database's objects model (on a changed object they come from the object,
// whether it writes them or leaves them at their defaults), and the codes whose values are the
// format's rather than the object's (a layer's flags and lineweight, a text's style), where the
// file's value stays as the object knows nothing of it.
struct SubclassCodes {
    std::set<int> modelled, fixed;
};

const SubclassCodes& codesOf(std::string_view subclass) {
    static const SubclassCodes none;
    static const std::unordered_map<std::string_view, SubclassCodes> kCodes = [] {
        std::unordered_map<std::string_view, SubclassCodes> codes;
        codes["AcDbEntity"].modelled = {8, 6, 62, 48, 60};
        // A hatch's codes are positional: all of them are the object's.
        for (std::span<const fields::Field> run : fields::kHatchRuns)
            for (const fields::Field& field : run)
                codes["AcDbHatch"].modelled.insert(field.code);
        for (const auto& declarations : fields::kAllDeclared)
            for (const fields::Declaration* declared : declarations)
                for (const fields::Subclass& s : declared->subclasses)
                    for (const auto& group : {s.fields, s.repeated})
                        for (const fields::Field& field : group)
                            (field.modelled() ? codes[s.marker].modelled : codes[s.marker].fixed)
                                .insert(field.code);
        return codes;
    }();
    auto it = kCodes.find(subclass);
    return it == kCodes.end() ? none : it->second;
}

struct Segment {
    std::string_view marker;  // the subclass marker (100) that opens it; empty before the first
    KeptTags tags;
};

// Cuts a record's tags at its subclass markers; extended data (codes 1000 and up) goes apart.
std::vector<Segment> segments(const KeptTags& tags, KeptTags& xdata) {
    std::vector<Segment> out(1);
    std::size_t i = 0;
    for (; i < tags.size() && tags[i].first < 1000; ++i) {
        if (tags[i].first == 100)
            out.push_back({tags[i].second, {}});
        out.back().tags.push_back(tags[i]);
    }
    xdata.assign(tags.begin() + static_cast<std::ptrdiff_t>(i), tags.end());
    return out;
}

}  // namespace

// A changed object read from the file: what the database models comes from the object, the
// rest of the record (its reactors and extension dictionary, codes the database does not model,
// subclasses it does not know, extended data) stays as the file had it.
static std::string mergedRecord(std::string_view keptText, const std::string& generatedText,
                                const std::unordered_map<std::uint64_t, mvk::db::ObjectSlot*>& modelled) {
    KeptTags keptTags = mvk::db::keptTags(keptText), generatedTags = mvk::db::keptTags(generatedText);
    KeptTags keptX, generatedX;
    std::vector<Segment> kept = segments(keptTags, keptX), generated = segments(generatedTags, generatedX);
    std::string out;
    auto put = [&](const std::pair<int, std::string_view>& t) {
        mvk::db::appendKeptTag(out, t.first, t.second);
    };
    // The codes of one of the file's segments that come from the object: the subclass's modelled
    // codes and whatever the object writes, but not a format's value the file already gives.
    auto replacedCodes = [](std::string_view marker, const std::set<int>& keptCodes,
                            const KeptTags& written) {
        const SubclassCodes& codes = codesOf(marker);
        std::set<int> replaced = codes.modelled;
        for (const auto& t : written)
            if (!(codes.fixed.count(t.first) && keptCodes.count(t.first)))
                replaced.insert(t.first);
        return replaced;
    };
    auto codesOfTags = [](const KeptTags& tags) {
        std::set<int> codes;
        for (const auto& t : tags)
            codes.insert(t.first);
        return codes;
    };
    if (kept.size() == 1 && generated.size() > 1) {
        // A record of the oldest form (R12) has no subclasses: its codes all follow its type. The
        // object's values take the place of the first code they replace, without the markers the
        // form does not have; what the object does not speak for stays where it was.
        const std::set<int> keptCodes = codesOfTags(kept.front().tags);
        std::set<int> replaced;
        KeptTags written;
        for (std::size_t g = 1; g < generated.size(); ++g) {
            const std::set<int> codes = replacedCodes(generated[g].marker, keptCodes, generated[g].tags);
            for (const auto& t : generated[g].tags)
                if (t.first != 100 && codes.count(t.first))
                    written.push_back(t);
            replaced.insert(codes.begin(), codes.end());
        }
        bool placed = false;
        for (std::size_t i = 0; i < kept.front().tags.size(); ++i) {
            const auto& t = kept.front().tags[i];
            if (i == 0 || !replaced.count(t.first)) {
                put(t);
                continue;
            }
            if (!placed)
                for (const auto& w : written)
                    put(w);
            placed = true;
        }
        if (!placed)
            for (const auto& w : written)
                put(w);
        for (const auto& t : keptX)
            put(t);
        return out;
    }
    for (const auto& t : kept.front().tags)
        put(t);
    std::vector<bool> used(generated.size(), false);
    std::map<std::string_view, int> seen;
    for (std::size_t k = 1; k < kept.size(); ++k) {
        const Segment& ks = kept[k];
        // The n-th segment of a marker in the file pairs with the n-th of the object's.
        int nth = seen[ks.marker]++;
        std::size_t match = 0;
        for (std::size_t g = 1, n = 0; g < generated.size() && !match; ++g)
            if (generated[g].marker == ks.marker && n++ == static_cast<std::size_t>(nth))
                match = g;
        if (!match) {
            for (const auto& t : ks.tags)
                put(t);
            continue;
        }
        used[match] = true;
        const std::set<int> keptCodes = codesOfTags(ks.tags);
        const std::set<int> replaced = replacedCodes(ks.marker, keptCodes, generated[match].tags);
        for (const auto& t : generated[match].tags)
            if (replaced.count(t.first))
                put(t);
        for (const auto& t : ks.tags) {
            bool keep = !replaced.count(t.first);
            if (ks.marker == "AcDbGroup" && t.first == 340) {
                // Members the database does not model stay members.
                unsigned long long h = 0;
                keep = mvk::dxf::parseHandle(t.second, h) && !modelled.count(h);
            }
            if (t.first == 100 && t.second == ks.marker)
                keep = false;
            if (keep)
                put(t);
        }
    }
    for (std::size_t g = 1; g < generated.size(); ++g)
        if (!used[g])
            for (const auto& t : generated[g].tags)
                put(t);
    for (const auto& t : keptX)
        put(t);
    return out;
}

bool AcDbDatabase::dxfOutTo(mvk::dxf::Sink& sink, std::string& error) {
    if (kept_)
        return writeKept(sink, error);
    // Every handle the file needs exists before $HANDSEED is written.
    for (int record = 0; record < mvk::db::kFixedRecordCount; ++record)
        fixedHandle(static_cast<mvk::db::FixedRecord>(record));
    if (handlesExhausted_) {
        error = "no handle is left for every object of the drawing; nothing was written";
        return false;
    }

    DocumentWriter doc{*this, Writer(sink)};
    doc.header(modelExtents());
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

namespace mvk::db {

// A drawing read from a file, saved back: the file's records in their order, each as it was
// unless the database changed it, with what was added since put where the file keeps its kind.
class KeptDrawingWriter {
public:
    KeptDrawingWriter(AcDbDatabase& db, mvk::dxf::Sink& sink)
        : db_(db), kept_(*db.kept_), doc_{db, Writer(sink)}, out_(doc_.out) {}

    bool write(std::string& error) {
        findNew();
        if (!versionHoldsNew(error) || !handlesGiven(error))
            return false;
        chooseSeed();
        out_.setCodePage(kept_.codePage);
        out_.setLowerCaseHandles(kept_.lowerCaseHandles);
        noteModelled();
        for (const KeptSection& section : kept_.sections)
            if (!writeSection(section, error))
                return false;
        if (!entitiesWritten_ && !newEntities_.empty())
            newEntitySection();
        if (!objectsWritten_ && !newGroups_.empty())
            newObjectSection();
        out_.setContext(nullptr, 0);
        out_.str(0, "EOF");
        if (!out_.finish()) {
            error = out_.error();
            return false;
        }
        return true;
    }

private:
    using Ids = std::vector<AcDbObjectId>;

    static AcDbObject* objectOf(AcDbObjectId id) { return id.slot() ? id.slot()->object : nullptr; }
    static bool isNew(AcDbObjectId id) {
        return id.slot() && id.slot()->keptRecord == ObjectSlot::kNew && writtenToFile(id);
    }
    // Every list of objects new since the drawing was read.
    std::array<const Ids*, 4> newLists() const {
        return {&newLayers_, &newLinetypes_, &newEntities_, &newGroups_};
    }

    // What is new since the drawing was read.
    void findNew() {
        auto newRecords = [&](AcDbObjectId tableId) {
            Ids ids;
            for (const AcDbObjectId& id : static_cast<const AcDbSymbolTable*>(objectOf(tableId))->recordIds())
                if (isNew(id))
                    ids.push_back(id);
            return ids;
        };
        newLayers_ = newRecords(db_.layerTable_);
        newLinetypes_ = newRecords(db_.linetypeTable_);
        for (const AcDbObjectId& id :
             static_cast<const AcDbBlockTableRecord*>(objectOf(db_.modelSpace_))->entityIds())
            if (isNew(id))
                newEntities_.push_back(id);
        for (const auto& [key, id] :
             static_cast<const AcDbDictionary*>(objectOf(db_.groupDictionary_))->entries())
            if (isNew(id))
                newGroups_.push_back(id);
        groupDictionaryNeeded_ = !kept_.groupDictionary && !newGroups_.empty();
    }

    // An old format has no place for what the database writes: nothing new goes into it unseen.
    // The message names only the kinds the version itself lacks (lines, arcs, circles, texts,
    // layers and linetypes it has); the records are written in the newer form either way.
    bool versionHoldsNew(std::string& error) const {
        if (kept_.holdsNewObjects() ||
            (newLayers_.empty() && newLinetypes_.empty() && newEntities_.empty() && newGroups_.empty()))
            return true;
        // The first version of each kind that is not in every version.
        static const std::map<std::string, std::string> kSince = {
            {"ELLIPSE", "AC1012"}, {"GROUP", "AC1012"}, {"LWPOLYLINE", "AC1014"}, {"HATCH", "AC1014"}};
        std::set<std::string> kinds;
        for (const auto& id : newEntities_)
            kinds.insert(objectOf(id)->dxfName());
        if (!newGroups_.empty())
            kinds.insert("GROUP");
        std::string list;
        for (const auto& k : kinds) {
            auto since = kSince.find(k);
            if (since != kSince.end() && kept_.version < since->second)
                list += (list.empty() ? "" : ", ") + k;
        }
        error = "the drawing is DXF " + releaseOfVersion(kept_.version) + " (" + kept_.version + "), " +
                (list.empty() ? std::string("to which this program adds nothing")
                              : "which can't hold what was added to it (" + list + ")") +
                "; nothing was written. Draw into a drawing saved as DXF R14 or later.";
        return false;
    }

    // Every new object needs a handle of its own; a drawing whose handles reached the top has
    // none to give, and a file with handles of 0 or repeated ones is not written.
    bool handlesGiven(std::string& error) const {
        bool handleMissing = groupDictionaryNeeded_ && db_.groupDictionary_.handle() == 0;
        for (const Ids* list : newLists())
            for (const AcDbObjectId& id : *list)
                handleMissing = handleMissing || id.handle() == 0;
        if (!handleMissing)
            return true;
        error =
            "no handle is left for what was added: the drawing's handles reach the top of their "
            "range; nothing was written";
        return false;
    }

    // $HANDSEED stays as the file had it unless what is written now needs more, or the file's
    // seed could not be used (at or below a handle of the drawing, or at the top of the range).
    void chooseSeed() {
        nextFreeHandle_ = kept_.handseedRewritten ? kept_.firstFreeHandle : kept_.handseed;
        for (const Ids* list : newLists())
            for (const AcDbObjectId& id : *list)
                nextFreeHandle_ = std::max(nextFreeHandle_, id.handle() + 1);
        if (!newGroups_.empty())
            nextFreeHandle_ = std::max(nextFreeHandle_, db_.groupDictionary_.handle() + 1);
        handseedChanged_ = nextFreeHandle_ != kept_.handseed;
    }

    // The records the database models, by their place in the file.
    void noteModelled() {
        modelledAt_.assign(kept_.records.size(), nullptr);
        for (ObjectSlot& slot : db_.slots_)
            if (slot.keptRecord >= 0)
                modelledAt_[static_cast<std::size_t>(slot.keptRecord)] = &slot;
        // New entities name model space as their owner only when the file has its block record:
        // a drawing of entities alone (no tables, no blocks) gets entities without an owner, as
        // its own are, rather than references to a record that is not in the file.
        fileOwner_ = db_.modelSpace_.slot()->keptRecord >= 0 ? db_.modelSpace_ : AcDbObjectId::kNull;
    }

    // The objects of the file's records, of the handles asked for (the first object of a
    // handle): a few handles are found in one pass, without a table of every handle.
    std::unordered_map<std::uint64_t, ObjectSlot*> fromFileOf(std::vector<std::uint64_t> handles) const {
        std::sort(handles.begin(), handles.end());
        std::unordered_map<std::uint64_t, ObjectSlot*> found;
        for (ObjectSlot& slot : db_.slots_)
            if (slot.keptRecord >= 0 && std::binary_search(handles.begin(), handles.end(), slot.handle))
                found.emplace(slot.handle, &slot);
        return found;
    }
    // The handles of the file's objects that are still in the drawing; only a changed record
    // (its group members) needs them, so they are gathered on the first.
    const std::unordered_map<std::uint64_t, ObjectSlot*>& modelledByHandle() {
        if (!modelled_) {
            modelled_.emplace();
            for (ObjectSlot& slot : db_.slots_)
                if (slot.keptRecord >= 0 && slot.object && !slot.erased)
                    modelled_->emplace(slot.handle, &slot);
        }
        return *modelled_;
    }

    bool writeSection(const KeptSection& section, std::string& error) {
        if (section.name == "OBJECTS" && !entitiesWritten_ && !newEntities_.empty())
            newEntitySection();  // a drawing that had no entities at all
        if (!section.name.empty()) {
            out_.str(0, "SECTION");
            out_.rawTag(2, section.name);
        }
        table_.clear();
        handseedWritten_ = false;
        for (std::size_t i = section.begin; i < section.end; ++i)
            if (!writeRecord(section, i, error))
                return false;
        endSection(section);
        if (!section.name.empty())
            out_.str(0, "ENDSEC");
        return true;
    }

    bool writeRecord(const KeptSection& section, std::size_t i, std::string& error) {
        const KeptRecord& r = kept_.records[i];
        if (section.name == "HEADER" && r.type == "$HANDSEED") {
            handseed(r);
            return true;
        }
        if (section.name == "TABLES" && r.type == "TABLE") {
            tableStart(r);
            return true;
        }
        if (section.name == "TABLES" && r.type == "ENDTAB") {
            tableEnd(r);
            return true;
        }
        if (section.name == "OBJECTS" && r.type == "DICTIONARY" && r.handle &&
            (r.handle == kept_.rootDictionary || r.handle == kept_.groupDictionary)) {
            fileDictionary(r);
            return true;
        }
        ObjectSlot* slot = modelledAt_[i];
        if (!slot) {
            keptOut(r);
            return true;
        }
        if (slot->erased || !slot->object)
            return true;  // erased since the drawing was read
        if (!slot->changedSinceRead) {
            keptOut(r);
            return true;
        }
        return regenerate(r, *slot, error);
    }

    // What a section gets after the file's records: the seed, tables the file lacked, new entities.
    void endSection(const KeptSection& section) {
        if (section.name == "HEADER" && !handseedWritten_ && handseedChanged_)
            writeSeed();
        if (section.name == "TABLES") {
            // A file without a layer or linetype table gets one for the new records.
            for (const char* name : {"LTYPE", "LAYER"}) {
                const bool layers = std::strcmp(name, "LAYER") == 0;
                const Ids& added = layers ? newLayers_ : newLinetypes_;
                if (tablesSeen_.count(name) || added.empty())
                    continue;
                AcDbObjectId tableId = layers ? db_.layerTable_ : db_.linetypeTable_;
                doc_.table(name, tableId.handle(), static_cast<int>(added.size()),
                           [&] { newTableRecords(added, tableId); });
            }
        }
        if (section.name == "ENTITIES") {
            for (const AcDbObjectId& id : newEntities_)
                doc_.entity(*AcDbEntity::cast(objectOf(id)), fileOwner_);
            entitiesWritten_ = true;
        }
    }

    // A record as the file had it: its text when that is already the writer's form, else its
    // tags written anew (the file's line ends or code padding are not carried into the save).
    void keptOut(const KeptRecord& r) {
        if (r.plain) {
            out_.raw(r.text);
            return;
        }
        mvk::dxf::TagReader reader(r.text);
        mvk::dxf::Tag tag;
        while (reader.next(tag))
            out_.rawTag(tag.code, tag.value);
    }

    void writeSeed() {
        out_.str(9, "$HANDSEED");
        out_.handle(5, nextFreeHandle_);
    }
    void handseed(const KeptRecord& r) {
        if (handseedChanged_)
            writeSeed();
        else
            keptOut(r);
        handseedWritten_ = true;
    }

    // A table's head, its count of records raised by the new ones.
    void tableStart(const KeptRecord& r) {
        auto tags = keptTags(r.text);
        table_.clear();
        for (const auto& [code, value] : tags)
            if (code == 2 && table_.empty())
                table_ = std::string(value);
        tablesSeen_.insert(table_);
        const std::size_t added = table_ == "LAYER"   ? newLayers_.size()
                                  : table_ == "LTYPE" ? newLinetypes_.size()
                                                      : 0;
        bool counted = false;
        for (const auto& [code, value] : tags) {
            long long count = 0;
            if (code == 70 && !counted && added && mvk::dxf::parseInteger(value, count)) {
                out_.integer(70, count + static_cast<long long>(added));
                counted = true;
            } else {
                out_.rawTag(code, value);
            }
        }
    }
    // A table's end, after the new records of the layer and linetype tables.
    void tableEnd(const KeptRecord& r) {
        if (table_ == "LAYER")
            newTableRecords(newLayers_, db_.layerTable_);
        else if (table_ == "LTYPE")
            newTableRecords(newLinetypes_, db_.linetypeTable_);
        keptOut(r);
        table_.clear();
    }
    void newTableRecords(const Ids& added, AcDbObjectId tableId) {
        for (const AcDbObjectId& id : added) {
            doc_.recordHeader(objectOf(id)->dxfName(), id, tableId);
            objectOf(id)->dxfOutFields(out_);
        }
    }

    // A changed record: generated from its object and merged with what the file had.
    bool regenerate(const KeptRecord& record, ObjectSlot& slot, std::string& error) {
        std::string generated;
        mvk::dxf::StringSink generatedSink(generated);
        DocumentWriter gen{db_, Writer(generatedSink)};
        gen.out.setCodePage(kept_.codePage);
        // The object writes only the codes the drawing's version has. A file without a header is
        // taken as the oldest version, and some files name an older version than their records
        // are: a record with subclasses is of R13 or later whatever the header says.
        const auto tags = mvk::db::keptTags(record.text);
        const bool subclassed =
            std::any_of(tags.begin(), tags.end(), [](const auto& t) { return t.first == 100; });
        gen.out.setVersion(subclassed && kept_.version < "AC1012" ? std::string_view() : kept_.version);
        gen.out.setLowerCaseHandles(kept_.lowerCaseHandles);
        AcDbObject* obj = slot.object;
        if (auto* ent = AcDbEntity::cast(obj)) {
            gen.entity(*ent, ent->ownerId());
        } else {
            gen.recordHeader(obj->dxfName(), obj->objectId(), obj->ownerId());
            obj->dxfOutFields(gen.out);
        }
        if (!gen.out.finish()) {
            out_.setContext(nullptr, 0);
            error = gen.out.error();
            return false;
        }
        out_.raw(mergedRecord(record.text, generated, modelledByHandle()));
        return true;
    }

    // The root or the group dictionary of the file, then the groups made since (and, in a file
    // that had none, the group dictionary itself).
    void fileDictionary(const KeptRecord& r) {
        const bool root = r.handle == kept_.rootDictionary;
        dictionary(
            r, static_cast<const AcDbDictionary*>(objectOf(root ? db_.namedObjects_ : db_.groupDictionary_)),
            root && groupDictionaryNeeded_);
        if (!root || groupDictionaryNeeded_)
            for (const AcDbObjectId& id : newGroups_)
                doc_.writeObjectTree(id, db_.groupDictionary_);
        if (root && groupDictionaryNeeded_) {
            // The group dictionary itself, then its groups.
            doc_.recordHeader("DICTIONARY", db_.groupDictionary_, db_.namedObjects_);
            out_.str(100, "AcDbDictionary");
            out_.integer(281, 1);
            for (const auto& [key, id] :
                 static_cast<const AcDbDictionary*>(objectOf(db_.groupDictionary_))->entries())
                if (writtenToFile(id)) {
                    out_.text(3, key);
                    out_.handle(350, id.handle());
                }
            for (const AcDbObjectId& id : newGroups_)
                doc_.writeObjectTree(id, db_.groupDictionary_);
        }
        objectsWritten_ = objectsWritten_ || root;
    }

    // A dictionary of the file with the entries of objects made since, without those gone.
    void dictionary(const KeptRecord& record, const AcDbDictionary* dict, bool addGroupDictionary) {
        auto tags = keptTags(record.text);
        auto isEntry = [&](std::size_t t) {
            return tags[t].first == 3 && t + 1 < tags.size() &&
                   (tags[t + 1].first == 350 || tags[t + 1].first == 360);
        };
        std::vector<std::uint64_t> entries;
        for (std::size_t t = 0; t < tags.size(); ++t) {
            unsigned long long h = 0;  // stays 0 when no handle, as below
            if (isEntry(t)) {
                mvk::dxf::parseHandle(tags[t + 1].second, h);
                entries.push_back(h);
            }
        }
        const auto fromFile = fromFileOf(std::move(entries));
        for (std::size_t t = 0; t < tags.size(); ++t) {
            if (isEntry(t)) {
                unsigned long long h = 0;
                mvk::dxf::parseHandle(tags[t + 1].second, h);
                auto known = fromFile.find(h);
                if (known != fromFile.end() && (known->second->erased || !known->second->object)) {
                    ++t;
                    continue;
                }
            }
            out_.rawTag(tags[t].first, tags[t].second);
        }
        if (dict)
            for (const auto& [key, id] : dict->entries())
                if (isNew(id)) {
                    out_.text(3, key);
                    out_.handle(350, id.handle());
                }
        if (addGroupDictionary) {
            out_.str(3, "ACAD_GROUP");
            out_.handle(350, db_.groupDictionary_.handle());
        }
    }

    void newEntitySection() {
        doc_.beginSection("ENTITIES");
        for (const AcDbObjectId& id : newEntities_)
            doc_.entity(*AcDbEntity::cast(objectOf(id)), fileOwner_);
        doc_.endSection();
        entitiesWritten_ = true;
    }
    // A file without an object section gets one for the groups.
    void newObjectSection() {
        doc_.beginSection("OBJECTS");
        doc_.dictionaryHeader(db_.namedObjects_.handle(), 0);
        out_.str(3, "ACAD_GROUP");
        out_.handle(350, db_.groupDictionary_.handle());
        doc_.writeObjectTree(db_.groupDictionary_, db_.namedObjects_);
        doc_.endSection();
    }

    AcDbDatabase& db_;
    const KeptDrawing& kept_;
    DocumentWriter doc_;
    Writer& out_;
    Ids newLayers_, newLinetypes_, newEntities_, newGroups_;
    bool groupDictionaryNeeded_ = false;
    std::uint64_t nextFreeHandle_ = 0;
    bool handseedChanged_ = false;
    std::vector<ObjectSlot*> modelledAt_;
    std::optional<std::unordered_map<std::uint64_t, ObjectSlot*>> modelled_;
    AcDbObjectId fileOwner_;
    bool objectsWritten_ = false, entitiesWritten_ = false, handseedWritten_ = false;
    std::set<std::string> tablesSeen_;
    std::string table_;  // the table whose records are being written
};

}  // namespace mvk::db

bool AcDbDatabase::writeKept(mvk::dxf::Sink& sink, std::string& error) {
    return mvk::db::KeptDrawingWriter(*this, sink).write(error);
}

namespace {
// FNV-1a over everything written: a digest of the text, not the text.
class DigestSink : public mvk::dxf::Sink {
public:
    bool write(const char* data, std::size_t size, std::string&) override {
        for (std::size_t i = 0; i < size; ++i) {
            digest_ ^= static_cast<unsigned char>(data[i]);
            digest_ *= 0x100000001B3ULL;
        }
        return true;
    }
    std::uint64_t digest() const { return digest_; }

private:
    std::uint64_t digest_ = 0xCBF29CE484222325ULL;
};
}  // namespace

std::uint64_t AcDbDatabase::contentDigest(std::uint64_t madeFrom) {
    auto objectOf = [](AcDbObjectId id) { return id.slot() ? id.slot()->object : nullptr; };
    DigestSink sink;
    DocumentWriter doc{*this, Writer(sink)};
    std::set<std::string, mvk::db::NoCaseLess> layersUsed, linetypesUsed;
    doc.entities();
    for (const AcDbObjectId& id :
         static_cast<const AcDbBlockTableRecord*>(objectOf(modelSpace_))->entityIds())
        if (auto* ent = AcDbEntity::cast(objectOf(id)); ent && !id.isErased()) {
            layersUsed.insert(ent->layer());
            linetypesUsed.insert(ent->linetype());
        }
    auto records = [&](AcDbObjectId tableId, const std::set<std::string, mvk::db::NoCaseLess>& used) {
        for (const AcDbObjectId& id : static_cast<const AcDbSymbolTable*>(objectOf(tableId))->recordIds()) {
            auto* record = static_cast<const AcDbSymbolTableRecord*>(objectOf(id));
            if (!record || id.isErased() || (id.handle() >= madeFrom && !used.count(record->getName())))
                continue;
            doc.recordHeader(record->dxfName(), id, tableId);
            record->dxfOutFields(doc.out);
            if (auto* layer = AcDbLayerTableRecord::cast(record))
                if (auto* linetype = AcDbLinetypeTableRecord::cast(objectOf(layer->linetypeObjectId())))
                    linetypesUsed.insert(linetype->getName());
        }
    };
    records(layerTable_, layersUsed);
    records(linetypeTable_, linetypesUsed);
    doc.writeObjectTree(namedObjects_, AcDbObjectId());
    // A value the file cannot hold is in the digest as the refusal: such a drawing is never taken
    // for one that saves.
    if (!doc.out.finish()) {
        std::string unused;
        sink.write(doc.out.error().data(), doc.out.error().size(), unused);
    }
    return sink.digest();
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
