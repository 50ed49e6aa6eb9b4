/*
 * Implements the shared geometry: the static constants and tolerance, angle and sweep helpers,
 * point and vector transforms, the builders of 4x4 transforms, and the 2D line, segment and arc
 * intersections. Rotation, mirroring and scaling about a point are each built as
 * translate-to-origin, transform, translate-back. Segment tests reuse the infinite-line solutions
 * and then keep only points whose parameter along the segment falls in 0..1, widened by the point
 * tolerance. Arc tests solve against the full circle first and then filter by containsAngleOf.
 */
#include "platform/ge/geometry.h"

#include <algorithm>

AcGeTol AcGeContext::gTol;

const AcGeVector2d AcGeVector2d::kXAxis(1, 0);
const AcGeVector2d AcGeVector2d::kYAxis(0, 1);
const AcGePoint2d AcGePoint2d::kOrigin(0, 0);
const AcGeVector3d AcGeVector3d::kXAxis(1, 0, 0);
const AcGeVector3d AcGeVector3d::kYAxis(0, 1, 0);
const AcGeVector3d AcGeVector3d::kZAxis(0, 0, 1);
const AcGePoint3d AcGePoint3d::kOrigin(0, 0, 0);
const AcGeMatrix3d AcGeMatrix3d::kIdentity;

// std::fmod keeps the sign of its first argument, so a negative remainder is moved up by one turn:
// -pi/2 gives fmod -pi/2, then 3*pi/2.
double acgeNormalizeAngle(double angle) {
    double a = std::fmod(angle, kTwoPi);
    if (a < 0)
        a += kTwoPi;
    return a;
}

// Example: start 1, end 1 gives sweep 0, fmod 0, then 2*pi (a whole turn); start 0, end -7 gives
// fmod(-7, 2*pi) of about -0.717, then about 5.566. A positive sweep is returned untouched, even
// beyond a turn.
double acgeCcwSweep(double startAngle, double endAngle) {
    double sweep = endAngle - startAngle;
    // An end behind the start by more than a turn still gives a sweep within one turn; one
    // behind by less is moved by exactly one turn.
    if (sweep <= 0)
        sweep = std::fmod(sweep, kTwoPi) + kTwoPi;
    return sweep;
}

bool acgeIsFullTurn(double sweep) {
    return sweep >= kTwoPi - kFullTurnTolerance;
}

// Example: a half turn gives pi / 2*pi * 96 = 48 pieces; a sweep of 0.1 gives ceil(1.53) = 2,
// raised to the floor of 8.
int acgeSegmentsForSweep(double sweep) {
    return std::max(8, static_cast<int>(std::ceil(sweep / kTwoPi * kSegmentsPerTurn)));
}

// std::atan2 returns -pi..pi, so the result is normalised; a zero vector gives atan2(0, 0) = 0.
double AcGeVector2d::angle() const {
    return acgeNormalizeAngle(std::atan2(y, x));
}

// A zero-length vector is returned as it is rather than divided by zero.
AcGeVector2d AcGeVector2d::normal() const {
    double len = length();
    return len > 0 ? AcGeVector2d(x / len, y / len) : *this;
}

AcGeVector2d& AcGeVector2d::rotateBy(double a) {
    double c = std::cos(a), s = std::sin(a);
    *this = {x * c - y * s, x * s + y * c};
    return *this;
}

AcGeVector3d AcGeVector3d::normal() const {
    double len = length();
    return len > 0 ? AcGeVector3d(x / len, y / len, z / len) : *this;
}

// Directions take only the 3x3 linear part; the translation column does not move them.
AcGeVector3d& AcGeVector3d::transformBy(const AcGeMatrix3d& m) {
    const auto& e = m.entry;
    *this = {e[0][0] * x + e[0][1] * y + e[0][2] * z, e[1][0] * x + e[1][1] * y + e[1][2] * z,
             e[2][0] * x + e[2][1] * y + e[2][2] * z};
    return *this;
}

// Points also add the translation column; the bottom row is not read, so the matrix is taken as
// affine.
AcGePoint3d& AcGePoint3d::transformBy(const AcGeMatrix3d& m) {
    const auto& e = m.entry;
    *this = {e[0][0] * x + e[0][1] * y + e[0][2] * z + e[0][3],
             e[1][0] * x + e[1][1] * y + e[1][2] * z + e[1][3],
             e[2][0] * x + e[2][1] * y + e[2][2] * z + e[2][3]};
    return *this;
}

AcGeMatrix3d::AcGeMatrix3d() {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            entry[r][c] = r == c ? 1.0 : 0.0;
}

AcGeMatrix3d AcGeMatrix3d::translation(const AcGeVector3d& v) {
    AcGeMatrix3d m;
    m.entry[0][3] = v.x;
    m.entry[1][3] = v.y;
    m.entry[2][3] = v.z;
    return m;
}

