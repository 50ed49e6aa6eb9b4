// What a drawing looks like, as display primitives every picture is made from: the window's
// view, PNG and PDF pictures and SVG. Entities draw themselves (worldDraw) into a PictureSink,
// which gives each primitive its pen (colour by colour index on the picture's background, the
// linetype's dashes in drawing units scaled by the entity's linetype scale), turns hatches into
// their pattern lines clipped to the boundary (a solid hatch into a filled area) and places texts.
// Back-ends that cannot draw a curve or a dash pattern in drawing units take the primitives as
// dashed polylines (strokes).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/db/tables.h"
#include "platform/ge/geometry.h"
#include "platform/gi/world_draw.h"

class AcDbDatabase;
class AcDbEntity;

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

struct Primitive {
    enum class Kind { Polyline, Circle, Arc, Segments, Text, Fill };
    Kind kind = Kind::Polyline;
    int pen = 0;                              // index into Picture::pens
    std::vector<AcGePoint2d> points;          // Polyline: vertices; Segments: start and end of each
    AcGePoint2d center;                       // Circle, Arc
    double radius = 0, start = 0, sweep = 0;  // Arc: counter-clockwise from start by sweep (radians)
    Text text;
    // Fill: closed polygons (the last vertex joins the first), the area inside an odd number of
    // them filled in the pen's colour: a solid hatch, or a filled polygon of a slide.
    std::vector<std::vector<AcGePoint2d>> loops;
};

struct Picture {
    unsigned background = 0xFFFFFF;
    std::vector<Pen> pens;
    std::vector<Primitive> items;
    // The extents of the visible entities; empty drawings have none.
    bool hasExtents = false;
    AcGePoint2d min, max;
    // Set when a value to be drawn is not a finite number: such a picture is refused.
    std::string error;
    // False when model space could not be read (a command holds it open for write): the
    // picture lacks the drawing's entities, and a view keeps the one it has.
    bool complete = true;
};

// How a layer draws what is ByLayer.
struct LayerLook {
    unsigned short color = 7;
    std::vector<double> dashes;  // linetype units
    bool off = false;            // a layer turned off: its entities are not drawn
};

// The layers and linetypes of a drawing, read once: what ByLayer and a named linetype mean.
struct Styles {
    std::map<std::string, LayerLook, db::NoCaseLess> layers;
    std::map<std::string, std::vector<double>, db::NoCaseLess> linetypes;
    static Styles of(AcDbDatabase& db);
};

// Collects what entities draw into a Picture. The pen follows the sub-entity traits (layer,
// colour, linetype, linetype scale); model transforms (a preview's placement) apply to every
// point.
class PictureSink : public AcGiWorldDraw, public AcGiWorldGeometry, public AcGiSubEntityTraits {
public:
    PictureSink(Picture& picture, const Styles& styles) : picture_(picture), styles_(styles) {}
    AcGiWorldGeometry& geometry() const override { return const_cast<PictureSink&>(*this); }
    AcGiSubEntityTraits& subEntityTraits() const override { return const_cast<PictureSink&>(*this); }

    bool polyline(unsigned int count, const AcGePoint3d* points) override;
    bool circle(const AcGePoint3d& center, double radius, const AcGeVector3d& normal) override;
    bool circularArc(const AcGePoint3d& center, double radius, const AcGeVector3d& normal,
                     const AcGeVector3d& startVector, double sweep) override;
    bool text(const AcGePoint3d& position, const AcGeVector3d& normal, const AcGeVector3d& direction,
              double height, double widthFactor, double oblique, const char* message) override;
    bool pushModelTransform(const AcGeMatrix3d& xform) override;
    bool popModelTransform() override;

    void setColor(unsigned short colorIndex) override;
    void setLayer(const char* layerName) override;
    void setLineType(const char* linetypeName) override;
    void setLineTypeScale(double scale) override;
    void setTextMirroring(bool x, bool y) override;
    void setFillPattern(const char* name) override;
    void setFillPatternTransform(double angle, double scale) override;

    // Sets every trait from the entity and draws it (the drawing's own entities).
    void drawEntity(const AcDbEntity& entity);
    // Draws the next primitives with the entity's traits (before a worldDraw that sets none).
    void useTraitsOf(const AcDbEntity& entity);
    // The colour every primitive is drawn in from now on, whatever the traits say (0: none).
    void setOverrideRgb(unsigned rgb) { overrideRgb_ = rgb; }

private:
    int pen(bool thin);
    AcGePoint2d apply(const AcGePoint3d& p);
    bool mirrored() const;
    void emitHatch();
    void appendBoundary(const std::vector<AcGePoint2d>& pts);

    Picture& picture_;
    const Styles& styles_;
    std::string layer_ = "0", linetype_ = "ByLayer", pattern_;
    unsigned short color_ = 256;
    double ltScale_ = 1, hatchAngle_ = 0, hatchScale_ = 1;
    bool mirroredX_ = false, mirroredY_ = false;
    unsigned overrideRgb_ = 0;
    std::vector<AcGeMatrix3d> transforms_;
    std::vector<std::vector<AcGePoint2d>> loops_;
    int lastPen_ = -1;
    Pen lastPenValue_;
};

// The picture of the visible entities of the drawing's model space on the background.
Picture drawingPicture(AcDbDatabase& db, unsigned background);

// A primitive as polylines in drawing units: curves as chords within `tolerance` of the curve,
// dashes cut out along the whole length (a dash pattern runs on across vertices), a dot as a
// polyline of two equal points, a fill as the outlines of its loops. Texts give nothing.
void strokes(const Primitive& item, const Pen& pen, double tolerance,
             std::vector<std::vector<AcGePoint2d>>& out);

// A circular arc as points within `tolerance` of it (at least 2 points; full circles closed).
std::vector<AcGePoint2d> tessellateArc(const AcGePoint2d& center, double radius, double start, double sweep,
                                       double tolerance);

}  // namespace mvk::picture
