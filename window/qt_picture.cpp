#include "window/qt_picture.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QIODevice>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "picture/png_encoder.h"
#include "picture/strokes.h"
#include "platform/gi/color_palette.h"
#include "platform/gi/raster_line.h"
#include "platform/win/text.h"
#include "platform/win/whole_file.h"

namespace mvk::qt {

namespace {

// Pictures need Qt's font machinery, which needs an application object: batch work gets one
// that draws offscreen, without a display.
void ensureGuiApplication() {
    if (QCoreApplication::instance())
        return;
    // Batch work has no session: Qt's note that XDG_RUNTIME_DIR is not set says nothing to the
    // user. Everything else Qt says still goes to standard error.
    static QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& message) {
            if (message.startsWith("QStandardPaths: XDG_RUNTIME_DIR"))
                return;
            if (previous)
                previous(type, context, message);
            else
                std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
        });
    static int argc = 3;
    static char arg0[] = "morvek", arg1[] = "-platform", arg2[] = "offscreen";
    static char* argv[] = {arg0, arg1, arg2, nullptr};
    static QGuiApplication* app = new QGuiApplication(argc, argv);
    (void)app;
}

QColor toColor(unsigned rgb) {
    return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

// A device that streams what it is given into a file replaced whole (the PDF of a whole
// catalogue is not held in memory).
class WholeFileDevice : public QIODevice {
public:
    explicit WholeFileDevice(WholeFileWriter& out) : out_(out) {}
    const std::string& error() const { return error_; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override {
        if (!error_.empty() || !out_.write(data, static_cast<std::size_t>(size), &error_))
            return -1;
        return size;
    }

private:
    WholeFileWriter& out_;
    std::string error_;
};

// Dimension lines as drawing offices draw them, in paper millimetres whatever the scale: the
// dimension line 8 mm off the outline, extension lines from 1 mm off it to 2 mm past the
// dimension line, closed arrowheads 3 mm long, and 3.5 mm text over the line.
constexpr double kDimensionOffset = 8, kExtensionGap = 1, kExtensionPast = 2, kArrowLength = 3,
                 kArrowWidth = 1, kDimensionText = 3.5;
// The room a view's dimension lines take beyond its outline, on each side.
constexpr double kDimensionRoom = kDimensionOffset + 1 + kDimensionText * 1.5;

QPointF unit(const QPointF& v) {
    const double length = std::hypot(v.x(), v.y());
    return length > 0 ? v / length : QPointF(1, 0);
}

// An arrowhead with its tip at `tip`, pointing along `direction` (unit).
void paintArrow(QPainter& painter, const QPointF& tip, const QPointF& direction, double mm) {
    const QPointF back = tip - direction * (kArrowLength * mm);
    const QPointF across(-direction.y() * kArrowWidth / 2 * mm, direction.x() * kArrowWidth / 2 * mm);
    painter.drawPolygon(QPolygonF({tip, back + across, back - across}));
}

// A dimension line from a to b with its arrows on both: inside between them where there is room
// for both arrows, else outside, pointing in, the line run on past each end.
void paintArrowPair(QPainter& painter, const QPointF& a, const QPointF& b, double mm) {
    const QPointF along = unit(b - a);
    const double length = std::hypot(b.x() - a.x(), b.y() - a.y());
    if (length >= (2 * kArrowLength + 1) * mm) {
        painter.drawLine(a, b);
        paintArrow(painter, a, -along, mm);
        paintArrow(painter, b, along, mm);
        return;
    }
    const QPointF past = along * ((kArrowLength + 2) * mm);
    painter.drawLine(a - past, b + past);
    paintArrow(painter, a, along, mm);
    paintArrow(painter, b, -along, mm);
}

// `text` centred at `at` along `direction`, turned the way that reads from the bottom or the
// right of the page, its baseline `lift` millimetres off the line toward `away` (unit).
void paintDimensionText(QPainter& painter, const QString& text, const QPointF& at, QPointF direction,
                        const QPointF& away, double mm) {
    if (direction.x() < -1e-9 || (std::fabs(direction.x()) <= 1e-9 && direction.y() > 0))
        direction = -direction;
    painter.save();
    painter.translate(at);
    painter.rotate(std::atan2(direction.y(), direction.x()) * 180.0 / M_PI);
    const QFontMetricsF metrics(painter.font());
    const double width = metrics.horizontalAdvance(text);
    // Over the line is toward -y in the turned frame; the text goes to whichever side is away.
    const QPointF normal(-direction.y(), direction.x());  // +y of the turned frame, in page terms
    const bool above = QPointF::dotProduct(normal, away) < 0;
    const double baseline = above ? -1.0 * mm : 1.0 * mm + metrics.ascent();
    painter.drawText(QPointF(-width / 2, baseline), text);
    painter.restore();
}

void paintDimensions(QPainter& painter, const std::vector<picture::Dimension>& dimensions,
                     const ViewTransform& view, const QRectF& outline, double mm) {
    painter.save();
    QPen pen(Qt::black, 0.25 * mm);
    pen.setCapStyle(Qt::FlatCap);
    painter.setPen(pen);
    painter.setBrush(Qt::black);
    QFont font("sans-serif");
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(kDimensionText * mm))));
    painter.setFont(font);
    for (const picture::Dimension& d : dimensions) {
        const QPointF a = view.toPixel(d.from), b = view.toPixel(d.to);
        const QString text = QString::fromUtf8(d.text.c_str());
        if (d.diameter) {
            // Arrows on the circle from inside, and a leader on from the upper end out of the
            // view to a shoulder the text stands on.
            const QPointF along = unit(b - a);
            paintArrowPair(painter, a, b, mm);
            double reach = 0;  // how far along the leader runs before it leaves the view
            while (outline.contains(b + along * reach) && reach < 1e6)
                reach += mm;
            const QPointF elbow = b + along * (reach + 2 * mm);
            const QPointF side(along.x() >= 0 ? 1 : -1, 0);
            const double width = QFontMetricsF(font).horizontalAdvance(text);
            const QPointF end = elbow + side * (width + 2 * mm);
            painter.drawLine(b, elbow);
            painter.drawLine(elbow, end);
            paintDimensionText(painter, text, (elbow + end) / 2, side, QPointF(0, -1), mm);
            continue;
        }
        const QPointF out = unit(QPointF(d.outward.x, -d.outward.y));
        const QPointF from = a + out * (kDimensionOffset * mm), to = b + out * (kDimensionOffset * mm);
        painter.drawLine(a + out * (kExtensionGap * mm), from + out * (kExtensionPast * mm));
        painter.drawLine(b + out * (kExtensionGap * mm), to + out * (kExtensionPast * mm));
        paintArrowPair(painter, from, to, mm);
        const QPointF along = unit(to - from);
        paintDimensionText(painter, text, (from + to) / 2, along, out, mm);
    }
    painter.restore();
}