// Rodrigues' rotation matrix about the unit axis; the translations around it make the rotation
// turn about center, and with column vectors the rightmost factor acts first.
AcGeMatrix3d AcGeMatrix3d::rotation(double angle, const AcGeVector3d& axis, const AcGePoint3d& center) {
    AcGeVector3d u = axis.normal();
    double c = std::cos(angle), s = std::sin(angle), t = 1 - c;
    AcGeMatrix3d r;
    r.entry[0][0] = t * u.x * u.x + c;
    r.entry[0][1] = t * u.x * u.y - s * u.z;
    r.entry[0][2] = t * u.x * u.z + s * u.y;
    r.entry[1][0] = t * u.x * u.y + s * u.z;
    r.entry[1][1] = t * u.y * u.y + c;
    r.entry[1][2] = t * u.y * u.z - s * u.x;
    r.entry[2][0] = t * u.x * u.z - s * u.y;
    r.entry[2][1] = t * u.y * u.z + s * u.x;
    r.entry[2][2] = t * u.z * u.z + c;
    AcGeVector3d toCenter(center.x, center.y, center.z);
    return translation(toCenter) * r * translation(-toCenter);
}

AcGeMatrix3d AcGeMatrix3d::mirroring(const AcGeLine3d& line) {
    // The mirror plane holds the line and the Z axis; its normal is the line direction turned
    // by 90 degrees in the XY plane.
    AcGeVector3d d = line.direction();
    // Only the XY part of the line direction is used; a direction with no XY part falls back to a
    // normal along X.
    AcGeVector3d n = AcGeVector3d(-d.y, d.x, 0).normal();
    if (n.isZeroLength())
        n = AcGeVector3d::kXAxis;
    AcGeMatrix3d r;
    const double v[3] = {n.x, n.y, n.z};
    // Householder reflection I - 2 n n^T, which flips the component along the unit normal n.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r.entry[i][j] = (i == j ? 1.0 : 0.0) - 2 * v[i] * v[j];
    const AcGePoint3d& p = line.pointOnLine();
    AcGeVector3d toPoint(p.x, p.y, p.z);
    return translation(toPoint) * r * translation(-toPoint);
}

AcGeMatrix3d AcGeMatrix3d::scaling(double factor, const AcGePoint3d& center) {
    AcGeMatrix3d s;
    for (int i = 0; i < 3; ++i)
        s.entry[i][i] = factor;
    AcGeVector3d toCenter(center.x, center.y, center.z);
    return translation(toCenter) * s * translation(-toCenter);
}

// Row-by-column product; with column vectors, (A * B) p applies B first and then A.
AcGeMatrix3d AcGeMatrix3d::operator*(const AcGeMatrix3d& m) const {
    AcGeMatrix3d out;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            double sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += entry[r][k] * m.entry[k][c];
            out.entry[r][c] = sum;
        }
    return out;
}

// Cofactor expansion of the upper-left 3x3 along its first row.
double AcGeMatrix3d::det() const {
    const auto& e = entry;
    return e[0][0] * (e[1][1] * e[2][2] - e[1][2] * e[2][1]) -
           e[0][1] * (e[1][0] * e[2][2] - e[1][2] * e[2][0]) +
           e[0][2] * (e[1][0] * e[2][1] - e[1][1] * e[2][0]);
}

// A uniform scale s has det s^3, so the cube root recovers it: scaling(2) has det 8 and gives 2; a
// reflection has det -1 and gives 1.
double AcGeMatrix3d::scale() const {
    return std::cbrt(std::fabs(det()));
}

// All 16 entries, including the bottom row, are compared with the vector tolerance.
bool AcGeMatrix3d::isIdentity(const AcGeTol& tol) const {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (std::fabs(entry[r][c] - (r == c ? 1.0 : 0.0)) > tol.equalVector())
                return false;
    return true;
}

bool AcGeLine2d::intersectWith(const AcGeLine2d& other, AcGePoint2d& result, const AcGeTol& tol) const {
    double denom = direction_.crossProduct(other.direction_);
    double scaleRef = direction_.length() * other.direction_.length();
    // The cross product is the product of both lengths and the sine of the angle between them, so
    // dividing by the lengths makes the parallel test depend on the angle alone; a zero-length
    // direction always counts as parallel.
    if (scaleRef == 0 || std::fabs(denom) <= tol.equalVector() * scaleRef)
        return false;
    // Solves point_ + d*t = other.point_ + e*s by crossing both sides with e, which removes s.
    double t = (other.point_ - point_).crossProduct(other.direction_) / denom;
    result = point_ + direction_ * t;
    return true;
}

