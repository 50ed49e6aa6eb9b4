/*
 * Renders a drawing's visible model-space entities as an SVG document, in drawing coordinates
 * inside a group that flips y for the page. drawingToSvg reads layer and linetype looks once, fits
 * a viewBox with a margin around the entities' extents, and gives each entity a stroke style
 * before it draws itself into one SvgSink. The sink turns polylines, arcs, circles and texts into
 * SVG elements, and while a fill pattern is set gathers boundaries into loops, drawing the
 * pattern's lines clipped to them when the pattern is reset. Any non-finite number passed to num
 * sets a thread-local flag that makes drawingToSvg return nothing and an error; writeSvg writes
 * its result to a file.
 */
#include "app/svg_export.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iomanip>
#include <map>
#include <sstream>
#include <vector>

#include "platform/db/database.h"
#include "platform/gi/color_palette.h"
#include "platform/gi/world_draw.h"
#include "platform/win/whole_file.h"

namespace mvk {

namespace {

// Set when a number to be written is not finite: such a picture is refused, not written with
// "nan" in it. One drawing is turned into a picture at a time per thread.
thread_local bool nonFiniteSeen = false;

// Four decimals (a tenth of a micrometre in drawing units) keep the picture exact and small.
std::string num(double v) {
    // A non-finite value writes "0" and sets the flag, keeping the text well formed while
    // drawingToSvg refuses the whole picture.
    if (!std::isfinite(v)) {
        nonFiniteSeen = true;
        return "0";
    }
    char buf[64];
    // Magnitudes under 5e-5 print as 0, which keeps "-0.0000" out.
    std::snprintf(buf, sizeof buf, "%.4f", std::fabs(v) < 5e-5 ? 0.0 : v);
    std::string s = buf;
    // %.4f always writes a point and four decimals, so trimming stops there: 12.5 leaves "12.5", 3
    // leaves "3", 100 stays "100".
    while (s.back() == '0')
        s.pop_back();
    if (s.back() == '.')
        s.pop_back();
    return s;
}

// Escapes the four characters that would close an attribute or open markup, and drops bytes below
// 0x20 other than tab, newlines included; bytes from 0x80 up, such as UTF-8 sequences, pass
// unchanged.
std::string escapeXml(const std::string& s) {
    std::string out;
    for (char c : s) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                if (static_cast<unsigned char>(c) >= 0x20 || c == '\t')
                    out.push_back(c);
        }
    }
    return out;
}

// Collects what entities draw, in drawing coordinates, as SVG elements.
class SvgSink : public AcGiWorldDraw, public AcGiWorldGeometry, public AcGiSubEntityTraits {
public:
    // One object serves as draw context, geometry and traits, so every call an entity's worldDraw
    // makes lands here; the getters are const in the interface, hence the const_cast.
    AcGiWorldGeometry& geometry() const override { return const_cast<SvgSink&>(*this); }
    AcGiSubEntityTraits& subEntityTraits() const override { return const_cast<SvgSink&>(*this); }

    // Called before each entity draws: sets its stroke attributes and drops pattern and loops left
    // from the one before.
    void begin(const std::string& style) {
        style_ = style;
        pattern_.clear();
        loops_.clear();
    }