// One page of the sheet in the painter's viewport: the title and what it is, the views side by
// side at one scale (so that they read as one part), each named below, and the figures as a
// table of two columns of label and value.
void paintSheetPage(QPainter& painter, const SheetPage& page, const std::vector<picture::Picture>& views,
                    int index, int count, double dotsPerMm) {
    const QRectF area = painter.viewport();
    const double W = area.width(), H = area.height();
    painter.fillRect(area, Qt::white);
    painter.setPen(Qt::black);
    QFont title("sans-serif");
    title.setBold(true);
    title.setPixelSize(static_cast<int>(H * 0.045));
    painter.setFont(title);
    painter.drawText(QRectF(0, 0, W, H * 0.06), Qt::AlignLeft | Qt::AlignBottom,
                     QString::fromUtf8(page.title.c_str()));
    QFont text("sans-serif");
    text.setPixelSize(static_cast<int>(H * 0.022));
    painter.setFont(text);
    painter.drawText(QRectF(0, H * 0.06, W, H * 0.04), Qt::AlignLeft | Qt::AlignVCenter,
                     QString::fromUtf8(page.subtitle.c_str()));
    painter.drawText(QRectF(0, 0, W, H * 0.06), Qt::AlignRight | Qt::AlignBottom,
                     QString("%1 / %2").arg(index + 1).arg(count));
    painter.drawLine(QPointF(0, H * 0.105), QPointF(W, H * 0.105));

    // The views: one scale that fits them all in a row, with a gap between them.
    const double bandTop = H * 0.14, bandHeight = H * 0.48, gap = W * 0.04;
    double widths = 0, tallest = 0;
    for (const picture::Picture& v : views) {
        if (!v.hasExtents)
            continue;
        widths += v.max.x - v.min.x;
        tallest = std::max(tallest, v.max.y - v.min.y);
    }
    // Views with dimension lines keep room for them on every side.
    const auto dimensionsOf = [&page](std::size_t i) -> const std::vector<picture::Dimension>* {
        return i < page.dimensions.size() && !page.dimensions[i].empty() ? &page.dimensions[i] : nullptr;
    };
    const double dimensionRoom = kDimensionRoom * dotsPerMm;
    double aside = 0, above = 0;
    for (std::size_t i = 0; i < views.size(); ++i)
        if (dimensionsOf(i)) {
            aside += 2 * dimensionRoom;
            above = 2 * dimensionRoom;
        }
    const double room = W - gap * static_cast<double>(views.size() + 1) - aside;
    // The largest standard drawing scale at which they fit (2:1, 1:1, 1:2, 5:1 ...).
    picture::DrawingScale drawingScale;
    if (widths > 0 && tallest > 0)
        drawingScale =
            picture::standardScale(std::min(room / widths, (bandHeight - above) / tallest) / dotsPerMm);
    const double scale = drawingScale.ratio * dotsPerMm;
    const double used = widths * scale + gap * static_cast<double>(views.size() - 1) + aside;
    double x = (W - used) / 2;
    for (std::size_t i = 0; i < views.size(); ++i) {
        const picture::Picture& v = views[i];
        const double w = v.hasExtents ? (v.max.x - v.min.x) * scale : 0;
        if (dimensionsOf(i))
            x += dimensionRoom;
        if (v.hasExtents) {
            ViewTransform t;
            t.scale = scale;
            t.left = v.min.x - x / scale;
            const double centreY = (v.min.y + v.max.y) / 2;
            t.top = centreY + (bandTop + bandHeight / 2) / scale;
            paintPicture(painter, v, t, 2.0);
            if (const auto* dimensions = dimensionsOf(i))
                paintDimensions(painter, *dimensions, t,
                                QRectF(t.toPixel(AcGePoint2d(v.min.x, v.max.y)),
                                       t.toPixel(AcGePoint2d(v.max.x, v.min.y))),
                                dotsPerMm);
        }
        painter.setPen(Qt::black);
        painter.setFont(text);
        painter.drawText(QRectF(x - gap / 2, bandTop + bandHeight + H * 0.01, w + gap, H * 0.035),
                         Qt::AlignCenter, QString::fromUtf8(page.views[i].first.c_str()));
        x += w + gap + (dimensionsOf(i) ? dimensionRoom : 0);
    }
    painter.drawText(QRectF(0, bandTop + bandHeight + H * 0.05, W, H * 0.03),
                     Qt::AlignRight | Qt::AlignVCenter,
                     QString::fromStdString("Scale " + drawingScale.text + " (mm)"));

    // The figures in two columns of label and value.
    const double tableTop = H * 0.72, rowHeight = H * 0.034;
    const std::size_t perColumn = (page.figures.size() + 1) / 2;
    painter.drawLine(QPointF(0, tableTop - H * 0.01), QPointF(W, tableTop - H * 0.01));
    for (std::size_t i = 0; i < page.figures.size(); ++i) {
        const double left = i < perColumn ? 0 : W / 2;
        const double y = tableTop + rowHeight * static_cast<double>(i % std::max<std::size_t>(perColumn, 1));
        painter.drawText(QRectF(left, y, W * 0.25, rowHeight), Qt::AlignLeft | Qt::AlignVCenter,
                         QString::fromUtf8(page.figures[i].first.c_str()));
        painter.drawText(QRectF(left + W * 0.25, y, W * 0.22, rowHeight), Qt::AlignLeft | Qt::AlignVCenter,
                         QString::fromUtf8(page.figures[i].second.c_str()));
    }
}

// The largest raster picture: 256 MiB of pixels.
constexpr long long kMaxPixels = 64LL * 1000 * 1000;

}  // namespace

namespace {

const QString& textFamily() {
    static const QString family = [] {
        QFont nanum("NanumGothic");
        return nanum.exactMatch() ? QString("NanumGothic") : QString("sans-serif");
    }();
    return family;
}

// Texts smaller than this many pixels cannot be read.
constexpr double kSmallestText = 3.0;

}  // namespace

// The line a text too small to read is drawn as, in drawing units: it runs from a little above
// the start of the baseline along it, about as long as the text is. Made once a text, as it
// does not depend on the view.
StrokedPicture::TextLine StrokedPicture::textLineOf(const picture::Text& t) {
    TextLine line;
    line.size = t.height * 1.4;
    const double a = t.angle + (t.mirroredX ? M_PI : 0.0);
    const double length = 0.6 * line.size * static_cast<double>(t.text.size()) * std::fabs(t.widthFactor);
    line.from = AcGePoint2d(t.position.x, t.position.y + line.size * 0.25);
    line.to = AcGePoint2d(line.from.x + std::cos(a) * length, line.from.y + std::sin(a) * length);
    return line;
}

namespace {

bool smallTextLine(const StrokedPicture::TextLine& t, const ViewTransform& view, QLineF& line) {
    const double px = t.size * view.scale;
    if (!(px >= 0.5 && px < kSmallestText))
        return false;
    line = QLineF(view.toPixel(t.from), view.toPixel(t.to));
    return std::isfinite(line.x1()) && std::isfinite(line.y1()) && std::isfinite(line.x2()) &&
           std::isfinite(line.y2());
}

// A text too small to read, but not too small to see: a line where it runs, about as long as it
// is, shows that a text is there at a fraction of what laying out its letters costs (far out, a
// large drawing shows thousands of them). False for a text to draw as text, or not at all.
bool smallTextLine(const picture::Text& t, const ViewTransform& view, QLineF& line) {
    return smallTextLine(StrokedPicture::textLineOf(t), view, line);
}

void paintText(QPainter& painter, const picture::Text& t, const QColor& color, const ViewTransform& view) {
    double px = t.height * 1.4 * view.scale;
    if (!(px >= 0.5) || !std::isfinite(px))
        return;  // too small to see: not drawn
    const double deg = t.angle * 180.0 / M_PI + (t.mirroredX ? 180.0 : 0.0);
    QLineF greeked;
    if (smallTextLine(t, view, greeked)) {
        QPen pen(color, 0);
        pen.setCosmetic(true);
        painter.save();
        painter.setPen(pen);
        painter.drawLine(greeked);
        painter.restore();
        return;
    }
    QFont font(textFamily());
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(px))));
    painter.save();
    painter.setFont(font);
    painter.setPen(color);
    painter.translate(view.toPixel(t.position));
    painter.rotate(-deg);
    double fitScale = px / font.pixelSize();
    painter.scale((t.mirroredX ? -1 : 1) * t.widthFactor * fitScale, (t.mirroredY ? -1 : 1) * fitScale);
    painter.drawText(QPointF(0, 0), QString::fromUtf8(t.text.c_str()));
    painter.restore();
}

// What a thin line (a hatch's pattern) is of a line: its width, or the share of its colour
// where it is a hairline.
constexpr double kThin = 0.6;

// Lines lineWidth pixels wide, thin ones kThin of it; 0 for hairlines: one pixel at any scale,
// which the painter draws fastest, thin ones told by a lighter shade as the narrower line shows
// them elsewhere.
QPen linePen(const picture::Pen& pen, double lineWidth) {
    QColor color = toColor(pen.rgb);
    if (lineWidth == 0) {
        if (pen.thin)
            color.setAlphaF(static_cast<float>(kThin));
        QPen hairline(color, 0);
        hairline.setCosmetic(true);
        return hairline;
    }
    QPen qpen(color, pen.thin ? lineWidth * kThin : lineWidth);
    qpen.setCapStyle(Qt::RoundCap);
    qpen.setJoinStyle(Qt::RoundJoin);
    return qpen;
}

// How far a text may reach from its insertion point, in drawing units: generous, since the
// font's metrics are not known before it is laid out.
double textReach(const picture::Text& t) {
    return t.height * 1.5 * (static_cast<double>(t.text.size()) + 2.0) *
           std::max(1.0, std::fabs(t.widthFactor));
}

}  // namespace

namespace {

// Whether an entity's strokes at tolerance `to` may differ from those at `from` by more than
// what turns between a dot and a line: a circle's or an arc's chords, or a hatch that is its
// pattern at one and its outline at the other.
bool cutAnewAt(const picture::Picture& pic, const picture::EntityItems& entity, double from, double to) {
    for (std::size_t i = entity.first; i < entity.first + entity.count && i < pic.items.size(); ++i) {
        const picture::Primitive& item = pic.items[i];
        if (item.kind == picture::Primitive::Kind::Circle || item.kind == picture::Primitive::Kind::Arc)
            return true;
        if (item.kind == picture::Primitive::Kind::Hatch &&
            picture::hatchAsOutline(item, from) != picture::hatchAsOutline(item, to))
            return true;
    }
    return false;
}

}  // namespace

