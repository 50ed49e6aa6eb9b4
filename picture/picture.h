// What a drawing looks like, as display primitives every picture is made from: the window's
// view, PNG and PDF pictures and SVG. Entities draw themselves (worldDraw) into a PictureSink,
// which gives each primitive its pen (colour by colour index on the picture's background, the
// linetype's dashes in drawing units scaled by the entity's linetype scale), keeps hatches as
// their boundary and pattern (a solid hatch as a filled area) and places texts.
// Back-ends that cannot draw a curve or a dash pattern in drawing units take the primitives as
// dashed polylines (strokes).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ge/geometry.h"

namespace mvk::picture {

struct Pen {
    unsigned rgb = 0;            // 0xRRGGBB
    std::vector<double> dashes;  // drawing units: > 0 a dash, < 0 a gap, 0 a dot; empty: continuous
    bool thin = false;           // hatch pattern lines: drawn thinner than outlines
};

struct Text {
    AcGePoint2d position;    // the start of the baseline
    double angle = 0;        // of the baseline, radians counter-clockwise
    double height = 1;       // of a capital letter, drawing units
    double widthFactor = 1;  // 1: the font's own proportions
    bool mirroredX = false;  // runs backwards
    bool mirroredY = false;  // upside down
    std::string text;        // UTF-8
};

// One family of a hatch's parallel pattern lines: their direction and the distance between them,
// in drawing units (the hatch's angle and scale applied).
struct HatchFamily {
    double angle = 0;  // radians counter-clockwise
    double spacing = 0;
};

struct Primitive {
    enum class Kind { Polyline, Circle, Arc, Segments, Text, Fill, Hatch };
    Kind kind = Kind::Polyline;
    int pen = 0;                              // index into Picture::pens
    std::vector<AcGePoint2d> points;          // Polyline: vertices; Segments: start and end of each
    AcGePoint2d center;                       // Circle, Arc
    double radius = 0, start = 0, sweep = 0;  // Arc: counter-clockwise from start by sweep (radians)
    Text text;
    // Fill: closed polygons (the last vertex joins the first), the area inside an odd number of
    // them filled in the pen's colour: a solid hatch, or a filled polygon of a slide.
    // Hatch: the boundary, the same way; the pattern lines lie in the area inside it.
    std::vector<std::vector<AcGePoint2d>> loops;
    // Hatch: the pattern's families. Its lines are made only where a picture draws them
    // (hatchLines): far out they blur into grey, and a view draws the boundary instead.
    std::vector<HatchFamily> pattern;
};

// The primitives one entity of a drawing drew: items[first, first + count).
struct EntityItems {
    std::uint64_t handle = 0;
    std::uint64_t stamp = 0;  // the entity's change stamp when it drew them
    std::size_t first = 0, count = 0;
    bool hasExtents = false;
    AcGePoint2d min, max;
    bool faulty = false;  // it drew a value that is not a finite number
};

struct Picture {
    unsigned background = 0xFFFFFF;
    std::vector<Pen> pens;
    std::vector<Primitive> items;
    // For the picture of a drawing: the entities in model space's order, each with its items.
    std::vector<EntityItems> entities;
    // The same non-zero number for pictures of a drawing read one from the other (LivePicture):
    // an entity's items with the same handle and stamp are the same, and every pen keeps its
    // index. 0 for any other picture.
    std::uint64_t lineage = 0;
    // The extents of the visible entities; empty drawings have none.
    bool hasExtents = false;
    AcGePoint2d min, max;
    // Set when a value to be drawn is not a finite number: such a picture is refused.
    std::string error;
    // False when model space could not be read (a command holds it open for write): the
    // picture lacks the drawing's entities, and a view keeps the one it has.
    bool complete = true;
};

}  // namespace mvk::picture