    // Fewer than two points draw nothing; while a fill pattern is set the points are hatch
    // boundary, not visible lines.
    bool polyline(unsigned int count, const AcGePoint3d* points) override {
        if (count < 2)
            return true;
        std::vector<AcGePoint2d> pts;
        for (unsigned i = 0; i < count; ++i)
            pts.push_back(apply(points[i]));
        if (!pattern_.empty()) {
            appendBoundary(pts);
            return true;
        }
        std::string d = "M" + num(pts[0].x) + "," + num(pts[0].y);
        for (std::size_t i = 1; i < pts.size(); ++i)
            d += " L" + num(pts[i].x) + "," + num(pts[i].y);
        element("<path d=\"" + d + "\"" + style_ + "/>");
        return true;
    }
    bool circle(const AcGePoint3d& center, double radius, const AcGeVector3d& normal) override {
        return circularArc(center, radius, normal, AcGeVector3d(1, 0, 0), kTwoPi);
    }
    // The normal is ignored and the start angle comes from the start vector's x and y, so arcs are
    // taken as lying in the drawing's plane.
    bool circularArc(const AcGePoint3d& center, double radius, const AcGeVector3d&,
                     const AcGeVector3d& startVector, double sweep) override {
        double start = std::atan2(startVector.y, startVector.x);
        if (!pattern_.empty() || !transforms_.empty()) {
            // Sampled: hatch boundaries are polygons, and a pushed transform may be a mirror.
            const int n = acgeSegmentsForSweep(sweep);
            std::vector<AcGePoint3d> pts;
            for (int i = 0; i <= n; ++i) {
                double a = start + sweep * i / n;
                pts.emplace_back(center.x + radius * std::cos(a), center.y + radius * std::sin(a), 0);
            }
            // acgeSegmentsForSweep's n segments give n + 1 points, both ends included; they are
            // untransformed here because polyline applies the transform.
            return polyline(static_cast<unsigned>(pts.size()), pts.data());
        }
        // A whole turn is written as a circle, since an SVG arc whose ends coincide draws nothing.
        if (acgeIsFullTurn(sweep)) {
            element("<circle cx=\"" + num(center.x) + "\" cy=\"" + num(center.y) + "\" r=\"" + num(radius) +
                    "\"" + style_ + "/>");
            return true;
        }
        // A sweep over π sets the large-arc flag: 3π/2 writes 1, π/2 writes 0.
        AcGePoint2d s(center.x + radius * std::cos(start), center.y + radius * std::sin(start));
        AcGePoint2d e(center.x + radius * std::cos(start + sweep),
                      center.y + radius * std::sin(start + sweep));
        // The page flips y, so the drawing's counter-clockwise is the page's sweep flag 1 in
        // drawing coordinates (the flip is applied to the whole group).
        element("<path d=\"M" + num(s.x) + "," + num(s.y) + " A" + num(radius) + "," + num(radius) + " 0 " +
                (sweep > M_PI ? "1" : "0") + " 1 " + num(e.x) + "," + num(e.y) + "\"" + style_ + "/>");
        return true;
    }
    bool text(const AcGePoint3d& position, const AcGeVector3d&, const AcGeVector3d& direction, double height,
              double widthFactor, double, const char* message) override {
        // The position gets the transform; the direction is used as given.
        AcGePoint2d p = apply(position);
        double deg = std::atan2(direction.y, direction.x) * 180.0 / M_PI;
        // sy is −1 to undo the group's flip so letters stand upright; a y-mirrored text keeps the
        // flip, and an x-mirrored one gets a negated width factor turned 180°.
        double sx = mirroredX_ ? -widthFactor : widthFactor;
        if (mirroredX_)
            deg += 180.0;
        double sy = mirroredY_ ? 1 : -1;
        element("<text transform=\"translate(" + num(p.x) + "," + num(p.y) + ") rotate(" + num(deg) +
                ") scale(" + num(sx) + "," + num(sy) + ")\" font-size=\"" + num(height * 1.4) + "\" fill=\"" +
                color_ + "\" font-family=\"sans-serif\">" + escapeXml(message ? message : "") + "</text>");
        return true;
    }
    // Each push is composed with the ones before, so the top matrix alone maps to drawing
    // coordinates: pushing B inside A stores A·B. A pop with nothing pushed is ignored.
    bool pushModelTransform(const AcGeMatrix3d& xform) override {
        transforms_.push_back(transforms_.empty() ? xform : transforms_.back() * xform);
        return true;
    }
    bool popModelTransform() override {
        if (!transforms_.empty())
            transforms_.pop_back();
        return true;
    }

    // Colour, layer and linetype calls are ignored: all elements of an entity take the style
    // drawingToSvg computed for it.
    void setColor(unsigned short) override {}
    void setLayer(const char*) override {}
    void setLineType(const char*) override {}
    void setLineTypeScale(double) override {}
    void setTextMirroring(bool x, bool y) override {
        mirroredX_ = x;
        mirroredY_ = y;
    }
    // Going from a pattern to none draws the gathered loops as a hatch; a new non-empty pattern
    // starts with no loops.
    void setFillPattern(const char* name) override {
        std::string next = name ? name : "";
        if (!pattern_.empty() && next.empty())
            emitHatch();
        pattern_ = next;
        if (!pattern_.empty())
            loops_.clear();
    }