StrokedPicture::StrokedPicture(const picture::Picture& pic, double tolerance, const StrokedPicture* earlier)
    : picture_(pic), tolerance_(tolerance), entities_(pic.entities), lineage_(pic.lineage) {
    entries_.reserve(pic.items.size());
    std::size_t next = 0;  // the next item to stroke
    const bool sameLineage = earlier && lineage_ != 0 && earlier->lineage_ == lineage_;
    const bool sameTolerance = sameLineage && earlier->tolerance_ == tolerance;
    if (sameLineage) {
        // Entities come mostly in the order they came before: each is looked for where the last
        // one found was followed, and by a table only when it is not there. At another
        // tolerance (a zoom past the strokes' band) only curves, and hatches that turn between
        // their pattern and their outline, are cut again: lines, texts and fills are the same at
        // every scale.
        std::size_t after = 0;
        std::unordered_map<std::uint64_t, std::size_t> byHandle;
        const auto& before = earlier->entities_;
        std::vector<bool> taken(before.size(), false);
        change_.known = sameTolerance;
        for (const picture::EntityItems& entity : entities_) {
            while (next < entity.first)
                strokeItem(next++);
            std::size_t kept = before.size();
            if (after < before.size() && before[after].handle == entity.handle) {
                kept = after++;
            } else {
                if (byHandle.empty())
                    for (std::size_t i = 0; i < before.size(); ++i)
                        byHandle.emplace(before[i].handle, i);
                if (const auto at = byHandle.find(entity.handle); at != byHandle.end()) {
                    kept = at->second;
                    after = at->second + 1;
                }
            }
            if (kept < before.size() && before[kept].stamp == entity.stamp &&
                before[kept].count == entity.count && entity.handle != 0 && !taken[kept] &&
                (sameTolerance || (!cutAnewAt(pic, entity, earlier->tolerance_, tolerance) &&
                                   earlier->strokesHoldAt(before[kept].first, entity.count, tolerance)))) {
                taken[kept] = true;
                copyEntries(*earlier, before[kept].first, entity.count);
                next += entity.count;
            } else {
                const std::size_t first = entries_.size();
                for (std::size_t i = 0; i < entity.count; ++i)
                    strokeItem(next++);
                for (std::size_t e = first; e < entries_.size(); ++e)
                    noteChange(entries_[e]);
            }
        }
        // What the earlier picture showed and this one does not: erased, hidden or changed.
        for (std::size_t k = 0; k < before.size(); ++k)
            if (!taken[k])
                for (std::size_t e = before[k].first; e < before[k].first + before[k].count; ++e)
                    earlier->noteChangeOf(earlier->entries_[e], change_);
        if (next < pic.items.size())
            change_.known = false;  // items of no entity
    }
    while (next < pic.items.size())
        strokeItem(next++);
    buildGrid();
}

bool StrokedPicture::strokesHoldAt(std::size_t first, std::size_t count, double tolerance) const {
    for (std::size_t e = first; e < first + count && e < entries_.size(); ++e)
        if (!entryHoldsAt(entries_[e], tolerance))
            return false;
    return true;
}

bool StrokedPicture::entryHoldsAt(const Entry& entry, double tolerance) const {
    // A run, or a whole entry, within a pixel at the largest scale strokes serve was kept as a
    // dot: at another tolerance each must stay what it was, a dot or lines.
    const auto dotAt = [](double w, double h, double t) { return w <= 2 * t && h <= 2 * t; };
    if (entry.runCount > 0 && dotAt(entry.maxX - entry.minX, entry.maxY - entry.minY, tolerance_) !=
                                  dotAt(entry.maxX - entry.minX, entry.maxY - entry.minY, tolerance))
        return false;
    for (std::size_t r = entry.firstRun; r < entry.firstRun + entry.runCount; ++r) {
        const Run& run = runs_[r];
        if (dotAt(run.maxX - run.minX, run.maxY - run.minY, tolerance_) !=
            dotAt(run.maxX - run.minX, run.maxY - run.minY, tolerance))
            return false;
    }
    return true;
}

bool StrokedPicture::withinAPixel(double minX, double minY, double maxX, double maxY) const {
    return maxX - minX <= 2 * tolerance_ && maxY - minY <= 2 * tolerance_;
}

std::size_t StrokedPicture::runsDrawn(const Entry& entry) const {
    // A whole entry within a pixel is its first run's first point.
    return isDot(entry) ? std::min<std::size_t>(entry.runCount, 1) : entry.runCount;
}

bool StrokedPicture::drawnAsPoint(const Entry& entry, const Run& run) const {
    const AcGePoint2d* line = points_.data() + run.first;
    return isDot(entry) || isDot(run) || run.count == 1 || (run.count == 2 && line[0].isEqualTo(line[1]));
}

void StrokedPicture::noteChangeOf(const Entry& entry, Change& change) const {
    if (entry.empty())
        return;
    if (!(std::isfinite(entry.minX) && std::isfinite(entry.minY) && std::isfinite(entry.maxX) &&
          std::isfinite(entry.maxY))) {
        change.known = false;
        return;
    }
    change.minX = change.none ? entry.minX : std::min(change.minX, entry.minX);
    change.minY = change.none ? entry.minY : std::min(change.minY, entry.minY);
    change.maxX = change.none ? entry.maxX : std::max(change.maxX, entry.maxX);
    change.maxY = change.none ? entry.maxY : std::max(change.maxY, entry.maxY);
    change.none = false;
}

void StrokedPicture::copyEntries(const StrokedPicture& earlier, std::size_t from, std::size_t count) {
    for (std::size_t k = from; k < from + count; ++k) {
        Entry entry = earlier.entries_[k];
        entry.item = entries_.size();
        const std::size_t firstRun = runs_.size();
        for (std::size_t r = entry.firstRun; r < entry.firstRun + entry.runCount; ++r) {
            Run run = earlier.runs_[r];
            const auto begin = earlier.points_.begin() + static_cast<std::ptrdiff_t>(run.first);
            run.first = points_.size();
            points_.insert(points_.end(), begin, begin + static_cast<std::ptrdiff_t>(run.count));
            runs_.push_back(run);
        }
        entry.firstRun = firstRun;
        if (entry.area >= 0) {
            areas_.push_back(earlier.areas_[static_cast<std::size_t>(entry.area)]);
            areas_.back().entry = static_cast<std::uint32_t>(entries_.size());
            entry.area = static_cast<int>(areas_.size() - 1);
        }
        if (entry.text) {
            texts_.push_back(static_cast<std::uint32_t>(entries_.size()));
            textLines_.push_back(textLineOf(picture_.items[entry.item].text));
        }
        if (entry.arc >= 0) {
            arcEnds_.push_back(earlier.arcEnds_[static_cast<std::size_t>(entry.arc)]);
            entry.arc = static_cast<int>(arcEnds_.size() - 1);
        }
        staleCount_ += entry.stale;
        entry.checked = epoch_;  // held at this tolerance, or to be cut
        if (entry.curve || entry.hatch)
            curvesAndHatches_.push_back(static_cast<std::uint32_t>(entries_.size()));
        entries_.push_back(entry);
    }
}

void StrokedPicture::strokeItem(std::size_t index) {
    const picture::Primitive& item = picture_.items[index];
    Entry entry{index, runs_.size(), 0, -1};
    entry.text = item.kind == picture::Primitive::Kind::Text;
    if (entry.text) {
        texts_.push_back(static_cast<std::uint32_t>(entries_.size()));
        textLines_.push_back(textLineOf(item.text));
    }
    if (item.kind == picture::Primitive::Kind::Fill) {
        Area area;
        area.path.setFillRule(Qt::OddEvenFill);
        bool first = true;
        for (const auto& loop : item.loops) {
            bool finite = loop.size() >= 3;
            for (const AcGePoint2d& p : loop)
                finite = finite && std::isfinite(p.x) && std::isfinite(p.y);
            // A drawing with a value that is not a number is shown without it.
            if (!finite)
                continue;
            area.path.moveTo(loop[0].x, loop[0].y);
            for (std::size_t i = 1; i < loop.size(); ++i)
                area.path.lineTo(loop[i].x, loop[i].y);
            area.path.closeSubpath();
            for (const AcGePoint2d& p : loop) {
                area.minX = first ? p.x : std::min(area.minX, p.x);
                area.maxX = first ? p.x : std::max(area.maxX, p.x);
                area.minY = first ? p.y : std::min(area.minY, p.y);
                area.maxY = first ? p.y : std::max(area.maxY, p.y);
                first = false;
            }
        }
        if (!first) {
            entry.area = static_cast<int>(areas_.size());
            entry.minX = area.minX, entry.minY = area.minY, entry.maxX = area.maxX, entry.maxY = area.maxY;
            area.entry = static_cast<std::uint32_t>(entries_.size());
            areas_.push_back(std::move(area));
        }
    } else if (item.kind == picture::Primitive::Kind::Text) {
        const double reach = textReach(item.text);
        entry.minX = item.text.position.x - reach, entry.maxX = item.text.position.x + reach;
        entry.minY = item.text.position.y - reach, entry.maxY = item.text.position.y + reach;
    } else if (boundsOf(item, item.kind == picture::Primitive::Kind::Arc ? &endsOf(entry, item) : nullptr,
                        entry.minX, entry.minY, entry.maxX, entry.maxY)) {
        entry.curve = item.kind != picture::Primitive::Kind::Hatch;
        entry.hatch = !entry.curve;
        entry.dashed = !picture_.pens[static_cast<std::size_t>(item.pen)].dashes.empty();
        curvesAndHatches_.push_back(static_cast<std::uint32_t>(entries_.size()));
        // Curves and hatches, whose lines depend on the tolerance, are cut when they are first
        // painted: a drawing opened or zoomed past the strokes' band cuts only what shows.
        entry.stale = true;
        ++staleCount_;
    } else {
        cutLines(entry);
    }
    entries_.push_back(entry);
}