bool AcGeLineSeg2d::intersectWith(const AcGeLineSeg2d& other, AcGePoint2d& result, const AcGeTol& tol) const {
    AcGePoint2d p;
    if (!line().intersectWith(other.line(), p, tol))
        return false;
    // The slack turns the point tolerance into a parameter tolerance, so a crossing at an endpoint
    // still counts despite rounding.
    auto within = [&](const AcGeLineSeg2d& s) {
        AcGeVector2d d = s.end_ - s.start_;
        double len2 = d.dotProduct(d);
        double t = len2 > 0 ? (p - s.start_).dotProduct(d) / len2 : 0;
        double slack = len2 > 0 ? tol.equalPoint() / std::sqrt(len2) : 0;
        return t >= -slack && t <= 1 + slack;
    };
    if (!within(*this) || !within(other))
        return false;
    result = p;
    return true;
}

bool AcGeCircArc2d::isClosed() const {
    // Uses the raw angle difference, so 0..2*pi and -pi..pi both count as closed.
    return acgeIsFullTurn(std::fabs(end_ - start_));
}

AcGePoint2d AcGeCircArc2d::pointAtAngle(double angle) const {
    AcGeVector2d r = ref_.normal() * radius_;
    // The reference vector is scaled to the radius and turned by the angle, in the negative
    // direction for a clockwise arc.
    r.rotateBy(cw_ ? -angle : angle);
    return center_ + r;
}

bool AcGeCircArc2d::containsAngleOf(const AcGePoint2d& p, const AcGeTol& tol) const {
    if (isClosed())
        return true;
    AcGeVector2d v = p - center_;
    // atan2 of cross and dot gives the signed angle from the reference vector, -pi..pi; negating
    // it for a clockwise arc measures it in the arc's own sense.
    double a = std::atan2(ref_.crossProduct(v), ref_.dotProduct(v));  // from refVec, CCW
    if (cw_)
        a = -a;
    double start = acgeNormalizeAngle(start_);
    double sweep = end_ - start_;
    if (sweep < 0)
        sweep = acgeNormalizeAngle(sweep);
    double rel = acgeNormalizeAngle(a - start);
    // The point tolerance becomes an angle at this radius; rel near 2*pi accepts a point just
    // before the start, such as one at -1e-12 on an arc from 0 to pi/2.
    double angTol = radius_ > 0 ? tol.equalPoint() / radius_ : 0;
    return rel <= sweep + angTol || rel >= kTwoPi - angTol;
}

bool AcGeCircArc2d::intersectWith(const AcGeLine2d& line, int& count, AcGePoint2d& p1, AcGePoint2d& p2,
                                  const AcGeTol& tol) const {
    count = 0;
    AcGeVector2d d = line.direction().normal();
    if (d.isZeroLength())
        return false;
    AcGeVector2d f = line.pointOnLine() - center_;
    // With unit direction d, points f + d*t on the circle satisfy t^2 + 2*b*t + c = 0, so t = -b
    // plus or minus the square root of disc.
    double b = f.dotProduct(d);
    double c = f.dotProduct(f) - radius_ * radius_;
    double disc = b * b - c;
    AcGePoint2d candidates[2];
    int n = 0;
    if (disc < 0) {
        // A line that misses by less than the tolerance touches the circle.
        AcGePoint2d foot = line.pointOnLine() + d * (-b);
        if (std::fabs(foot.distanceTo(center_) - radius_) <= tol.equalPoint())
            candidates[n++] = foot;
    } else {
        double root = std::sqrt(disc);
        // The smaller root comes first, which keeps the order along the line's direction; a root
        // below the tolerance is one tangent point.
        candidates[n++] = line.pointOnLine() + d * (-b - root);
        if (root > tol.equalPoint())
            candidates[n++] = line.pointOnLine() + d * (-b + root);
    }
    for (int i = 0; i < n; ++i) {
        if (!containsAngleOf(candidates[i], tol))
            continue;
        (count == 0 ? p1 : p2) = candidates[i];
        ++count;
    }
    return count > 0;
}

bool AcGeCircArc2d::intersectWith(const AcGeLineSeg2d& seg, int& count, AcGePoint2d& p1, AcGePoint2d& p2,
                                  const AcGeTol& tol) const {
    AcGePoint2d a, b;
    int n = 0;
    count = 0;
    // A zero-length segment gives a line with a zero direction, so no point is found and the
    // result is false.
    if (!intersectWith(seg.line(), n, a, b, tol))
        return false;
    AcGePoint2d found[2] = {a, b};
    AcGeVector2d d = seg.endPoint() - seg.startPoint();
    double len2 = d.dotProduct(d);
    for (int i = 0; i < n; ++i) {
        double t = len2 > 0 ? (found[i] - seg.startPoint()).dotProduct(d) / len2 : 0;
        double slack = len2 > 0 ? tol.equalPoint() / std::sqrt(len2) : 0;
        if (t < -slack || t > 1 + slack)
            continue;
        (count == 0 ? p1 : p2) = found[i];
        ++count;
    }
    return count > 0;
}
