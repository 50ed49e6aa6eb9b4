/*
 * Points of a local outline frame become lines and fillet arcs in model space through the drawkit
 * primitives, and each new id goes into whichever list the pen points at. The first failing status
 * is kept, and no later call of that pen draws anything. The free functions make mirror images:
 * MirroredClone reads an entity and returns a reflected copy, AppendMirroredCopies appends such
 * copies and lists them beside or without their originals, and ReflectInPlace transforms the
 * entity itself. mirrorAll joins the two parts by mirroring everything in the pen's current list.
 */
#include "generators/outline_pen.h"

#include "drawkit/model_space.h"
#include "drawkit/primitives.h"
#include "platform/db/opened.h"
#include "platform/ed/editor.h"

bool OutlinePen::line(double u1, double v1, double u2, double v2, int role) {
    return line(at(u1, v1), at(u2, v2), role);
}

bool OutlinePen::line(const AcGePoint2d& from, const AcGePoint2d& to, int role) {
    if (status_ != Acad::eOk)
        return false;
    // The status is stored, not only returned, so that after one failed primitive every later call
    // of this pen returns false without drawing.
    status_ = DrawLine(s_.modelSpace, from, to, RoleLayer(role), *ids_);
    return status_ == Acad::eOk;
}

bool OutlinePen::fillet(double u, double v, int cornerKind, double radius) {
    if (status_ != Acad::eOk)
        return false;
    AcGePoint2dArray tangentPoints;
    // The fillet always goes on the body layer, and the tangent points the primitive gives back
    // are not used.
    status_ = DrawFilletArc(s_.modelSpace, at(u, v), radius, cornerKind, RoleLayer(kLayerBody), tangentPoints,
                            *ids_);
    return status_ == Acad::eOk;
}

bool OutlinePen::chain(std::initializer_list<AcGePoint2d> points, int role) {
    const AcGePoint2d* previous = nullptr;
    for (const AcGePoint2d& p : points) {
        // With fewer than two points nothing is drawn, and the result is just ok(), which is false
        // after an earlier failure.
        if (previous && !line(*previous, p, role))
            return false;
        previous = &p;
    }
    return ok();
}

bool OutlinePen::mirrorAll(const AcGeLine3d& line, const char* failureMessage) {
    if (status_ != Acad::eOk)
        return false;
    AcDbObjectIdArray copies;
    // The copies go to a separate array because AppendMirroredCopies must not write into the list
    // it reads. They join the pen's list even on failure, so the copies already appended are
    // listed too.
    status_ =
        AppendMirroredCopies(s_.modelSpace, *ids_, line, failureMessage, CopyListing::kCopiesOnly, copies);
    ids_->insert(ids_->end(), copies.begin(), copies.end());
    return status_ == Acad::eOk;
}

AcGeLine3d MirrorLine(const AcGePoint2d& a, const AcGePoint2d& b) {
    return AcGeLine3d(AcGePoint3d(a.x, a.y, 0), AcGePoint3d(b.x, b.y, 0));
}

AcDbEntity* MirroredClone(AcDbObjectId source, const AcGeLine3d& line) {
    AcDbEntity* clone = nullptr;
    {
        mvk::db::Opened<AcDbEntity> entity;
        if (acdbOpenAcDbEntity(entity.receive(), source, AcDb::kForRead) != Acad::eOk)
            return nullptr;
        // The inner scope ends the hold on the source entity before its copy is reflected.
        clone = AcDbEntity::cast(entity->clone());
    }
    if (clone)
        clone->transformBy(AcGeMatrix3d::mirroring(line));
    return clone;
}

Acad::ErrorStatus ReflectInPlace(AcDbObjectId id, const AcGeLine3d& line) {
    mvk::db::Opened<AcDbEntity> entity;
    Acad::ErrorStatus es = acdbOpenAcDbEntity(entity.receive(), id, AcDb::kForWrite);
    if (es != Acad::eOk)
        return es;
    entity->transformBy(AcGeMatrix3d::mirroring(line));
    return Acad::eOk;
}

Acad::ErrorStatus AppendMirroredCopies(AcDbBlockTableRecord* modelSpace, const AcDbObjectIdArray& ids,
                                       const AcGeLine3d& line, const char* failureMessage,
                                       CopyListing listing, AcDbObjectIdArray& into) {
    // With ids {A, B}: kCopyBeforeOriginal lists A', A, B', B; kCopyAfterOriginal lists A, A', B,
    // B'; kCopiesOnly lists A', B'.
    const bool listOriginals = listing != CopyListing::kCopiesOnly;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        const AcDbObjectId& id = ids[i];
        AcDbEntity* clone = MirroredClone(id, line);
        if (!clone) {
            if (listOriginals)
                into.push_back(id);
            continue;
        }
        AcDbObjectId copy;
        Acad::ErrorStatus es = AppendNewEntity(modelSpace, clone, copy, failureMessage);
        if (es != Acad::eOk) {
            // If B's copy cannot be appended, B and every later id are listed as originals, and B
            // has no copy.
            if (listOriginals)
                into.insert(into.end(), ids.begin() + static_cast<std::ptrdiff_t>(i), ids.end());
            return es;
        }
        if (listing == CopyListing::kCopyBeforeOriginal)
            into.push_back(copy);
        if (listOriginals)
            into.push_back(id);
        if (listing != CopyListing::kCopyBeforeOriginal)
            into.push_back(copy);
    }
    return Acad::eOk;
}