bool StrokedPicture::boundsOf(const picture::Primitive& item, const picture::ArcEnds* ends, double& minX,
                              double& minY, double& maxX, double& maxY) {
    using Kind = picture::Primitive::Kind;
    if (item.kind == Kind::Circle || item.kind == Kind::Arc) {
        // The arc's own box: its ends, and where it passes the axes through its centre. Its
        // chords and dashes lie within it at any tolerance (a hair wider for the rounding of
        // the turned points), so that the grid holds whatever it is cut into.
        const double r = std::fabs(item.radius), cx = item.center.x, cy = item.center.y;
        const double margin = 1e-9 * r;
        const double start = item.start, sweep = item.sweep;
        if (item.kind == Kind::Circle || !(std::fabs(sweep) < kTwoPi)) {
            minX = cx - r - margin, maxX = cx + r + margin;
            minY = cy - r - margin, maxY = cy + r + margin;
            return true;
        }
        const picture::ArcEnds own = ends ? picture::ArcEnds{} : picture::arcEnds(item.radius, start, sweep);
        if (!ends)
            ends = &own;
        minX = maxX = cx + ends->startX;
        minY = maxY = cy + ends->startY;
        const auto add = [&](double x, double y) {
            minX = std::min(minX, x), maxX = std::max(maxX, x);
            minY = std::min(minY, y), maxY = std::max(maxY, y);
        };
        add(cx + ends->endX, cy + ends->endY);
        const double from = sweep >= 0 ? start : start + sweep, span = std::fabs(sweep);
        const double sign = item.radius >= 0 ? 1 : -1;
        const double axes[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
        for (int k = 0; k < 4; ++k) {
            // The first turn from `from` on at which the arc points along this axis.
            const double axis = k * M_PI / 2;
            if (std::fmod(std::fmod(axis - from, kTwoPi) + kTwoPi, kTwoPi) <= span)
                add(cx + sign * r * axes[k][0], cy + sign * r * axes[k][1]);
        }
        minX -= margin, minY -= margin, maxX += margin, maxY += margin;
        return true;
    }
    if (item.kind == Kind::Hatch) {
        // Its pattern lines end on its loops, and its outline is its loops.
        bool any = false;
        for (const auto& loop : item.loops) {
            if (loop.empty())
                continue;
            if (!any) {
                minX = maxX = loop[0].x;
                minY = maxY = loop[0].y;
                any = true;
            }
            for (const AcGePoint2d& p : loop) {
                minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
                minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
            }
        }
        return any;
    }
    return false;
}

void StrokedPicture::cutLines(Entry& entry) {
    const picture::Primitive& item = picture_.items[entry.item];
    // Curves and hatches keep the box of their geometry (the grid holds them by it); other
    // lines take the box of what they are cut into.
    const bool ownBounds = entry.stale;
    // A curve cut again leaves its old chords' points where they are.
    for (std::size_t r = entry.firstRun; r < entry.firstRun + entry.runCount; ++r)
        unusedPoints_ += runs_[r].count;
    entry.firstRun = runs_.size();
    const picture::Pen& pen = picture_.pens[static_cast<std::size_t>(item.pen)];
    // The lines are cut into one array, then taken into the strokes' points whole.
    picture::Polylines& lines = cut_;
    lines.clear();
    const bool curve =
        item.kind == picture::Primitive::Kind::Circle || item.kind == picture::Primitive::Kind::Arc;
    entry.onlyDot = curve && pen.dashes.empty() && entry.stale &&
                    withinAPixel(entry.minX, entry.minY, entry.maxX, entry.maxY);
    entry.pieces = curve && !entry.onlyDot ? picture::arcPieces(item.radius, item.sweep, tolerance_) : 0;
    entry.outline = entry.hatch && picture::hatchAsOutline(item, tolerance_);
    if (entry.onlyDot) {
        // A curve within a pixel is a dot whatever its chords: the first point they would have
        // had (and that lies within its box, as every chord does).
        const picture::ArcEnds& ends = endsOf(entry, item);
        lines.points.emplace_back(item.center.x + ends.startX, item.center.y + ends.startY);
        lines.end();
    } else if (curve && pen.dashes.empty()) {
        picture::appendArc(item.center, item.radius, endsOf(entry, item), tolerance_, lines.points);
        lines.end();
    } else if (entry.hatch && entry.outline) {
        // A hatch whose pattern lines would blur into grey is its outline: its lines are not
        // made.
        picture::hatchOutline(item, lines);
    } else {
        picture::strokes(item, pen, tolerance_, lines);
    }
    const std::size_t base = points_.size();
    points_.insert(points_.end(), lines.points.begin(), lines.points.end());
    for (std::size_t k = 0; k < lines.size(); ++k) {
        Run run;
        run.pen = item.pen;
        run.first = base + lines.first(k);
        run.count = lines.count(k);
        const AcGePoint2d* line = points_.data() + run.first;
        run.minX = run.maxX = line[0].x;
        run.minY = run.maxY = line[0].y;
        for (std::size_t i = 1; i < run.count; ++i) {
            run.minX = std::min(run.minX, line[i].x);
            run.maxX = std::max(run.maxX, line[i].x);
            run.minY = std::min(run.minY, line[i].y);
            run.maxY = std::max(run.maxY, line[i].y);
        }
        if (!ownBounds) {
            const bool firstRun = runs_.size() == entry.firstRun;
            entry.minX = firstRun ? run.minX : std::min(entry.minX, run.minX);
            entry.minY = firstRun ? run.minY : std::min(entry.minY, run.minY);
            entry.maxX = firstRun ? run.maxX : std::max(entry.maxX, run.maxX);
            entry.maxY = firstRun ? run.maxY : std::max(entry.maxY, run.maxY);
        }
        runs_.push_back(run);
    }
    entry.runCount = runs_.size() - entry.firstRun;
    entry.checked = epoch_;
    if (entry.stale) {
        entry.stale = false;
        --staleCount_;
    }
}

const picture::ArcEnds& StrokedPicture::endsOf(Entry& entry, const picture::Primitive& item) {
    // Kept from its first cut: each later one (a zoom past the band) turns from the same ends.
    if (entry.arc < 0) {
        entry.arc = static_cast<int>(arcEnds_.size());
        arcEnds_.push_back(picture::arcEnds(item.radius, item.start, item.sweep));
    }
    return arcEnds_[static_cast<std::size_t>(entry.arc)];
}

void StrokedPicture::freshen(const std::vector<std::uint32_t>* which) {
    if (staleCount_ == 0 && curvesLookedAt_)
        return;
    const std::size_t before = points_.size();
    bool cut = false;
    const auto freshenOne = [&](Entry& entry) {
        if ((entry.curve || entry.hatch) && lookAgain(entry)) {
            cutLines(entry);
            cut = true;
        }
    };
    if (which) {
        for (std::uint32_t i : *which)
            freshenOne(entries_[i]);
    } else {
        // Only curves and hatches are ever cut after the strokes were made.
        for (std::uint32_t i : curvesAndHatches_)
            freshenOne(entries_[i]);
        curvesLookedAt_ = true;
    }
    if (!cut)
        return;
    // The runs changed: the lines are gathered again.
    whole_.made = false;
    outOfOrder_ += points_.size() - before;
}

void StrokedPicture::setTolerance(double tolerance) {
    if (tolerance == tolerance_)
        return;
    tolerance_ = tolerance;
    // Lines, texts and fills are the same at every tolerance (what is a dot is told from the
    // boxes as it is painted). Curves and hatches are looked at again as they show.
    ++epoch_;
    curvesLookedAt_ = false;
    whole_.made = false;
    if (unusedPoints_ > points_.size() / 2)
        compact();
}

bool StrokedPicture::lookAgain(Entry& entry) {
    if (entry.checked == epoch_)
        return entry.stale;
    entry.checked = epoch_;
    bool holds = true;
    if (entry.curve) {
        // A curve keeps the chords it was last cut into, and is cut again only as it shows
        // while they are not those of this tolerance: zooming in and out again, what did not
        // show in between needs nothing. Chords hold where they are what this tolerance makes
        // (an arc of a few pixels is cut alike at many), and for a continuous curve within a
        // pixel, which is drawn as its first point whatever they are (far out, the most of a
        // large drawing's curves).
        const picture::ArcEnds* ends =
            entry.arc >= 0 ? &arcEnds_[static_cast<std::size_t>(entry.arc)] : nullptr;
        holds = entry.runCount > 0 &&
                ((!entry.dashed && withinAPixel(entry.minX, entry.minY, entry.maxX, entry.maxY)) ||
                 (ends && !entry.onlyDot &&
                  picture::arcPieces(ends->radius, ends->sweep, tolerance_) == entry.pieces));
    } else if (entry.hatch) {
        // A hatch stays the pattern or the outline it was cut as (one with no lines at one
        // tolerance may be an outline at another), or is cut again.
        holds =
            !entry.stale && picture::hatchAsOutline(picture_.items[entry.item], tolerance_) == entry.outline;
    }
    if (holds == entry.stale) {
        entry.stale = !holds;
        staleCount_ = holds ? staleCount_ - 1 : staleCount_ + 1;
    }
    return entry.stale;
}

void StrokedPicture::compact() {
    std::vector<AcGePoint2d> points;
    std::vector<Run> runs;
    points.reserve(points_.size() - unusedPoints_);
    for (Entry& entry : entries_) {
        const std::size_t firstRun = runs.size();
        for (std::size_t r = entry.firstRun; r < entry.firstRun + entry.runCount; ++r) {
            Run run = runs_[r];
            const auto begin = points_.begin() + static_cast<std::ptrdiff_t>(run.first);
            run.first = points.size();
            points.insert(points.end(), begin, begin + static_cast<std::ptrdiff_t>(run.count));
            runs.push_back(run);
        }
        entry.firstRun = firstRun;
    }
    points_ = std::move(points);
    runs_ = std::move(runs);
    unusedPoints_ = 0;
    outOfOrder_ = 0;
}

void StrokedPicture::buildGrid() {
    // The extents of what has finite ones.
    std::vector<bool> finite(entries_.size());
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const Entry& e = entries_[i];
        const bool empty = e.empty();
        finite[i] = !empty && std::isfinite(e.minX) && std::isfinite(e.minY) && std::isfinite(e.maxX) &&
                    std::isfinite(e.maxY);
        if (!finite[i])
            continue;
        minX_ = hasExtents_ ? std::min(minX_, e.minX) : e.minX;
        minY_ = hasExtents_ ? std::min(minY_, e.minY) : e.minY;
        maxX_ = hasExtents_ ? std::max(maxX_, e.maxX) : e.maxX;
        maxY_ = hasExtents_ ? std::max(maxY_, e.maxY) : e.maxY;
        hasExtents_ = true;
    }
    seen_.assign(entries_.size(), 0);
    Grid& g = grid_;
    // About eight entries a cell, at most 512 cells a side.
    const int side =
        static_cast<int>(std::clamp(std::sqrt(static_cast<double>(entries_.size()) / 8.0), 1.0, 512.0));
    g.columns = g.rows = hasExtents_ ? side : 0;
    g.minX = minX_, g.minY = minY_;
    g.cellW = std::max((maxX_ - minX_) / side, 1e-9);
    g.cellH = std::max((maxY_ - minY_) / side, 1e-9);
    const auto cellRange = [&](const Entry& e, int& c0, int& c1, int& r0, int& r1) {
        c0 = std::clamp(static_cast<int>((e.minX - g.minX) / g.cellW), 0, g.columns - 1);
        c1 = std::clamp(static_cast<int>((e.maxX - g.minX) / g.cellW), 0, g.columns - 1);
        r0 = std::clamp(static_cast<int>((e.minY - g.minY) / g.cellH), 0, g.rows - 1);
        r1 = std::clamp(static_cast<int>((e.maxY - g.minY) / g.cellH), 0, g.rows - 1);
    };
    constexpr int kMostCells = 16;
    // Counted first, then placed: one array for every cell's list.
    std::vector<std::uint32_t> counts(static_cast<std::size_t>(g.columns) * g.rows + 1, 0);
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (!finite[i])
            continue;
        int c0, c1, r0, r1;
        cellRange(entries_[i], c0, c1, r0, r1);
        if ((c1 - c0 + 1) * (r1 - r0 + 1) > kMostCells)
            continue;
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c)
                ++counts[static_cast<std::size_t>(r) * g.columns + c];
    }
    g.start.assign(counts.size(), 0);
    for (std::size_t c = 1; c < counts.size(); ++c)
        g.start[c] = g.start[c - 1] + counts[c - 1];
    g.entries.assign(g.start.back(), 0);
    std::vector<std::uint32_t> fill(g.start.begin(), g.start.end() - 1);
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (!finite[i]) {
            g.everywhere.push_back(static_cast<std::uint32_t>(i));
            continue;
        }
        int c0, c1, r0, r1;
        cellRange(entries_[i], c0, c1, r0, r1);
        if ((c1 - c0 + 1) * (r1 - r0 + 1) > kMostCells) {
            g.everywhere.push_back(static_cast<std::uint32_t>(i));
            continue;
        }
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c)
                g.entries[fill[static_cast<std::size_t>(r) * g.columns + c]++] =
                    static_cast<std::uint32_t>(i);
    }
}

