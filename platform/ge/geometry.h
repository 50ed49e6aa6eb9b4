// Plain analytic geometry as the plug-in uses it: 2D and 3D points and vectors, 3D transforms,
// 2D lines, segments and circular arcs with their intersections, and the tolerance context.
#pragma once

#include <cmath>
#include <vector>

// A whole turn, in radians.
inline constexpr double kTwoPi = 2 * M_PI;
// A sweep this close to a whole turn is a whole turn: computed angles carry rounding, and ends
// a billionth of a radian apart coincide at any drawing scale.
inline constexpr double kFullTurnTolerance = 1e-9;
// How finely a curve is sampled where it is drawn as straight pieces: this many to a whole turn.
inline constexpr int kSegmentsPerTurn = 96;

// Tolerances of point and vector comparisons.
class AcGeTol {
public:
    AcGeTol() = default;
    double equalPoint() const { return equalPoint_; }
    double equalVector() const { return equalVector_; }
    void setEqualPoint(double value) { equalPoint_ = value; }
    void setEqualVector(double value) { equalVector_ = value; }

private:
    double equalPoint_ = 1e-10;
    double equalVector_ = 1e-12;
};

struct AcGeContext {
    static AcGeTol gTol;
};

class AcGeVector2d {
public:
    AcGeVector2d() = default;
    AcGeVector2d(double xx, double yy) : x(xx), y(yy) {}
    static const AcGeVector2d kXAxis;
    static const AcGeVector2d kYAxis;

    double length() const { return std::hypot(x, y); }
    // Angle from the X axis, 0 .. 2*pi.
    double angle() const;
    double dotProduct(const AcGeVector2d& v) const { return x * v.x + y * v.y; }
    double crossProduct(const AcGeVector2d& v) const { return x * v.y - y * v.x; }
    AcGeVector2d normal() const;
    AcGeVector2d& rotateBy(double angle);
    AcGeVector2d operator+(const AcGeVector2d& v) const { return {x + v.x, y + v.y}; }
    AcGeVector2d operator-(const AcGeVector2d& v) const { return {x - v.x, y - v.y}; }
    AcGeVector2d operator-() const { return {-x, -y}; }
    AcGeVector2d operator*(double s) const { return {x * s, y * s}; }
    bool isZeroLength(const AcGeTol& tol = AcGeContext::gTol) const { return length() <= tol.equalVector(); }

    double x = 0, y = 0;
};

class AcGePoint2d {
public:
    AcGePoint2d() = default;
    AcGePoint2d(double xx, double yy) : x(xx), y(yy) {}
    static const AcGePoint2d kOrigin;

    AcGePoint2d operator+(const AcGeVector2d& v) const { return {x + v.x, y + v.y}; }
    AcGePoint2d operator-(const AcGeVector2d& v) const { return {x - v.x, y - v.y}; }
    AcGeVector2d operator-(const AcGePoint2d& p) const { return {x - p.x, y - p.y}; }
    AcGePoint2d& operator+=(const AcGeVector2d& v) {
        x += v.x;
        y += v.y;
        return *this;
    }
    double distanceTo(const AcGePoint2d& p) const { return std::hypot(x - p.x, y - p.y); }
    bool isEqualTo(const AcGePoint2d& p, const AcGeTol& tol = AcGeContext::gTol) const {
        return distanceTo(p) <= tol.equalPoint();
    }
    bool operator==(const AcGePoint2d& p) const { return isEqualTo(p); }

    double x = 0, y = 0;
};

using AcGePoint2dArray = std::vector<AcGePoint2d>;

class AcGeMatrix3d;

class AcGeVector3d {
public:
    AcGeVector3d() = default;
    AcGeVector3d(double xx, double yy, double zz) : x(xx), y(yy), z(zz) {}
    static const AcGeVector3d kXAxis;
    static const AcGeVector3d kYAxis;
    static const AcGeVector3d kZAxis;

