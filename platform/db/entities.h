// Drawing entities: the common properties and the kinds the plug-in creates.
#pragma once

#include <string>
#include <vector>

#include "platform/db/interned_name.h"
#include "platform/db/object.h"
#include "platform/ge/geometry.h"

class AcGiWorldDraw;

namespace AcDb {
enum Visibility { kVisible = 0, kInvisible = 1 };
}

// A colour given by colour index (1..255, 0 = ByBlock, 256 = ByLayer).
class AcCmColor {
public:
    AcCmColor() = default;
    Acad::ErrorStatus setColorIndex(unsigned short index);
    unsigned short colorIndex() const { return index_; }
    bool isByLayer() const { return index_ == 256; }

private:
    unsigned short index_ = 256;
};

// Axis-aligned bounding box.
class AcDbExtents {
public:
    AcDbExtents() = default;
    AcDbExtents(const AcGePoint3d& minPt, const AcGePoint3d& maxPt)
        : min_(minPt), max_(maxPt), empty_(false) {}
    void addPoint(const AcGePoint3d& p);
    void addExt(const AcDbExtents& other);
    bool isEmpty() const { return empty_; }
    const AcGePoint3d& minPoint() const { return min_; }
    const AcGePoint3d& maxPoint() const { return max_; }

private:
    AcGePoint3d min_, max_;
    bool empty_ = true;
};

class AcDbEntity : public AcDbObject {
    MVK_DECLARE_RX_MEMBERS(AcDbEntity)
public:
    // The layer by name. The name is checked against the drawing's layer table when the entity
    // is added to model space (or at once when it already belongs to a drawing).
    Acad::ErrorStatus setLayer(const char* layerName);
    Acad::ErrorStatus setLayer(std::string_view layerName);
    const std::string& layer() const { return layer_; }
    const mvk::db::InternedName& layerName() const { return layer_; }
    Acad::ErrorStatus setColorIndex(unsigned short index);
    unsigned short colorIndex() const { return color_.colorIndex(); }
    Acad::ErrorStatus setLinetype(const char* linetypeName);
    Acad::ErrorStatus setLinetype(std::string_view linetypeName);
    const std::string& linetype() const { return linetype_; }
    const mvk::db::InternedName& linetypeName() const { return linetype_; }
    Acad::ErrorStatus setLinetypeScale(double scale);
    double linetypeScale() const { return linetypeScale_; }
    Acad::ErrorStatus setVisibility(AcDb::Visibility visibility);
    AcDb::Visibility visibility() const { return visibility_; }

    // Moves, turns or mirrors the entity. A reflection keeps every curve the same curve, drawn
    // counter-clockwise about +Z as before.
    virtual Acad::ErrorStatus transformBy(const AcGeMatrix3d& xform) = 0;
    virtual Acad::ErrorStatus getGeomExtents(AcDbExtents& extents) const = 0;
    // Draws the entity's geometry into a sink (previews, pictures).
    virtual bool worldDraw(AcGiWorldDraw* draw) const = 0;

    // Copies the common properties of another entity.
    void copyPropertiesFrom(const AcDbEntity& other);

protected:
    AcDbEntity() = default;
    AcDbEntity(const AcDbEntity& other) = default;

private:
    mvk::db::InternedName layer_{"0"};
    mvk::db::InternedName linetype_{"ByLayer"};
    double linetypeScale_ = 1.0;
    AcCmColor color_;
    AcDb::Visibility visibility_ = AcDb::kVisible;
};

class AcDbLine : public AcDbEntity {
    MVK_DECLARE_RX_MEMBERS(AcDbLine)
public:
    AcDbLine() = default;
    AcDbLine(const AcGePoint3d& start, const AcGePoint3d& end) : start_(start), end_(end) {}
    const AcGePoint3d& startPoint() const { return start_; }
    const AcGePoint3d& endPoint() const { return end_; }
    Acad::ErrorStatus setStartPoint(const AcGePoint3d& p);
    Acad::ErrorStatus setEndPoint(const AcGePoint3d& p);