void StrokedPicture::entriesWithin(double minX, double minY, double maxX, double maxY,
                                   std::vector<std::uint32_t>& out) const {
    out.clear();
    // Each lookup stamps the entries it looked at with two numbers of its own: the one it took,
    // and the one it left out.
    if (lookup_ > std::numeric_limits<std::uint32_t>::max() - 2) {  // the stamps wrapped: start them again
        std::fill(seen_.begin(), seen_.end(), 0);
        lookup_ = 0;
    }
    lookup_ += 2;
    const std::uint32_t taken = lookup_, leftOut = lookup_ - 1;
    const auto take = [&](std::uint32_t i) {
        if (seen_[i] == taken || seen_[i] == leftOut)
            return;
        const Entry& e = entries_[i];
        // Those of no finite extent are looked at when painted (and left out there).
        if (std::isfinite(e.minX) && std::isfinite(e.maxX) && std::isfinite(e.minY) &&
            std::isfinite(e.maxY) && (e.maxX < minX || e.minX > maxX || e.maxY < minY || e.minY > maxY)) {
            seen_[i] = leftOut;
            return;
        }
        seen_[i] = taken;
        out.push_back(i);
    };
    for (std::uint32_t i : grid_.everywhere)
        take(i);
    const Grid& g = grid_;
    if (g.columns > 0 && maxX >= g.minX && maxY >= g.minY) {
        const int c0 = std::clamp(static_cast<int>(std::floor((minX - g.minX) / g.cellW)), 0, g.columns - 1);
        const int c1 = std::clamp(static_cast<int>(std::floor((maxX - g.minX) / g.cellW)), 0, g.columns - 1);
        const int r0 = std::clamp(static_cast<int>(std::floor((minY - g.minY) / g.cellH)), 0, g.rows - 1);
        const int r1 = std::clamp(static_cast<int>(std::floor((maxY - g.minY) / g.cellH)), 0, g.rows - 1);
        for (int r = r0; r <= r1; ++r) {
            for (int c = c0; c <= c1; ++c) {
                const std::size_t cell = static_cast<std::size_t>(r) * g.columns + c;
                for (std::uint32_t k = g.start[cell]; k < g.start[cell + 1]; ++k)
                    take(g.entries[k]);
            }
        }
    }
    // In the picture's order: where they are many, a sweep of the stamps costs less than a sort.
    if (out.size() > entries_.size() / 32) {
        out.clear();
        for (std::size_t i = 0; i < seen_.size(); ++i)
            if (seen_[i] == taken)
                out.push_back(static_cast<std::uint32_t>(i));
    } else {
        std::sort(out.begin(), out.end());
    }
}

namespace {

// Drawing units to pixels, y up to y down.
QTransform pixelsOf(const ViewTransform& view) {
    return QTransform(view.scale, 0, 0, -view.scale, -view.left * view.scale, view.top * view.scale);
}

}  // namespace

void StrokedPicture::paintArea(QPainter& painter, const Area& area, const picture::Pen& pen,
                               const QTransform& toPixels) const {
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(toColor(pen.rgb));
    painter.setTransform(toPixels, true);
    painter.drawPath(area.path);
    painter.restore();
}

// Wide antialiased lines cost the painter some forty times what hairlines do, for every pixel
// they cover, so a picture of countless long lines (a slide from elsewhere may hold 100,000 lines
// across the whole picture) would take minutes to paint. Where the wide lines would cover an
// image many times over, they could not be told apart anyway: the lines are drawn as hairlines.
bool StrokedPicture::tooMuchInk(const QPainter& painter, const ViewTransform& view, double lineWidth) const {
    const QPaintDevice* device = painter.device();
    if (!device || device->devType() != QInternal::Image)
        return false;  // vectors (PDF) cost what they hold, not what they cover
    const double budget = kMaxInkCover * static_cast<double>(device->width()) * device->height();
    double ink = 0;
    for (const Entry& entry : entries_)
        for (std::size_t r = entry.firstRun; r < entry.firstRun + entry.runCount && !isDot(entry); ++r) {
            const Run& run = runs_[r];
            if (isDot(run))
                continue;
            const AcGePoint2d* line = points_.data() + run.first;
            for (std::size_t i = 1; i < run.count; ++i)
                ink += line[i - 1].distanceTo(line[i]) * view.scale * lineWidth;
            if (!(ink <= budget))
                return true;
        }
    return false;
}