    void setColorText(const std::string& color) { color_ = color; }
    // The angle is in radians and is added to each family's angle; the scale multiplies its
    // spacing.
    void setHatch(double angle, double scale) {
        hatchAngle_ = angle;
        hatchScale_ = scale;
    }
    const std::string& body() const { return body_; }

private:
    AcGePoint2d apply(const AcGePoint3d& p) const {
        AcGePoint3d q = p;
        if (!transforms_.empty())
            q.transformBy(transforms_.back());
        return {q.x, q.y};
    }
    void element(const std::string& e) { body_ += e + "\n"; }
    void appendBoundary(const std::vector<AcGePoint2d>& pts) {
        // Consecutive edges of one loop join end to start; a jump starts another loop.
        if (loops_.empty() || !loops_.back().back().isEqualTo(pts.front(), tol()))
            loops_.emplace_back();
        auto& loop = loops_.back();
        for (const auto& p : pts)
            if (loop.empty() || !loop.back().isEqualTo(p, tol()))
                loop.push_back(p);
    }
    // Built once, on first use.
    static const AcGeTol& tol() {
        static AcGeTol t = [] {
            AcGeTol x;
            x.setEqualPoint(1e-7);
            return x;
        }();
        return t;
    }
    // The pattern's lines clipped to the loops (even-odd rule).
    void emitHatch() {
        // An unknown pattern or no loops draws nothing, and returns before the loops are cleared.
        const auto* lines = db::findHatchPattern(pattern_);
        if (!lines || loops_.empty())
            return;
        double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
        for (const auto& loop : loops_)
            for (const auto& p : loop) {
                minX = std::min(minX, p.x), minY = std::min(minY, p.y);
                maxX = std::max(maxX, p.x), maxY = std::max(maxY, p.y);
            }
        std::string d;
        for (const auto& family : *lines) {
            double a = family.angleDeg * M_PI / 180.0 + hatchAngle_;
            AcGeVector2d dir(std::cos(a), std::sin(a)), across(-dir.y, dir.x);
            double spacing = family.spacing * hatchScale_;
            if (!(spacing > 0))
                continue;
            // lo and hi are the least and greatest distances of the box corners across the lines,
            // so lines from lo to hi cover the box.
            double lo = 1e300, hi = -1e300;
            for (double x : {minX, maxX})
                for (double y : {minY, maxY}) {
                    double t = AcGeVector2d(x, y).dotProduct(across);
                    lo = std::min(lo, t), hi = std::max(hi, t);
                }
            int count = 0;
            // Lines sit at whole multiples of the spacing from the drawing's origin, at most 20000
            // per family: spacing 2 across distances 3 to 10 gives offsets 4, 6, 8 and 10.
            for (double off = std::ceil(lo / spacing) * spacing; off <= hi && count < 20000;
                 off += spacing, ++count) {
                AcGePoint2d origin = AcGePoint2d(0, 0) + across * off;
                std::vector<double> hits;
                for (const auto& loop : loops_) {
                    for (std::size_t i = 0; i < loop.size(); ++i) {
                        const AcGePoint2d& p = loop[i];
                        const AcGePoint2d& q = loop[(i + 1) % loop.size()];
                        // sp and sq are the signed distances of an edge's ends from the line; ends
                        // on opposite sides, a point on the line counting with the lower side,
                        // give the crossing at fraction t = sp/(sp − sq).
                        double sp = (p - origin).dotProduct(across), sq = (q - origin).dotProduct(across);
                        if ((sp > 0) == (sq > 0))
                            continue;
                        double t = sp / (sp - sq);
                        AcGePoint2d x = p + (q - p) * t;
                        hits.push_back((x - origin).dotProduct(dir));
                    }
                }
                // Sorted crossings pair up as inside spans under the even-odd rule. For the square
                // (0,0),(10,0),(10,10),(0,10) at angle 0 and offset 4, the right edge gives sp −4,
                // sq 6, t 0.4, a crossing at 10, the left edge one at 0; the pair draws (0,4) to
                // (10,4).
                std::sort(hits.begin(), hits.end());
                for (std::size_t i = 0; i + 1 < hits.size(); i += 2) {
                    AcGePoint2d s = origin + dir * hits[i], e = origin + dir * hits[i + 1];
                    d += "M" + num(s.x) + "," + num(s.y) + " L" + num(e.x) + "," + num(e.y) + " ";
                }
            }
        }
        // All the pattern's lines go in one path, in the entity's colour at hatchStroke_ width.
        if (!d.empty())
            element("<path d=\"" + d + "\" stroke=\"" + color_ + "\" stroke-width=\"" + hatchStroke_ +
                    "\" fill=\"none\"/>");
        loops_.clear();
    }

public:
    // The hatch line width as written text, set once by drawingToSvg.
    std::string hatchStroke_;

private:
    std::string style_, color_ = "#000000", pattern_, body_;
    std::vector<std::vector<AcGePoint2d>> loops_;
    std::vector<AcGeMatrix3d> transforms_;
    double hatchAngle_ = 0, hatchScale_ = 1;
    bool mirroredX_ = false, mirroredY_ = false;
};

