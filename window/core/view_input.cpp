/*
 * Pure helpers the Qt view calls from its event handlers. Only PanDrag and ShiftTap keep state
 * between calls, an optional start point and one flag. step does nothing until start has been
 * called.
 */
#include "window/core/view_input.h"

#include <cmath>

namespace mvk::window {

bool PanDrag::step(double x, double y, picture::ViewTransform& view) {
    if (!from_)
        return false;
    // Moving from 0 to 2.6 pans by 3 and moves from_ to 3, so the -0.4 left over is taken into the
    // next step.
    const double dx = std::round(x - from_->x), dy = std::round(y - from_->y);
    if (dx == 0 && dy == 0)
        return false;
    view.panBy(dx, dy);
    from_->x += dx;
    from_->y += dy;
    return true;
}

bool wheelZoom(picture::ViewTransform& view, double x, double y, int angleDelta) {
    if (angleDelta == 0)
        return false;
    // One notch (120) zooms by 1.25, one back notch (-120) by 0.8, and a half notch (60) by the
    // square root of 1.25, about 1.118.
    view.zoomAbout(x, y, std::pow(1.25, angleDelta / 120.0));
    return true;
}

bool RubberBand::crosses(const AcGePoint2d& cursor) const {
    if (kind == EditorFrontEnd::BoxKind::ByDirection)
        return cursor.x < corner.x;
    // Only a box by direction depends on the cursor; any other kind crosses just when it is
    // Crossing.
    return kind == EditorFrontEnd::BoxKind::Crossing;
}

void ShiftTap::keyPressed(bool shift, bool autoRepeat) {
    // Any other key ends the tap. An auto-repeated Shift leaves the flag as it is, so holding
    // Shift still counts as one press.
    if (!shift)
        down_ = false;
    else if (!autoRepeat)
        down_ = true;
}

bool ShiftTap::shiftReleased(bool autoRepeat) {
    if (autoRepeat)
        return false;
    const bool tap = down_;
    down_ = false;
    return tap;
}

double pickAperture(const picture::ViewTransform& view) {
    constexpr double kPixels = 5.0;
    // Five pixels at a scale of 2 is 2.5 drawing units; a scale of zero or below falls back to the
    // typed-pick aperture.
    return view.scale > 0 ? kPixels / view.scale : EditorFrontEnd::kTypedPickAperture;
}

CursorShape cursorShapeOf(int cursorId) {
    constexpr int kArrow = 32512, kHand = 32649;
    // Any id other than these two gives the crosshair.
    return cursorId == kArrow  ? CursorShape::Arrow
           : cursorId == kHand ? CursorShape::Hand
                               : CursorShape::Crosshair;
}

}  // namespace mvk::window
