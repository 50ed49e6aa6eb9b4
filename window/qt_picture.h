// The picture layer's QPainter back-end (the window's view, PNG and PDF pictures).
#pragma once

#include <QImage>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QTransform>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "picture/sink.h"
#include "picture/strokes.h"
#include "picture/view_transform.h"
#include "window/window_api.h"

class QPainter;
class AcDbDatabase;

namespace mvk::qt {

// The picture layer's view transform in Qt's points.
struct ViewTransform : picture::ViewTransform {
    ViewTransform() = default;
    ViewTransform(const picture::ViewTransform& t)
        : picture::ViewTransform(t) {}  // NOLINT: the same transform
    QPointF toPixel(const AcGePoint2d& p) const {
        const AcGePoint2d q = picture::ViewTransform::toPixel(p);
        return {q.x, q.y};
    }
    AcGePoint2d toDrawing(const QPointF& p) const { return picture::ViewTransform::toDrawing(p.x(), p.y()); }
    static ViewTransform fit(const picture::Picture& picture, double width, double height) {
        return picture::ViewTransform::fit(picture, width, height);
    }
};

// Draws the picture's primitives (not its background): curves as chords within half a pixel,
// dashes in drawing units, fills filled, texts in the drawing's fonts (NanumGothic when
// installed).
void paintPicture(QPainter& painter, const picture::Picture& picture, const ViewTransform& view,
                  double lineWidth = 1.0);

// A picture's primitives as the lines a painter draws, in drawing units: curves cut into chords
// within a tolerance, dashes cut out. Tessellating and dashing cost more than painting, and
// neither depends on where the view is, only on how fine the chords must be, so a view keeps
// this while it pans, and while it zooms within a factor of two.
class StrokedPicture {
public:
    // The chords within `tolerance` drawing units. With `earlier`, strokes of an earlier picture
    // of the same lineage at the same tolerance: an entity unchanged since (its handle and
    // stamp) takes its strokes from there instead of being cut again.
    StrokedPicture(const picture::Picture& picture, double tolerance,
                   const StrokedPicture* earlier = nullptr);
    double tolerance() const { return tolerance_; }
    // The same picture's strokes at another tolerance (a zoom past their band): what is the same
    // at both is kept, curves and what turns between a dot and lines are cut again as they are
    // painted.
    void setTolerance(double tolerance);
    // Paints the lines and texts that may show within `area` (pixels of the view; a null area
    // for all of them); the painter's clip, if any, is the caller's. Lines are lineWidth pixels
    // wide, or hairlines (one pixel at any scale) for 0. What shows and is not cut yet is cut
    // first.
    void paint(QPainter& painter, const ViewTransform& view, const QRectF& area, double lineWidth = 1.0);
    // Paints what shows in a view of `size` pixels in hairlines. When the whole drawing shows,
    // a path a colour and weight (one painter call for each instead of one a line), made once;
    // when the view shows a part of it, only what lies in that part.
    void paintAll(QPainter& painter, const ViewTransform& view, QSizeF size);
    // The entries that may show within the drawing's rectangle, in the picture's order.
    void entriesWithin(double minX, double minY, double maxX, double maxY,
                       std::vector<std::uint32_t>& out) const;
    std::size_t entryCount() const { return entries_.size(); }
    // How many entries are still to be cut (curves and hatches not painted since the strokes
    // were made or their tolerance changed).
    std::size_t uncutCount() const { return staleCount_; }
    // Where these strokes differ from the earlier ones they were made from, in drawing units:
    // the old and new places of what changed. Not known when they were not made from earlier
    // ones (or something changed that has no bounds).
    struct Change {
        bool known = false;
        bool none = true;  // nothing changed
        double minX = 0, minY = 0, maxX = 0, maxY = 0;
    };
    const Change& change() const { return change_; }
    // What a text too small to read is drawn as: a line in drawing units, for texts of `size`
    // (the height of a line of it) times the scale in pixels.
    struct TextLine {
        AcGePoint2d from, to;
        double size = 0;
    };
    static TextLine textLineOf(const picture::Text& text);

private:
    struct Run {
        int pen = 0;
        std::size_t first = 0, count = 0;  // points_[first, first + count)
        double minX = 0, minY = 0, maxX = 0, maxY = 0;
    };
    // A filled area: its loops as one path in drawing units (filled by the even-odd rule).
    struct Area {
        QPainterPath path;
        double minX = 0, minY = 0, maxX = 0, maxY = 0;
        std::uint32_t entry = 0;  // whose it is
    };
    // In the order of the picture's items; a text is a run of no points naming its item, a fill
    // names its area.
    struct Entry {
        std::size_t item = 0;
        std::size_t firstRun = 0, runCount = 0;
        int area = -1;
        int arc = -1;    // a curve's ends in arcEnds_, once it was cut
        int pieces = 0;  // the chords a curve was last cut into (0: its dot alone)
        // The change of tolerance its cut was last looked at for (a curve's or a hatch's).
        std::uint32_t checked = 0;
        // What it covers, in drawing units (a text: as far as it may reach).
        double minX = 0, minY = 0, maxX = 0, maxY = 0;
        bool text = false;
        // Its lines are still to be cut at the strokes' tolerance (a curve or a hatch, whose
        // box is that of its geometry).
        bool stale = false;
        bool curve = false;  // a circle or an arc
        bool hatch = false;
        bool dashed = false;   // its pen has a dash pattern
        bool outline = false;  // a hatch cut as its outline
        // A curve cut as that point alone, having been within a pixel when it was cut.
        bool onlyDot = false;
        // Whether it draws anything: a fill, a text, or lines.
        bool empty() const { return area < 0 && runCount == 0 && !text && !stale; }
    };
    // Entries by where they lie: a grid of cells over the drawing's extents, each listing the
    // entries that overlap it, so that a view of a part of a large drawing (and a pan's strips)
    // looks only at what lies there. An entry over many cells, or of no finite extent, is in
    // `everywhere` instead.
    struct Grid {
        double minX = 0, minY = 0, cellW = 1, cellH = 1;
        int columns = 0, rows = 0;
        std::vector<std::uint32_t> start;  // cell c's entries: entries[start[c], start[c + 1])
        std::vector<std::uint32_t> entries;
        std::vector<std::uint32_t> everywhere;
    };
    void strokeItem(std::size_t index);
    // The box of a curve's or a hatch's geometry, which holds its lines at any tolerance; false
    // for other primitives. An arc's ends, when known, spare working them out again.
    static bool boundsOf(const picture::Primitive& item, const picture::ArcEnds* ends, double& minX,
                         double& minY, double& maxX, double& maxY);
    // Cuts the entry's lines at the tolerance, after the runs there are.
    void cutLines(Entry& entry);
    // A curve's ends, made the first time it is cut.
    const picture::ArcEnds& endsOf(Entry& entry, const picture::Primitive& item);
    // Cuts the entries to be cut among `which` (null: all of them).
    void freshen(const std::vector<std::uint32_t>* which);
    // Drops the points of runs no entry uses any more.
    void compact();
    bool entryHoldsAt(const Entry& entry, double tolerance) const;
    // Level of detail: a run no longer than a pixel at the largest scale the strokes serve
    // (twice the tolerance) is a dot there, and so is a whole entity of several runs within a
    // pixel (a small part, far out); drawn as one it costs a point instead of lines. Their points
    // are kept, so that another tolerance only tells them again.
    bool withinAPixel(double minX, double minY, double maxX, double maxY) const;
    // Drawn as its first point.
    bool isDot(const Run& run) const { return withinAPixel(run.minX, run.minY, run.maxX, run.maxY); }
    // Drawn as the first point of its first run.
    bool isDot(const Entry& entry) const {
        return entry.runCount > 1 && withinAPixel(entry.minX, entry.minY, entry.maxX, entry.maxY);
    }
    // How many of the entry's runs are drawn (one where it is a dot), and whether the run is
    // drawn as its first point (a dot, or a line of one point).
    std::size_t runsDrawn(const Entry& entry) const;
    bool drawnAsPoint(const Entry& entry, const Run& run) const;
    // Whether the strokes of entries [first, first + count), none of them a curve, are what
    // stroking them at `tolerance` would make.
    bool strokesHoldAt(std::size_t first, std::size_t count, double tolerance) const;
    // Widens `change` by what the entry covers (its own picture's entry).
    void noteChangeOf(const Entry& entry, Change& change) const;
    void noteChange(const Entry& entry) { noteChangeOf(entry, change_); }
    // Copies the entries of `count` items from `earlier`, from its item `from` on.
    void copyEntries(const StrokedPicture& earlier, std::size_t from, std::size_t count);
    void buildGrid();
    void paintEntry(QPainter& painter, const Entry& entry, const ViewTransform& view, double lineWidth,
                    int& current, QPolygonF& polygon) const;
    void paintArea(QPainter& painter, const Area& area, const picture::Pen& pen,
                   const QTransform& toPixels) const;
    // Whether lines lineWidth pixels wide would cover an image more than kMaxInkCover times.
    bool tooMuchInk(const QPainter& painter, const ViewTransform& view, double lineWidth) const;
    static constexpr double kMaxInkCover = 4.0;
    const picture::Picture& picture_;
    double tolerance_;
    std::vector<AcGePoint2d> points_;
    picture::Polylines cut_;  // what an entry is cut into, before it joins points_
    std::vector<Run> runs_;
    std::vector<picture::ArcEnds> arcEnds_;
    std::size_t staleCount_ = 0;    // entries still to be cut
    std::size_t unusedPoints_ = 0;  // points of runs of entries cut again since
    std::size_t outOfOrder_ = 0;    // points cut after the others, out of the entries' order
    std::vector<Area> areas_;
    std::vector<Entry> entries_;
    std::vector<std::uint32_t> curvesAndHatches_;  // the entries cut anew at another tolerance
    // Counts the changes of tolerance; whether every curve and hatch was looked at since the last.
    std::uint32_t epoch_ = 0;
    bool curvesLookedAt_ = true;
    // Whether the entry, a curve or a hatch, is to be cut (again) at this tolerance.
    bool lookAgain(Entry& entry);
    Grid grid_;
    // The picture's entities (handle, stamp, items) and lineage, for the strokes made after these.
    std::vector<picture::EntityItems> entities_;
    std::uint64_t lineage_ = 0;
    Change change_;
    // The entries of texts, and the line each is drawn as when too small to read.
    std::vector<std::uint32_t> texts_;
    std::vector<TextLine> textLines_;
    mutable std::vector<std::uint32_t> seen_;  // per entry: the last lookup that found it
    mutable std::uint32_t lookup_ = 0;
    double minX_ = 0, minY_ = 0, maxX_ = 0, maxY_ = 0;  // of every finite entry
    bool hasExtents_ = false;
    // The lines and dots a frame of paintAll draws: one stroke a colour and weight, so that a
    // frame makes one painter call for each instead of one a line.
    struct Stroke {
        int pen = 0;        // one of the pens of its colour and weight
        QPainterPath path;  // made when first painted through the painter
        std::vector<AcGePoint2d> dots;
    };
    struct Gathered {
        std::vector<Stroke> strokes;
        std::vector<std::uint32_t> lines;  // the runs of lines, in the entries' order
        bool made = false;                 // gathered since the runs last changed
        bool pathsMade = false;
        // The lines' points, less one a line: how many line pieces a frame of them draws; and
        // their mean reach in drawing units.
        std::size_t pieces = 0;
        double meanSpan = 0;
    };
    // Gathers the lines and dots of the entries `which` (null: all of them).
    void gather(const std::vector<std::uint32_t>* which, Gathered& out);
    // Of the whole drawing, kept while its runs do not change; of the part a frame shows.
    Gathered whole_, part_;
    // Per pen of the picture, its stroke, and per stroke the first of its pens; made with the
    // first gathering.
    std::vector<std::uint32_t> strokeOfPen_;
    std::vector<int> penOfStroke_;
    std::vector<std::uint32_t> shownEntries_;  // the entries in the part a frame shows
    // The fewest pixels the lines reach on average that are drawn antialiased.
    static constexpr double kSmallestBlendedSpan = 3.0;
    // Per pixel of the view: the last frame's pen that put a dot there.
    std::vector<std::uint32_t> dotPixels_;
    std::uint32_t dotStamp_ = 0;
};

// A view's frames: the drawing painted once into an image, kept while neither the drawing nor
// the view changes, and the preview painted over a copy of it at every frame (a drag repaints
// only what moves).
//
// A pan moves the image by whole pixels and paints only the strips it uncovers; a zoom paints
// the drawing anew from its strokes, kept while the scale stays within a factor of two. A change
// of the drawing keeps the strokes of what did not change, and when the view stands and the
// change is small, paints again only where the changed entities were and are.
class FrameRenderer {
public:
    FrameRenderer();
    ~FrameRenderer();
    FrameRenderer(const FrameRenderer&) = delete;
    FrameRenderer& operator=(const FrameRenderer&) = delete;