// Pictures are drawn on white paper.
constexpr unsigned int kBackground = gi::kWhiteBackground;

// A layer's colour number and its linetype's dashes, which its ByLayer entities take.
struct LayerLook {
    unsigned short color = 7;
    std::vector<double> dashes;
};

}  // namespace

std::string drawingToSvg(AcDbDatabase& db, std::string* error) {
    // The flag is per thread and stays set once a number fails, so each call clears it first.
    nonFiniteSeen = false;
    std::string refused;
    // Layers and linetypes, read once.
    std::map<std::string, LayerLook, db::NoCaseLess> layers;
    std::map<std::string, std::vector<double>, db::NoCaseLess> linetypes;
    // Records are opened and closed by hand; a record that fails to open is skipped, and a layer
    // whose linetype fails keeps no dashes, a solid line.
    AcDbLinetypeTable* lt = nullptr;
    if (db.getLinetypeTable(lt, AcDb::kForRead) == Acad::eOk) {
        for (AcDbObjectId id : lt->recordIds()) {
            AcDbLinetypeTableRecord* rec = nullptr;
            if (acdbOpenObject(rec, id, AcDb::kForRead) != Acad::eOk)
                continue;
            linetypes[rec->getName()] = rec->dashes();
            rec->close();
        }
        lt->close();
    }
    AcDbLayerTable* layerTable = nullptr;
    if (db.getLayerTable(layerTable, AcDb::kForRead) == Acad::eOk) {
        for (AcDbObjectId id : layerTable->recordIds()) {
            AcDbLayerTableRecord* rec = nullptr;
            if (acdbOpenObject(rec, id, AcDb::kForRead) != Acad::eOk)
                continue;
            LayerLook look;
            look.color = rec->color().colorIndex();
            AcDbLinetypeTableRecord* ltRec = nullptr;
            if (acdbOpenObject(ltRec, rec->linetypeObjectId(), AcDb::kForRead) == Acad::eOk) {
                look.dashes = ltRec->dashes();
                ltRec->close();
            }
            layers[rec->getName()] = look;
            rec->close();
        }
        layerTable->close();
    }

    AcDbBlockTable* bt = nullptr;
    AcDbBlockTableRecord* ms = nullptr;
    std::vector<AcDbObjectId> ids;
    // If model space cannot be opened, ids stays empty and the picture is the default 0 to 100
    // box.
    if (db.getBlockTable(bt, AcDb::kForRead) == Acad::eOk) {
        if (bt->getAt(ACDB_MODEL_SPACE, ms, AcDb::kForRead) == Acad::eOk) {
            ids = ms->entityIds();
            ms->close();
        }
        bt->close();
    }

    AcDbExtents ext;
    for (AcDbObjectId id : ids) {
        AcDbEntity* e = nullptr;
        if (acdbOpenAcDbEntity(e, id, AcDb::kForRead) != Acad::eOk)
            continue;
        AcDbExtents one;
        if (e->visibility() == AcDb::kVisible && e->getGeomExtents(one) == Acad::eOk)
            ext.addExt(one);
        e->close();
    }
    double minX = ext.isEmpty() ? 0 : ext.minPoint().x, minY = ext.isEmpty() ? 0 : ext.minPoint().y;
    double maxX = ext.isEmpty() ? 100 : ext.maxPoint().x, maxY = ext.isEmpty() ? 100 : ext.maxPoint().y;
    // Example: extents 300 by 120 give size 300, margin 15, stroke 0.5, hatch stroke 0.3, a
    // viewBox of 330 by 150 and width min(1600, max(400, 6600)) = 1600.
    double size = std::max({maxX - minX, maxY - minY, 1e-3});
    double margin = size * 0.05;
    double stroke = size / 600.0;

    SvgSink sink;
    sink.hatchStroke_ = num(stroke * 0.6);
    for (AcDbObjectId id : ids) {
        AcDbEntity* e = nullptr;
        if (acdbOpenAcDbEntity(e, id, AcDb::kForRead) != Acad::eOk)
            continue;
        if (e->visibility() != AcDb::kVisible) {
            e->close();
            continue;
        }
        // operator[]: an unknown layer gets a default look, colour 7 and no dashes.
        const LayerLook& look = layers[e->layer()];
        // 256 (ByLayer) and 0 (ByBlock) both take the layer's colour.
        unsigned short color = e->colorIndex() == 256 || e->colorIndex() == 0 ? look.color : e->colorIndex();
        char rgb[16];
        std::snprintf(rgb, sizeof rgb, "#%06X", gi::colorIndexToRgb(color, kBackground));
        std::vector<double> dashes = look.dashes;
        // Any other linetype name replaces the layer's dashes; an unknown name yields none, a
        // solid line.
        if (e->linetype() != "ByLayer" && e->linetype() != "ByBlock")
            dashes = linetypes[e->linetype()];
        std::string style =
            " stroke=\"" + std::string(rgb) + "\" stroke-width=\"" + num(stroke) + "\" fill=\"none\"";
        if (!dashes.empty()) {
            std::string dash;
            // SVG's dash array alternates dash and gap, so each length is taken unsigned and
            // scaled by the entity's linetype scale: with stroke 0.5, dashes 0.5, −0.25, 0, −0.25
            // at scale 2 give "1,0.5,0.005,0.5".
            for (double d : dashes) {
                double len = std::fabs(d) * e->linetypeScale();
                if (len == 0)
                    len = stroke * 0.01;  // a dot: the round cap draws it
                dash += (dash.empty() ? "" : ",") + num(len);
            }
            style += " stroke-dasharray=\"" + dash + "\" stroke-linecap=\"round\"";
        }
        sink.begin(style);
        sink.setColorText(rgb);
        // Only hatches set angle and scale; other entities leave them as the last hatch set them.
        if (auto* hatch = AcDbHatch::cast(e))
            sink.setHatch(hatch->patternAngle(), hatch->patternScale());
        e->worldDraw(&sink);
        // Only the first entity that wrote a non-finite number is named, with its handle in hex.
        if (nonFiniteSeen && refused.empty()) {
            char handle[24];
            std::snprintf(handle, sizeof handle, "%llX", static_cast<unsigned long long>(id.handle()));
            refused = std::string(e->dxfName()) + " " + handle + " has a value that is not a finite number";
        }
        e->close();
    }

    std::ostringstream svg;
    // With y flipped, the drawing spans −maxY to −minY on the page, so the viewBox starts at −maxY
    // − margin.
    double w = maxX - minX + 2 * margin, h = maxY - minY + 2 * margin;
    // Built before the flag is checked so the header's numbers from the extents are checked too; a
    // flag raised by them alone gives the extents message.
    svg << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"" << num(minX - margin) << " "
        << num(-maxY - margin) << " " << num(w) << " " << num(h) << "\" width=\""
        << num(std::min(1600.0, std::max(400.0, w * 20))) << "\">\n"
        << "<rect x=\"" << num(minX - margin) << "\" y=\"" << num(-maxY - margin) << "\" width=\"" << num(w)
        << "\" height=\"" << num(h) << "\" fill=\"#" << std::hex << std::uppercase << std::setw(6)
        << std::setfill('0') << kBackground << std::dec << "\"/>\n"
        << "<g transform=\"scale(1,-1)\">\n"
        << sink.body() << "</g>\n</svg>\n";
    if (nonFiniteSeen) {
        if (error)
            *error = refused.empty() ? "the drawing's extents are not finite numbers" : refused;
        return {};
    }
    return svg.str();
}

// A written picture always has its header, so an empty result from drawingToSvg means refused; the
// error names the path and the reason, and writeWholeFile reports its own failures into error.
bool writeSvg(AcDbDatabase& db, const std::string& path, std::string& error) {
    std::string why;
    std::string svg = drawingToSvg(db, &why);
    if (svg.empty()) {
        error = "cannot write " + path + ": " + why;
        return false;
    }
    return writeWholeFile(path, svg, &error);
}

}  // namespace mvk
