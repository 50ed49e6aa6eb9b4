// The group codes of the entities the database models, declared once: the reader takes their
// values from a record by these declarations, the writer writes them by the same, and the merge
// of a changed record with the file's knows from them which codes the object now speaks for. A
// change of the format is then made in one place.
//
// Declared so far: the entities whose fields are plain numbers (line, circle, arc). The others
// (lightweight polyline, ellipse, text, hatch) and the table records still spell their codes
// out in dxf_in.cpp and dxf_out.cpp.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

namespace mvk::db::dxf_fields {

enum class Kind {
    Real,   // a number as it is
    Angle,  // degrees in the file, radians in the object
};

struct Field {
    std::string_view attribute;  // what the object calls it
    int code;
    Kind kind;
    double fallback;         // what a record that leaves the code out means
    bool required;           // a record without the code is damaged
    std::string_view since;  // the first version ($ACADVER) that has the code
};

// The fields of one subclass, after its marker (group code 100).
struct Subclass {
    std::string_view marker;
    std::span<const Field> fields;
};

struct Declaration {
    std::string_view type;  // the record's type (group code 0)
    std::span<const Subclass> subclasses;
    // The number of fields of all its subclasses: the values the object gives and takes, in
    // the order of the declaration.
    std::size_t fieldCount() const {
        std::size_t n = 0;
        for (const Subclass& s : subclasses)
            n += s.fields.size();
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

inline constexpr Subclass kLineSubclasses[] = {{"AcDbLine", kLineFields}};
inline constexpr Subclass kCircleSubclasses[] = {{"AcDbCircle", kCircleFields}};
inline constexpr Subclass kArcSubclasses[] = {{"AcDbCircle", kCircleFields}, {"AcDbArc", kArcFields}};

inline constexpr Declaration kLine{"LINE", kLineSubclasses};
inline constexpr Declaration kCircle{"CIRCLE", kCircleSubclasses};
inline constexpr Declaration kArc{"ARC", kArcSubclasses};

inline constexpr std::array<const Declaration*, 3> kDeclared = {&kLine, &kCircle, &kArc};

// The most fields a declaration has (the size of a values array for any of them).
inline constexpr std::size_t kMaxFields = 8;

// The declaration of a record type; null when it has none.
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