    // Paints one frame of `size` pixels; `version` changes whenever the drawing's picture does
    // (the picture must stay alive and unchanged while its version does).
    void render(QPainter& painter, QSize size, const picture::Picture& drawing, long version,
                const ViewTransform& view, const picture::Picture* preview);
    // The next frame paints the drawing anew, from its primitives.
    void invalidate();

private:
    // sameView: the image holds the last frame of the drawing at this view.
    void paintDrawing(const picture::Picture& drawing, const ViewTransform& view, bool sameView);

    QImage cache_, spare_;
    bool valid_ = false;
    long version_ = 0;
    ViewTransform view_;
    std::unique_ptr<StrokedPicture> strokes_;
    long strokesVersion_ = 0;
};

// The size of a raster picture of the drawing: width x height, one of them 0 to keep the
// drawing's proportions (both 0: 1600 pixels wide).
void rasterSize(const picture::Picture& picture, int& width, int& height);

// PNG or PDF by the extension; whole or not at all. False and why when it cannot.
bool writePicture(AcDbDatabase& db, const std::string& path, int width, int height, std::string& error);

// A catalogue sheet: pageCount A4 landscape pages, each with its title, its views side by side at
// one scale and its figures; whole or not at all.
bool writeSheet(const std::string& path, int pageCount, SheetPageFunction page, void* context,
                std::string& error);

}  // namespace mvk::qt
