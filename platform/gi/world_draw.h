// The geometry sink an entity draws itself into (previews of the placement, pictures). Curves
// that the sink has no primitive for arrive as polylines.
#pragma once

#include <vector>

#include "platform/ge/geometry.h"

class AcGiWorldGeometry {
public:
    virtual ~AcGiWorldGeometry() = default;
    virtual bool polyline(unsigned int count, const AcGePoint3d* points) = 0;
    virtual bool circle(const AcGePoint3d& center, double radius, const AcGeVector3d& normal) = 0;
    // Counter-clockwise about the normal from startVector by sweepAngle radians.
    virtual bool circularArc(const AcGePoint3d& center, double radius, const AcGeVector3d& normal,
                             const AcGeVector3d& startVector, double sweepAngle) = 0;
    virtual bool text(const AcGePoint3d& position, const AcGeVector3d& normal, const AcGeVector3d& direction,
                      double height, double widthFactor, double oblique, const char* message) = 0;
    virtual bool pushModelTransform(const AcGeMatrix3d& xform) = 0;
    virtual bool popModelTransform() = 0;
};

// Properties of what is drawn next.
class AcGiSubEntityTraits {
public:
    virtual ~AcGiSubEntityTraits() = default;
    virtual void setColor(unsigned short colorIndex) = 0;
    virtual void setLayer(const char* layerName) = 0;
    virtual void setLineType(const char* linetypeName) = 0;
    virtual void setLineTypeScale(double scale) = 0;
    // The text runs backwards or upside down (mirrored texts).
    virtual void setTextMirroring(bool mirroredInX, bool mirroredInY) = 0;
    // A hatch pattern line (drawn clipped to the hatch's loops by the sink).
    virtual void setFillPattern(const char* patternName) = 0;
    // The pattern's angle (radians) and scale for the hatch being drawn; sinks that draw no
    // pattern lines ignore it.
    virtual void setFillPatternTransform(double /*angle*/, double /*scale*/) {}
};

class AcGiWorldDraw {
public:
    virtual ~AcGiWorldDraw() = default;
    virtual AcGiWorldGeometry& geometry() const = 0;
    virtual AcGiSubEntityTraits& subEntityTraits() const = 0;
};

namespace mvk {
// A sink that draws nowhere and counts what it is given: the drawing view of a front end without
// pictures, and benchmarks.
class CountingWorldDraw : public AcGiWorldDraw, public AcGiWorldGeometry, public AcGiSubEntityTraits {
public:
    AcGiWorldGeometry& geometry() const override { return const_cast<CountingWorldDraw&>(*this); }
    AcGiSubEntityTraits& subEntityTraits() const override { return const_cast<CountingWorldDraw&>(*this); }
    bool polyline(unsigned int count, const AcGePoint3d*) override { return add(count); }
    bool circle(const AcGePoint3d&, double, const AcGeVector3d&) override { return add(1); }
    bool circularArc(const AcGePoint3d&, double, const AcGeVector3d&, const AcGeVector3d&, double) override {
        return add(1);
    }
    bool text(const AcGePoint3d&, const AcGeVector3d&, const AcGeVector3d&, double, double, double,
              const char*) override {
        return add(1);
    }
    bool pushModelTransform(const AcGeMatrix3d&) override { return true; }
    bool popModelTransform() override { return true; }
    void setColor(unsigned short) override {}
    void setLayer(const char*) override {}
    void setLineType(const char*) override {}
    void setLineTypeScale(double) override {}
    void setTextMirroring(bool, bool) override {}
    void setFillPattern(const char*) override {}

    long primitives = 0;  // polylines, circles, arcs and texts
    long points = 0;      // polyline vertices, one for each other primitive

private:
    bool add(unsigned int n) {
        ++primitives;
        points += n;
        return true;
    }
};
}  // namespace mvk