    double length() const { return std::sqrt(x * x + y * y + z * z); }
    AcGeVector3d normal() const;
    double dotProduct(const AcGeVector3d& v) const { return x * v.x + y * v.y + z * v.z; }
    AcGeVector3d crossProduct(const AcGeVector3d& v) const {
        return {y * v.z - z * v.y, z * v.x - x * v.z, x * v.y - y * v.x};
    }
    AcGeVector3d& transformBy(const AcGeMatrix3d& m);
    AcGeVector3d operator+(const AcGeVector3d& v) const { return {x + v.x, y + v.y, z + v.z}; }
    AcGeVector3d operator-(const AcGeVector3d& v) const { return {x - v.x, y - v.y, z - v.z}; }
    AcGeVector3d operator-() const { return {-x, -y, -z}; }
    AcGeVector3d operator*(double s) const { return {x * s, y * s, z * s}; }
    bool isZeroLength(const AcGeTol& tol = AcGeContext::gTol) const { return length() <= tol.equalVector(); }
    AcGeVector2d convert2d() const { return {x, y}; }

    double x = 0, y = 0, z = 0;
};

class AcGePoint3d {
public:
    AcGePoint3d() = default;
    AcGePoint3d(double xx, double yy, double zz) : x(xx), y(yy), z(zz) {}
    AcGePoint3d(const AcGePoint2d& p, double zz = 0) : x(p.x), y(p.y), z(zz) {}
    static const AcGePoint3d kOrigin;

    AcGePoint3d operator+(const AcGeVector3d& v) const { return {x + v.x, y + v.y, z + v.z}; }
    AcGePoint3d operator-(const AcGeVector3d& v) const { return {x - v.x, y - v.y, z - v.z}; }
    AcGeVector3d operator-(const AcGePoint3d& p) const { return {x - p.x, y - p.y, z - p.z}; }
    AcGePoint3d& operator+=(const AcGeVector3d& v) {
        x += v.x;
        y += v.y;
        z += v.z;
        return *this;
    }
    AcGePoint3d& transformBy(const AcGeMatrix3d& m);
    double distanceTo(const AcGePoint3d& p) const { return (*this - p).length(); }
    bool isEqualTo(const AcGePoint3d& p, const AcGeTol& tol = AcGeContext::gTol) const {
        return distanceTo(p) <= tol.equalPoint();
    }
    AcGePoint2d convert2d() const { return {x, y}; }

    double x = 0, y = 0, z = 0;
};

// An infinite 3D line (the mirror line of a reflection).
class AcGeLine3d {
public:
    AcGeLine3d() = default;
    AcGeLine3d(const AcGePoint3d& p1, const AcGePoint3d& p2) : point_(p1), direction_(p2 - p1) {}
    const AcGePoint3d& pointOnLine() const { return point_; }
    const AcGeVector3d& direction() const { return direction_; }

private:
    AcGePoint3d point_;
    AcGeVector3d direction_{1, 0, 0};
};

// A 4x4 affine transform acting on column vectors: p' = M p.
class AcGeMatrix3d {
public:
    AcGeMatrix3d();
    static const AcGeMatrix3d kIdentity;

    static AcGeMatrix3d translation(const AcGeVector3d& v);
    // Rotation by `angle` radians about the axis through `center` (counter-clockwise looking
    // against the axis direction).
    static AcGeMatrix3d rotation(double angle, const AcGeVector3d& axis,
                                 const AcGePoint3d& center = AcGePoint3d::kOrigin);
    // Reflection in the plane that holds the line and the Z direction (for a line in the XY
    // plane: the 2D reflection in that line).
    static AcGeMatrix3d mirroring(const AcGeLine3d& line);
    static AcGeMatrix3d scaling(double factor, const AcGePoint3d& center = AcGePoint3d::kOrigin);

    AcGeMatrix3d& setToIdentity() { return *this = AcGeMatrix3d(); }
    AcGeMatrix3d& setToTranslation(const AcGeVector3d& v) { return *this = translation(v); }
    AcGeMatrix3d& setToRotation(double angle, const AcGeVector3d& axis,
                                const AcGePoint3d& center = AcGePoint3d::kOrigin) {
        return *this = rotation(angle, axis, center);
    }
    AcGeMatrix3d& setToMirroring(const AcGeLine3d& line) { return *this = mirroring(line); }

    AcGeMatrix3d operator*(const AcGeMatrix3d& m) const;
    AcGeMatrix3d& preMultBy(const AcGeMatrix3d& left) { return *this = left * *this; }
    AcGeMatrix3d& postMultBy(const AcGeMatrix3d& right) { return *this = *this * right; }

    AcGeVector3d translation() const { return {entry[0][3], entry[1][3], entry[2][3]}; }
    double det() const;  // of the linear part; negative for a reflection
    bool isIdentity(const AcGeTol& tol = AcGeContext::gTol) const;
    // Uniform scale of the linear part (1 for rotations and reflections).
    double scale() const;

