#include "window/qt_picture.h"

#include <QBuffer>
#include <QFont>
#include <QGuiApplication>
#include <QIODevice>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/gi/color_palette.h"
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

bool endsWith(const std::string& s, const char* ext) {
    std::size_t n = std::char_traits<char>::length(ext);
    if (s.size() < n)
        return false;
    for (std::size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(s[s.size() - n + i])) != ext[i])
            return false;
    return true;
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
    const double room = W - gap * static_cast<double>(views.size() + 1);
    double scale = 1;
    if (widths > 0 && tallest > 0)
        scale = std::min(room / widths, bandHeight / tallest);
    const double used = widths * scale + gap * static_cast<double>(views.size() - 1);
    double x = (W - used) / 2;
    for (std::size_t i = 0; i < views.size(); ++i) {
        const picture::Picture& v = views[i];
        const double w = v.hasExtents ? (v.max.x - v.min.x) * scale : 0;
        if (v.hasExtents) {
            ViewTransform t;
            t.scale = scale;
            t.left = v.min.x - x / scale;
            const double centreY = (v.min.y + v.max.y) / 2;
            t.top = centreY + (bandTop + bandHeight / 2) / scale;
            paintPicture(painter, v, t, 2.0);
        }
        painter.setPen(Qt::black);
        painter.setFont(text);
        painter.drawText(QRectF(x - gap / 2, bandTop + bandHeight + H * 0.01, w + gap, H * 0.035),
                         Qt::AlignCenter, QString::fromUtf8(page.views[i].first.c_str()));
        x += w + gap;
    }
    painter.drawText(QRectF(0, bandTop + bandHeight + H * 0.05, W, H * 0.03),
                     Qt::AlignRight | Qt::AlignVCenter,
                     QString("Scale %1 : 1 (mm)").arg(scale / dotsPerMm, 0, 'g', 3));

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

ViewTransform ViewTransform::fit(const picture::Picture& pic, double width, double height) {
    double minX = pic.hasExtents ? pic.min.x : 0, minY = pic.hasExtents ? pic.min.y : 0;
    double maxX = pic.hasExtents ? pic.max.x : 100, maxY = pic.hasExtents ? pic.max.y : 100;
    double size = std::max({maxX - minX, maxY - minY, 1e-3});
    double margin = size * 0.05;
    double w = maxX - minX + 2 * margin, h = maxY - minY + 2 * margin;
    ViewTransform t;
    t.scale = std::min(width / w, height / h);
    double cx = (minX + maxX) / 2, cy = (minY + maxY) / 2;
    t.left = cx - width / 2 / t.scale;
    t.top = cy + height / 2 / t.scale;
    return t;
}

void paintPicture(QPainter& painter, const picture::Picture& pic, const ViewTransform& view,
                  double lineWidth) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    const double tolerance = 0.5 / view.scale;
    std::vector<std::vector<AcGePoint2d>> lines;
    QPolygonF polygon;
    static const QString family = [] {
        QFont nanum("NanumGothic");
        return nanum.exactMatch() ? QString("NanumGothic") : QString("sans-serif");
    }();
    for (const picture::Primitive& item : pic.items) {
        const picture::Pen& pen = pic.pens[static_cast<std::size_t>(item.pen)];
        QColor color = toColor(pen.rgb);
        if (item.kind == picture::Primitive::Kind::Text) {
            const picture::Text& t = item.text;
            double px = t.height * 1.4 * view.scale;
            if (!(px >= 0.5) || !std::isfinite(px))
                continue;  // too small to read: not drawn
            QFont font(family);
            font.setPixelSize(std::max(1, static_cast<int>(std::lround(px))));
            painter.save();
            painter.setFont(font);
            painter.setPen(color);
            painter.translate(view.toPixel(t.position));
            double deg = t.angle * 180.0 / M_PI + (t.mirroredX ? 180.0 : 0.0);
            painter.rotate(-deg);
            double fitScale = px / font.pixelSize();
            painter.scale((t.mirroredX ? -1 : 1) * t.widthFactor * fitScale,
                          (t.mirroredY ? -1 : 1) * fitScale);
            painter.drawText(QPointF(0, 0), QString::fromUtf8(t.text.c_str()));
            painter.restore();
            continue;
        }
        QPen qpen(color, pen.thin ? lineWidth * 0.6 : lineWidth);
        qpen.setCapStyle(Qt::RoundCap);
        qpen.setJoinStyle(Qt::RoundJoin);
        painter.setPen(qpen);
        lines.clear();
        picture::strokes(item, pen, tolerance, lines);
        for (const auto& line : lines) {
            if (line.size() == 2 && line[0].isEqualTo(line[1])) {
                painter.drawPoint(view.toPixel(line[0]));
                continue;
            }
            polygon.resize(static_cast<int>(line.size()));
            bool finite = true;
            for (std::size_t i = 0; i < line.size(); ++i) {
                QPointF p = view.toPixel(line[i]);
                finite = finite && std::isfinite(p.x()) && std::isfinite(p.y());
                polygon[static_cast<int>(i)] = p;
            }
            // A drawing with a value that is not a number is shown without it.
            if (finite)
                painter.drawPolyline(polygon);
        }
    }
    painter.restore();
}

void FrameRenderer::render(QPainter& painter, QSize size, const picture::Picture& drawing, long version,
                           const ViewTransform& view, const picture::Picture* preview) {
    if (size.isEmpty())
        return;
    const bool same = valid_ && cache_.size() == size && version == version_ && view.left == view_.left &&
                      view.top == view_.top && view.scale == view_.scale;
    if (!same) {
        if (cache_.size() != size)
            cache_ = QImage(size, QImage::Format_RGB32);
        cache_.fill(toColor(drawing.background));
        QPainter p(&cache_);
        paintPicture(p, drawing, view);
        p.end();
        valid_ = true;
        version_ = version;
        view_ = view;
    }
    painter.drawImage(QPoint(0, 0), cache_);
    if (preview && !preview->items.empty())
        paintPicture(painter, *preview, view);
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

bool writePicture(AcDbDatabase& db, const std::string& path, int width, int height, std::string& error) {
    const bool pdf = endsWith(path, ".pdf");
    if (!pdf && !endsWith(path, ".png")) {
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
        if (!image.save(&buffer, "PNG")) {
            error = "cannot write " + path + ": the PNG encoder failed";
            return false;
        }
    }
    buffer.close();
    return writeWholeFile(path, std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())),
                          &error);
}

bool writeSheet(const std::string& path, int pageCount, SheetPageFunction fill, void* context,
                std::string& error) {
    if (!endsWith(path, ".pdf")) {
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