void StrokedPicture::paintEntry(QPainter& painter, const Entry& entry, const ViewTransform& view,
                                double lineWidth, int& current, QPolygonF& polygon) const {
    const picture::Primitive& item = picture_.items[entry.item];
    const picture::Pen& pen = picture_.pens[static_cast<std::size_t>(item.pen)];
    if (item.kind == picture::Primitive::Kind::Text) {
        paintText(painter, item.text, toColor(pen.rgb), view);
        return;
    }
    if (entry.area >= 0) {
        paintArea(painter, areas_[static_cast<std::size_t>(entry.area)], pen, pixelsOf(view));
        return;
    }
    const std::size_t runs = runsDrawn(entry);
    for (std::size_t r = entry.firstRun; r < entry.firstRun + runs; ++r) {
        const Run& run = runs_[r];
        if (current != run.pen) {
            painter.setPen(linePen(pen, lineWidth));
            current = run.pen;
        }
        const AcGePoint2d* line = points_.data() + run.first;
        if (drawnAsPoint(entry, run)) {
            painter.drawPoint(view.toPixel(line[0]));
            continue;
        }
        polygon.resize(static_cast<int>(run.count));
        bool finite = true;
        for (std::size_t i = 0; i < run.count; ++i) {
            QPointF p = view.toPixel(line[i]);
            finite = finite && std::isfinite(p.x()) && std::isfinite(p.y());
            polygon[static_cast<int>(i)] = p;
        }
        // A drawing with a value that is not a number is shown without it.
        if (finite)
            painter.drawPolyline(polygon);
    }
}

void StrokedPicture::paint(QPainter& painter, const ViewTransform& view, const QRectF& area,
                           double lineWidth) {
    std::vector<std::uint32_t> within;
    if (!area.isNull()) {
        // The drawing's part of the area, widened by the pen's reach.
        const double margin = (std::max(lineWidth, 1.0) + 2.0) / view.scale;
        entriesWithin(view.left + area.left() / view.scale - margin,
                      view.top - area.bottom() / view.scale - margin,
                      view.left + area.right() / view.scale + margin,
                      view.top - area.top() / view.scale + margin, within);
    }
    freshen(area.isNull() ? nullptr : &within);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    if (lineWidth > 0 && tooMuchInk(painter, view, lineWidth))
        lineWidth = 0;
    QPolygonF polygon;
    int current = -1;  // the pen the painter holds
    if (area.isNull()) {
        for (const Entry& entry : entries_)
            paintEntry(painter, entry, view, lineWidth, current, polygon);
    } else {
        for (std::uint32_t i : within)
            paintEntry(painter, entries_[i], view, lineWidth, current, polygon);
    }
    painter.restore();
}

namespace {

// One-pixel lines without antialiasing set straight into an image of 32-bit pixels, each line
// from the pixel of its start to the pixel of its end (a line's pixel coordinates are those of
// the painter: pixel (i, j) covers [i, i + 1) x [j, j + 1)); `alpha` mixes the colour with what
// is there.
class PlainLines {
public:
    PlainLines(QImage& image, unsigned rgb, double alpha)
        : bits_(reinterpret_cast<std::uint32_t*>(image.bits())),
          stride_(static_cast<std::size_t>(image.bytesPerLine()) / 4),
          w_(image.width()),
          h_(image.height()),
          rgb_(rgb & 0xFFFFFF),
          weight_(static_cast<unsigned>(std::lround(std::clamp(alpha, 0.0, 1.0) * 256))) {}
    // The pen's hairlines, as linePen makes them.
    PlainLines(QImage& image, const picture::Pen& pen) : PlainLines(image, pen.rgb, pen.thin ? kThin : 1.0) {}

    void draw(AcGePoint2d a, AcGePoint2d b) {
        if (!clip(a, b))
            return;
        gi::forEachLinePixel(static_cast<int>(a.x), static_cast<int>(a.y), static_cast<int>(b.x),
                             static_cast<int>(b.y), [this](int x, int y) { plot(x, y); });
    }
    // The pixel the point lies in, if it lies in the image.
    void dot(AcGePoint2d p) {
        if (p.x >= 0 && p.y >= 0 && p.x < w_ && p.y < h_)
            plot(static_cast<int>(p.x), static_cast<int>(p.y));
    }

private:
    // Cuts the line to the image (Liang and Barsky); false when none of it is there.
    bool clip(AcGePoint2d& a, AcGePoint2d& b) const {
        if (!(std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(b.x) && std::isfinite(b.y)))
            return false;
        const double maxX = w_ - 1e-6, maxY = h_ - 1e-6;
        if (a.x >= 0 && a.y >= 0 && a.x <= maxX && a.y <= maxY && b.x >= 0 && b.y >= 0 && b.x <= maxX &&
            b.y <= maxY)
            return true;
        const double dx = b.x - a.x, dy = b.y - a.y;
        double t0 = 0, t1 = 1;
        const auto edge = [&](double p, double q) {
            if (p == 0)
                return q >= 0;
            const double t = q / p;
            if (p < 0) {
                if (t > t1)
                    return false;
                t0 = std::max(t0, t);
            } else {
                if (t < t0)
                    return false;
                t1 = std::min(t1, t);
            }
            return true;
        };
        if (!edge(-dx, a.x) || !edge(dx, maxX - a.x) || !edge(-dy, a.y) || !edge(dy, maxY - a.y))
            return false;
        const AcGePoint2d from(a.x + t0 * dx, a.y + t0 * dy), to(a.x + t1 * dx, a.y + t1 * dy);
        a = AcGePoint2d(std::clamp(from.x, 0.0, maxX), std::clamp(from.y, 0.0, maxY));
        b = AcGePoint2d(std::clamp(to.x, 0.0, maxX), std::clamp(to.y, 0.0, maxY));
        return true;
    }
    void plot(int x, int y) {
        std::uint32_t& pixel = bits_[static_cast<std::size_t>(y) * stride_ + static_cast<std::size_t>(x)];
        if (weight_ >= 256) {
            pixel = 0xFF000000u | rgb_;
            return;
        }
        const auto mix = [&](int shift) {
            const unsigned src = (rgb_ >> shift) & 0xFF, dst = (pixel >> shift) & 0xFF;
            return ((src * weight_ + dst * (256 - weight_)) >> 8) << shift;
        };
        pixel = 0xFF000000u | mix(16) | mix(8) | mix(0);
    }

    std::uint32_t* bits_;
    std::size_t stride_;
    int w_, h_;
    unsigned rgb_;
    unsigned weight_;
};

}  // namespace

void StrokedPicture::gather(const std::vector<std::uint32_t>* which, Gathered& out) {
    // Lines of different colours that cross may overlap in another order than the drawing's:
    // a view of lines cannot show it. Pens differ by their dashes too, which are cut out by now:
    // a stroke is one colour and weight.
    if (strokeOfPen_.size() != picture_.pens.size()) {
        // (A picture may have a pen an entity: most are the same colour as others.)
        std::unordered_map<std::uint32_t, std::uint32_t> slot;
        strokeOfPen_.clear();
        strokeOfPen_.reserve(picture_.pens.size());
        penOfStroke_.clear();
        for (std::size_t i = 0; i < picture_.pens.size(); ++i) {
            const picture::Pen& pen = picture_.pens[i];
            const std::uint32_t key = (pen.rgb & 0xFFFFFFu) | (pen.thin ? 1u << 24 : 0u);
            const auto [at, added] = slot.try_emplace(key, static_cast<std::uint32_t>(slot.size()));
            if (added)
                penOfStroke_.push_back(static_cast<int>(i));
            strokeOfPen_.push_back(at->second);
        }
    }
    // The buffers of the last gathering serve again (a large drawing's hold millions of runs
    // and dots).
    out.strokes.resize(penOfStroke_.size());
    for (std::size_t k = 0; k < out.strokes.size(); ++k) {
        out.strokes[k].pen = penOfStroke_[k];
        out.strokes[k].dots.clear();
        out.strokes[k].path.clear();
    }
    out.lines.clear();
    out.pathsMade = false;
    double spans = 0;  // how far the lines reach (the larger side of each one's box)
    out.pieces = 0;
    const auto gatherOne = [&](const Entry& entry) {
        const std::size_t runs = runsDrawn(entry);
        for (std::size_t r = entry.firstRun; r < entry.firstRun + runs; ++r) {
            const Run& run = runs_[r];
            const AcGePoint2d* line = points_.data() + run.first;
            if (drawnAsPoint(entry, run)) {
                out.strokes[strokeOfPen_[static_cast<std::size_t>(run.pen)]].dots.push_back(line[0]);
                continue;
            }
            out.pieces += run.count - 1;
            out.lines.push_back(static_cast<std::uint32_t>(r));
            spans += std::max(run.maxX - run.minX, run.maxY - run.minY);
        }
    };
    if (which) {
        for (std::uint32_t i : *which)
            gatherOne(entries_[i]);
    } else {
        for (const Entry& entry : entries_)
            gatherOne(entry);
    }
    out.meanSpan = out.lines.empty() ? 0 : spans / static_cast<double>(out.lines.size());
    out.made = true;
}

