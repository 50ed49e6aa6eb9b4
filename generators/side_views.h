// The side view of one hub, seen along the shaft: a hub clamped by a bolt across a slit, or a
// hub fixed by two set screws.
#pragma once

#include "catalogue/kaz_series.h"
#include "platform/db/database.h"

// leftView non-zero in the left side view, 0 in the right one.
Acad::ErrorStatus DrawClampHubSide(LCKazSeries& series, const AcGePoint2d& center, double hubDiameter,
                                   int leftView, AcDbObjectIdArray& entities);
Acad::ErrorStatus DrawScrewHubSide(LCKazSeries& series, const AcGePoint2d& center, double screwAngle,
                                   int leftView, AcDbObjectIdArray& entities);
// hubSide 0 in the left view, 1 in the right view.
Acad::ErrorStatus DrawClampBoltHoleSide(LCKazSeries& series, const AcGePoint2d& center, double hubDiameter,
                                        AcDbObjectIdArray& entities, int hubSide);
Acad::ErrorStatus DrawSideTappedHoles(LCKazSeries& series, const AcGePoint2d& center,
                                      AcDbObjectIdArray& entities);
