// Entities drawing themselves (worldDraw) into a picture: the pen of each primitive, hatches as
// their pattern lines, texts placed; and the picture of a drawing's model space.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "picture/picture.h"
#include "picture/styles.h"
#include "platform/gi/world_draw.h"

class AcDbDatabase;
class AcDbEntity;

namespace mvk::picture {

// Collects what entities draw into a Picture. The pen follows the sub-entity traits (layer,
// colour, linetype, linetype scale); model transforms (a preview's placement) apply to every
// point.
class PictureSink : public AcGiWorldDraw, public AcGiWorldGeometry, public AcGiSubEntityTraits {
public:
    PictureSink(Picture& picture, const Styles& styles) : picture_(picture), styles_(styles) {}
    AcGiWorldGeometry& geometry() const override { return const_cast<PictureSink&>(*this); }
    AcGiSubEntityTraits& subEntityTraits() const override { return const_cast<PictureSink&>(*this); }

    bool polyline(unsigned int count, const AcGePoint3d* points) override;
    bool circle(const AcGePoint3d& center, double radius, const AcGeVector3d& normal) override;
    bool circularArc(const AcGePoint3d& center, double radius, const AcGeVector3d& normal,
                     const AcGeVector3d& startVector, double sweep) override;
    bool text(const AcGePoint3d& position, const AcGeVector3d& normal, const AcGeVector3d& direction,
              double height, double widthFactor, double oblique, const char* message) override;
    bool pushModelTransform(const AcGeMatrix3d& xform) override;
    bool popModelTransform() override;

    void setColor(unsigned short colorIndex) override;
    void setLayer(const char* layerName) override;
    void setLineType(const char* linetypeName) override;
    void setLineTypeScale(double scale) override;
    void setTextMirroring(bool x, bool y) override;
    void setFillPattern(const char* name) override;
    void setFillPatternTransform(double angle, double scale) override;

    // Sets every trait from the entity and draws it (the drawing's own entities).
    void drawEntity(const AcDbEntity& entity);
    // Draws the next primitives with the entity's traits (before a worldDraw that sets none).
    void useTraitsOf(const AcDbEntity& entity);
    // The colour every primitive is drawn in from now on, whatever the traits say (0: none).
    void setOverrideRgb(unsigned rgb) { overrideRgb_ = rgb; }

private:
    int pen(bool thin);
    AcGePoint2d apply(const AcGePoint3d& p);
    bool mirrored() const;
    void emitHatch();
    void appendBoundary(const std::vector<AcGePoint2d>& pts);

    Picture& picture_;
    const Styles& styles_;
    std::string layer_ = "0", linetype_ = "ByLayer", pattern_;
    unsigned short color_ = 256;
    double ltScale_ = 1, hatchAngle_ = 0, hatchScale_ = 1;
    bool mirroredX_ = false, mirroredY_ = false;
    unsigned overrideRgb_ = 0;
    std::vector<AcGeMatrix3d> transforms_;
    std::vector<std::vector<AcGePoint2d>> loops_;
    int lastPen_ = -1;
    Pen lastPenValue_;
    // The colour of each index on the background it was made for, once asked for (-1: not yet).
    std::array<std::int64_t, 257> rgbOfIndex_{};
    std::int64_t rgbBackground_ = -1;
};

// The picture of the visible entities of the drawing's model space on the background.
Picture drawingPicture(AcDbDatabase& db, unsigned background);

// The picture of a drawing's model space, kept up to date: each read draws anew only the
// entities whose change stamp differs from the last read's, and takes the others' primitives as
// they were. A change of drawing, background, layers or linetypes draws everything anew.
class LivePicture {
public:
    // Reads the drawing (null: none, an empty picture). When model space cannot be read (a
    // command holds it open for write) and `keepWhenIncomplete` is set, the picture stays as it
    // was and the answer is false.
    bool read(AcDbDatabase* db, unsigned background, bool keepWhenIncomplete);
    const Picture& picture() const { return picture_; }

private:
    Picture picture_;
    Styles styles_;
    const AcDbDatabase* db_ = nullptr;
};

}  // namespace mvk::picture
