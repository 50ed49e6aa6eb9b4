// The picture layer's QPainter back-end (the window's view, PNG and PDF pictures).
#pragma once

#include <QImage>
#include <QPointF>
#include <QSize>
#include <string>

#include "app/picture.h"
#include "window/window_api.h"

class QPainter;
class AcDbDatabase;

namespace mvk::qt {

// Drawing units to pixels: the drawing point at the top left corner, and pixels per unit.
// y grows upwards in the drawing and downwards on the screen.
struct ViewTransform {
    double left = 0, top = 0, scale = 1;
    QPointF toPixel(const AcGePoint2d& p) const { return {(p.x - left) * scale, (top - p.y) * scale}; }
    AcGePoint2d toDrawing(const QPointF& p) const { return {left + p.x() / scale, top - p.y() / scale}; }
    // The transform that shows the extents, with a margin of 5% of their size, centred in a
    // width x height area (the framing of SVG pictures).
    static ViewTransform fit(const picture::Picture& picture, double width, double height);
};

// Draws the picture's primitives (not its background): curves as chords within half a pixel,
// dashes in drawing units, texts in the drawing's fonts (NanumGothic when installed).
void paintPicture(QPainter& painter, const picture::Picture& picture, const ViewTransform& view,
                  double lineWidth = 1.0);

// A view's frames: the drawing painted once into an image, kept while neither the drawing nor
// the view changes, and the preview painted over a copy of it at every frame (a drag repaints
// only what moves).
class FrameRenderer {
public:
    // Paints one frame of `size` pixels; `version` changes whenever the drawing's picture does.
    void render(QPainter& painter, QSize size, const picture::Picture& drawing, long version,
                const ViewTransform& view, const picture::Picture* preview);
    // The next frame paints the drawing anew.
    void invalidate() { valid_ = false; }

private:
    QImage cache_;
    bool valid_ = false;
    long version_ = 0;
    ViewTransform view_;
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