    double entry[4][4];
};

class AcGeLineSeg2d;

// An infinite 2D line.
class AcGeLine2d {
public:
    AcGeLine2d() = default;
    AcGeLine2d(const AcGePoint2d& p1, const AcGePoint2d& p2) : point_(p1), direction_(p2 - p1) {}
    AcGeLine2d(const AcGePoint2d& p, const AcGeVector2d& dir) : point_(p), direction_(dir) {}
    const AcGePoint2d& pointOnLine() const { return point_; }
    const AcGeVector2d& direction() const { return direction_; }
    // The crossing point; false for parallel lines.
    bool intersectWith(const AcGeLine2d& other, AcGePoint2d& result,
                       const AcGeTol& tol = AcGeContext::gTol) const;

private:
    AcGePoint2d point_;
    AcGeVector2d direction_{1, 0};
};

class AcGeLineSeg2d {
public:
    AcGeLineSeg2d() = default;
    AcGeLineSeg2d(const AcGePoint2d& start, const AcGePoint2d& end) : start_(start), end_(end) {}
    const AcGePoint2d& startPoint() const { return start_; }
    const AcGePoint2d& endPoint() const { return end_; }
    double length() const { return start_.distanceTo(end_); }
    AcGeLine2d line() const { return {start_, end_}; }
    bool intersectWith(const AcGeLineSeg2d& other, AcGePoint2d& result,
                       const AcGeTol& tol = AcGeContext::gTol) const;

private:
    AcGePoint2d start_;
    AcGePoint2d end_{1, 0};
};

// A circular arc (or full circle): centre, radius, start and end angle measured from the
// reference vector, counter-clockwise unless isClockWise.
class AcGeCircArc2d {
public:
    AcGeCircArc2d() = default;
    AcGeCircArc2d(const AcGePoint2d& center, double radius)
        : center_(center), radius_(radius), start_(0), end_(kTwoPi) {}
    AcGeCircArc2d(const AcGePoint2d& center, double radius, double startAngle, double endAngle,
                  const AcGeVector2d& refVec = AcGeVector2d::kXAxis, bool isClockWise = false)
        : center_(center),
          radius_(radius),
          start_(startAngle),
          end_(endAngle),
          ref_(refVec),
          cw_(isClockWise) {}

    const AcGePoint2d& center() const { return center_; }
    double radius() const { return radius_; }
    double startAng() const { return start_; }
    double endAng() const { return end_; }
    const AcGeVector2d& refVec() const { return ref_; }
    bool isClockWise() const { return cw_; }
    bool isClosed() const;
    AcGePoint2d startPoint() const { return pointAtAngle(start_); }
    AcGePoint2d endPoint() const { return pointAtAngle(end_); }
    AcGePoint2d pointAtAngle(double angle) const;
    // Whether a point on the circle lies within the arc's angular range.
    bool containsAngleOf(const AcGePoint2d& p, const AcGeTol& tol = AcGeContext::gTol) const;

    // Points of the line (or segment) that lie on the arc: 0, 1 (tangent) or 2 of them, in the
    // order they occur along the line's direction.
    bool intersectWith(const AcGeLine2d& line, int& count, AcGePoint2d& p1, AcGePoint2d& p2,
                       const AcGeTol& tol = AcGeContext::gTol) const;
    bool intersectWith(const AcGeLineSeg2d& seg, int& count, AcGePoint2d& p1, AcGePoint2d& p2,
                       const AcGeTol& tol = AcGeContext::gTol) const;

private:
    AcGePoint2d center_;
    double radius_ = 1;
    double start_ = 0;
    double end_ = kTwoPi;
    AcGeVector2d ref_ = AcGeVector2d(1, 0);
    bool cw_ = false;
};

// Normalises an angle to 0 .. 2*pi.
double acgeNormalizeAngle(double angle);

// The counter-clockwise sweep from the start angle to the end angle: an end at or before the
// start goes round to it (0 .. 2*pi], so equal angles sweep a whole turn; an end past the start
// by more than a turn keeps its turns.
double acgeCcwSweep(double startAngle, double endAngle);
// Whether the sweep is a whole turn (within kFullTurnTolerance).
bool acgeIsFullTurn(double sweep);
// How many straight pieces stand for the sweep when it is drawn as a polyline: kSegmentsPerTurn
// to a whole turn, and never fewer than 8.
int acgeSegmentsForSweep(double sweep);