    AcDbObject* clone() const override { return new AcDbLine(*this); }
    Acad::ErrorStatus transformBy(const AcGeMatrix3d& xform) override;
    Acad::ErrorStatus getGeomExtents(AcDbExtents& extents) const override;
    bool worldDraw(AcGiWorldDraw* draw) const override;
    const char* dxfName() const override { return "LINE"; }
    void dxfOutFields(mvk::dxf::Writer& out) const override;

private:
    AcGePoint3d start_, end_;
};

// Lightweight polyline in the XY plane: vertices with bulge (tangent of a quarter of the
// included angle of the arc to the next vertex, positive counter-clockwise) and widths.
class AcDbPolyline : public AcDbEntity {
    MVK_DECLARE_RX_MEMBERS(AcDbPolyline)
public:
    AcDbPolyline() = default;
    explicit AcDbPolyline(unsigned int reservedVertices) { vertices_.reserve(reservedVertices); }

    unsigned int numVerts() const { return static_cast<unsigned int>(vertices_.size()); }
    // Widths of -1 mean the host's default width.
    Acad::ErrorStatus addVertexAt(unsigned int index, const AcGePoint2d& pt, double bulge = 0.0,
                                  double startWidth = -1.0, double endWidth = -1.0);
    Acad::ErrorStatus removeVertexAt(unsigned int index);
    Acad::ErrorStatus getPointAt(unsigned int index, AcGePoint2d& pt) const;
    Acad::ErrorStatus getPointAt(unsigned int index, AcGePoint3d& pt) const;
    Acad::ErrorStatus setPointAt(unsigned int index, const AcGePoint2d& pt);
    Acad::ErrorStatus getBulgeAt(unsigned int index, double& bulge) const;
    Acad::ErrorStatus setBulgeAt(unsigned int index, double bulge);
    Acad::ErrorStatus getWidthsAt(unsigned int index, double& startWidth, double& endWidth) const;
    void setClosed(bool closed);
    bool isClosed() const { return closed_; }

    AcDbObject* clone() const override { return new AcDbPolyline(*this); }
    Acad::ErrorStatus transformBy(const AcGeMatrix3d& xform) override;
    Acad::ErrorStatus getGeomExtents(AcDbExtents& extents) const override;
    bool worldDraw(AcGiWorldDraw* draw) const override;
    const char* dxfName() const override { return "LWPOLYLINE"; }
    void dxfOutFields(mvk::dxf::Writer& out) const override;

    struct Vertex {
        AcGePoint2d point;
        double bulge = 0, startWidth = -1, endWidth = -1;
    };
    const std::vector<Vertex>& vertices() const { return vertices_; }

private:
    std::vector<Vertex> vertices_;
    bool closed_ = false;
};

class AcDbCircle : public AcDbEntity {
    MVK_DECLARE_RX_MEMBERS(AcDbCircle)
public:
    AcDbCircle() = default;
    AcDbCircle(const AcGePoint3d& center, const AcGeVector3d& normal, double radius)
        : center_(center), normal_(normal), radius_(radius) {}
    const AcGePoint3d& center() const { return center_; }
    double radius() const { return radius_; }
    const AcGeVector3d& normal() const { return normal_; }
    Acad::ErrorStatus setCenter(const AcGePoint3d& p);
    Acad::ErrorStatus setRadius(double r);

    AcDbObject* clone() const override { return new AcDbCircle(*this); }
    Acad::ErrorStatus transformBy(const AcGeMatrix3d& xform) override;
    Acad::ErrorStatus getGeomExtents(AcDbExtents& extents) const override;
    bool worldDraw(AcGiWorldDraw* draw) const override;
    const char* dxfName() const override { return "CIRCLE"; }
    void dxfOutFields(mvk::dxf::Writer& out) const override;

private:
    AcGePoint3d center_;
    AcGeVector3d normal_{0, 0, 1};
    double radius_ = 0;
};

// Arc drawn counter-clockwise from the start angle to the end angle (radians from the X axis).
class AcDbArc : public AcDbEntity {
    MVK_DECLARE_RX_MEMBERS(AcDbArc)
public:
    AcDbArc() = default;
    AcDbArc(const AcGePoint3d& center, double radius, double startAngle, double endAngle)
        : center_(center), radius_(radius), start_(startAngle), end_(endAngle) {}
    const AcGePoint3d& center() const { return center_; }
    double radius() const { return radius_; }
    double startAngle() const { return start_; }
    double endAngle() const { return end_; }
    Acad::ErrorStatus setStartAngle(double angle);
    Acad::ErrorStatus setEndAngle(double angle);
    AcGePoint3d startPoint() const;
    AcGePoint3d endPoint() const;