void StrokedPicture::paintAll(QPainter& painter, const ViewTransform& view, QSizeF size) {
    // A view of a part of the drawing paints what lies in that part: closer in, that is far less
    // than the whole drawing's paths. Its lines are gathered a pen at a time for the frame, as
    // the whole drawing's are once, so that a part showing countless entities costs no more
    // than the whole.
    const std::vector<std::uint32_t>* part = nullptr;
    if (hasExtents_) {
        const double left = view.left, right = view.left + size.width() / view.scale;
        const double top = view.top, bottom = view.top - size.height() / view.scale;
        const double shown = (std::min(right, maxX_) - std::max(left, minX_)) *
                             (std::min(top, maxY_) - std::max(bottom, minY_));
        const double all = std::max(maxX_ - minX_, 1e-12) * std::max(maxY_ - minY_, 1e-12);
        if (left > minX_ || right < maxX_ || bottom > minY_ || top < maxY_) {
            if (!(shown > 0))
                return;
            if (shown < 0.25 * all) {
                const double margin = 3.0 / view.scale;  // the pen's reach and antialiasing
                entriesWithin(left - margin, bottom - margin, right + margin, top + margin, shownEntries_);
                part = &shownEntries_;
            }
        }
    }
    freshen(part);
    Gathered& shown = part ? part_ : whole_;
    if (part) {
        gather(part, part_);
    } else if (!whole_.made) {
        // Lines cut since the strokes were made lie after the others: put back in the order of
        // the entries, the frames that follow read them in one sweep.
        if (outOfOrder_ > points_.size() / 4 || unusedPoints_ > points_.size() / 4)
            compact();
        gather(nullptr, whole_);
    }
    painter.save();
    // Where the lines are as many as a quarter of the pixels (a large drawing seen whole), the
    // blended edges of antialiasing cannot show between them and cost several times the lines:
    // they are drawn plain.
    // So too where the lines are on average a few pixels across: far out, a drawing of countless
    // small parts is a stipple of specks, on which blending cannot show either.
    const double pixels = size.width() * size.height();
    const bool blended = !(static_cast<double>(shown.pieces) > 0.25 * pixels) &&
                         !(shown.meanSpan * view.scale < kSmallestBlendedSpan);
    painter.setRenderHint(QPainter::Antialiasing, blended);
    const QTransform toPixels = pixelsOf(view);
    // Plain lines a pixel wide, and dots, are set in the image itself when the painter paints an
    // image of 32-bit pixels as it is (no clip, no transform).
    QImage* direct = nullptr;
    if (painter.device() && painter.device()->devType() == QInternal::Image && !painter.hasClipping() &&
        painter.transform().isIdentity()) {
        auto* image = static_cast<QImage*>(painter.device());
        if (image->format() == QImage::Format_RGB32)
            direct = image;
    }
    QImage* plain = blended ? nullptr : direct;
    // The filled areas under every line, so that the outlines drawn around them show.
    const auto paintAreaOf = [&](const Entry& entry) {
        paintArea(painter, areas_[static_cast<std::size_t>(entry.area)],
                  picture_.pens[static_cast<std::size_t>(picture_.items[entry.item].pen)], toPixels);
    };
    if (part) {
        for (std::uint32_t i : *part)
            if (entries_[i].area >= 0)
                paintAreaOf(entries_[i]);
    } else {
        for (const Area& area : areas_)
            paintAreaOf(entries_[area.entry]);
    }
    if (plain) {
        // Straight into the image's pixels, in one sweep of the lines: the painter would cost
        // several times as much.
        std::vector<PlainLines> setOfStroke;
        setOfStroke.reserve(shown.strokes.size());
        for (const Stroke& stroke : shown.strokes)
            setOfStroke.emplace_back(*plain, picture_.pens[static_cast<std::size_t>(stroke.pen)]);
        for (std::uint32_t r : shown.lines) {
            const Run& run = runs_[r];
            PlainLines& lines = setOfStroke[strokeOfPen_[static_cast<std::size_t>(run.pen)]];
            const AcGePoint2d* line = points_.data() + run.first;
            AcGePoint2d from = view.picture::ViewTransform::toPixel(line[0]);
            for (std::size_t i = 1; i < run.count; ++i) {
                const AcGePoint2d to = view.picture::ViewTransform::toPixel(line[i]);
                lines.draw(from, to);
                from = to;
            }
        }
    } else if (!shown.pathsMade) {
        // One path a stroke in drawing units, made the first time it is painted this way.
        for (std::uint32_t r : shown.lines) {
            const Run& run = runs_[r];
            QPainterPath& path = shown.strokes[strokeOfPen_[static_cast<std::size_t>(run.pen)]].path;
            const AcGePoint2d* line = points_.data() + run.first;
            path.moveTo(line[0].x, line[0].y);
            for (std::size_t i = 1; i < run.count; ++i)
                path.lineTo(line[i].x, line[i].y);
        }
        shown.pathsMade = true;
    }
    std::vector<QPointF> dots;
    for (Stroke& stroke : shown.strokes) {
        const picture::Pen& pen = picture_.pens[static_cast<std::size_t>(stroke.pen)];
        if (!plain && !stroke.path.isEmpty()) {
            painter.setPen(linePen(pen, 0));
            painter.setTransform(toPixels);
            painter.drawPath(stroke.path);
        }
        if (!stroke.dots.empty()) {
            // Dots of a dash pattern, and whatever is smaller than a pixel: a pixel each, each
            // pixel once (far out, a large drawing puts thousands of entities on one), unblended
            // as a pixel cannot show a part of itself.
            painter.resetTransform();
            dots.clear();
            const int w = static_cast<int>(size.width()), h = static_cast<int>(size.height());
            // A table of the view's pixels pays only for dots as many as a good part of them.
            const bool once = static_cast<double>(stroke.dots.size()) > size.width() * size.height() / 16;
            if (once) {
                if (++dotStamp_ == 0) {
                    std::fill(dotPixels_.begin(), dotPixels_.end(), 0);
                    dotStamp_ = 1;
                }
                dotPixels_.resize(static_cast<std::size_t>(std::max(w, 0)) *
                                  static_cast<std::size_t>(std::max(h, 0)));
            }
            std::optional<PlainLines> inImage;
            if (direct)
                inImage.emplace(*direct, pen);
            for (const AcGePoint2d& dot : stroke.dots) {
                const AcGePoint2d p = view.picture::ViewTransform::toPixel(dot);
                if (!(p.x >= 0 && p.y >= 0 && p.x < w && p.y < h))
                    continue;
                if (once) {
                    const std::size_t at = static_cast<std::size_t>(p.y) * static_cast<std::size_t>(w) +
                                           static_cast<std::size_t>(p.x);
                    if (dotPixels_[at] == dotStamp_)
                        continue;
                    dotPixels_[at] = dotStamp_;
                }
                if (inImage)
                    inImage->dot(p);
                else
                    dots.emplace_back(std::floor(p.x), std::floor(p.y));  // the painter's pixel (x, y)
            }
            if (!dots.empty()) {
                painter.setRenderHint(QPainter::Antialiasing, false);
                painter.setPen(linePen(pen, 0));
                painter.drawPoints(dots.data(), static_cast<int>(dots.size()));
                painter.setRenderHint(QPainter::Antialiasing, blended);
            }
        }
    }
    painter.resetTransform();
    // Texts too small to read as lines, a painter call a colour.
    std::map<unsigned, std::vector<QLineF>> smallTexts;
    QLineF line;
    const auto paintTextOf = [&](std::size_t k) {
        // Too small to see (far out, most of a large drawing's texts): not drawn, and its item
        // not looked at.
        if (!(textLines_[k].size * view.scale >= 0.5))
            return;
        const picture::Primitive& item = picture_.items[entries_[texts_[k]].item];
        const unsigned rgb = picture_.pens[static_cast<std::size_t>(item.pen)].rgb;
        if (smallTextLine(textLines_[k], view, line))
            smallTexts[rgb].push_back(line);
        else
            paintText(painter, item.text, toColor(rgb), view);
    };
    if (part) {
        // texts_ lists the texts' entries in order.
        for (std::uint32_t i : *part)
            if (entries_[i].text)
                paintTextOf(static_cast<std::size_t>(std::lower_bound(texts_.begin(), texts_.end(), i) -
                                                     texts_.begin()));
    } else {
        for (std::size_t k = 0; k < texts_.size(); ++k)
            paintTextOf(k);
    }
    for (const auto& [rgb, lines] : smallTexts) {
        if (plain) {
            PlainLines set(*plain, rgb, 1.0);
            for (const QLineF& l : lines)
                set.draw(AcGePoint2d(l.x1(), l.y1()), AcGePoint2d(l.x2(), l.y2()));
            continue;
        }
        QPen pen(toColor(rgb), 0);
        pen.setCosmetic(true);
        painter.setPen(pen);
        painter.drawLines(lines.data(), static_cast<int>(lines.size()));
    }
    painter.restore();
}

void paintPicture(QPainter& painter, const picture::Picture& pic, const ViewTransform& view,
                  double lineWidth) {
    StrokedPicture(pic, 0.5 / view.scale).paint(painter, view, QRectF(), lineWidth);
}

namespace {

// The chords' tolerance for a scale, on a grid of powers of two: half a pixel or finer, so that
// strokes made for one scale serve every scale up to twice as large.
double gridTolerance(double scale) {
    return std::exp2(std::floor(std::log2(0.5 / scale)));
}

// Whole pixels, when `shift` is one (a pan by the mouse moves by whole pixels).
bool wholePixels(double shift, int& whole) {
    const double rounded = std::round(shift);
    if (!(std::fabs(shift - rounded) < 1e-6) || std::fabs(rounded) > 1e6)
        return false;
    whole = static_cast<int>(rounded);
    return true;
}

}  // namespace

