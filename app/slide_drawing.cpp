/*
 * Converts between drawings and slide vector pictures and checks slides before use. drawingToSlide
 * fits the visible model-space entities into the slide's pixel grid, has the picture layer break
 * each entity into point chains, and turns those into slide line items. The other way, the slide
 * reader's records pass through a StrokeVisitor, which joins short connected lines of one colour
 * into strokes. StrokeCounter only counts those strokes for checkSlide's limit, while
 * StrokeBuilder appends them as lines, polylines and solid hatches for slideToDrawing. Both share
 * the joining rules, so checkSlide's count matches the entities slideToDrawing adds, and each
 * caller calls finish once the records are read.
 */
#include "app/slide_drawing.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "picture/sink.h"
#include "picture/strokes.h"
#include "platform/db/database.h"
#include "platform/db/entities.h"
#include "platform/db/opened.h"
#include "platform/db/tables.h"

namespace mvk {

namespace {

// For a 200 by 100 slide this is 0.04 × 100 = 4 pixels.
constexpr double kMarginShare = 0.04;  // of the slide's smaller side, on every side
// Divided by the scale it becomes drawing units: at 1.91 pixels per unit a chord may stray about
// 0.39 units from its curve.
constexpr double kChordPixels = 0.75;  // the largest distance of a chord from its curve

// One chain of points in drawing units, with the slide colour of the entity it came from;
// consecutive points become slide lines.
struct Stroke {
    int colour = 7;
    std::vector<AcGePoint2d> points;
};

// Returns an empty list when the block table or model space cannot be opened, so drawingToSlide
// then reports nothing to show.
std::vector<AcDbObjectId> modelSpaceIds(AcDbDatabase& db) {
    db::Opened<AcDbBlockTable> table;
    db::Opened<AcDbBlockTableRecord> modelSpace;
    if (db.getBlockTable(table.receive(), AcDb::kForRead) != Acad::eOk ||
        table->getAt(ACDB_MODEL_SPACE, modelSpace.receive(), AcDb::kForRead) != Acad::eOk)
        return {};
    return modelSpace->entityIds();
}

// Colour 256 is ByLayer: the layer's colour from the styles, or 7 when the layer is not among
// them. Any result outside 1 to 16, such as 0 or a layer colour of 30, becomes 7.
int slideColour(const AcDbEntity& entity, const picture::Styles& styles) {
    int colour = entity.colorIndex();
    if (colour == 256) {
        auto layer = styles.layers.find(entity.layer());
        colour = layer != styles.layers.end() ? layer->second.color : 7;
    }
    return colour >= 1 && colour <= 16 ? colour : 7;
}

}  // namespace

bool drawingToSlide(AcDbDatabase& db, int width, int height, slide::Slide& slide, std::string& error) {
    if (width < 16 || height < 16 || width > 32767 || height > 32767) {
        error = "a slide is 16 to 32767 pixels wide and high";
        return false;
    }
    // The ids are walked twice: first for the extents that set the scale, then for the strokes,
    // whose chord tolerance needs that scale.
    const std::vector<AcDbObjectId> ids = modelSpaceIds(db);
    AcDbExtents extents;
    for (AcDbObjectId id : ids) {
        db::Opened<AcDbEntity> entity(id, AcDb::kForRead);
        AcDbExtents one;
        if (entity && entity->visibility() == AcDb::kVisible && entity->getGeomExtents(one) == Acad::eOk)
            extents.addExt(one);
    }
    if (extents.isEmpty()) {
        error = "the drawing has nothing to show";
        return false;
    }
    // Example: a 200 by 100 slide over extents 100 by 10 units gives margin 4 and scale
    // min(191/100, 91/10) = 1.91 pixels per unit. The 1e-9 floor on the spans keeps a single point
    // or a straight horizontal line from dividing by zero.
    const double margin = kMarginShare * std::min(width, height);
    const AcGePoint3d low = extents.minPoint(), high = extents.maxPoint();
    const double spanX = std::max(high.x - low.x, 1e-9), spanY = std::max(high.y - low.y, 1e-9);
    const double scale = std::min((width - 1 - 2 * margin) / spanX, (height - 1 - 2 * margin) / spanY);
    // Extents holding an infinity or NaN make the spans or the quotient non-finite and end up
    // here.
    if (!std::isfinite(scale) || scale <= 0) {
        error = "the drawing's extents are not finite numbers";
        return false;
    }
    // The extents' centre goes to the slide's centre, so the margin is exact on the tighter axis
    // and larger on the other.
    const double midX = (low.x + high.x) / 2, midY = (low.y + high.y) / 2;

    const picture::Styles styles = picture::Styles::of(db);
    std::vector<Stroke> strokes;
    for (AcDbObjectId id : ids) {
        db::Opened<AcDbEntity> entity(id, AcDb::kForRead);
        if (!entity || entity->visibility() != AcDb::kVisible)
            continue;
        // Each entity draws into a Picture of its own, so an error can be put down to that entity
        // and its colour given to its strokes.
        picture::Picture one;
        picture::PictureSink sink(one, styles);
        sink.drawEntity(*entity);
        if (!one.error.empty()) {
            error = entity->dxfName() + std::string(" has a value that is not a finite number");
            return false;
        }
        const int colour = slideColour(*entity, styles);
        for (const picture::Primitive& item : one.items) {
            std::vector<std::vector<AcGePoint2d>> lines;
            picture::strokes(item, one.pens[static_cast<std::size_t>(item.pen)], kChordPixels / scale, lines);
            for (auto& line : lines)
                strokes.push_back(Stroke{colour, std::move(line)});
        }
    }

    // The slide is reset only here, so on the earlier false returns it stays as the caller passed
    // it.
    slide = slide::Slide{};
    slide.width = width;
    slide.height = height;
    slide.aspectRatio = static_cast<double>(width) / height;
    // No y flip is made. With the numbers above, a point 50 units right of the centre gives x =
    // 100 + 50 × 1.91 = 195.5, rounded to 196; clamping keeps edge rounding within 0..width and
    // 0..height.
    auto toSlide = [&](const AcGePoint2d& p) {
        const double x = width / 2.0 + (p.x - midX) * scale, y = height / 2.0 + (p.y - midY) * scale;
        return slide::Point{static_cast<int>(std::clamp(std::lround(x), 0L, static_cast<long>(width))),
                            static_cast<int>(std::clamp(std::lround(y), 0L, static_cast<long>(height)))};
    };
    for (const Stroke& stroke : strokes) {
        if (stroke.points.empty())
            continue;
        slide::Point from = toSlide(stroke.points[0]);
        // Records whether any segment of at least a pixel came out of this stroke.
        bool drawn = false;
        for (std::size_t i = 1; i < stroke.points.size(); ++i) {
            const slide::Point to = toSlide(stroke.points[i]);
            if (to == from)
                continue;  // shorter than a pixel: the next point goes on from here
            slide.items.push_back(slide::Item{slide::Item::Kind::Line, stroke.colour, {from, to}});
            from = to;
            drawn = true;
        }
        // A dot, or a stroke within one pixel, is still seen.
        if (!drawn)
            slide.items.push_back(slide::Item{slide::Item::Kind::Line, stroke.colour, {from, from}});
    }
    return true;
}

namespace {

// A slide's lines as a drawing holds them: a short line (127 pixels or less either way, as the
// short vector records hold) that starts where the last one ended, in the same colour, goes on as
// the next vertex of the same stroke, up to kStrokeVertices vertices; any other line starts a
// stroke. A chain of short vectors, the usual form of a slide's curves, is then a few polylines,
// not as many entities as it has vectors. Long lines and long chains stay apart because the raster
// back-end's cost for one polyline whose long segments cross each other grows faster than its
// length. Each fill is a stroke of its own, its closed outline. Colour 0 is the background of a
// slide and draws nothing.
constexpr int kStrokeVertices = 32;
constexpr int kShortLine = 127;

// Holds the joining rules above and leaves what a stroke becomes to subclasses: start opens a
// stroke with two points, extend adds one, endStroke closes it, polygon takes a fill. A stroke is
// ended before a fill, before another stroke starts, and by the caller's finish after the last
// record.
class StrokeVisitor : public slide::Visitor {
public:
    void line(slide::Point from, slide::Point to, int colour) override {
        // A colour-0 line returns before end_ is set, so it neither ends nor moves the stroke
        // under way.
        if (colour == 0)
            return;
        const bool isShort = std::abs(to.x - from.x) <= kShortLine && std::abs(to.y - from.y) <= kShortLine;
        // Example: (0,0)-(5,5) then (5,5)-(9,5), both colour 3, make one stroke of three vertices;
        // a next line from (9,5) in colour 4, or 200 pixels long, starts another.
        if (open_ && isShort && colour == colour_ && from == end_ && vertices_ < kStrokeVertices) {
            ++vertices_;
            extend(to);
        } else {
            finish();
            open_ = true;
            colour_ = colour;
            // A stroke starts at two vertices, so with the cap of 32 it holds at most 31 lines.
            vertices_ = 2;
            start(from, to, colour);
        }
        end_ = to;
    }
    void fill(const slide::Point* vertices, int count, int colour) override {
        if (colour == 0 || count <= 0)
            return;
        // The open stroke is ended first so entities keep the records' order.
        finish();
        polygon(vertices, count, colour);
    }
    // Ends the stroke under way; called when the records have been read.
    void finish() {
        if (open_) {
            open_ = false;
            endStroke(colour_);
        }
    }

protected:
    virtual void start(slide::Point from, slide::Point to, int colour) = 0;
    virtual void extend(slide::Point to) = 0;
    virtual void endStroke(int colour) = 0;
    virtual void polygon(const slide::Point* vertices, int count, int colour) = 0;

private:
    bool open_ = false;
    int colour_ = 0, vertices_ = 0;
    slide::Point end_;
};

// Counts one stroke per start and one per fill, the points at which StrokeBuilder makes an entity,
// keeping no points.
class StrokeCounter : public StrokeVisitor {
public:
    std::uint64_t strokes = 0;

protected:
    void start(slide::Point, slide::Point, int) override { ++strokes; }
    void extend(slide::Point) override {}
    void endStroke(int) override {}
    void polygon(const slide::Point*, int, int) override { ++strokes; }
};

// Gathers each stroke's points and appends it at its end, growing extents with every point taken;
// modelSpace must stay open for write for the builder's life.
class StrokeBuilder : public StrokeVisitor {
public:
    explicit StrokeBuilder(AcDbBlockTableRecord& modelSpace) : modelSpace_(modelSpace) {}
    bool failed = false;
    SlideExtents extents;

protected:
    void start(slide::Point from, slide::Point to, int) override {
        points_.assign({from, to});
        extents.add(from);
        extents.add(to);
    }
    void extend(slide::Point to) override {
        points_.push_back(to);
        extents.add(to);
    }
    void endStroke(int colour) override {
        // Two points become an AcDbLine, more an open polyline, at z 0 in slide pixels.
        if (points_.size() == 2)
            append(new AcDbLine(AcGePoint3d(points_[0].x, points_[0].y, 0),
                                AcGePoint3d(points_[1].x, points_[1].y, 0)),
                   colour);
        else
            append(polyline(points_.data(), points_.size(), false), colour);
    }
    void polygon(const slide::Point* vertices, int count, int colour) override {
        for (int i = 0; i < count; ++i)
            extents.add(vertices[i]);
        // A filled polygon: a solid hatch of its outline. One whose vertices all fall on one
        // point bounds no area and is kept as its outline, a dot.
        std::unique_ptr<AcDbPolyline> outline(polyline(vertices, static_cast<std::size_t>(count), true));
        std::vector<AcDbHatch::Edge> edges;
        auto hatch = std::make_unique<AcDbHatch>();
        // If any step fails, from the outline's edges to evaluating the hatch, the hatch is
        // deleted with its unique_ptr and the closed outline is appended instead.
        if (AcDbHatch::polylineEdges(*outline, edges) &&
            hatch->setPattern(AcDbHatch::kPreDefined, db::kSolidHatchPattern) == Acad::eOk &&
            hatch->appendLoopEdges(AcDbHatch::kExternal, std::move(edges)) == Acad::eOk &&
            hatch->evaluateHatch() == Acad::eOk)
            append(hatch.release(), colour);
        else
            append(outline.release(), colour);
    }

private:
    // Returns a new polyline the caller owns, one vertex per point in order, repeats included.
    static AcDbPolyline* polyline(const slide::Point* points, std::size_t count, bool closed) {
        auto* outline = new AcDbPolyline(static_cast<unsigned>(count));
        for (std::size_t i = 0; i < count; ++i)
            outline->addVertexAt(outline->numVerts(), AcGePoint2d(points[i].x, points[i].y));
        outline->setClosed(closed);
        return outline;
    }
    // Takes ownership: the entity is deleted when an earlier append failed or this one fails,
    // otherwise the drawing holds it. After the first failure every later entity is dropped.
    void append(AcDbEntity* entity, int colour) {
        if (failed) {
            delete entity;
            return;
        }
        entity->setColorIndex(static_cast<unsigned short>(colour));
        if (modelSpace_.appendAcDbEntity(entity) != Acad::eOk) {
            delete entity;
            failed = true;
            return;
        }
        const db::Opened<AcDbEntity> appended(entity);  // the drawing's now; closed here
    }
    AcDbBlockTableRecord& modelSpace_;
    std::vector<slide::Point> points_;
};

}  // namespace

// The first point sets both corners; low and high mean nothing while empty is true.
void SlideExtents::add(slide::Point p) {
    if (empty) {
        low = high = p;
        empty = false;
        return;
    }
    low = {std::min(low.x, p.x), std::min(low.y, p.y)};
    high = {std::max(high.x, p.x), std::max(high.y, p.y)};
}

SlideCheck checkSlide(slide::ByteSource& source, const slide::Place& place, SlideFacts& facts) {
    // The slice keeps every read within the place, so a slide of a library cannot read into the
    // next.
    slide::SliceSource bytes(source, place.begin, place.end);
    std::uint8_t identification[slide::kSlideIdentification.size()];
    if (!bytes.read(identification, sizeof identification) ||
        std::memcmp(identification, slide::kSlideIdentification.data(), sizeof identification) != 0)
        return {SlideCheck::Verdict::NotSlide, "it does not start with a slide's identification text"};
    // Back to the first byte so readHeader reads the header from its start.
    bytes.seek(place.begin);
    if (!slide::readHeader(bytes, facts.header))
        return {SlideCheck::Verdict::Damaged, "the slide's header is cut short"};
    // The counter keeps no points, so even a large slide is sized with little memory.
    StrokeCounter counter;
    const slide::ReadEnd end = slide::readRecords(bytes, facts.header, counter);
    counter.finish();
    if (end == slide::ReadEnd::TooLarge)
        return {SlideCheck::Verdict::TooLarge,
                "it draws more than " + std::to_string(slide::kMaxSlidePoints) + " points"};
    if (end == slide::ReadEnd::Truncated)
        return {SlideCheck::Verdict::Damaged, place.end < source.size()
                                                  ? "the slide runs into the next one before its end record"
                                                  : "the slide ends before its end record"};
    if (counter.strokes > kMaxSlideStrokes)
        return {SlideCheck::Verdict::TooLarge, "its lines and fills make more than " +
                                                   std::to_string(kMaxSlideStrokes) + " separate strokes"};
    // The position is past the end record, so length runs from the first byte through it.
    // facts.header stays filled on the refusals after the header read.
    facts.length = bytes.position() - place.begin;
    facts.strokes = counter.strokes;
    return {};
}

bool slideToDrawing(slide::ByteSource& source, const slide::Place& place, AcDbDatabase& db,
                    SlideExtents& extents, std::string& error) {
    db::Opened<AcDbBlockTable> table;
    db::Opened<AcDbBlockTableRecord> modelSpace;
    // Model space stays open for write, through table and modelSpace, until return, after the
    // builder's last append.
    if (db.getBlockTable(table.receive(), AcDb::kForRead) != Acad::eOk ||
        table->getAt(ACDB_MODEL_SPACE, modelSpace.receive(), AcDb::kForWrite) != Acad::eOk) {
        error = "the drawing's model space cannot be written";
        return false;
    }
    slide::SliceSource bytes(source, place.begin, place.end);
    slide::Header header;
    StrokeBuilder builder(*modelSpace);
    const bool read = slide::readHeader(bytes, header) &&
                      slide::readRecords(bytes, header, builder) == slide::ReadEnd::EndRecord;
    // Runs even after a failed read, so the stroke under way is appended too; entities already
    // appended stay in the drawing whatever the result.
    builder.finish();
    // An append failure is reported ahead of a read failure, and extents is set only on success.
    if (builder.failed) {
        error = "a slide's line cannot be added to the drawing";
        return false;
    }
    if (!read) {
        error = "the slide cannot be read whole";
        return false;
    }
    extents = builder.extents;
    return true;
}

}  // namespace mvk
