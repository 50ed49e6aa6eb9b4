#include "app/slide_drawing.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "app/picture.h"
#include "platform/db/database.h"
#include "platform/db/entities.h"
#include "platform/db/opened.h"
#include "platform/db/tables.h"

namespace mvk {

namespace {

constexpr double kMarginShare = 0.04;  // of the slide's smaller side, on every side
constexpr double kChordPixels = 0.75;  // the largest distance of a chord from its curve

struct Stroke {
    int colour = 7;
    std::vector<AcGePoint2d> points;
};

std::vector<AcDbObjectId> modelSpaceIds(AcDbDatabase& db) {
    db::Opened<AcDbBlockTable> table;
    db::Opened<AcDbBlockTableRecord> modelSpace;
    if (db.getBlockTable(table.receive(), AcDb::kForRead) != Acad::eOk ||
        table->getAt(ACDB_MODEL_SPACE, modelSpace.receive(), AcDb::kForRead) != Acad::eOk)
        return {};
    return modelSpace->entityIds();
}

int slideColour(const AcDbEntity& entity, const picture::Styles& styles) {
    int colour = entity.colorIndex();
    if (colour == 256) {
        auto layer = styles.layers.find(entity.layer());
        colour = layer != styles.layers.end() ? layer->second.color : 7;
    }
    return colour >= 1 && colour <= 16 ? colour : 7;
}

}  // namespace

bool drawingToSlide(AcDbDatabase& db, int width, int height, slide::Slide& slide, std::string& error) {
    if (width < 16 || height < 16 || width > 32767 || height > 32767) {
        error = "a slide is 16 to 32767 pixels wide and high";
        return false;
    }
    const std::vector<AcDbObjectId> ids = modelSpaceIds(db);
    AcDbExtents extents;
    for (AcDbObjectId id : ids) {
        db::Opened<AcDbEntity> entity(id, AcDb::kForRead);
        AcDbExtents one;
        if (entity && entity->visibility() == AcDb::kVisible && entity->getGeomExtents(one) == Acad::eOk)
            extents.addExt(one);
    }
    if (extents.isEmpty()) {
        error = "the drawing has nothing to show";
        return false;
    }
    const double margin = kMarginShare * std::min(width, height);
    const AcGePoint3d low = extents.minPoint(), high = extents.maxPoint();
    const double spanX = std::max(high.x - low.x, 1e-9), spanY = std::max(high.y - low.y, 1e-9);
    const double scale = std::min((width - 1 - 2 * margin) / spanX, (height - 1 - 2 * margin) / spanY);
    if (!std::isfinite(scale) || scale <= 0) {
        error = "the drawing's extents are not finite numbers";
        return false;
    }
    const double midX = (low.x + high.x) / 2, midY = (low.y + high.y) / 2;

    const picture::Styles styles = picture::Styles::of(db);
    std::vector<Stroke> strokes;
    for (AcDbObjectId id : ids) {
        db::Opened<AcDbEntity> entity(id, AcDb::kForRead);
        if (!entity || entity->visibility() != AcDb::kVisible)
            continue;
        picture::Picture one;
        picture::PictureSink sink(one, styles);
        sink.drawEntity(*entity);
        if (!one.error.empty()) {
            error = entity->dxfName() + std::string(" has a value that is not a finite number");
            return false;
        }
        const int colour = slideColour(*entity, styles);
        for (const picture::Primitive& item : one.items) {
            std::vector<std::vector<AcGePoint2d>> lines;
            picture::strokes(item, one.pens[static_cast<std::size_t>(item.pen)], kChordPixels / scale, lines);
            for (auto& line : lines)
                strokes.push_back(Stroke{colour, std::move(line)});
        }
    }

    slide = slide::Slide{};
    slide.width = width;
    slide.height = height;
    slide.aspectRatio = static_cast<double>(width) / height;
    auto toSlide = [&](const AcGePoint2d& p) {
        const double x = width / 2.0 + (p.x - midX) * scale, y = height / 2.0 + (p.y - midY) * scale;
        return slide::Point{static_cast<int>(std::clamp(std::lround(x), 0L, static_cast<long>(width))),
                            static_cast<int>(std::clamp(std::lround(y), 0L, static_cast<long>(height)))};
    };
    for (const Stroke& stroke : strokes) {
        if (stroke.points.empty())
            continue;
        slide::Point from = toSlide(stroke.points[0]);
        bool drawn = false;
        for (std::size_t i = 1; i < stroke.points.size(); ++i) {
            const slide::Point to = toSlide(stroke.points[i]);
            if (to == from)
                continue;  // shorter than a pixel: the next point goes on from here
            slide.items.push_back(slide::Item{slide::Item::Kind::Line, stroke.colour, {from, to}});
            from = to;
            drawn = true;
        }
        // A dot, or a stroke within one pixel, is still seen.
        if (!drawn)
            slide.items.push_back(slide::Item{slide::Item::Kind::Line, stroke.colour, {from, from}});
    }
    return true;
}

bool slideToDrawing(const slide::Slide& slide, AcDbDatabase& db, std::string& error) {
    db::Opened<AcDbBlockTable> table;
    db::Opened<AcDbBlockTableRecord> modelSpace;
    if (db.getBlockTable(table.receive(), AcDb::kForRead) != Acad::eOk ||
        table->getAt(ACDB_MODEL_SPACE, modelSpace.receive(), AcDb::kForWrite) != Acad::eOk) {
        error = "the drawing's model space cannot be written";
        return false;
    }
    for (const slide::Item& item : slide.items) {
        if (item.colour == 0 || item.points.empty())
            continue;
        AcDbEntity* entity = nullptr;
        if (item.kind == slide::Item::Kind::Line) {
            const slide::Point a = item.points[0], b = item.points[1];
            entity = new AcDbLine(AcGePoint3d(a.x, a.y, 0), AcGePoint3d(b.x, b.y, 0));
        } else {
            // A filled polygon: a solid hatch of its outline. One whose vertices all fall on one
            // point bounds no area and is kept as its outline, a dot.
            AcDbPolyline outline(static_cast<unsigned>(item.points.size()));
            for (const slide::Point& p : item.points)
                outline.addVertexAt(outline.numVerts(), AcGePoint2d(p.x, p.y));
            outline.setClosed(true);
            std::vector<AcDbHatch::Edge> edges;
            auto hatch = std::make_unique<AcDbHatch>();
            if (AcDbHatch::polylineEdges(outline, edges) &&
                hatch->setPattern(AcDbHatch::kPreDefined, db::kSolidHatchPattern) == Acad::eOk &&
                hatch->appendLoopEdges(AcDbHatch::kExternal, std::move(edges)) == Acad::eOk &&
                hatch->evaluateHatch() == Acad::eOk) {
                entity = hatch.release();
            } else {
                entity = new AcDbPolyline(outline);
            }
        }
        entity->setColorIndex(static_cast<unsigned short>(item.colour));
        if (modelSpace->appendAcDbEntity(entity) != Acad::eOk) {
            delete entity;
            error = "a slide's line cannot be added to the drawing";
            return false;
        }
        entity->close();
    }
    return true;
}

}  // namespace mvk