FrameRenderer::FrameRenderer() = default;
FrameRenderer::~FrameRenderer() = default;

void FrameRenderer::invalidate() {
    valid_ = false;
    strokes_.reset();
}

void FrameRenderer::paintDrawing(const picture::Picture& drawing, const ViewTransform& view, bool sameView) {
    const double tolerance = gridTolerance(view.scale);
    bool remade = false;
    if (!strokes_ || strokesVersion_ != version_) {
        // A changed drawing read from the last one keeps the strokes of what did not change.
        strokes_ = std::make_unique<StrokedPicture>(drawing, tolerance, strokes_.get());
        strokesVersion_ = version_;
        remade = true;
    } else if (strokes_->tolerance() != tolerance) {
        // A zoom past the strokes' band: the same drawing's strokes, cut again where they must
        // be, and only where they show.
        strokes_->setTolerance(tolerance);
    }
    // A change of a few entities, the view standing: only where they were and are is painted
    // again, as a pan paints its strips.
    const StrokedPicture::Change& change = strokes_->change();
    if (sameView && remade && change.known) {
        if (change.none)
            return;
        const double margin = 3.0;  // the pen's reach and antialiasing, in pixels
        const QPointF a = view.toPixel(AcGePoint2d(change.minX, change.maxY));
        const QPointF b = view.toPixel(AcGePoint2d(change.maxX, change.minY));
        const QRectF box = QRectF(a, b).normalized().adjusted(-margin, -margin, margin, margin);
        const QRectF image(QPointF(0, 0), QSizeF(cache_.size()));
        const QRect area = box.intersected(image).toAlignedRect().intersected(cache_.rect());
        if (area.isEmpty())
            return;
        if (static_cast<double>(area.width()) * area.height() < 0.25 * image.width() * image.height()) {
            QPainter p(&cache_);
            p.fillRect(area, toColor(drawing.background));
            p.setClipRect(area);
            strokes_->paint(p, view, QRectF(area), 0);
            return;
        }
    }
    cache_.fill(toColor(drawing.background));
    QPainter p(&cache_);
    strokes_->paintAll(p, view, QSizeF(cache_.size()));
}

void FrameRenderer::render(QPainter& painter, QSize size, const picture::Picture& drawing, long version,
                           const ViewTransform& view, const picture::Picture* preview) {
    if (size.isEmpty())
        return;
    const bool sameDrawing = valid_ && cache_.size() == size && version == version_;
    int dx = 0, dy = 0;
    if (sameDrawing && view.scale == view_.scale && view.left == view_.left && view.top == view_.top) {
        // Nothing moved: the image stands.
    } else if (sameDrawing && view.scale == view_.scale && strokes_ &&
               wholePixels((view_.left - view.left) * view.scale, dx) &&
               wholePixels((view.top - view_.top) * view.scale, dy) && std::abs(dx) < size.width() &&
               std::abs(dy) < size.height()) {
        // A pan: the image moves, and only the strips it uncovers are painted.
        if (spare_.size() != size)
            spare_ = QImage(size, QImage::Format_RGB32);
        spare_.fill(toColor(drawing.background));
        QPainter p(&spare_);
        p.drawImage(QPoint(dx, dy), cache_);
        const int w = size.width(), h = size.height();
        QRect strips[2];
        if (dx > 0)
            strips[0] = QRect(0, 0, dx, h);
        else if (dx < 0)
            strips[0] = QRect(w + dx, 0, -dx, h);
        if (dy > 0)
            strips[1] = QRect(0, 0, w, dy);
        else if (dy < 0)
            strips[1] = QRect(0, h + dy, w, -dy);
        for (const QRect& strip : strips) {
            if (strip.isEmpty())
                continue;
            p.setClipRect(strip);
            strokes_->paint(p, view, QRectF(strip), 0);
        }
        p.end();
        std::swap(cache_, spare_);
        view_ = view;
    } else {
        const bool sameView = valid_ && cache_.size() == size && view.scale == view_.scale &&
                              view.left == view_.left && view.top == view_.top;
        if (cache_.size() != size)
            cache_ = QImage(size, QImage::Format_RGB32);
        version_ = version;
        paintDrawing(drawing, view, sameView);
        valid_ = true;
        view_ = view;
    }
    painter.drawImage(QPoint(0, 0), cache_);
    if (preview && !preview->items.empty())
        paintPicture(painter, *preview, view, 0);
}

void rasterSize(const picture::Picture& pic, int& width, int& height) {
    double minX = pic.hasExtents ? pic.min.x : 0, minY = pic.hasExtents ? pic.min.y : 0;
    double maxX = pic.hasExtents ? pic.max.x : 100, maxY = pic.hasExtents ? pic.max.y : 100;
    double size = std::max({maxX - minX, maxY - minY, 1e-3});
    double w = maxX - minX + 0.1 * size, h = maxY - minY + 0.1 * size;
    if (width <= 0 && height <= 0)
        width = 1600;
    if (width <= 0)
        width = std::max(1, static_cast<int>(std::lround(height * w / h)));
    if (height <= 0)
        height = std::max(1, static_cast<int>(std::lround(width * h / w)));
}

namespace {}  // namespace

bool writePicture(AcDbDatabase& db, const std::string& path, int width, int height, std::string& error) {
    const bool pdf = endsWithNoCase(path, ".pdf");
    if (!pdf && !endsWithNoCase(path, ".png")) {
        error = "cannot write " + path + ": a picture is .png or .pdf";
        return false;
    }
    picture::Picture pic = picture::drawingPicture(db, gi::kWhiteBackground);
    if (!pic.error.empty()) {
        error = "cannot write " + path + ": " + pic.error;
        return false;
    }
    ensureGuiApplication();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (pdf) {
        // A4 landscape or portrait as the drawing is wide or tall, at 300 dots per inch.
        QPdfWriter writer(&buffer);
        writer.setResolution(300);
        writer.setCreator("morvek");
        rasterSize(pic, width = 0, height = 0);
        writer.setPageOrientation(width >= height ? QPageLayout::Landscape : QPageLayout::Portrait);
        QPainter painter(&writer);
        QRect area = painter.viewport();
        painter.fillRect(area, Qt::white);
        paintPicture(painter, pic, ViewTransform::fit(pic, area.width(), area.height()), 2.0);
        painter.end();
    } else {
        rasterSize(pic, width, height);
        // The image is held whole in memory (4 bytes a pixel) before it is encoded.
        if (width > 20000 || height > 20000 || static_cast<long long>(width) * height > kMaxPixels) {
            error = "cannot write " + path +
                    ": a picture is at most 20000 pixels either way and 64 million in all";
            return false;
        }
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(toColor(pic.background));
        QPainter painter(&image);
        paintPicture(painter, pic, ViewTransform::fit(pic, width, height),
                     std::max(1.0, std::min(width, height) / 600.0));
        painter.end();
        const std::string encoded = picture::encodePng(
            reinterpret_cast<const std::uint32_t*>(image.constBits()),
            static_cast<std::size_t>(image.width()), static_cast<std::size_t>(image.height()),
            static_cast<std::size_t>(image.bytesPerLine()));
        if (encoded.empty()) {
            error = "cannot write " + path + ": the PNG encoder failed";
            return false;
        }
        return writeWholeFile(path, encoded, &error);
    }
    buffer.close();
    return writeWholeFile(path, std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())),
                          &error);
}

bool writeSheet(const std::string& path, int pageCount, SheetPageFunction fill, void* context,
                std::string& error) {
    if (!endsWithNoCase(path, ".pdf")) {
        error = "cannot write " + path + ": a catalogue sheet is a .pdf";
        return false;
    }
    if (pageCount < 1) {
        error = "cannot write " + path + ": there are no pages";
        return false;
    }
    ensureGuiApplication();
    WholeFileWriter out;
    if (!out.open(path, &error))
        return false;
    WholeFileDevice device(out);
    device.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&device);
        constexpr int kDpi = 300;
        writer.setResolution(kDpi);
        writer.setCreator("morvek");
        writer.setTitle("Coupling catalogue");
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageOrientation(QPageLayout::Landscape);
        writer.setPageMargins(QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter);
        QPainter painter(&writer);
        for (int i = 0; i < pageCount; ++i) {
            SheetPage page;
            if (!fill(i, page, error, context)) {
                painter.end();
                out.abandon();
                return false;
            }
            std::vector<picture::Picture> views;
            for (const auto& view : page.views) {
                views.push_back(picture::drawingPicture(*view.second, gi::kWhiteBackground));
                if (!views.back().error.empty()) {
                    error = "cannot write " + path + ": " + page.title + ", " + view.first + ": " +
                            views.back().error;
                    painter.end();
                    out.abandon();
                    return false;
                }
            }
            if (i > 0)
                writer.newPage();
            paintSheetPage(painter, page, views, i, pageCount, kDpi / 25.4);
        }
        painter.end();
    }
    device.close();
    if (!device.error().empty()) {
        error = device.error();
        out.abandon();
        return false;
    }
    return out.commit(&error);
}

}  // namespace mvk::qt
