// The flags the jig, its message filter and the preview entity pass each other while a coupling
// is placed. Everything runs on the host's main thread, so they are plain integers.
#pragma once

struct PlacementFlags {
    // Set by the message filter when Shift is pressed during placement: the jig then draws the
    // next view.
    int viewCycleRequested = 0;
    // 1 while the preview entity draws itself; meanwhile the jig neither erases nor regenerates.
    int previewDrawing = 0;
    // 1 after a regeneration during placement: the message filter posts one extra mouse move to
    // the drawing view and clears it.
    int nudgePending = 0;
};

// The add-in's one set; cleared each time the add-in starts.
PlacementFlags& CurPlacementFlags();
