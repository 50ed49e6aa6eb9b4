// What the drawing view makes of the pointer and the keyboard, without its widget: panning by
// whole pixels, the wheel's zoom about the cursor, the selection box, the Shift tap a drag
// listens for, the pick aperture and the cursor a plug-in asks for. The Qt view feeds its events
// in and paints what comes out.
#pragma once

#include <optional>

#include "picture/view_transform.h"
#include "platform/ed/frontend.h"
#include "platform/ge/geometry.h"

namespace mvk::window {

// A pan under a dragging hand (the middle button, or Space and the left one).
class PanDrag {
public:
    void start(double x, double y) { from_ = {x, y}; }
    void stop() { from_.reset(); }
    bool active() const { return from_.has_value(); }
    // The pointer is at (x, y): the view moves by the whole pixels moved since the last step, so
    // that a frame moves the drawing's image instead of painting it anew; what is left over
    // counts towards the next step. Whether the view moved.
    bool step(double x, double y, picture::ViewTransform& view);

private:
    std::optional<AcGePoint2d> from_;
};

// A wheel turned by angleDelta eighths of a degree (120 a notch) over the pixel (x, y): 1.25
// times closer a notch, the drawing point under the cursor staying under it. Whether it zoomed.
bool wheelZoom(picture::ViewTransform& view, double x, double y, int angleDelta);

// The selection box from its first corner to the cursor.
struct RubberBand {
    AcGePoint2d corner;
    EditorFrontEnd::BoxKind kind = EditorFrontEnd::BoxKind::ByDirection;
    // A crossing box takes what it touches, a window what lies inside it; drawn to the left of
    // its first corner, a box by direction crosses.
    bool crosses(const AcGePoint2d& cursor) const;
};

// Shift pressed and let go with nothing else between is the drag's Shift key; held to type a
// capital or "@", or with a click or the wheel, it is only a modifier.
class ShiftTap {
public:
    void keyPressed(bool shift, bool autoRepeat);
    void pointerUsed() { down_ = false; }
    // Shift let go: whether that was a tap.
    bool shiftReleased(bool autoRepeat);

private:
    bool down_ = false;  // Shift is down, and nothing else happened since it went down
};

// A click picks what lies within a few pixels of the cursor at the view's zoom.
double pickAperture(const picture::ViewTransform& view);

// The cursor shown over the view for the standard cursor id a plug-in set.
enum class CursorShape { Crosshair, Arrow, Hand };
CursorShape cursorShapeOf(int cursorId);

}  // namespace mvk::window