    AcDbObject* clone() const override { return new AcDbArc(*this); }
    Acad::ErrorStatus transformBy(const AcGeMatrix3d& xform) override;
    Acad::ErrorStatus getGeomExtents(AcDbExtents& extents) const override;
    bool worldDraw(AcGiWorldDraw* draw) const override;
    const char* dxfName() const override { return "ARC"; }
    void dxfOutFields(mvk::dxf::Writer& out) const override;

private:
    AcGePoint3d center_;
    double radius_ = 0, start_ = 0, end_ = 0;
};

// Elliptical arc: centre, major axis (vector to the end of the major semi-axis), ratio of minor
// to major (0 < ratio <= 1), start and end parameters (radians, counter-clockwise about +Z).
class AcDbEllipse : public AcDbEntity {
    MVK_DECLARE_RX_MEMBERS(AcDbEllipse)
public:
    AcDbEllipse() = default;
    Acad::ErrorStatus set(const AcGePoint3d& center, const AcGeVector3d& unitNormal,
                          const AcGeVector3d& majorAxis, double radiusRatio, double startParam = 0.0,
                          double endParam = kTwoPi);
    const AcGePoint3d& center() const { return center_; }
    const AcGeVector3d& majorAxis() const { return major_; }
    AcGeVector3d minorAxis() const;
    double radiusRatio() const { return ratio_; }
    double startParam() const { return start_; }
    double endParam() const { return end_; }
    Acad::ErrorStatus setStartParam(double param);
    Acad::ErrorStatus setEndParam(double param);
    // Geometric angles from the major axis (converted to parameters).
    Acad::ErrorStatus setStartAngle(double angle);
    Acad::ErrorStatus setEndAngle(double angle);
    AcGePoint3d pointAtParam(double param) const;

    AcDbObject* clone() const override { return new AcDbEllipse(*this); }
    Acad::ErrorStatus transformBy(const AcGeMatrix3d& xform) override;
    Acad::ErrorStatus getGeomExtents(AcDbExtents& extents) const override;
    bool worldDraw(AcGiWorldDraw* draw) const override;
    const char* dxfName() const override { return "ELLIPSE"; }
    void dxfOutFields(mvk::dxf::Writer& out) const override;

private:
    AcGePoint3d center_;
    AcGeVector3d major_{1, 0, 0};
    double ratio_ = 1, start_ = 0, end_ = kTwoPi;
};

class AcDbText : public AcDbEntity {
    MVK_DECLARE_RX_MEMBERS(AcDbText)
public:
    AcDbText() = default;
    AcDbText(const AcGePoint3d& position, const char* text, AcDbObjectId style = AcDbObjectId::kNull,
             double height = 0.0, double rotation = 0.0);
    const AcGePoint3d& position() const { return position_; }
    Acad::ErrorStatus setPosition(const AcGePoint3d& p);
    const std::string& textString() const { return text_; }
    Acad::ErrorStatus setTextString(const char* text);
    double height() const { return height_; }
    Acad::ErrorStatus setHeight(double h);
    double rotation() const { return rotation_; }
    Acad::ErrorStatus setRotation(double r);
    double widthFactor() const { return widthFactor_; }
    Acad::ErrorStatus setWidthFactor(double factor);
    bool isMirroredInX() const { return mirroredX_; }
    Acad::ErrorStatus mirrorInX(bool mirror);
    bool isMirroredInY() const { return mirroredY_; }
    Acad::ErrorStatus mirrorInY(bool mirror);

    AcDbObject* clone() const override { return new AcDbText(*this); }
    Acad::ErrorStatus transformBy(const AcGeMatrix3d& xform) override;
    Acad::ErrorStatus getGeomExtents(AcDbExtents& extents) const override;
    bool worldDraw(AcGiWorldDraw* draw) const override;
    const char* dxfName() const override { return "TEXT"; }
    void dxfOutFields(mvk::dxf::Writer& out) const override;

