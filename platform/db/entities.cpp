/*
 * Holds the geometry and edit rules of the drawable entities (line, polyline, circle, arc,
 * ellipse, text, hatch) and the shared colour and extents types. Each setter checks its input
 * first and calls assertWriteEnabled only when the input passes. transformBy moves the geometry
 * through a matrix and keeps arcs counter-clockwise under a reflection. getGeomExtents builds a
 * bounding box that includes the extreme points of curved parts. worldDraw hands primitives to
 * draw->geometry(). File-local helpers are shared across types: bulgeArc serves polyline extents,
 * drawing and hatch edges, and transformArc serves arcs and hatch arc edges. A hatch gathers
 * closed loops of edges taken from boundary entities and reuses AcDbEllipse for its ellipse edges.
 */
#include "platform/db/entities.h"

#include <algorithm>
#include <cmath>

#include "platform/db/database.h"
#include "platform/gi/world_draw.h"
#include "platform/win/text.h"

// Each line names an entity class and, as the second argument, the class it derives from.
MVK_DEFINE_RX_MEMBERS(AcDbEntity, AcDbObject)
MVK_DEFINE_RX_MEMBERS(AcDbLine, AcDbEntity)
MVK_DEFINE_RX_MEMBERS(AcDbPolyline, AcDbEntity)
MVK_DEFINE_RX_MEMBERS(AcDbCircle, AcDbEntity)
MVK_DEFINE_RX_MEMBERS(AcDbArc, AcDbEntity)
MVK_DEFINE_RX_MEMBERS(AcDbEllipse, AcDbEntity)
MVK_DEFINE_RX_MEMBERS(AcDbText, AcDbEntity)
MVK_DEFINE_RX_MEMBERS(AcDbHatch, AcDbEntity)

namespace {

// The linear part of a transform applied to a 2D direction.
AcGeVector2d applyLinear(const AcGeMatrix3d& m, const AcGeVector2d& v) {
    // The vector is lifted to z = 0 and the z of the result is dropped. As a vector it takes the
    // matrix's linear part without the translation.
    AcGeVector3d w(v.x, v.y, 0);
    w.transformBy(m);
    return {w.x, w.y};
}

// The point is lifted to z = 0, moved with the full transform (translation included), and
// flattened back to x and y.
AcGePoint2d apply(const AcGeMatrix3d& m, const AcGePoint2d& p) {
    AcGePoint3d q(p.x, p.y, 0);
    q.transformBy(m);
    return {q.x, q.y};
}

// A negative determinant means the transform flips orientation. For example, a mirror in X,
// diag(-1, 1, 1), has determinant -1.
bool isReflection(const AcGeMatrix3d& m) {
    return m.det() < 0;
}

// Transforms a counter-clockwise circular arc; a reflection keeps it counter-clockwise by
// exchanging its ends.
void transformArc(const AcGeMatrix3d& m, AcGePoint2d& center, double& radius, double& start, double& end) {
    // The ends are taken as points before the centre moves, so they can be carried through the
    // transform and read back as angles about the new centre. The full-turn test runs before the
    // transform because afterwards both ends fall on the same point. Example: mirroring the
    // quarter arc from 0 to pi/2 with x -> -x sends the start to angle pi and the end to pi/2. The
    // swap then gives start pi/2 and end pi, the same quarter walked counter-clockwise.
    AcGePoint2d c = center;
    AcGePoint2d s = c + AcGeVector2d(std::cos(start), std::sin(start)) * radius;
    AcGePoint2d e = c + AcGeVector2d(std::cos(end), std::sin(end)) * radius;
    bool fullCircle = acgeIsFullTurn(acgeCcwSweep(start, end));
    center = apply(m, c);
    radius *= m.scale();
    double ns = (apply(m, s) - center).angle();
    double ne = (apply(m, e) - center).angle();
    if (isReflection(m))
        std::swap(ns, ne);
    start = ns;
    // For a full circle the moved ends coincide, so the end is set one whole turn past the start
    // to keep the sweep at 2pi rather than 0.
    end = fullCircle ? ns + kTwoPi : ne;
}

// Ellipse parameters under a reflection: p(t) maps to p'(-t), so [s, e] becomes [-e, -s].
void reflectParams(double& start, double& end) {
    // Example: parameters [0.5, 2] become [-2, -0.5], which is still an increasing range over the
    // same points.
    double s = -end, e = -start;
    start = s;
    end = e;
}

// Both ends are added first. Then each multiple of pi/2 that lies within the counter-clockwise
// sweep from start is added too, because the circle reaches its extreme x or y there. Example,
// assuming acgeNormalizeAngle maps into [0, 2pi): an arc from 350 deg to 10 deg has a sweep of 20
// deg. For a = 0, rel = 10 deg, which is within the sweep, so (c.x + r, c.y) widens the box.
void addArcExtents(AcDbExtents& ext, const AcGePoint3d& c, double r, double start, double end) {
    const double sweep = acgeCcwSweep(start, end);
    ext.addPoint(c + AcGeVector3d(std::cos(start), std::sin(start), 0) * r);
    // The end point comes from start + sweep rather than from end, so it agrees with the sweep
    // used for the axis test below.
    ext.addPoint(c + AcGeVector3d(std::cos(start + sweep), std::sin(start + sweep), 0) * r);
    for (int k = 0; k < 8; ++k) {
        double a = k * M_PI / 2;
        double rel = acgeNormalizeAngle(a - start);
        if (rel <= sweep)
            ext.addPoint(c + AcGeVector3d(std::cos(a), std::sin(a), 0) * r);
    }
}

// Arc of a polyline segment with a bulge: centre, radius and counter-clockwise angles.
void bulgeArc(const AcGePoint2d& p1, const AcGePoint2d& p2, double bulge, AcGePoint2d& center, double& radius,
              double& start, double& end) {
    // The bulge is tan(theta/4), where theta is the signed included angle. Example: bulge 1 gives
    // theta = pi, a half circle; a chord of length 2 then gives radius 1 and h = 1/tan(pi/2),
    // about 0, so the centre sits at the chord's middle. Callers must skip a zero bulge and a
    // zero-length chord, since both divide by zero here.
    double theta = 4 * std::atan(bulge);
    AcGeVector2d chord = p2 - p1;
    double c = chord.length();
    // fabs is needed because a negative bulge makes sin(theta/2) negative.
    radius = std::fabs(c / (2 * std::sin(theta / 2)));
    // Distance from the chord's middle to the centre, signed towards the left of the chord.
    double h = c / 2 / std::tan(theta / 2);
    // Unit normal pointing to the left of p1->p2. A positive h below 1 bulge places the centre on
    // this side; a negative bulge, or one above 1, gives a negative h and places it on the right.
    AcGeVector2d left(-chord.y / c, chord.x / c);
    center = p1 + chord * 0.5 + left * h;
    double a1 = (p1 - center).angle(), a2 = (p2 - center).angle();
    // A positive bulge runs counter-clockwise from p1 to p2. For a negative bulge the ends are
    // exchanged, so the same arc is described counter-clockwise from p2 to p1.
    if (bulge > 0) {
        start = a1;
        end = a2;
    } else {
        start = a2;
        end = a1;
    }
}

}  // namespace

