/*
 * Builds each entity in memory, gives it a layer with ByLayer colour and linetype and a 0.1
 * linetype scale, and hands it to AppendNewEntity. AppendNewEntity either adds the entity to the
 * open model space and closes it, or prints the message and deletes it. The functions that take an
 * id list push the new id only on success. DrawRoundedRect and DrawFilletArc are built on
 * DrawPolylineId and DrawArc. The hatch, copy, rotate and mirror functions work on ids of entities
 * that are already appended and closed, and open each one only for a single step. Every function
 * stops at the first failing status and returns it, and whatever was drawn before that stays in
 * the drawing.
 */
#include "drawkit/primitives.h"

#include <algorithm>
#include <cmath>

#include "catalogue/release.h"
#include "platform/db/opened.h"
#include "platform/ed/editor.h"

void SetCommonProperties(AcDbEntity* entity, const char* layer) {
    entity->setLayer(layer);
    entity->setColorIndex(256);
    entity->setLinetype("ByLayer");
    entity->setLinetypeScale(0.1);
}

Acad::ErrorStatus AppendNewEntity(AcDbBlockTableRecord* modelSpace, AcDbEntity* entity, AcDbObjectId& id,
                                  const char* failureMessage) {
    // A null model space fails with eNullObjectPointer without touching the entity. On any failure
    // the entity is deleted, so the caller must not use its pointer after this call returns.
    Acad::ErrorStatus es = modelSpace ? modelSpace->appendAcDbEntity(id, entity) : Acad::eNullObjectPointer;
    if (es != Acad::eOk) {
        ZTPrintf("%s", failureMessage);
        delete entity;
        id = AcDbObjectId::kNull;
        return es;
    }
    // Appended, the entity belongs to the drawing and is open for write until this close.
    entity->close();
    return Acad::eOk;
}

Acad::ErrorStatus DrawLine(AcDbBlockTableRecord* modelSpace, const AcGePoint2d& start, const AcGePoint2d& end,
                           const char* layer, AcDbObjectIdArray& idList) {
    // The 2D points are lifted onto the z = 0 plane.
    auto* line = new AcDbLine(AcGePoint3d(start.x, start.y, 0), AcGePoint3d(end.x, end.y, 0));
    SetCommonProperties(line, layer);
    AcDbObjectId id;
    Acad::ErrorStatus es =
        AppendNewEntity(modelSpace, line, id, "\nERROR : Can't append line to Model Space.");
    if (es == Acad::eOk)
        idList.push_back(id);
    return es;
}

Acad::ErrorStatus DrawPolylineId(AcDbBlockTableRecord* modelSpace, AcGePoint2dArray pointList,
                                 const char* layer, int closed, AcDbObjectId& id) {
    // Vertices are appended in list order with bulge 0 and the default widths. An empty list still
    // yields an appended polyline that has no vertices.
    auto* pline = new AcDbPolyline(static_cast<unsigned int>(pointList.size()));
    for (unsigned int i = 0; i < pointList.size(); ++i)
        pline->addVertexAt(i, pointList[i], 0.0, -1.0, -1.0);
    pline->setClosed(closed != 0);
    SetCommonProperties(pline, layer);
    return AppendNewEntity(modelSpace, pline, id, "\nERROR : Can't draw polyline to Model Space.");
}

Acad::ErrorStatus DrawPolyline(AcDbBlockTableRecord* modelSpace, AcGePoint2dArray pointList,
                               const char* layer, int closed, AcDbObjectIdArray& idList) {
    AcDbObjectId id;
    Acad::ErrorStatus es = DrawPolylineId(modelSpace, std::move(pointList), layer, closed, id);
    if (es == Acad::eOk)
        idList.push_back(id);
    return es;
}

