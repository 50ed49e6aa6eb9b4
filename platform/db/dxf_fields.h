// The group codes of the entities the database models, declared once: the reader takes their
// values from a record by these declarations, the writer writes them by the same, and the merge
// of a changed record with the file's knows from them which codes the object now speaks for. A
// change of the format is then made in one place.
//
// Declared so far: line, circle, arc, ellipse, text and lightweight polyline, the linetype and
// layer tables' records, and the group; the hatch, whose loops nest, as runs of fields read and
// written in order.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <numbers>
#include <span>
#include <string_view>

namespace mvk::db::dxf_fields {

enum class Kind {
    Real,      // a number as it is
    Angle,     // degrees in the file, radians in the object
    Integer,   // a whole number (flags)
    Text,      // a user's text: the drawing's code page in the file, UTF-8 in the object
    Name,      // a symbol name (a table record's own, or one it refers to): as a text
    Fixed,     // not the object's: always written as its word spells it, never read, and a
               // changed record keeps the file's value
    Constant,  // written as its word spells it, never read, and still the object's: a changed
               // record takes it from the object, whose other values it gives the meaning of
    Count,     // how many members the subclass's repeated group has: written from the object,
               // never read (the members are counted as they come)
    Derived,   // a number the object works out from its others: written, never read
    Dropped,   // not the object's, never read or written: a changed record drops it (an
               // identifier of a member the object may have changed)
    Handle,    // another object's handle, in hexadecimal digits: a value that is none is no
               // value (given is false), not a damaged record
    Keyword,   // a word the object holds that the format spells in ASCII (a hatch's pattern name)
};

enum class Write {
    Always,
    UnlessDefault,  // left out while the object's value is the fallback
    Together,       // with a repeated member's other Together fields, all of them, unless every
                    // one is at its fallback
    Never,          // read only: the object keeps it in other fields
};

struct Field {
    std::string_view attribute;  // what the object calls it
    int code;
    Kind kind;
    double fallback;  // what a record that leaves the code out means
    bool required;    // a record without the code is damaged
    // The first version ($ACADVER) that has the code: a changed record of an older drawing is
    // written without it.
    std::string_view since;
    Write write = Write::Always;
    // A value the object holds as it was read, for checking that a field comes back: an
    // ellipse's ratio is at most 1, its parameters grow from start to end, a flag field holds
    // only the bits the object keeps. Zero leaves the choice free.
    double sample = 0.0;
    // A Fixed field's value as the file spells it; what a text or name field that a record
    // leaves out means.
    std::string_view word = {};
    // Whether the code is the object's to speak for (a Fixed field's is the format's).
    constexpr bool modelled() const { return kind != Kind::Fixed; }
    // Whether the object gives and takes a value for the field.
    constexpr bool valued() const {
        return kind != Kind::Fixed && kind != Kind::Constant && kind != Kind::Dropped;
    }
};

// A field's value on its way between a record and an object: a number, a whole number or a
// text, as the field's kind says. A text read from a record is its bytes in the file; a text
// given to the writer is UTF-8. `given` says whether the record had the code (the fallback
// otherwise).
struct Value {
    double number = 0.0;
    long long integer = 0;
    std::string_view text = {};
    bool given = false;
};

// The fields of one subclass, after its marker (group code 100), then those of its members
// (a polyline's vertices): each member opens with the first repeated field's code.
struct Subclass {
    std::string_view marker;
    std::span<const Field> fields;
    std::span<const Field> repeated = {};
};

struct Declaration {
    std::string_view type;  // the record's type (group code 0)
    std::span<const Subclass> subclasses;
    // Whether every field is a number or an angle, always written, none repeated (what a writer
    // may take as plain numbers).
    constexpr bool plainNumbers() const {
        for (const Subclass& s : subclasses) {
            if (!s.repeated.empty())
                return false;
            for (const Field& f : s.fields)
                if ((f.kind != Kind::Real && f.kind != Kind::Angle) || f.write != Write::Always)
                    return false;
        }
        return true;
    }
    // The number of modelled fields of all its subclasses (their members' apart): the values the
    // object gives and takes, in the order of the declaration.
    constexpr std::size_t fieldCount() const {
        std::size_t n = 0;
        for (const Subclass& s : subclasses)
            for (const Field& f : s.fields)
                n += f.valued() ? 1 : 0;
        return n;
    }
};

// A point is three fields, x at its code, y at code + 10, z at code + 20; only x is required
// (the format lets a writer leave the rest out).
inline constexpr Field kLineFields[] = {
    {"start.x", 10, Kind::Real, 0.0, true, "AC1009"},  {"start.y", 20, Kind::Real, 0.0, false, "AC1009"},
    {"start.z", 30, Kind::Real, 0.0, false, "AC1009"}, {"end.x", 11, Kind::Real, 0.0, true, "AC1009"},
    {"end.y", 21, Kind::Real, 0.0, false, "AC1009"},   {"end.z", 31, Kind::Real, 0.0, false, "AC1009"},
};
inline constexpr Field kCircleFields[] = {
    {"center.x", 10, Kind::Real, 0.0, true, "AC1009"},
    {"center.y", 20, Kind::Real, 0.0, false, "AC1009"},
    {"center.z", 30, Kind::Real, 0.0, false, "AC1009"},
    {"radius", 40, Kind::Real, 0.0, true, "AC1009"},
};
inline constexpr Field kArcFields[] = {
    {"startAngle", 50, Kind::Angle, 0.0, false, "AC1009"},
    {"endAngle", 51, Kind::Angle, 360.0, false, "AC1009"},
};

// An ellipse's parameters are radians in the file too; its plane is the drawing's, written as
// such (a record in another plane is not modelled).
inline constexpr Field kEllipseFields[] = {
    {"center.x", 10, Kind::Real, 0.0, true, "AC1012"},
    {"center.y", 20, Kind::Real, 0.0, false, "AC1012"},
    {"center.z", 30, Kind::Real, 0.0, false, "AC1012"},
    {"majorAxis.x", 11, Kind::Real, 0.0, true, "AC1012"},
    {"majorAxis.y", 21, Kind::Real, 0.0, false, "AC1012"},
    {"majorAxis.z", 31, Kind::Real, 0.0, false, "AC1012"},
    {"normal.x", 210, Kind::Fixed, 0.0, false, "AC1012", Write::Always, 0.0, "0.0"},
    {"normal.y", 220, Kind::Fixed, 0.0, false, "AC1012", Write::Always, 0.0, "0.0"},
    {"normal.z", 230, Kind::Fixed, 1.0, false, "AC1012", Write::Always, 0.0, "1.0"},
    {"radiusRatio", 40, Kind::Real, 1.0, false, "AC1012", Write::Always, 0.5},
    {"startParam", 41, Kind::Real, 0.0, false, "AC1012", Write::Always, 0.75},
    {"endParam", 42, Kind::Real, 2 * std::numbers::pi, false, "AC1012", Write::Always, 2.5},
};
// A text's style is not modelled: the writer names the standard one.
inline constexpr Field kTextFields[] = {
    {"position.x", 10, Kind::Real, 0.0, true, "AC1009"},
    {"position.y", 20, Kind::Real, 0.0, false, "AC1009"},
    {"position.z", 30, Kind::Real, 0.0, false, "AC1009"},
    {"height", 40, Kind::Real, 2.5, false, "AC1009"},
    {"textString", 1, Kind::Text, 0.0, false, "AC1009"},
    {"rotation", 50, Kind::Angle, 0.0, false, "AC1009", Write::UnlessDefault},
    {"widthFactor", 41, Kind::Real, 1.0, false, "AC1009", Write::UnlessDefault},
    {"textStyle", 7, Kind::Fixed, 0.0, false, "AC1009", Write::Always, 0.0, "Standard"},
    {"mirrored", 71, Kind::Integer, 0.0, false, "AC1009", Write::UnlessDefault, 6.0},
};

// A layer's colour is signed: negative while the layer is off. A record without a name is not
// the layer table's to model (it stays as the file has it), so the name is not required.
inline constexpr Field kLayerFields[] = {
    {"name", 2, Kind::Name, 0.0, false, "AC1009"},
    {"flags", 70, Kind::Fixed, 0.0, false, "AC1009", Write::Always, 0.0, "0"},
    {"color", 62, Kind::Integer, 7.0, false, "AC1009", Write::Always, -5.0},
    {"linetype", 6, Kind::Name, 0.0, false, "AC1009", Write::Always, 0.0, "Continuous"},
    {"lineweight", 370, Kind::Fixed, 0.0, false, "AC1015", Write::Always, 0.0, "-3"},
};

// A polyline's vertices repeat; their widths are written as a pair or not at all, and a vertex
// without its own takes the constant width.
inline constexpr Field kPolylineFields[] = {
    {"numVerts", 90, Kind::Count, 0.0, false, "AC1014"},
    {"closed", 70, Kind::Integer, 0.0, false, "AC1014", Write::Always, 1.0},
    {"constantWidth", 43, Kind::Real, -1.0, false, "AC1014", Write::Never},
};
inline constexpr Field kPolylineVertexFields[] = {
    {"vertex.x", 10, Kind::Real, 0.0, false, "AC1014"},
    {"vertex.y", 20, Kind::Real, 0.0, false, "AC1014"},
    {"vertex.startWidth", 40, Kind::Real, 0.0, false, "AC1014", Write::Together},
    {"vertex.endWidth", 41, Kind::Real, 0.0, false, "AC1014", Write::Together},
    {"vertex.bulge", 42, Kind::Real, 0.0, false, "AC1014", Write::UnlessDefault},
    {"vertex.identifier", 91, Kind::Dropped, 0.0, false, "AC1024"},
};

// A group's members repeat, each an entity's handle. A member the drawing does not model stays a
// member in the file's record (the merge of a changed record keeps it).
inline constexpr Field kGroupFields[] = {
    {"description", 300, Kind::Text, 0.0, false, "AC1012"},
    {"anonymous", 70, Kind::Integer, 0.0, false, "AC1012", Write::Always, 1.0},
    {"selectable", 71, Kind::Integer, 1.0, false, "AC1012", Write::Always, 1.0},
};
inline constexpr Field kGroupMemberFields[] = {
    {"member", 340, Kind::Handle, 0.0, false, "AC1012"},
};

// A hatch's codes come in a fixed order, and its boundary loops, their edges and its pattern
// lines nest: it is declared as runs of fields, each read and written in its order (a required
// field must stand where the run expects it, an optional one may be left out). The counts are
// the object's to give when written and the reader's to follow when read.
inline constexpr Field kHatchFields[] = {
    {"elevation.x", 10, Kind::Fixed, 0.0, false, "AC1012", Write::Always, 0.0, "0.0"},
    {"elevation.y", 20, Kind::Fixed, 0.0, false, "AC1012", Write::Always, 0.0, "0.0"},
    {"elevation.z", 30, Kind::Fixed, 0.0, false, "AC1012", Write::Always, 0.0, "0.0"},
    {"normal.x", 210, Kind::Fixed, 0.0, false, "AC1012", Write::Always, 0.0, "0.0"},
    {"normal.y", 220, Kind::Fixed, 0.0, false, "AC1012", Write::Always, 0.0, "0.0"},
    {"normal.z", 230, Kind::Fixed, 1.0, false, "AC1012", Write::Always, 0.0, "1.0"},
    {"patternName", 2, Kind::Keyword, 0.0, false, "AC1012", Write::Always, 0.0, "SOLID"},
    {"solidFill", 70, Kind::Integer, 0.0, false, "AC1012"},
    {"associative", 71, Kind::Integer, 0.0, false, "AC1012"},
    {"numLoops", 91, Kind::Integer, 0.0, true, "AC1012"},
};
inline constexpr Field kHatchLoopFields[] = {{"loop.type", 92, Kind::Integer, 0.0, true, "AC1012"}};
// A loop given as a polyline (the loop type's polyline bit), then its vertices.
inline constexpr Field kHatchPolylineLoopFields[] = {
    {"loop.hasBulge", 72, Kind::Integer, 0.0, true, "AC1012"},
    {"loop.closed", 73, Kind::Integer, 0.0, true, "AC1012"},
    {"loop.numVertices", 93, Kind::Integer, 0.0, true, "AC1012"},
};
inline constexpr Field kHatchVertexFields[] = {
    {"vertex.x", 10, Kind::Real, 0.0, true, "AC1012"},
    {"vertex.y", 20, Kind::Real, 0.0, true, "AC1012"},
    {"vertex.bulge", 42, Kind::Real, 0.0, false, "AC1012", Write::UnlessDefault},
};
// A loop given as edges, each opening with its kind.
inline constexpr Field kHatchEdgeLoopFields[] = {{"loop.numEdges", 93, Kind::Integer, 0.0, true, "AC1012"}};
inline constexpr Field kHatchEdgeKindFields[] = {{"edge.type", 72, Kind::Integer, 0.0, true, "AC1012"}};
inline constexpr int kHatchLineEdge = 1, kHatchArcEdge = 2, kHatchEllipseEdge = 3;
inline constexpr Field kHatchLineEdgeFields[] = {
    {"edge.start.x", 10, Kind::Real, 0.0, true, "AC1012"},
    {"edge.start.y", 20, Kind::Real, 0.0, true, "AC1012"},
    {"edge.end.x", 11, Kind::Real, 0.0, true, "AC1012"},
    {"edge.end.y", 21, Kind::Real, 0.0, true, "AC1012"},
};
// An arc's or an ellipse's angles are degrees in the file (an ellipse's taken on its circle);
// a clockwise edge (73 of 0) stores them mirrored.
inline constexpr Field kHatchArcEdgeFields[] = {
    {"edge.center.x", 10, Kind::Real, 0.0, true, "AC1012"},
    {"edge.center.y", 20, Kind::Real, 0.0, true, "AC1012"},
    {"edge.radius", 40, Kind::Real, 0.0, true, "AC1012"},
    {"edge.startAngle", 50, Kind::Angle, 0.0, true, "AC1012"},
    {"edge.endAngle", 51, Kind::Angle, 0.0, true, "AC1012"},
    {"edge.counterClockwise", 73, Kind::Integer, 1.0, true, "AC1012"},
};
inline constexpr Field kHatchEllipseEdgeFields[] = {
    {"edge.center.x", 10, Kind::Real, 0.0, true, "AC1012"},
    {"edge.center.y", 20, Kind::Real, 0.0, true, "AC1012"},
    {"edge.majorAxis.x", 11, Kind::Real, 0.0, true, "AC1012"},
    {"edge.majorAxis.y", 21, Kind::Real, 0.0, true, "AC1012"},
    {"edge.ratio", 40, Kind::Real, 0.0, true, "AC1012"},
    {"edge.startAngle", 50, Kind::Angle, 0.0, true, "AC1012"},
    {"edge.endAngle", 51, Kind::Angle, 0.0, true, "AC1012"},
    {"edge.counterClockwise", 73, Kind::Integer, 1.0, true, "AC1012"},
};
// The objects a loop was made from: the database keeps no such ties, and writes none.
inline constexpr Field kHatchLoopSourceFields[] = {
    {"loop.numSources", 97, Kind::Integer, 0.0, true, "AC1012"}};
inline constexpr Field kHatchSourceFields[] = {{"loop.source", 330, Kind::Handle, 0.0, true, "AC1012"}};
inline constexpr Field kHatchStyleFields[] = {
    {"style", 75, Kind::Integer, 0.0, true, "AC1012"},
    {"patternType", 76, Kind::Integer, 0.0, true, "AC1012"},
};
// The pattern: its lines as the file stores them, already turned by the hatch's angle and
// scaled, worked out from the pattern's definition when written; the reader takes the pattern by
// its name, angle and scale.
inline constexpr Field kHatchPatternFields[] = {
    {"patternAngle", 52, Kind::Angle, 0.0, false, "AC1012"},
    {"patternScale", 41, Kind::Real, 1.0, false, "AC1012"},
    {"patternDouble", 77, Kind::Constant, 0.0, false, "AC1012", Write::Always, 0.0, "0"},
    {"numPatternLines", 78, Kind::Integer, 0.0, false, "AC1012"},
};
inline constexpr Field kHatchPatternLineFields[] = {
    {"line.angle", 53, Kind::Angle, 0.0, true, "AC1012"},
    {"line.base.x", 43, Kind::Real, 0.0, true, "AC1012"},
    {"line.base.y", 44, Kind::Real, 0.0, true, "AC1012"},
    {"line.offset.x", 45, Kind::Real, 0.0, true, "AC1012"},
    {"line.offset.y", 46, Kind::Real, 0.0, true, "AC1012"},
    {"line.numDashes", 79, Kind::Integer, 0.0, true, "AC1012"},
};
inline constexpr Field kHatchDashFields[] = {{"line.dash", 49, Kind::Real, 0.0, true, "AC1012"}};
// Points inside the area, one written: the middle of the boundary's box.
inline constexpr Field kHatchSeedFields[] = {{"numSeeds", 98, Kind::Integer, 0.0, false, "AC1012"}};
inline constexpr Field kHatchSeedPointFields[] = {
    {"seed.x", 10, Kind::Real, 0.0, true, "AC1012"},
    {"seed.y", 20, Kind::Real, 0.0, true, "AC1012"},
};
// Every run of the hatch, for what its codes are (a changed hatch's record takes all of them
// from the object: its loops are positional, and a code the file had beyond the object's would
// land among them).
inline constexpr std::span<const Field> kHatchRuns[] = {
    kHatchFields,           kHatchLoopFields,        kHatchPolylineLoopFields,
    kHatchVertexFields,     kHatchEdgeLoopFields,    kHatchEdgeKindFields,
    kHatchLineEdgeFields,   kHatchArcEdgeFields,     kHatchEllipseEdgeFields,
    kHatchLoopSourceFields, kHatchSourceFields,      kHatchStyleFields,
    kHatchPatternFields,    kHatchPatternLineFields, kHatchDashFields,
    kHatchSeedFields,       kHatchSeedPointFields,
};

// A linetype's dashes repeat; the object holds simple dashes only, so a changed record drops
// what a complex dash (a shape or a text in the line) adds to one.
inline constexpr Field kLinetypeFields[] = {
    {"name", 2, Kind::Name, 0.0, false, "AC1009"},
    {"flags", 70, Kind::Fixed, 0.0, false, "AC1009", Write::Always, 0.0, "0"},
    {"comments", 3, Kind::Text, 0.0, false, "AC1009"},
    {"alignment", 72, Kind::Constant, 0.0, false, "AC1009", Write::Always, 0.0, "65"},
    {"numDashes", 73, Kind::Count, 0.0, false, "AC1009"},
    {"patternLength", 40, Kind::Derived, 0.0, false, "AC1009"},
};
inline constexpr Field kLinetypeDashFields[] = {
    {"dash.length", 49, Kind::Real, 0.0, false, "AC1009"},
    {"dash.type", 74, Kind::Constant, 0.0, false, "AC1012", Write::Always, 0.0, "0"},
    {"dash.shape", 75, Kind::Dropped, 0.0, false, "AC1012"},
    {"dash.style", 340, Kind::Dropped, 0.0, false, "AC1012"},
    {"dash.scale", 46, Kind::Dropped, 0.0, false, "AC1012"},
    {"dash.rotation", 50, Kind::Dropped, 0.0, false, "AC1012"},
    {"dash.offset.x", 44, Kind::Dropped, 0.0, false, "AC1012"},
    {"dash.offset.y", 45, Kind::Dropped, 0.0, false, "AC1012"},
    {"dash.text", 9, Kind::Dropped, 0.0, false, "AC1012"},
};

inline constexpr Subclass kLineSubclasses[] = {{"AcDbLine", kLineFields}};
inline constexpr Subclass kCircleSubclasses[] = {{"AcDbCircle", kCircleFields}};
inline constexpr Subclass kArcSubclasses[] = {{"AcDbCircle", kCircleFields}, {"AcDbArc", kArcFields}};

inline constexpr Subclass kEllipseSubclasses[] = {{"AcDbEllipse", kEllipseFields}};
// The second text marker opens the (empty) subclass of its alignment.
inline constexpr Subclass kTextSubclasses[] = {{"AcDbText", kTextFields}, {"AcDbText", {}}};

inline constexpr Subclass kPolylineSubclasses[] = {{"AcDbPolyline", kPolylineFields, kPolylineVertexFields}};

inline constexpr Subclass kLinetypeSubclasses[] = {
    {"AcDbSymbolTableRecord", {}}, {"AcDbLinetypeTableRecord", kLinetypeFields, kLinetypeDashFields}};
inline constexpr Subclass kLayerSubclasses[] = {{"AcDbSymbolTableRecord", {}},
                                                {"AcDbLayerTableRecord", kLayerFields}};

inline constexpr Subclass kGroupSubclasses[] = {{"AcDbGroup", kGroupFields, kGroupMemberFields}};

inline constexpr Declaration kLine{"LINE", kLineSubclasses};
inline constexpr Declaration kCircle{"CIRCLE", kCircleSubclasses};
inline constexpr Declaration kArc{"ARC", kArcSubclasses};
inline constexpr Declaration kEllipse{"ELLIPSE", kEllipseSubclasses};
inline constexpr Declaration kText{"TEXT", kTextSubclasses};
inline constexpr Declaration kPolyline{"LWPOLYLINE", kPolylineSubclasses};
// Table records: each in the table of its own type's name.
inline constexpr Declaration kLinetype{"LTYPE", kLinetypeSubclasses};
inline constexpr Declaration kLayer{"LAYER", kLayerSubclasses};
// Objects of the OBJECTS section.
inline constexpr Declaration kGroup{"GROUP", kGroupSubclasses};

// The declared entities, then the declared table records.
inline constexpr std::array<const Declaration*, 6> kDeclared = {&kLine,    &kCircle, &kArc,
                                                                &kEllipse, &kText,   &kPolyline};
inline constexpr std::array<const Declaration*, 2> kDeclaredTableRecords = {&kLinetype, &kLayer};
inline constexpr std::array<const Declaration*, 1> kDeclaredObjects = {&kGroup};
// Every declaration: the entities', the table records', the objects'.
inline constexpr std::array<std::span<const Declaration* const>, 3> kAllDeclared = {
    std::span<const Declaration* const>(kDeclared),
    std::span<const Declaration* const>(kDeclaredTableRecords),
    std::span<const Declaration* const>(kDeclaredObjects)};

// The most modelled fields a declaration has (the size of a values array for any of them).
inline constexpr std::size_t kMaxFields = [] {
    std::size_t most = 0;
    for (const auto& declarations : kAllDeclared)
        for (const Declaration* d : declarations)
            most = std::max(most, d->fieldCount());
    return most;
}();

// The most repeated fields a subclass has (the size of a member's values for any of them).
inline constexpr std::size_t kMaxRepeated = [] {
    std::size_t most = 0;
    for (const auto& declarations : kAllDeclared)
        for (const Declaration* d : declarations)
            for (const Subclass& s : d->subclasses)
                most = std::max(most, s.repeated.size());
    return most;
}();

// The declaration of an entity type; null when it has none.
inline const Declaration* declarationOf(std::string_view type) {
    for (const Declaration* d : kDeclared)
        if (d->type == type)
            return d;
    return nullptr;
}

// The fields a subclass marker declares (the first declaration that has it); empty when none.
inline std::span<const Field> fieldsOf(std::string_view marker) {
    for (const Declaration* d : kDeclared)
        for (const Subclass& s : d->subclasses)
            if (s.marker == marker)
                return s.fields;
    return {};
}

}  // namespace mvk::db::dxf_fields