// ----- colour, extents -----------------------------------------------------------------

Acad::ErrorStatus AcCmColor::setColorIndex(unsigned short index) {
    // The colour object accepts indices 0..257; AcDbEntity::setColorIndex below stops at 256.
    if (index > 257)
        return Acad::eInvalidInput;
    index_ = index;
    return Acad::eOk;
}

void AcDbExtents::addPoint(const AcGePoint3d& p) {
    // The first point sets both corners; after that each point can only widen the box.
    if (empty_) {
        min_ = max_ = p;
        empty_ = false;
        return;
    }
    min_ = {std::min(min_.x, p.x), std::min(min_.y, p.y), std::min(min_.z, p.z)};
    max_ = {std::max(max_.x, p.x), std::max(max_.y, p.y), std::max(max_.z, p.z)};
}

void AcDbExtents::addExt(const AcDbExtents& other) {
    // An empty box adds nothing. Otherwise its two corners are enough to cover it.
    if (other.empty_)
        return;
    addPoint(other.min_);
    addPoint(other.max_);
}

// ----- entity -----------------------------------------------------------------------------

Acad::ErrorStatus AcDbEntity::setLayer(const char* layerName) {
    // A null pointer is refused here because a string_view cannot be built from null.
    if (!layerName)
        return Acad::eInvalidInput;
    return setLayer(std::string_view(layerName));
}