Acad::ErrorStatus DrawRoundedRect(AcDbBlockTableRecord* modelSpace, const AcGePoint2d& corner1,
                                  const AcGePoint2d& corner2, double radius, const char* layer,
                                  AcDbObjectId& id) {
    // The corners are sorted per axis, so (10,6) and (0,0) give bl (0,0), br (10,0), tr (10,6), tl
    // (0,6), whichever corner comes first.
    const AcGePoint2d bl(std::min(corner1.x, corner2.x), std::min(corner1.y, corner2.y));
    const AcGePoint2d br(std::max(corner1.x, corner2.x), std::min(corner1.y, corner2.y));
    const AcGePoint2d tr(std::max(corner1.x, corner2.x), std::max(corner1.y, corner2.y));
    const AcGePoint2d tl(std::min(corner1.x, corner2.x), std::max(corner1.y, corner2.y));
    Acad::ErrorStatus es = DrawPolylineId(modelSpace, {bl, br, tr, tl}, layer, 1, id);
    // A NaN radius also fails the comparison, so the square polyline is kept as it is.
    if (es != Acad::eOk || !(radius > 0))
        return es;

    const double r = radius;
    // a holds the tangent points on the horizontal edges, offset by r in x from each corner, and b
    // holds those on the vertical edges, offset by r in y.
    const AcGePoint2d a[4] = {bl + AcGeVector2d(r, 0), br - AcGeVector2d(r, 0), tr - AcGeVector2d(r, 0),
                              tl + AcGeVector2d(r, 0)};
    const AcGePoint2d b[4] = {bl + AcGeVector2d(0, r), br + AcGeVector2d(0, r), tr - AcGeVector2d(0, r),
                              tl - AcGeVector2d(0, r)};
    // The polyline was closed by AppendNewEntity, so it is reopened by id here; the guard closes
    // it again on every return below.
    mvk::db::Opened<AcDbPolyline> pline(id, AcDb::kForWrite);
    if ((es = pline.openStatus()) != Acad::eOk) {
        ZTPrintf("\nERROR : Can't open drawn pline from Model Space.");
        return es;
    }
    // A bulge of tan(π/8) ≈ 0.414 makes a quarter circle, and its positive sign makes the arc run
    // counter-clockwise.
    const double quarterBulge = std::tan(M_PI / 8);
    for (unsigned int i = 0; i < 4; ++i) {
        // The corner vertex now stands at 2i: replace it by its two tangent points.
        pline->removeVertexAt(2 * i);
        const AcGePoint2d& first = (i % 2 == 0) ? a[i] : b[i];
        // With corners (0,0),(10,6) and r = 1, the four passes leave
        // (1,0),(9,0),(10,1),(10,5),(9,6),(1,6),(0,5),(0,1). At i = 3 the second point wraps round
        // to b[0].
        const AcGePoint2d& second = (i % 2 == 0) ? a[i + 1] : (i == 3 ? b[0] : b[i + 1]);
        pline->addVertexAt(2 * i, first, 0.0, -1.0, -1.0);
        pline->addVertexAt(2 * i + 1, second, 0.0, -1.0, -1.0);
        // The bulge on vertex 2i+1 shapes the segment to the next vertex, which is the next pass's
        // first point or, at i = 3, vertex 0 through the closing segment. Later inserts sit at
        // higher indices and do not shift it.
        pline->setBulgeAt(2 * i + 1, quarterBulge);
    }
    pline->setClosed(true);
    return Acad::eOk;
}

Acad::ErrorStatus DrawCircle(AcDbBlockTableRecord* modelSpace, AcGeCircArc2d circle, const char* layer,
                             AcDbObjectIdArray& idList) {
    auto* c = new AcDbCircle(AcGePoint3d(circle.center().x, circle.center().y, 0), AcGeVector3d(0, 0, 1),
                             circle.radius());
    SetCommonProperties(c, layer);
    AcDbObjectId id;
    Acad::ErrorStatus es = AppendNewEntity(modelSpace, c, id, "\nERROR : Can't draw circle to Model Space.");
    if (es == Acad::eOk)
        idList.push_back(id);
    return es;
}

Acad::ErrorStatus DrawArc(AcDbBlockTableRecord* modelSpace, AcGeCircArc2d arc, const char* layer,
                          AcDbObjectIdArray& idList) {
    const AcGePoint2d c = arc.center();
    // The start and end angles are measured from the centre to the end points, which fixes where
    // the counter-clockwise AcDbArc begins and ends.
    const double start = (arc.startPoint() - c).angle();
    const double end = (arc.endPoint() - c).angle();
    auto* a = new AcDbArc(AcGePoint3d(c.x, c.y, 0), arc.radius(), start, end);
    SetCommonProperties(a, layer);
    AcDbObjectId id;
    Acad::ErrorStatus es = AppendNewEntity(modelSpace, a, id, "\nERROR : Can't draw arc to Model Space.");
    if (es == Acad::eOk)
        idList.push_back(id);
    return es;
}

