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
// A sink that counts what it is given and passes it on to another sink when it has one (a
// front end's view); without one it draws nowhere: the drawing view of a front end without
// pictures, and benchmarks.
class CountingWorldDraw : public AcGiWorldDraw, public AcGiWorldGeometry, public AcGiSubEntityTraits {
public:
    AcGiWorldGeometry& geometry() const override { return const_cast<CountingWorldDraw&>(*this); }
    AcGiSubEntityTraits& subEntityTraits() const override { return const_cast<CountingWorldDraw&>(*this); }
    // What is drawn from now on also goes to `next` (not owned; nullptr: nowhere).
    void setForward(AcGiWorldDraw* next) { next_ = next; }

    bool polyline(unsigned int count, const AcGePoint3d* p) override {
        return add(count) && (!next_ || next_->geometry().polyline(count, p));
    }
    bool circle(const AcGePoint3d& c, double r, const AcGeVector3d& n) override {
        return add(1) && (!next_ || next_->geometry().circle(c, r, n));
    }
    bool circularArc(const AcGePoint3d& c, double r, const AcGeVector3d& n, const AcGeVector3d& s,
                     double sweep) override {
        return add(1) && (!next_ || next_->geometry().circularArc(c, r, n, s, sweep));
    }
    bool text(const AcGePoint3d& p, const AcGeVector3d& n, const AcGeVector3d& d, double h, double w,
              double o, const char* m) override {
        return add(1) && (!next_ || next_->geometry().text(p, n, d, h, w, o, m));
    }
    bool pushModelTransform(const AcGeMatrix3d& m) override {
        return !next_ || next_->geometry().pushModelTransform(m);
    }
    bool popModelTransform() override { return !next_ || next_->geometry().popModelTransform(); }
    void setColor(unsigned short c) override {
        if (next_)
            next_->subEntityTraits().setColor(c);
    }
    void setLayer(const char* l) override {
        if (next_)
            next_->subEntityTraits().setLayer(l);
    }
    void setLineType(const char* l) override {
        if (next_)
            next_->subEntityTraits().setLineType(l);
    }
    void setLineTypeScale(double s) override {
        if (next_)
            next_->subEntityTraits().setLineTypeScale(s);
    }
    void setTextMirroring(bool x, bool y) override {
        if (next_)
            next_->subEntityTraits().setTextMirroring(x, y);
    }
    void setFillPattern(const char* p) override {
        if (next_)
            next_->subEntityTraits().setFillPattern(p);
    }
    void setFillPatternTransform(double a, double s) override {
        if (next_)
            next_->subEntityTraits().setFillPatternTransform(a, s);
    }

    long primitives = 0;  // polylines, circles, arcs and texts
    long points = 0;      // polyline vertices, one for each other primitive

private:
    bool add(unsigned int n) {
        ++primitives;
        points += n;
        return true;
    }
    AcGiWorldDraw* next_ = nullptr;
};
}  // namespace mvk
