#include "window/qt_picture.h"

#include <QBuffer>
#include <QFont>
#include <QGuiApplication>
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

}  // namespace mvk::qt