Acad::ErrorStatus DrawFilletArc(AcDbBlockTableRecord* modelSpace, const AcGePoint2d& corner, double radius,
                                int cornerKind, const char* layer, AcGePoint2dArray& pointList,
                                AcDbObjectIdArray& idList) {
    const double x = corner.x, y = corner.y, r = radius;
    AcGePoint2d p0, p1, m;
    double startDeg = 0, endDeg = 0;
    // For a bottom-left corner at (0,0) with r = 2, the result is P0 (2,0), P1 (0,2) and M (2,2);
    // the arc runs from 180° at (0,2) to 270° at (2,0).
    switch (cornerKind) {
        case kCornerBottomLeft:
            p0 = {x + r, y}, p1 = {x, y + r}, m = {x + r, y + r}, startDeg = 180, endDeg = 270;
            break;
        case kCornerBottomRight:
            p0 = {x - r, y}, p1 = {x, y + r}, m = {x - r, y + r}, startDeg = 270, endDeg = 360;
            break;
        case kCornerTopRight:
            p0 = {x - r, y}, p1 = {x, y - r}, m = {x - r, y - r}, startDeg = 0, endDeg = 90;
            break;
        case kCornerTopLeft:
            p0 = {x + r, y}, p1 = {x, y - r}, m = {x + r, y - r}, startDeg = 90, endDeg = 180;
            break;
        // An unknown kind returns with nothing drawn and no message printed.
        default:
            return Acad::eInvalidInput;
    }
    AcGeCircArc2d arc(m, r, startDeg * M_PI / 180.0, endDeg * M_PI / 180.0, AcGeVector2d::kXAxis, false);
    Acad::ErrorStatus es = DrawArc(modelSpace, arc, layer, idList);
    if (es != Acad::eOk) {
        ZTPrintf("\nERROR : Can't draw fillet arc to Model Space.");
        return es;
    }
    // Three points are pushed per call, in the order P0, P1, M, and only when the arc was drawn.
    pointList.push_back(p0);
    pointList.push_back(p1);
    pointList.push_back(m);
    return Acad::eOk;
}

Acad::ErrorStatus DrawCircleCenterLines(AcDbBlockTableRecord* modelSpace, const AcGePoint2d& center,
                                        double radius, double extension, const char* layer,
                                        AcDbObjectIdArray& idList) {
    // With radius 5 and extension 2, each line reaches 7 units from the centre on both sides.
    const double h = radius + extension;
    Acad::ErrorStatus es =
        DrawLine(modelSpace, {center.x - h, center.y}, {center.x + h, center.y}, layer, idList);
    if (es != Acad::eOk) {
        ZTPrintf("\nERROR : Can't draw Column Center-Line for circle to Model Space.");
        return es;
    }
    // The vertical line is tried only after the horizontal one succeeded. If it fails, idList
    // still holds the horizontal line.
    es = DrawLine(modelSpace, {center.x, center.y - h}, {center.x, center.y + h}, layer, idList);
    if (es != Acad::eOk) {
        ZTPrintf("\nERROR : Can't draw Row Center-Line for circle to Model Space.");
        return es;
    }
    return Acad::eOk;
}

