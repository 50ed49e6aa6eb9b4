// What every coupling generator shares at its end: the entity list of the record being drawn, the
// spec code text, and the finishing step (side view, clamp bolt, group, mirror, rotate). The
// side views and fasteners it draws with sit below it (they read only generators/basics.h).
#pragma once

#include "catalogue/kaz_series.h"
#include "generators/basics.h"
#include "platform/db/database.h"

// One text with the record's spec code at the position (mirrored in X when the finished drawing
// is to be mirrored, so that it reads normally afterwards).
Acad::ErrorStatus DrawSpecCodeText(LCKazSeries& series, const DrawRequest& request,
                                   const AcGePoint2d& position, double height, const char* layer,
                                   AcDbObjectIdArray& entities);
// The spec code in the top-left corner of the front view (when the option asks for it).
Acad::ErrorStatus DrawFrontSpecCode(LCKazSeries& series, const DrawRequest& request);
// The side view's hub (or nothing for the front view), its clamp bolt and spec code; then
// group, mirror and rotate everything drawn, as the options say.
Acad::ErrorStatus DrawSideAndFinish(LCKazSeries& series, const DrawRequest& request, int view);

// Erases every drawn entity and empties the list.
void EraseDrawnEntities(LCKazSeries& series);
// Empties the list; the drawing keeps the entities.
void ClearDrawnEntities(LCKazSeries& series);
// Shows or hides every drawn entity.
void ShowDrawnEntities(LCKazSeries& series, bool visible);
