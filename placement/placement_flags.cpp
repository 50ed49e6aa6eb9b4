/*
 * Gives every caller the single, function-local set of placement flags.
 */
#include "placement/placement_flags.h"

PlacementFlags& CurPlacementFlags() {
    static PlacementFlags flags;
    return flags;
}