Acad::ErrorStatus AcDbEntity::setLayer(std::string_view layerName) {
    if (layerName.empty())
        return Acad::eInvalidInput;
    // The name is checked against the layer table only when the entity belongs to a database and
    // the table opens. Otherwise any non-empty name is accepted.
    AcDbDatabase* db = database();
    if (db) {
        AcDbLayerTable* layers = nullptr;
        if (db->getLayerTable(layers, AcDb::kForRead) == Acad::eOk) {
            // The copy into a std::string supplies the null terminator that has() needs from a
            // view.
            bool known = layers->has(std::string(layerName).c_str());
            layers->close();
            if (!known)
                return Acad::eKeyNotFound;
        }
    }
    // The write check comes after every refusal, so a refused name leaves layer_ as it was.
    assertWriteEnabled();
    layer_ = mvk::db::InternedName(layerName);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbEntity::setColorIndex(unsigned short index) {
    // The entity stops at 256 even though AcCmColor accepts 257.
    if (index > 256)
        return Acad::eInvalidInput;
    assertWriteEnabled();
    return color_.setColorIndex(index);
}

Acad::ErrorStatus AcDbEntity::setLinetype(const char* linetypeName) {
    if (!linetypeName)
        return Acad::eInvalidInput;
    return setLinetype(std::string_view(linetypeName));
}

// Unlike setLayer, the linetype name is not looked up in any table; only an empty name is refused.
Acad::ErrorStatus AcDbEntity::setLinetype(std::string_view linetypeName) {
    if (linetypeName.empty())
        return Acad::eInvalidInput;
    assertWriteEnabled();
    linetype_ = mvk::db::InternedName(linetypeName);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbEntity::setLinetypeScale(double scale) {
    // Written as !(scale > 0) so that zero, negatives and NaN are all refused.
    if (!(scale > 0))
        return Acad::eInvalidInput;
    assertWriteEnabled();
    linetypeScale_ = scale;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbEntity::setVisibility(AcDb::Visibility visibility) {
    assertWriteEnabled();
    visibility_ = visibility;
    return Acad::eOk;
}

// Copies exactly the five display properties (layer, colour, linetype, linetype scale, visibility)
// and no geometry.
void AcDbEntity::copyPropertiesFrom(const AcDbEntity& other) {
    assertWriteEnabled();
    layer_ = other.layer_;
    color_ = other.color_;
    linetype_ = other.linetype_;
    linetypeScale_ = other.linetypeScale_;
    visibility_ = other.visibility_;
}

// ----- line -------------------------------------------------------------------------------

Acad::ErrorStatus AcDbLine::setStartPoint(const AcGePoint3d& p) {
    assertWriteEnabled();
    start_ = p;
    return Acad::eOk;
}
Acad::ErrorStatus AcDbLine::setEndPoint(const AcGePoint3d& p) {
    assertWriteEnabled();
    end_ = p;
    return Acad::eOk;
}
Acad::ErrorStatus AcDbLine::transformBy(const AcGeMatrix3d& xform) {
    // transformBy returns eNotOpenForWrite when the write check fails, whereas the setters ignore
    // that check's result.
    if (!assertWriteEnabled())
        return Acad::eNotOpenForWrite;
    start_.transformBy(xform);
    end_.transformBy(xform);
    return Acad::eOk;
}
Acad::ErrorStatus AcDbLine::getGeomExtents(AcDbExtents& extents) const {
    // The box is reset first, so nothing the caller passed in is kept.
    extents = AcDbExtents();
    extents.addPoint(start_);
    extents.addPoint(end_);
    return Acad::eOk;
}
bool AcDbLine::worldDraw(AcGiWorldDraw* draw) const {
    AcGePoint3d pts[2] = {start_, end_};
    return draw->geometry().polyline(2, pts);
}

// ----- polyline ---------------------------------------------------------------------------

Acad::ErrorStatus AcDbPolyline::addVertexAt(unsigned int index, const AcGePoint2d& pt, double bulge,
                                            double startWidth, double endWidth) {
    // An index equal to size() is allowed and appends the vertex at the end.
    if (index > vertices_.size())
        return Acad::eInvalidIndex;
    assertWriteEnabled();
    vertices_.insert(vertices_.begin() + index, Vertex{pt, bulge, startWidth, endWidth});
    return Acad::eOk;
}
Acad::ErrorStatus AcDbPolyline::removeVertexAt(unsigned int index) {
    if (index >= vertices_.size())
        return Acad::eInvalidIndex;
    assertWriteEnabled();
    vertices_.erase(vertices_.begin() + index);
    return Acad::eOk;
}
Acad::ErrorStatus AcDbPolyline::getPointAt(unsigned int index, AcGePoint2d& pt) const {
    if (index >= vertices_.size())
        return Acad::eInvalidIndex;
    pt = vertices_[index].point;
    return Acad::eOk;
}
Acad::ErrorStatus AcDbPolyline::getPointAt(unsigned int index, AcGePoint3d& pt) const {
    if (index >= vertices_.size())
        return Acad::eInvalidIndex;
    pt = AcGePoint3d(vertices_[index].point);
    return Acad::eOk;
}
Acad::ErrorStatus AcDbPolyline::setPointAt(unsigned int index, const AcGePoint2d& pt) {
    if (index >= vertices_.size())
        return Acad::eInvalidIndex;
    assertWriteEnabled();
    vertices_[index].point = pt;
    return Acad::eOk;
}
Acad::ErrorStatus AcDbPolyline::getBulgeAt(unsigned int index, double& bulge) const {
    if (index >= vertices_.size())
        return Acad::eInvalidIndex;
    bulge = vertices_[index].bulge;
    return Acad::eOk;
}
Acad::ErrorStatus AcDbPolyline::setBulgeAt(unsigned int index, double bulge) {
    if (index >= vertices_.size())
        return Acad::eInvalidIndex;
    assertWriteEnabled();
    vertices_[index].bulge = bulge;
    return Acad::eOk;
}
Acad::ErrorStatus AcDbPolyline::getWidthsAt(unsigned int index, double& startWidth, double& endWidth) const {
    if (index >= vertices_.size())
        return Acad::eInvalidIndex;
    startWidth = vertices_[index].startWidth;
    endWidth = vertices_[index].endWidth;
    return Acad::eOk;
}
void AcDbPolyline::setClosed(bool closed) {
    assertWriteEnabled();
    closed_ = closed;
}
Acad::ErrorStatus AcDbPolyline::transformBy(const AcGeMatrix3d& xform) {
    if (!assertWriteEnabled())
        return Acad::eNotOpenForWrite;
    // Widths scale by the matrix's scale factor. Points pass through apply, which drops any z the
    // transform produces.
    double s = xform.scale();
    bool reflect = isReflection(xform);
    for (auto& v : vertices_) {
        v.point = apply(xform, v.point);
        // A reflection reverses the turning direction of every bulge segment, so its sign flips.
        // Example: bulge 1, a counter-clockwise half circle, becomes -1.
        if (reflect)
            v.bulge = -v.bulge;
        // Only positive widths are scaled; a zero width stays zero.
        if (v.startWidth > 0)
            v.startWidth *= s;
        if (v.endWidth > 0)
            v.endWidth *= s;
    }
    return Acad::eOk;
}
Acad::ErrorStatus AcDbPolyline::getGeomExtents(AcDbExtents& extents) const {
    extents = AcDbExtents();
    std::size_t n = vertices_.size();
    // Every vertex is added. The segment from vertex i to i+1 adds its arc extremes when it has a
    // bulge, and the closing segment from the last vertex back to vertex 0 counts only when the
    // polyline is closed.
    for (std::size_t i = 0; i < n; ++i) {
        extents.addPoint(AcGePoint3d(vertices_[i].point));
        bool last = i + 1 == n;
        if (last && !closed_)
            break;
        const auto& a = vertices_[i];
        const auto& b = vertices_[last ? 0 : i + 1];
        // A bulge on a zero-length segment is ignored because bulgeArc would divide by the zero
        // chord.
        if (a.bulge != 0 && !a.point.isEqualTo(b.point)) {
            AcGePoint2d c;
            double r, s, e;
            bulgeArc(a.point, b.point, a.bulge, c, r, s, e);
            addArcExtents(extents, AcGePoint3d(c), r, s, e);
        }
    }
    // With no vertices the box stays empty and eDegenerateGeometry is returned.
    return n ? Acad::eOk : Acad::eDegenerateGeometry;
}
bool AcDbPolyline::worldDraw(AcGiWorldDraw* draw) const {
    std::size_t n = vertices_.size();
    if (n == 0)
        return true;
    // Straight segments are gathered into one run and drawn as a single polyline; each arc segment
    // ends the run. Example: with A, B (bulge), C, D, the run [A, B] is drawn, then the arc B->C,
    // then a new run [C, D] that starts at the arc's end.
    std::vector<AcGePoint3d> run{AcGePoint3d(vertices_[0].point)};
    auto flush = [&] {
        if (run.size() >= 2)
            draw->geometry().polyline(static_cast<unsigned>(run.size()), run.data());
    };
    // A closed polyline has one more segment, from the last vertex back to vertex 0 through (i +
    // 1) % n.
    std::size_t segments = closed_ ? n : n - 1;
    for (std::size_t i = 0; i < segments; ++i) {
        const auto& a = vertices_[i];
        const auto& b = vertices_[(i + 1) % n];
        // A bulge segment with coincident ends is drawn as a straight step, keeping the zero chord
        // away from bulgeArc.
        if (a.bulge == 0 || a.point.isEqualTo(b.point)) {
            run.emplace_back(b.point);
            continue;
        }
        flush();
        AcGePoint2d c;
        double r, s, e;
        bulgeArc(a.point, b.point, a.bulge, c, r, s, e);
        // bulgeArc always returns counter-clockwise angles, so the sweep taken from start to end
        // is the arc itself whatever the bulge's sign.
        const double sweep = acgeCcwSweep(s, e);
        draw->geometry().circularArc(AcGePoint3d(c), r, AcGeVector3d::kZAxis,
                                     AcGeVector3d(std::cos(s), std::sin(s), 0), sweep);
        run.assign(1, AcGePoint3d(b.point));
    }
    flush();
    return true;
}

// ----- circle and arc -----------------------------------------------------------------------

Acad::ErrorStatus AcDbCircle::setCenter(const AcGePoint3d& p) {
    assertWriteEnabled();
    center_ = p;
    return Acad::eOk;
}
Acad::ErrorStatus AcDbCircle::setRadius(double r) {
    if (!(r > 0))
        return Acad::eInvalidInput;
    assertWriteEnabled();
    radius_ = r;
    return Acad::eOk;
}
Acad::ErrorStatus AcDbCircle::transformBy(const AcGeMatrix3d& xform) {
    if (!assertWriteEnabled())
        return Acad::eNotOpenForWrite;
    center_.transformBy(xform);
    // The centre moves with the full transform and the radius takes the matrix scale; normal_ is
    // left as it was.
    radius_ *= xform.scale();
    return Acad::eOk;
}
Acad::ErrorStatus AcDbCircle::getGeomExtents(AcDbExtents& extents) const {
    // The box is the square of half-side r around the centre in x and y, with no depth in z.
    extents =
        AcDbExtents(center_ - AcGeVector3d(radius_, radius_, 0), center_ + AcGeVector3d(radius_, radius_, 0));
    return Acad::eOk;
}
bool AcDbCircle::worldDraw(AcGiWorldDraw* draw) const {
    return draw->geometry().circle(center_, radius_, normal_);
}

Acad::ErrorStatus AcDbArc::setStartAngle(double angle) {
    assertWriteEnabled();
    start_ = angle;
    return Acad::eOk;
}
Acad::ErrorStatus AcDbArc::setEndAngle(double angle) {
    assertWriteEnabled();
    end_ = angle;
    return Acad::eOk;
}
AcGePoint3d AcDbArc::startPoint() const {
    return center_ + AcGeVector3d(std::cos(start_), std::sin(start_), 0) * radius_;
}
AcGePoint3d AcDbArc::endPoint() const {
    return center_ + AcGeVector3d(std::cos(end_), std::sin(end_), 0) * radius_;
}
Acad::ErrorStatus AcDbArc::transformBy(const AcGeMatrix3d& xform) {
    if (!assertWriteEnabled())
        return Acad::eNotOpenForWrite;
    // Only x and y go through transformArc; the centre keeps its z from before the transform.
    AcGePoint2d c = center_.convert2d();
    double z = center_.z;
    transformArc(xform, c, radius_, start_, end_);
    center_ = AcGePoint3d(c, z);
    return Acad::eOk;
}
Acad::ErrorStatus AcDbArc::getGeomExtents(AcDbExtents& extents) const {
    extents = AcDbExtents();
    addArcExtents(extents, center_, radius_, start_, end_);
    return Acad::eOk;
}
bool AcDbArc::worldDraw(AcGiWorldDraw* draw) const {
    // The sweep is counter-clockwise from start to end, so an end angle below the start still
    // draws the arc that wraps past zero.
    const double sweep = acgeCcwSweep(start_, end_);
    return draw->geometry().circularArc(center_, radius_, AcGeVector3d::kZAxis,
                                        AcGeVector3d(std::cos(start_), std::sin(start_), 0), sweep);
}

// ----- ellipse ----------------------------------------------------------------------------

Acad::ErrorStatus AcDbEllipse::set(const AcGePoint3d& center, const AcGeVector3d& unitNormal,
                                   const AcGeVector3d& majorAxis, double radiusRatio, double startParam,
                                   double endParam) {
    (void)unitNormal;
    // A ratio in (0, 1 + 1e-12] is accepted; NaN fails the > 0 test. The normal is not stored.
    if (majorAxis.isZeroLength() || !(radiusRatio > 0) || radiusRatio > 1.0 + 1e-12)
        return Acad::eInvalidInput;
    assertWriteEnabled();
    center_ = center;
    major_ = majorAxis;
    // The small tolerance above 1 is clamped here, so ratio_ never exceeds 1.
    ratio_ = std::min(radiusRatio, 1.0);
    start_ = startParam;
    end_ = endParam;
    return Acad::eOk;
}
AcGeVector3d AcDbEllipse::minorAxis() const {
    // The major axis turned +90 degrees in the xy plane and scaled by the ratio; the major axis's
    // z is not used.
    return AcGeVector3d(-major_.y, major_.x, 0) * ratio_;
}
Acad::ErrorStatus AcDbEllipse::setStartParam(double param) {
    assertWriteEnabled();
    start_ = param;
    return Acad::eOk;
}
Acad::ErrorStatus AcDbEllipse::setEndParam(double param) {
    assertWriteEnabled();
    end_ = param;
    return Acad::eOk;
}
Acad::ErrorStatus AcDbEllipse::setStartAngle(double angle) {
    // Converts a geometric angle from the major axis into the ellipse parameter: the point at
    // parameter t lies at angle a where tan a = ratio * tan t. Example: ratio 0.5 and angle 45 deg
    // give t = atan2(0.707, 0.354) = atan(2), about 63.4 deg.
    return setStartParam(std::atan2(std::sin(angle), ratio_ * std::cos(angle)));
}
Acad::ErrorStatus AcDbEllipse::setEndAngle(double angle) {
    // atan2 returns a value in (-pi, pi]; the added whole turns come from the given angle.
    // Example: angle 2pi gives atan2 = 0 and floor(3pi / 2pi) = 1, so p = 2pi and a full ellipse
    // stays full. Angle 3pi/2 gives -pi/2 + 2pi = 3pi/2.
    double p = std::atan2(std::sin(angle), ratio_ * std::cos(angle));
    // Keep whole turns of the given angle so that an end angle past pi stays past pi.
    p += std::floor((angle + M_PI) / kTwoPi) * kTwoPi;
    return setEndParam(p);
}
AcGePoint3d AcDbEllipse::pointAtParam(double t) const {
    return center_ + major_ * std::cos(t) + minorAxis() * std::sin(t);
}
Acad::ErrorStatus AcDbEllipse::transformBy(const AcGeMatrix3d& xform) {
    if (!assertWriteEnabled())
        return Acad::eNotOpenForWrite;
    // The major axis moves as a vector, without translation. The ratio is unchanged, and a
    // reflection reverses the parameter range.
    center_.transformBy(xform);
    major_.transformBy(xform);
    if (isReflection(xform))
        reflectParams(start_, end_);
    return Acad::eOk;
}
Acad::ErrorStatus AcDbEllipse::getGeomExtents(AcDbExtents& extents) const {
    extents = AcDbExtents();
    // x(t) = cx + Mx cos t + Bx sin t is extreme where tan t = Bx / Mx, that is at tx and tx + pi.
    // The same holds in y for ty and ty + pi. Each of these that falls within the sweep from
    // start_ is added along with the two ends.
    const double sweep = acgeCcwSweep(start_, end_);
    extents.addPoint(pointAtParam(start_));
    extents.addPoint(pointAtParam(start_ + sweep));
    AcGeVector3d b = minorAxis();
    double tx = std::atan2(b.x, major_.x), ty = std::atan2(b.y, major_.y);
    for (double t : {tx, tx + M_PI, ty, ty + M_PI}) {
        if (acgeNormalizeAngle(t - start_) <= sweep)
            extents.addPoint(pointAtParam(t));
    }
    return Acad::eOk;
}
bool AcDbEllipse::worldDraw(AcGiWorldDraw* draw) const {
    const double sweep = acgeCcwSweep(start_, end_);
    // n segments need n + 1 points, so both ends are included.
    const int n = acgeSegmentsForSweep(sweep);
    std::vector<AcGePoint3d> pts;
    pts.reserve(static_cast<std::size_t>(n) + 1);
    for (int i = 0; i <= n; ++i)
        pts.push_back(pointAtParam(start_ + sweep * i / n));
    return draw->geometry().polyline(static_cast<unsigned>(pts.size()), pts.data());
}

// ----- text -------------------------------------------------------------------------------

AcDbText::AcDbText(const AcGePoint3d& position, const char* text, AcDbObjectId, double height,
                   double rotation)
    : position_(position), text_(text ? text : ""), height_(height > 0 ? height : 2.5), rotation_(rotation) {}

Acad::ErrorStatus AcDbText::setPosition(const AcGePoint3d& p) {
    assertWriteEnabled();
    position_ = p;
    return Acad::eOk;
}
// A null pointer is stored as an empty text.
Acad::ErrorStatus AcDbText::setTextString(const char* text) {
    assertWriteEnabled();
    text_ = text ? text : "";
    return Acad::eOk;
}
Acad::ErrorStatus AcDbText::setHeight(double h) {
    if (!(h > 0))
        return Acad::eInvalidInput;
    assertWriteEnabled();
    height_ = h;
    return Acad::eOk;
}
Acad::ErrorStatus AcDbText::setRotation(double r) {
    assertWriteEnabled();
    rotation_ = r;
    return Acad::eOk;
}
Acad::ErrorStatus AcDbText::setWidthFactor(double factor) {
    // Unlike the height, the width factor must also be finite.
    if (!(factor > 0) || !std::isfinite(factor))
        return Acad::eInvalidInput;
    assertWriteEnabled();
    widthFactor_ = factor;
    return Acad::eOk;
}
Acad::ErrorStatus AcDbText::mirrorInX(bool mirror) {
    assertWriteEnabled();
    mirroredX_ = mirror;
    return Acad::eOk;
}
Acad::ErrorStatus AcDbText::mirrorInY(bool mirror) {
    assertWriteEnabled();
    mirroredY_ = mirror;
    return Acad::eOk;
}
// A text mirrored in X runs backwards from its position; one mirrored in Y hangs upside down.
AcGeVector2d AcDbText::baselineDirection() const {
    AcGeVector2d u(std::cos(rotation_), std::sin(rotation_));
    return mirroredX_ ? -u : u;
}
AcGeVector2d AcDbText::upDirection() const {
    AcGeVector2d v(-std::sin(rotation_), std::cos(rotation_));
    return mirroredY_ ? -v : v;
}
Acad::ErrorStatus AcDbText::transformBy(const AcGeMatrix3d& xform) {
    if (!assertWriteEnabled())
        return Acad::eNotOpenForWrite;
    // Baseline and up directions are transformed before rotation_ changes, because both are
    // derived from it. Example: mirroring unrotated text with y -> -y gives u = (1, 0) and v = (0,
    // -1). The rotation becomes atan2(0, -1) = pi, the natural direction (-1, 0) opposes u, and so
    // the text ends up rotated by pi and mirrored in X.
    AcGeVector2d u = applyLinear(xform, baselineDirection());
    AcGeVector2d v = applyLinear(xform, upDirection());
    height_ *= xform.scale();
    position_.transformBy(xform);
    // Choose rotation and mirroring so that the text's frame is the transformed frame: the up
    // direction stays the rotation's normal, and a reversed baseline becomes mirroring in X.
    AcGeVector2d upright = v.normal();
    // The up direction of rotation r is (-sin r, cos r), so r = atan2(-up.x, up.y).
    rotation_ = acgeNormalizeAngle(std::atan2(-upright.x, upright.y));
    // Any flip of the up direction is absorbed into the rotation, so mirroring in Y is always
    // cleared here.
    mirroredY_ = false;
    AcGeVector2d natural(std::cos(rotation_), std::sin(rotation_));
    mirroredX_ = natural.dotProduct(u) < 0;
    return Acad::eOk;
}
Acad::ErrorStatus AcDbText::getGeomExtents(AcDbExtents& extents) const {
    extents = AcDbExtents();
    // Estimated width: 0.8 of the height times the width factor for each character that
    // mvk::utf8Length counts.
    double width = height_ * widthFactor_ * 0.8 * static_cast<double>(mvk::utf8Length(text_));
    AcGeVector2d u = baselineDirection() * width;
    AcGeVector2d v = upDirection() * height_;
    AcGePoint2d p = position_.convert2d();
    // The four corners of the text box, spanned by the baseline and up directions, so a rotated or
    // mirrored text is covered.
    for (const AcGePoint2d& q : {p, p + u, p + v, p + u + v})
        extents.addPoint(AcGePoint3d(q, position_.z));
    return Acad::eOk;
}
bool AcDbText::worldDraw(AcGiWorldDraw* draw) const {
    // Mirroring is set for this one text call and reset to none afterwards, so it does not carry
    // over to later draws.
    draw->subEntityTraits().setTextMirroring(mirroredX_, mirroredY_);
    AcGeVector2d u = baselineDirection();
    bool ok = draw->geometry().text(position_, AcGeVector3d::kZAxis, AcGeVector3d(u.x, u.y, 0), height_,
                                    widthFactor_, 0.0, text_.c_str());
    draw->subEntityTraits().setTextMirroring(false, false);
    return ok;
}

// ----- hatch ------------------------------------------------------------------------------

namespace mvk::db {
// Looks up a pattern by its upper-cased name. Unknown names return null; the solid pattern returns
// an empty line list rather than null. The returned vectors are function statics, so the pointers
// stay valid for the whole program.
const std::vector<HatchPatternLine>* findHatchPattern(const std::string& name) {
    // Metric definitions (millimetres at scale 1). ANSI31: single diagonal hatch, the general
    // section lining; ANSI37: crossed diagonal hatch.
    static const std::vector<HatchPatternLine> ansi31 = {{45, 0, 0, 0, 3.175, {}}};
    static const std::vector<HatchPatternLine> ansi37 = {{45, 0, 0, 0, 3.175, {}}, {135, 0, 0, 0, 3.175, {}}};
    const std::string upper = toUpper(name);
    if (upper == "ANSI31")
        return &ansi31;
    if (upper == "ANSI37")
        return &ansi37;
    static const std::vector<HatchPatternLine> solid;
    if (upper == kSolidHatchPattern)
        return &solid;
    return nullptr;
}
}  // namespace mvk::db

Acad::ErrorStatus AcDbHatch::setPattern(HatchPatternType type, const char* name) {
    // Only a predefined pattern has to be known to findHatchPattern; other types accept any
    // non-null name. The name is stored upper-cased.
    if (!name || (type == kPreDefined && !mvk::db::findHatchPattern(name)))
        return Acad::eUnknownHatchPattern;
    assertWriteEnabled();
    patternType_ = type;
    patternName_ = mvk::toUpper(name);
    // A new pattern invalidates any earlier evaluateHatch.
    evaluated_ = false;
    return Acad::eOk;
}
Acad::ErrorStatus AcDbHatch::setPatternAngle(double angle) {
    assertWriteEnabled();
    patternAngle_ = angle;
    return Acad::eOk;
}
Acad::ErrorStatus AcDbHatch::setPatternScale(double scale) {
    if (!(scale > 0))
        return Acad::eInvalidInput;
    assertWriteEnabled();
    patternScale_ = scale;
    return Acad::eOk;
}
Acad::ErrorStatus AcDbHatch::setAssociative(bool associative) {
    assertWriteEnabled();
    associative_ = associative;
    return Acad::eOk;
}
Acad::ErrorStatus AcDbHatch::setHatchStyle(HatchStyle style) {
    assertWriteEnabled();
    style_ = style;
    return Acad::eOk;
}

namespace {
using Edge = AcDbHatch::Edge;

// The arc and ellipse starts come from startAngle, which for an ellipse is a parameter; the minor
// axis is built the same way as AcDbEllipse::minorAxis.
AcGePoint2d edgeStart(const Edge& e) {
    switch (e.kind) {
        case Edge::kLine:
            return e.start;
        case Edge::kArc:
            return e.center + AcGeVector2d(std::cos(e.startAngle), std::sin(e.startAngle)) * e.radius;
        case Edge::kEllipse: {
            AcGeVector2d minor(-e.majorAxis.y * e.ratio, e.majorAxis.x * e.ratio);
            return e.center + e.majorAxis * std::cos(e.startAngle) + minor * std::sin(e.startAngle);
        }
    }
    return e.start;
}
AcGePoint2d edgeEnd(const Edge& e) {
    // Reuses edgeStart on a copy whose start is replaced by the end, so arcs and ellipses share
    // one formula.
    Edge flipped = e;
    flipped.startAngle = e.endAngle;
    return e.kind == Edge::kLine ? e.end : edgeStart(flipped);
}

// Appends the boundary entity's edges; false when the entity cannot bound a hatch.
bool appendEdges(const AcDbEntity* ent, std::vector<Edge>& edges) {
    if (auto* line = AcDbLine::cast(ent)) {
        Edge e;
        e.kind = Edge::kLine;
        e.start = line->startPoint().convert2d();
        e.end = line->endPoint().convert2d();
        edges.push_back(e);
        return true;
    }
    if (auto* arc = AcDbArc::cast(ent)) {
        Edge e;
        e.kind = Edge::kArc;
        e.center = arc->center().convert2d();
        e.radius = arc->radius();
        e.startAngle = arc->startAngle();
        e.endAngle = arc->endAngle();
        edges.push_back(e);
        return true;
    }
    // A circle becomes an arc edge spanning 0 to 2pi.
    if (auto* circle = AcDbCircle::cast(ent)) {
        Edge e;
        e.kind = Edge::kArc;
        e.center = circle->center().convert2d();
        e.radius = circle->radius();
        e.startAngle = 0;
        e.endAngle = kTwoPi;
        edges.push_back(e);
        return true;
    }
    if (auto* ell = AcDbEllipse::cast(ent)) {
        Edge e;
        e.kind = Edge::kEllipse;
        e.center = ell->center().convert2d();
        e.majorAxis = ell->majorAxis().convert2d();
        e.ratio = ell->radiusRatio();
        e.startAngle = ell->startParam();
        e.endAngle = ell->endParam();
        edges.push_back(e);
        return true;
    }
    if (auto* pl = AcDbPolyline::cast(ent)) {
        const auto& v = pl->vertices();
        std::size_t n = v.size();
        // Fewer than two vertices cannot bound anything. Zero-length segments are skipped, and a
        // closed polyline adds the edge from its last vertex back to vertex 0.
        if (n < 2)
            return false;
        std::size_t segments = pl->isClosed() ? n : n - 1;
        for (std::size_t i = 0; i < segments; ++i) {
            const auto& a = v[i];
            const auto& b = v[(i + 1) % n];
            if (a.point.isEqualTo(b.point))
                continue;
            Edge e;
            if (a.bulge == 0) {
                e.kind = Edge::kLine;
                e.start = a.point;
                e.end = b.point;
            } else {
                e.kind = Edge::kArc;
                // A clockwise segment becomes the same arc walked counter-clockwise.
                bulgeArc(a.point, b.point, a.bulge, e.center, e.radius, e.startAngle, e.endAngle);
            }
            edges.push_back(e);
        }
        return true;
    }
    return false;
}

// Closure test for a loop, used by appendLoop and appendLoopEdges.
bool loopCloses(const std::vector<Edge>& edges) {
    if (edges.empty())
        return false;
    // A single line can never close. A single arc or ellipse closes when it spans a full turn or
    // its ends coincide under the default tolerance.
    if (edges.size() == 1) {
        const Edge& e = edges.front();
        if (e.kind == Edge::kLine)
            return false;
        return acgeIsFullTurn(e.endAngle - e.startAngle) || edgeStart(e).isEqualTo(edgeEnd(e), AcGeTol());
    }
    // Every end must meet the start or end of some other edge (edges may run either way).
    AcGeTol tol;
    // Edges may be given in any order or direction. ends holds the start at 2k and the end at 2k+1
    // of edge k, so j / 2 != i / 2 excludes the edge's own other end. Example: for three lines
    // forming a triangle, each end meets exactly one end of another edge.
    tol.setEqualPoint(1e-6);
    std::vector<AcGePoint2d> ends;
    for (const auto& e : edges) {
        ends.push_back(edgeStart(e));
        ends.push_back(edgeEnd(e));
    }
    for (std::size_t i = 0; i < ends.size(); ++i) {
        int meets = 0;
        for (std::size_t j = 0; j < ends.size(); ++j)
            if (j / 2 != i / 2 && ends[i].isEqualTo(ends[j], tol))
                ++meets;
        if (meets == 0)
            return false;
    }
    return true;
}
}  // namespace

// The edges of every id are collected in order before anything changes. A failed open returns its
// own status; a type that cannot bound a hatch returns eWrongObjectType.
Acad::ErrorStatus AcDbHatch::appendLoop(int loopType, const AcDbObjectIdArray& boundaryIds) {
    if (boundaryIds.empty())
        return Acad::eInvalidInput;
    std::vector<Edge> edges;
    for (const auto& id : boundaryIds) {
        AcDbEntity* ent = nullptr;
        if (Acad::ErrorStatus es = acdbOpenAcDbEntity(ent, id, AcDb::kForRead); es != Acad::eOk)
            return es;
        bool ok = appendEdges(ent, edges);
        // The entity is closed before ok is tested, so it is closed on the refusal path too.
        ent->close();
        if (!ok)
            return Acad::eWrongObjectType;
    }
    if (!loopCloses(edges))
        return Acad::eNotClosedLoop;
    assertWriteEnabled();
    // The loop is stored only after the closure test passes, and evaluateHatch must then run
    // again.
    loops_.push_back(Loop{loopType, std::move(edges)});
    evaluated_ = false;
    return Acad::eOk;
}

// Gives callers the same polyline-to-edges conversion that appendLoop uses. It is false for fewer
// than two vertices.
bool AcDbHatch::polylineEdges(const AcDbPolyline& polyline, std::vector<Edge>& edges) {
    return appendEdges(&polyline, edges);
}

// Takes ready edges and applies the same emptiness and closure tests as appendLoop.
Acad::ErrorStatus AcDbHatch::appendLoopEdges(int loopType, std::vector<Edge> edges) {
    if (edges.empty())
        return Acad::eInvalidInput;
    if (!loopCloses(edges))
        return Acad::eNotClosedLoop;
    assertWriteEnabled();
    loops_.push_back(Loop{loopType, std::move(edges)});
    evaluated_ = false;
    return Acad::eOk;
}

// Only checks that there is a loop and a pattern name, then marks the hatch evaluated; no fill is
// computed here. The argument is ignored.
Acad::ErrorStatus AcDbHatch::evaluateHatch(bool) {
    if (loops_.empty())
        return Acad::eInvalidInput;
    if (patternName_.empty())
        return Acad::eUnknownHatchPattern;
    assertWriteEnabled();
    evaluated_ = true;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbHatch::transformBy(const AcGeMatrix3d& xform) {
    if (!assertWriteEnabled())
        return Acad::eNotOpenForWrite;
    // Each edge keeps its counter-clockwise form under a reflection. Lines swap their ends, arcs
    // go through transformArc, and ellipses reverse their parameter range, while the ratio stays
    // as it was.
    bool reflect = isReflection(xform);
    double s = xform.scale();
    for (auto& loop : loops_) {
        for (auto& e : loop.edges) {
            switch (e.kind) {
                case Edge::kLine:
                    e.start = apply(xform, e.start);
                    e.end = apply(xform, e.end);
                    if (reflect)
                        std::swap(e.start, e.end);
                    break;
                case Edge::kArc:
                    transformArc(xform, e.center, e.radius, e.startAngle, e.endAngle);
                    break;
                case Edge::kEllipse:
                    e.center = apply(xform, e.center);
                    e.majorAxis = applyLinear(xform, e.majorAxis);
                    if (reflect)
                        reflectParams(e.startAngle, e.endAngle);
                    break;
            }
        }
        // A reflection reverses the walking direction of the loop.
        if (reflect)
            std::reverse(loop.edges.begin(), loop.edges.end());
    }
    // The pattern direction is carried through the linear part and read back as an angle. Example:
    // a 90 degree rotation turns angle 0, direction (1, 0), into (0, 1), that is pi/2.
    patternAngle_ =
        applyLinear(xform, AcGeVector2d(std::cos(patternAngle_), std::sin(patternAngle_))).angle();
    patternScale_ *= s;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbHatch::getGeomExtents(AcDbExtents& extents) const {
    // Ellipse edges go through a temporary AcDbEllipse to reuse its extreme-point calculation.
    // With no loops, eDegenerateGeometry is returned and the box stays empty.
    extents = AcDbExtents();
    for (const auto& loop : loops_) {
        for (const auto& e : loop.edges) {
            switch (e.kind) {
                case Edge::kLine:
                    extents.addPoint(AcGePoint3d(e.start));
                    extents.addPoint(AcGePoint3d(e.end));
                    break;
                case Edge::kArc:
                    addArcExtents(extents, AcGePoint3d(e.center), e.radius, e.startAngle, e.endAngle);
                    break;
                case Edge::kEllipse: {
                    AcDbEllipse tmp;
                    tmp.set(AcGePoint3d(e.center), AcGeVector3d::kZAxis,
                            AcGeVector3d(e.majorAxis.x, e.majorAxis.y, 0), e.ratio, e.startAngle, e.endAngle);
                    AcDbExtents ee;
                    tmp.getGeomExtents(ee);
                    extents.addExt(ee);
                    break;
                }
            }
        }
    }
    return loops_.empty() ? Acad::eDegenerateGeometry : Acad::eOk;
}

bool AcDbHatch::worldDraw(AcGiWorldDraw* draw) const {
    // The fill pattern and its transform are set before the boundary edges are drawn.
    draw->subEntityTraits().setFillPattern(patternName_.c_str());
    draw->subEntityTraits().setFillPatternTransform(patternAngle_, patternScale_);
    for (const auto& loop : loops_) {
        for (const auto& e : loop.edges) {
            switch (e.kind) {
                case Edge::kLine: {
                    AcGePoint3d pts[2] = {AcGePoint3d(e.start), AcGePoint3d(e.end)};
                    draw->geometry().polyline(2, pts);
                    break;
                }
                case Edge::kArc: {
                    const double sweep = acgeCcwSweep(e.startAngle, e.endAngle);
                    draw->geometry().circularArc(
                        AcGePoint3d(e.center), e.radius, AcGeVector3d::kZAxis,
                        AcGeVector3d(std::cos(e.startAngle), std::sin(e.startAngle), 0), sweep);
                    break;
                }
                case Edge::kEllipse: {
                    AcDbEllipse tmp;
                    tmp.set(AcGePoint3d(e.center), AcGeVector3d::kZAxis,
                            AcGeVector3d(e.majorAxis.x, e.majorAxis.y, 0), e.ratio, e.startAngle, e.endAngle);
                    // The ellipse edge is drawn as the temporary ellipse's polyline approximation.
                    tmp.worldDraw(draw);
                    break;
                }
            }
        }
    }
    // The fill pattern is cleared afterwards, so entities drawn next are not filled.
    draw->subEntityTraits().setFillPattern("");
    return true;
}