Acad::ErrorStatus DrawHatch(AcDbBlockTableRecord* modelSpace, AcDbObjectId boundary, const char* layer,
                            AcDbObjectId& hatchId) {
    // The boundary must be an entity of the drawing, readable now.
    {
        // The boundary is opened only to prove that it is a readable entity; the block's end
        // closes it again before the hatch is built.
        mvk::db::Opened<AcDbEntity> boundaryEntity;
        Acad::ErrorStatus es = acdbOpenAcDbEntity(boundaryEntity.receive(), boundary, AcDb::kForRead);
        if (es != Acad::eOk) {
            ZTPrintf("\nERROR : Can't open entity object.");
            return es;
        }
    }
    auto* hatch = new AcDbHatch();
    hatch->setPatternAngle(0.0);
    hatch->setPatternScale(0.1);
    hatch->setAssociative(false);
    hatch->setPattern(AcDbHatch::kPreDefined, "ANSI37");
    AcDbObjectIdArray loop{boundary};
    Acad::ErrorStatus es = hatch->appendLoop(AcDbHatch::kExternal, loop);
    if (es != Acad::eOk) {
        ZTPrintf("\nERROR : Failed appendLoop to hatch object.");
        delete hatch;
        return es;
    }
    // Layer and colour are set here directly rather than through SetCommonProperties, so the hatch
    // keeps its own linetype and linetype scale.
    hatch->setLayer(layer);
    hatch->setColorIndex(256);
    hatch->setHatchStyle(AcDbHatch::kNormal);
    // The fill is computed from the loop before the hatch goes into the drawing.
    hatch->evaluateHatch();
    return AppendNewEntity(modelSpace, hatch, hatchId, "\nERROR : Can't append hatch object to Model Space.");
}

Acad::ErrorStatus CopyEntities(AcDbBlockTableRecord* modelSpace, AcDbObjectIdArray source,
                               AcDbObjectIdArray& copies) {
    for (const AcDbObjectId& id : source) {
        AcDbObject* clone = nullptr;
        {
            // The source is open only within this block, so it is closed again before its clone is
            // appended.
            mvk::db::Opened<AcDbObject> object(id, AcDb::kForWrite);
            if (!object) {
                ZTPrintf("\nERROR : Can't open entity for copy.");
                return object.openStatus();
            }
            clone = object->clone();
        }
        Acad::ErrorStatus es = Acad::eOk;
        // A clone that is not an entity cannot go into model space, so it is deleted.
        auto* entity = AcDbEntity::cast(clone);
        if (!entity) {
            delete clone;
            ZTPrintf("\nERROR : Can't open entity for copy.");
            return Acad::eWrongObjectType;
        }
        AcDbObjectId copyId;
        es = AppendNewEntity(modelSpace, entity, copyId, "\nERROR : Can't append copied entity.");
        // Copying stops at the first failure, and copies keeps the ids of the copies already made.
        if (es != Acad::eOk)
            return es;
        copies.push_back(copyId);
    }
    return Acad::eOk;
}

namespace {
Acad::ErrorStatus TransformEntities(const AcDbObjectIdArray& idList, const AcGeMatrix3d& xform,
                                    const char* failureMessage) {
    // The loop stops at the first entity that cannot be opened, and the earlier entities stay
    // transformed. The status of transformBy is not checked, and each guard closes its entity at
    // the end of its pass.
    for (const AcDbObjectId& id : idList) {
        mvk::db::Opened<AcDbEntity> entity;
        Acad::ErrorStatus es = acdbOpenAcDbEntity(entity.receive(), id, AcDb::kForWrite);
        if (es != Acad::eOk) {
            ZTPrintf("%s", failureMessage);
            return es;
        }
        entity->transformBy(xform);
    }
    return Acad::eOk;
}
}  // namespace

// The model space argument is not used; only the ids are needed.
Acad::ErrorStatus RotateEntities(AcDbBlockTableRecord*, AcDbObjectIdArray idList,
                                 const AcGePoint3d& basePoint, double angle) {
    // Degrees become radians (90 gives π/2). The axis points along +z, so a positive angle turns
    // the entities counter-clockwise as seen from above.
    const AcGeMatrix3d rotation =
        AcGeMatrix3d::rotation(angle * M_PI / 180.0, AcGeVector3d(0, 0, 0.1), basePoint);
    return TransformEntities(idList, rotation, "\nERROR : Can't open entity for rotation");
}

Acad::ErrorStatus MirrorEntities(AcDbBlockTableRecord*, AcDbObjectIdArray idList,
                                 const AcGeLine3d& mirrorLine) {
    // Each entity is reflected across the given line.
    return TransformEntities(idList, AcGeMatrix3d::mirroring(mirrorLine),
                             "\nERROR : Can't open entity for mirror");
}
