// The side view of one hub, seen along the shaft: a hub clamped by a bolt across a slit, or a
// hub fixed by two set screws.
#pragma once

#include "catalogue/kaz_series.h"
#include "generators/fasteners.h"
#include "platform/db/database.h"

// `hub` is the hub the view shows: the left one in the left side view, the right one in the right.
Acad::ErrorStatus DrawClampHubSide(LCKazSeries& series, const DrawRequest& request, const AcGePoint2d& center,
                                   double hubDiameter, HubSide hub, AcDbObjectIdArray& entities);
Acad::ErrorStatus DrawScrewHubSide(LCKazSeries& series, const DrawRequest& request, const AcGePoint2d& center,
                                   double screwAngle, HubSide hub, AcDbObjectIdArray& entities);
Acad::ErrorStatus DrawClampBoltHoleSide(LCKazSeries& series, const DrawRequest& request,
                                        const AcGePoint2d& center, double hubDiameter,
                                        AcDbObjectIdArray& entities, HubSide hub);
Acad::ErrorStatus DrawSideTappedHoles(LCKazSeries& series, const DrawRequest& request,
                                      const AcGePoint2d& center, AcDbObjectIdArray& entities);
