// Drawing an outline from the dimensions of a coupling: points in a local frame (u along the
// axis from the left end face, v up from the axis), lines and corner fillets into one id list,
// the first failing status kept. And the copies every generator makes of what it has drawn:
// the mirror image of an entity appended as a new one, or the entity reflected in place.
#pragma once

#include "catalogue/kaz_series.h"
#include "catalogue/layer_setting.h"
#include "platform/db/database.h"

// How AppendMirroredCopies lists what it makes: each copy just before or just after its
// original (both go to the list), or the copies alone (the originals are listed already).
enum class CopyListing { kCopyBeforeOriginal, kCopyAfterOriginal, kCopiesOnly };

class OutlinePen {
public:
    // The frame's origin (x0, y0): the left end face on the coupling axis.
    OutlinePen(LCKazSeries& series, double x0, double y0, AcDbObjectIdArray& ids)
        : s_(series), x0_(x0), y0_(y0), ids_(&ids) {}

    AcGePoint2d at(double u, double v) const { return {x0_ + u, y0_ + v}; }
    // Where the next entities go.
    void drawInto(AcDbObjectIdArray& ids) { ids_ = &ids; }

    // Each returns false once a primitive failed (it printed its own message); status() tells
    // which status. After a failure nothing more is drawn.
    bool line(double u1, double v1, double u2, double v2, int role = kLayerBody);
    bool line(const AcGePoint2d& from, const AcGePoint2d& to, int role = kLayerBody);
    // A quarter arc of the given radius rounding the corner (u, v) of kind 0..3.
    bool fillet(double u, double v, int cornerKind, double radius);
    // Lines from each point to the next.
    bool chain(std::initializer_list<AcGePoint2d> points, int role = kLayerBody);
    // The mirror image in the line of everything in the current list, appended to the drawing
    // and listed after it.
    bool mirrorAll(const AcGeLine3d& line, const char* failureMessage);

    Acad::ErrorStatus status() const { return status_; }
    bool ok() const { return status_ == Acad::eOk; }

private:
    LCKazSeries& s_;
    double x0_, y0_;
    AcDbObjectIdArray* ids_;
    Acad::ErrorStatus status_ = Acad::eOk;
};

// The line through two points of the drawing plane, as the mirror line of a reflection.
AcGeLine3d MirrorLine(const AcGePoint2d& a, const AcGePoint2d& b);

// A copy of the drawn entity reflected in the line, not yet in the drawing (the caller appends
// it); null when the entity cannot be opened.
AcDbEntity* MirroredClone(AcDbObjectId source, const AcGeLine3d& line);

// For each drawn entity of `ids`, its mirror image in the line is appended to the drawing and
// listed in `into` as `listing` says. Entities that cannot be opened are skipped (and listed as
// originals); a copy that cannot be appended prints the message and ends it with that status,
// the originals not yet listed listed still, so that the caller can erase all that was drawn.
// `into` must not be `ids`.
Acad::ErrorStatus AppendMirroredCopies(AcDbBlockTableRecord* modelSpace, const AcDbObjectIdArray& ids,
                                       const AcGeLine3d& line, const char* failureMessage,
                                       CopyListing listing, AcDbObjectIdArray& into);

// Reflects the drawn entity in the line; the open status when it cannot be opened for write.
Acad::ErrorStatus ReflectInPlace(AcDbObjectId id, const AcGeLine3d& line);
