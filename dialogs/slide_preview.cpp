#include "dialogs/slide_preview.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <string>

#include "catalogue/kaz_global.h"
#include "catalogue/release.h"
#include "platform/win/whole_file.h"

namespace {

COLORREF ToColorref(unsigned rgb) {
    return RGB(static_cast<int>((rgb >> 16) & 0xFF), static_cast<int>((rgb >> 8) & 0xFF),
               static_cast<int>(rgb & 0xFF));
}

// Slide points to the button's pixels: turned about the slide's centre, flipped so that y runs
// down, scaled. The turn is worked out in single precision and the scale in double, so that the
// pixels land where the preview has always put them.
class SlideToScreen {
public:
    SlideToScreen(const mvk::slide::Header& header, double k, double angle)
        : hw_(header.width / 2), hh_(header.height / 2), h_(header.height), k_(k) {
        const float a = std::isfinite(angle) ? static_cast<float>(angle) : 0.0f;
        cos_ = std::cos(a);
        sin_ = std::sin(a);
    }
    POINT operator()(mvk::slide::Point p) const {
        const float dx = static_cast<float>(p.x - hw_), dy = static_cast<float>(p.y - hh_);
        const float x = dx * cos_ - dy * sin_ + static_cast<float>(hw_);
        const float y = static_cast<float>(h_) - (dx * sin_ + dy * cos_ + static_cast<float>(hh_));
        return POINT{Pixel(static_cast<double>(x) * k_), Pixel(static_cast<double>(y) * k_)};
    }

private:
    // Truncated towards zero after adding a half; bounded, since a slide's coordinates may lie
    // far outside its frame.
    static LONG Pixel(double v) {
        constexpr double kLimit = 1e9;
        return static_cast<LONG>(std::clamp(v + 0.5, -kLimit, kLimit));
    }
    int hw_, hh_, h_;
    double k_;
    float cos_ = 1, sin_ = 0;
};

class PreviewPainter : public mvk::slide::Visitor {
public:
    PreviewPainter(CDC* dc, const SlideToScreen& map) : dc_(dc), map_(map) {}
    void line(mvk::slide::Point from, mvk::slide::Point to, int colour) override {
        CPen pen(PS_SOLID, 1, ToColorref(mvk::slide::previewColour(colour)));
        CPen* previous = dc_->SelectObject(&pen);
        const POINT a = map_(from), b = map_(to);
        dc_->MoveTo(a.x, a.y);
        dc_->LineTo(b.x, b.y);
        dc_->SelectObject(previous);
        pen.DeleteObject();
    }
    void fill(const mvk::slide::Point* vertices, int count, int colour) override {
        const COLORREF c = ToColorref(mvk::slide::previewColour(colour));
        CPen pen(PS_SOLID, 1, c);
        CBrush brush(c);
        CPen* previousPen = dc_->SelectObject(&pen);
        CBrush* previousBrush = dc_->SelectObject(&brush);
        POINT points[mvk::slide::kMaxFillVertices + 1];
        for (int i = 0; i < count; ++i)
            points[i] = map_(vertices[i]);
        points[count] = points[0];
        dc_->Polygon(points, count + 1);
        dc_->SelectObject(previousPen);
        dc_->SelectObject(previousBrush);
        pen.DeleteObject();
        brush.DeleteObject();
    }

private:
    CDC* dc_;
    const SlideToScreen& map_;
};

}  // namespace

std::string PreviewSlideName(int type, int hubStyle, int view) {
    char name[64];
    if (view == 1 || view == 2) {
        const int k = hubStyle;
        const char* word = "clamp";
        if (view == 1) {
            if (k == 4 || k == 8)
                word = "screw";
            else if (k == 0 || k == 1 || k == 5 || k == 6)
                word = "clamp_h";
        } else {
            if (k == 3 || k == 4 || k == 8)
                word = "screw";
            else if (k == 0 || k == 5)
                word = "clamp_h";
        }
        std::snprintf(name, sizeof name, "%d_%s", type, word);
    } else {
        std::snprintf(name, sizeof name, "%d_%s_%d", type, "front", hubStyle);
    }
    return name;
}

void DrawCouplingPreview(CDC* dc, const RECT& item, int type, int hubStyle, int view, double angle) {
    if (!dc || !g_pKazGlobal)
        return;
    DrawLibrarySlide(dc, g_pKazGlobal->moduleFolder + kSlideLibraryName,
                     PreviewSlideName(type, hubStyle, view), item, angle);
}

void DrawLibrarySlide(CDC* dc, const std::string& library, const std::string& name, const RECT& rect,
                      double angle) {
    // Opened, searched and closed on every repaint: the library is small, and a library
    // replaced while the dialog is open is shown as it now is. The slide is read up to where the
    // next one starts.
    mvk::slide::FileSource source(library);
    if (!source.isOpen()) {
        // Something in the library's place that is no file (a named pipe, a device, a folder) is
        // said once, not at every repaint; a library that is not there draws an empty preview.
        static std::set<std::string> told;
        if (const std::string problem = mvk::nonRegularFileProblem(library);
            !problem.empty() && told.insert(problem).second)
            ZTPrintf("\nERROR : Can't draw the preview: %s.", problem.c_str());
        return;
    }
    mvk::slide::Place place;
    if (!dc || !mvk::slide::locateSlide(source, name, place))
        return;
    mvk::slide::SliceSource slide(source, place.begin, place.end);
    DrawSlide(dc, slide, rect, angle);
}

int DrawSlide(CDC* dc, mvk::slide::ByteSource& source, const RECT& rect, double angle) {
    if (!dc)
        return 0;
    const LONG width = rect.right, height = rect.bottom;
    CBrush black(RGB(0, 0, 0));
    CBrush* previousBrush = dc->SelectObject(&black);
    dc->Rectangle(-1, -1, width + 1, height + 1);
    dc->SelectObject(previousBrush);
    black.DeleteObject();

    mvk::slide::Header header;
    // A slide without a size cannot be scaled, and an empty rectangle has no room.
    if (!mvk::slide::readHeader(source, header) || header.width == 0 || header.height == 0 || width <= 0 ||
        height <= 0)
        return 0;
    const double k =
        std::min(static_cast<double>(width) / header.width, static_cast<double>(height) / header.height);
    auto offset = [](double v) { return static_cast<int>(std::clamp(v, -1e9, 1e9)); };
    // The origin and mapping mode are the caller's again afterwards.
    const POINT previousOrigin =
        dc->SetViewportOrg(offset((width - header.width * k) / 2), offset((height - header.height * k) / 2));
    const int previousMode = dc->SetMapMode(MM_TEXT);
    const SlideToScreen map(header, k, angle);
    PreviewPainter painter(dc, map);
    const bool ended = mvk::slide::readRecords(source, header, painter) == mvk::slide::ReadEnd::EndRecord;
    dc->SetMapMode(previousMode);
    dc->SetViewportOrg(previousOrigin.x, previousOrigin.y);
    return ended ? 1 : 0;
}
