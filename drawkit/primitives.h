// The drawing operations every generator uses: each makes one kind of entity on the layer of a
// layer role, with colour and linetype ByLayer and linetype scale 0.1, appends it to the open
// model space and records its id. Copies, rotations and mirrors of drawn entities.
#pragma once

#include "platform/db/database.h"
#include "platform/ge/geometry.h"

// Which corner of an axis-parallel rectangle a fillet rounds (counter-clockwise from the
// bottom left).
enum CornerKind { kCornerBottomLeft = 0, kCornerBottomRight = 1, kCornerTopRight = 2, kCornerTopLeft = 3 };

Acad::ErrorStatus DrawLine(AcDbBlockTableRecord* modelSpace, const AcGePoint2d& start, const AcGePoint2d& end,
                           const char* layer, AcDbObjectIdArray& idList);
Acad::ErrorStatus DrawPolyline(AcDbBlockTableRecord* modelSpace, AcGePoint2dArray pointList,
                               const char* layer, int closed, AcDbObjectIdArray& idList);
Acad::ErrorStatus DrawPolylineId(AcDbBlockTableRecord* modelSpace, AcGePoint2dArray pointList,
                                 const char* layer, int closed, AcDbObjectId& id);
// A closed rectangle through the two corners (in any order) with its corners rounded by radius
// (none when radius <= 0): A0, A1, B1, B2, A2, A3, B3, B0 with a quarter circle at each corner.
Acad::ErrorStatus DrawRoundedRect(AcDbBlockTableRecord* modelSpace, const AcGePoint2d& corner1,
                                  const AcGePoint2d& corner2, double radius, const char* layer,
                                  AcDbObjectId& id);
Acad::ErrorStatus DrawCircle(AcDbBlockTableRecord* modelSpace, AcGeCircArc2d circle, const char* layer,
                             AcDbObjectIdArray& idList);
// The arc runs counter-clockwise from the start point to the end point of the given arc.
Acad::ErrorStatus DrawArc(AcDbBlockTableRecord* modelSpace, AcGeCircArc2d arc, const char* layer,
                          AcDbObjectIdArray& idList);
// A quarter arc rounding the given corner; appends the tangent points P0 (horizontal edge), P1
// (vertical edge) and the centre M to pointList.
Acad::ErrorStatus DrawFilletArc(AcDbBlockTableRecord* modelSpace, const AcGePoint2d& corner, double radius,
                                int cornerKind, const char* layer, AcGePoint2dArray& pointList,
                                AcDbObjectIdArray& idList);
Acad::ErrorStatus DrawCircleCenterLines(AcDbBlockTableRecord* modelSpace, const AcGePoint2d& center,
                                        double radius, double extension, const char* layer,
                                        AcDbObjectIdArray& idList);
// ANSI37 hatch (angle 0, scale 0.1, not associative) of the area the boundary entity closes.
Acad::ErrorStatus DrawHatch(AcDbBlockTableRecord* modelSpace, AcDbObjectId boundary, const char* layer,
                            AcDbObjectId& hatchId);
Acad::ErrorStatus CopyEntities(AcDbBlockTableRecord* modelSpace, AcDbObjectIdArray source,
                               AcDbObjectIdArray& copies);
// Turns the entities counter-clockwise by angle degrees about the base point.
Acad::ErrorStatus RotateEntities(AcDbBlockTableRecord* modelSpace, AcDbObjectIdArray idList,
                                 const AcGePoint3d& basePoint, double angle);
Acad::ErrorStatus MirrorEntities(AcDbBlockTableRecord* modelSpace, AcDbObjectIdArray idList,
                                 const AcGeLine3d& mirrorLine);

// Gives a new entity the common properties of the drawing operations.
void SetCommonProperties(AcDbEntity* entity, const char* layer);
// Appends a new entity; on failure prints the message, deletes the entity and returns the
// status. On success the entity is closed and its id returned.
Acad::ErrorStatus AppendNewEntity(AcDbBlockTableRecord* modelSpace, AcDbEntity* entity, AcDbObjectId& id,
                                  const char* failureMessage);