    // Where the text's baseline runs and which way is up, after mirroring and rotation.
    AcGeVector2d baselineDirection() const;
    AcGeVector2d upDirection() const;

private:
    AcGePoint3d position_;
    std::string text_;
    double height_ = 2.5, rotation_ = 0, widthFactor_ = 1.0;
    bool mirroredX_ = false, mirroredY_ = false;
};

// Hatch: a pattern filling the area bounded by its loops. The loops are copies of the
// boundary entities' geometry (the hatch is not associative).
class AcDbHatch : public AcDbEntity {
    MVK_DECLARE_RX_MEMBERS(AcDbHatch)
public:
    enum HatchPatternType { kUserDefined = 0, kPreDefined = 1, kCustomDefined = 2 };
    enum HatchStyle { kNormal = 0, kOuter = 1, kIgnore = 2 };
    enum HatchLoopType {
        kDefault = 0,
        kExternal = 1,
        kPolyline = 2,
        kDerived = 4,
        kTextbox = 8,
        kOutermost = 16
    };

    AcDbHatch() = default;
    Acad::ErrorStatus setPattern(HatchPatternType type, const char* name);
    const std::string& patternName() const { return patternName_; }
    Acad::ErrorStatus setPatternAngle(double angle);
    double patternAngle() const { return patternAngle_; }
    Acad::ErrorStatus setPatternScale(double scale);
    double patternScale() const { return patternScale_; }
    Acad::ErrorStatus setAssociative(bool associative);
    bool associative() const { return associative_; }
    Acad::ErrorStatus setHatchStyle(HatchStyle style);
    HatchStyle hatchStyle() const { return style_; }
    // One loop from boundary entities (closed polyline, circle, full ellipse, or a chain of
    // lines, arcs and open polylines that closes).
    Acad::ErrorStatus appendLoop(int loopType, const AcDbObjectIdArray& boundaryIds);
    struct Edge;
    // One loop from its edges (as a drawing file gives them); refused when they do not close.
    Acad::ErrorStatus appendLoopEdges(int loopType, std::vector<Edge> edges);
    // The edges of a polyline's segments (a closed one's closing segment included).
    static bool polylineEdges(const AcDbPolyline& polyline, std::vector<Edge>& edges);
    int numLoops() const { return static_cast<int>(loops_.size()); }
    Acad::ErrorStatus evaluateHatch(bool underEstimateNumLines = false);
    bool isEvaluated() const { return evaluated_; }

    AcDbObject* clone() const override { return new AcDbHatch(*this); }
    Acad::ErrorStatus transformBy(const AcGeMatrix3d& xform) override;
    Acad::ErrorStatus getGeomExtents(AcDbExtents& extents) const override;
    bool worldDraw(AcGiWorldDraw* draw) const override;
    const char* dxfName() const override { return "HATCH"; }
    void dxfOutFields(mvk::dxf::Writer& out) const override;

    // Boundary geometry: a loop is a closed chain of edges.
    struct Edge {
        enum Kind { kLine, kArc, kEllipse } kind = kLine;
        AcGePoint2d start, end;               // line
        AcGePoint2d center;                   // arc, ellipse
        double radius = 0;                    // arc
        AcGeVector2d majorAxis;               // ellipse
        double ratio = 1;                     // ellipse
        double startAngle = 0, endAngle = 0;  // arc: angles; ellipse: parameters; counter-clockwise
    };
    struct Loop {
        int type = kExternal;
        std::vector<Edge> edges;
    };
    const std::vector<Loop>& loops() const { return loops_; }

private:
    std::string patternName_;
    HatchPatternType patternType_ = kPreDefined;
    double patternAngle_ = 0, patternScale_ = 1;
    bool associative_ = false, evaluated_ = false;
    HatchStyle style_ = kNormal;
    std::vector<Loop> loops_;
};

// Pattern definitions the hatch knows by name: families of parallel dashed lines.
namespace mvk::db {
struct HatchPatternLine {
    double angleDeg;             // direction of the lines
    double baseX, baseY;         // a point on one line
    double shift, spacing;       // offset to the next line: along the line, and across it
    std::vector<double> dashes;  // empty: continuous
};
// The pattern that fills the whole area: known, with no lines.
constexpr const char* kSolidHatchPattern = "SOLID";
const std::vector<HatchPatternLine>* findHatchPattern(const std::string& name);
}  // namespace mvk::db
