#include "picture/sink.h"

#include <strings.h>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <unordered_map>

#include "platform/db/database.h"
#include "platform/db/opened.h"
#include "platform/gi/color_palette.h"

namespace mvk::picture {

namespace {

bool finite(const AcGePoint2d& p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}

const AcGeTol& joinTol() {
    static AcGeTol t = [] {
        AcGeTol x;
        x.setEqualPoint(1e-7);
        return x;
    }();
    return t;
}

}  // namespace

int PictureSink::pen(bool thin) {
    Pen p;
    p.thin = thin;
    auto layer = styles_.layers.find(layer_);
    LayerLook look = layer == styles_.layers.end() ? LayerLook{} : layer->second;
    unsigned short color = color_ == 256 || color_ == 0 ? look.color : color_;
    if (overrideRgb_) {
        p.rgb = overrideRgb_;
    } else if (color < rgbOfIndex_.size()) {
        // The colour of an index on the background costs a search for its contrast: made once.
        if (rgbBackground_ != picture_.background) {
            rgbOfIndex_.fill(-1);
            rgbBackground_ = picture_.background;
        }
        if (rgbOfIndex_[color] < 0)
            rgbOfIndex_[color] = static_cast<std::int64_t>(gi::colorIndexToRgb(color, picture_.background));
        p.rgb = static_cast<unsigned>(rgbOfIndex_[color]);
    } else {
        p.rgb = gi::colorIndexToRgb(color, picture_.background);
    }
    if (!thin) {
        const std::vector<double>* dashes = &look.dashes;
        if (!linetype_.empty() && strcasecmp(linetype_.c_str(), "ByLayer") != 0 &&
            strcasecmp(linetype_.c_str(), "ByBlock") != 0) {
            auto lt = styles_.linetypes.find(linetype_);
            dashes = lt == styles_.linetypes.end() ? nullptr : &lt->second;
        }
        if (dashes)
            for (double d : *dashes)
                p.dashes.push_back(d * ltScale_);
    }
    // Consecutive primitives mostly share their pen: the last one is reused.
    if (lastPen_ >= 0 && lastPenValue_.rgb == p.rgb && lastPenValue_.thin == p.thin &&
        lastPenValue_.dashes == p.dashes)
        return lastPen_;
    picture_.pens.push_back(p);
    lastPenValue_ = p;
    return lastPen_ = static_cast<int>(picture_.pens.size() - 1);
}

AcGePoint2d PictureSink::apply(const AcGePoint3d& p) {
    AcGePoint3d q = p;
    if (!transforms_.empty())
        q.transformBy(transforms_.back());
    AcGePoint2d r(q.x, q.y);
    if (!finite(r) && picture_.error.empty())
        picture_.error = "a point that is not a finite number";
    return r;
}

bool PictureSink::mirrored() const {
    if (transforms_.empty())
        return false;
    return transforms_.back().det() < 0;
}

bool PictureSink::polyline(unsigned int count, const AcGePoint3d* points) {
    if (count < 2)
        return true;
    std::vector<AcGePoint2d> pts;
    pts.reserve(count);
    for (unsigned i = 0; i < count; ++i)
        pts.push_back(apply(points[i]));
    if (!pattern_.empty()) {
        appendBoundary(pts);
        return true;
    }
    Primitive item;
    item.kind = Primitive::Kind::Polyline;
    item.pen = pen(false);
    item.points = std::move(pts);
    picture_.items.push_back(std::move(item));
    return true;
}

bool PictureSink::circle(const AcGePoint3d& center, double radius, const AcGeVector3d& normal) {
    return circularArc(center, radius, normal, AcGeVector3d(1, 0, 0), kTwoPi);
}

bool PictureSink::circularArc(const AcGePoint3d& center, double radius, const AcGeVector3d&,
                              const AcGeVector3d& startVector, double sweep) {
    double start = std::atan2(startVector.y, startVector.x);
    if (!std::isfinite(radius) || !std::isfinite(start) || !std::isfinite(sweep)) {
        if (picture_.error.empty())
            picture_.error = "a curve that is not a finite number";
        return true;
    }
    AcGePoint2d c = apply(center);
    const bool full = acgeIsFullTurn(sweep);
    if (!pattern_.empty()) {
        // A hatch boundary is a polygon: sampled finely enough for its pattern lines.
        const int n = acgeSegmentsForSweep(sweep);
        std::vector<AcGePoint3d> pts;
        for (int i = 0; i <= n; ++i) {
            double a = start + sweep * i / n;
            pts.emplace_back(center.x + radius * std::cos(a), center.y + radius * std::sin(a), center.z);
        }
        return polyline(static_cast<unsigned>(pts.size()), pts.data());
    }
    Primitive item;
    item.pen = pen(false);
    item.center = c;
    if (!transforms_.empty()) {
        // The transform moves, turns and maybe mirrors: the arc keeps its radius (scaled) and
        // runs from where its start went; a mirror reverses it.
        const AcGeMatrix3d& m = transforms_.back();
        AcGeVector3d sv(std::cos(start), std::sin(start), 0);
        AcGeVector3d tv = sv;
        tv.transformBy(m);
        radius *= std::hypot(tv.x, tv.y);
        double mappedStart = std::atan2(tv.y, tv.x);
        if (mirrored()) {
            AcGeVector3d ev(std::cos(start + sweep), std::sin(start + sweep), 0);
            ev.transformBy(m);
            mappedStart = std::atan2(ev.y, ev.x);
        }
        start = mappedStart;
    }
    item.radius = radius;
    if (full) {
        item.kind = Primitive::Kind::Circle;
        item.start = 0;
        item.sweep = kTwoPi;
    } else {
        item.kind = Primitive::Kind::Arc;
        item.start = start;
        item.sweep = sweep;
    }
    picture_.items.push_back(std::move(item));
    return true;
}

bool PictureSink::text(const AcGePoint3d& position, const AcGeVector3d&, const AcGeVector3d& direction,
                       double height, double widthFactor, double, const char* message) {
    Primitive item;
    item.kind = Primitive::Kind::Text;
    item.pen = pen(false);
    item.text.position = apply(position);
    AcGeVector3d dir = direction;
    if (!transforms_.empty())
        dir.transformBy(transforms_.back());
    item.text.angle = std::atan2(dir.y, dir.x);
    item.text.height = height;
    item.text.widthFactor = widthFactor;
    // A text seen through a mirror reads as the platform's texts do after a mirror: its own
    // mirroring flags say how it runs.
    item.text.mirroredX = mirroredX_;
    item.text.mirroredY = mirroredY_;
    item.text.text = message ? message : "";
    if ((!std::isfinite(height) || !std::isfinite(widthFactor) || !std::isfinite(item.text.angle)) &&
        picture_.error.empty())
        picture_.error = "a text size that is not a finite number";
    picture_.items.push_back(std::move(item));
    return true;
}

bool PictureSink::pushModelTransform(const AcGeMatrix3d& xform) {
    transforms_.push_back(transforms_.empty() ? xform : transforms_.back() * xform);
    return true;
}

bool PictureSink::popModelTransform() {
    if (!transforms_.empty())
        transforms_.pop_back();
    return true;
}

void PictureSink::setColor(unsigned short colorIndex) {
    color_ = colorIndex;
}
void PictureSink::setLayer(const char* layerName) {
    layer_ = layerName ? layerName : "0";
}
void PictureSink::setLineType(const char* linetypeName) {
    linetype_ = linetypeName ? linetypeName : "ByLayer";
}
void PictureSink::setLineTypeScale(double scale) {
    ltScale_ = std::isfinite(scale) && scale > 0 ? scale : 1.0;
}
void PictureSink::setTextMirroring(bool x, bool y) {
    mirroredX_ = x;
    mirroredY_ = y;
}
void PictureSink::setFillPattern(const char* name) {
    std::string next = name ? name : "";
    if (!pattern_.empty() && next.empty())
        emitHatch();
    pattern_ = next;
    if (!pattern_.empty())
        loops_.clear();
    else
        hatchAngle_ = 0, hatchScale_ = 1;
}
void PictureSink::setFillPatternTransform(double angle, double scale) {
    hatchAngle_ = std::isfinite(angle) ? angle : 0;
    hatchScale_ = std::isfinite(scale) && scale > 0 ? scale : 1;
}

void PictureSink::useTraitsOf(const AcDbEntity& e) {
    setLayer(e.layer().c_str());
    setColor(e.colorIndex());
    setLineType(e.linetype().c_str());
    setLineTypeScale(e.linetypeScale());
}

void PictureSink::drawEntity(const AcDbEntity& e) {
    useTraitsOf(e);
    e.worldDraw(this);
}

void PictureSink::appendBoundary(const std::vector<AcGePoint2d>& pts) {
    // Consecutive edges of one loop join end to start; a jump starts another loop.
    if (loops_.empty() || !loops_.back().back().isEqualTo(pts.front(), joinTol()))
        loops_.emplace_back();
    auto& loop = loops_.back();
    for (const auto& p : pts)
        if (loop.empty() || !loop.back().isEqualTo(p, joinTol()))
            loop.push_back(p);
}

// A hatch with a pattern is one Hatch primitive of its loops and the pattern's families, whose
// lines are made where a picture draws them; a solid hatch is the loops filled.
void PictureSink::emitHatch() {
    const bool solid = strcasecmp(pattern_.c_str(), db::kSolidHatchPattern) == 0;
    const auto* lines = solid ? nullptr : db::findHatchPattern(pattern_);
    if (!solid && !lines) {
        loops_.clear();
        return;
    }
    Primitive item;
    item.kind = solid ? Primitive::Kind::Fill : Primitive::Kind::Hatch;
    item.pen = pen(true);
    for (auto& loop : loops_) {
        // A loop closes by itself: its end back at its start is not a vertex of its own.
        if (loop.size() > 1 && loop.back().isEqualTo(loop.front(), joinTol()))
            loop.pop_back();
        if (loop.size() >= 3)
            item.loops.push_back(std::move(loop));
    }
    loops_.clear();
    if (lines)
        for (const auto& family : *lines)
            item.pattern.push_back(
                {family.angleDeg * M_PI / 180.0 + hatchAngle_, family.spacing * hatchScale_});
    if (!item.loops.empty())
        picture_.items.push_back(std::move(item));
}

namespace {

// Where an entity of the last read is: mostly the next one in order, so each is looked up in
// the order of model space first, and only out of order by a table made when first needed.
class LastEntities {
public:
    explicit LastEntities(const std::vector<EntityItems>* entities)
        : entities_(entities ? *entities : none_) {}
    const EntityItems* find(std::uint64_t handle) {
        if (handle == 0)
            return nullptr;
        if (next_ < entities_.size() && entities_[next_].handle == handle)
            return &entities_[next_++];
        if (byHandle_.empty())
            for (std::size_t i = 0; i < entities_.size(); ++i)
                byHandle_.emplace(entities_[i].handle, i);
        const auto at = byHandle_.find(handle);
        if (at == byHandle_.end())
            return nullptr;
        next_ = at->second + 1;
        return &entities_[at->second];
    }

private:
    static inline const std::vector<EntityItems> none_;
    const std::vector<EntityItems>& entities_;
    std::size_t next_ = 0;
    std::unordered_map<std::uint64_t, std::size_t> byHandle_;
};

// Reads model space into `picture`. With `last`, an earlier picture of the same drawing on the
// same background and styles, whose lineage `picture` takes: an entity that has not changed
// since (its handle and change stamp) takes its primitives from there instead of drawing itself.
void readModelSpace(AcDbDatabase& db, const Styles& styles, Picture& picture, Picture* last) {
    std::vector<AcDbObjectId> ids;
    picture.complete = false;
    db::Opened<AcDbBlockTable> blocks;
    if (db.getBlockTable(blocks.receive(), AcDb::kForRead) == Acad::eOk && blocks) {
        db::Opened<AcDbBlockTableRecord> modelSpace;
        if (blocks->getAt(ACDB_MODEL_SPACE, modelSpace.receive(), AcDb::kForRead) == Acad::eOk &&
            modelSpace) {
            ids = modelSpace->entityIds();
            picture.complete = true;
        }
    }
    if (!picture.complete)
        return;
    if (last)
        picture.pens = std::move(last->pens);  // the kept primitives' pens keep their indices
    LastEntities lastEntities(last ? &last->entities : nullptr);
    PictureSink sink(picture, styles);
    picture.entities.reserve(ids.size());
    for (AcDbObjectId id : ids) {
        const db::ObjectSlot* slot = id.slot();
        EntityItems drawn;
        drawn.handle = id.handle();
        drawn.stamp = slot ? slot->changeStamp : 0;
        drawn.first = picture.items.size();
        if (const EntityItems* kept = last ? lastEntities.find(drawn.handle) : nullptr;
            kept && kept->stamp == drawn.stamp && !kept->faulty) {
            for (std::size_t i = kept->first; i < kept->first + kept->count; ++i)
                picture.items.push_back(std::move(last->items[i]));
            drawn.count = kept->count;
            drawn.hasExtents = kept->hasExtents;
            drawn.min = kept->min, drawn.max = kept->max;
            picture.entities.push_back(drawn);
            continue;
        }
        db::Opened<AcDbEntity> e(id, AcDb::kForRead);
        if (!e)
            continue;
        const auto layer = styles.layers.find(e->layer());
        if (e->visibility() != AcDb::kVisible || (layer != styles.layers.end() && layer->second.off))
            continue;
        AcDbExtents one;
        if (e->getGeomExtents(one) == Acad::eOk) {
            drawn.hasExtents = true;
            drawn.min = AcGePoint2d(one.minPoint().x, one.minPoint().y);
            drawn.max = AcGePoint2d(one.maxPoint().x, one.maxPoint().y);
        }
        const std::string before = picture.error;
        picture.error.clear();
        sink.drawEntity(*e);
        drawn.faulty = !picture.error.empty();
        if (!before.empty())
            picture.error = before;
        else if (drawn.faulty) {
            char handle[24];
            std::snprintf(handle, sizeof handle, "%llX", static_cast<unsigned long long>(id.handle()));
            picture.error =
                std::string(e->dxfName()) + " " + handle + " has a value that is not a finite number";
        }
        drawn.count = picture.items.size() - drawn.first;
        picture.entities.push_back(drawn);
    }
    AcDbExtents ext;
    for (const EntityItems& entity : picture.entities)
        if (entity.hasExtents) {
            ext.addPoint(AcGePoint3d(entity.min.x, entity.min.y, 0));
            ext.addPoint(AcGePoint3d(entity.max.x, entity.max.y, 0));
        }
    if (!ext.isEmpty()) {
        picture.hasExtents = true;
        picture.min = AcGePoint2d(ext.minPoint().x, ext.minPoint().y);
        picture.max = AcGePoint2d(ext.maxPoint().x, ext.maxPoint().y);
        if ((!finite(picture.min) || !finite(picture.max)) && picture.error.empty())
            picture.error = "the drawing's extents are not finite numbers";
    }
}

}  // namespace

Picture drawingPicture(AcDbDatabase& db, unsigned background) {
    Picture picture;
    picture.background = background;
    readModelSpace(db, Styles::of(db), picture, nullptr);
    return picture;
}

bool LivePicture::read(AcDbDatabase* db, unsigned background, bool keepWhenIncomplete) {
    static std::atomic<std::uint64_t> lineages{0};
    Picture next;
    next.background = background;
    if (!db) {
        picture_ = std::move(next);
        db_ = nullptr;
        return true;
    }
    Styles styles = Styles::of(*db);
    // Pens are added, never taken out, while entities keep theirs: once they far outnumber the
    // primitives, everything is drawn anew with the pens it uses.
    const bool keep = picture_.lineage != 0 && db_ == db && picture_.background == background &&
                      styles == styles_ && picture_.pens.size() <= 2 * picture_.items.size() + 256;
    // Nothing of the last picture is taken before model space is known to be readable.
    readModelSpace(*db, styles, next, keep ? &picture_ : nullptr);
    if (!next.complete && keepWhenIncomplete)
        return false;
    next.lineage = keep ? picture_.lineage : lineages.fetch_add(1) + 1;
    picture_ = std::move(next);
    db_ = db;
    styles_ = std::move(styles);
    return true;
}

}  // namespace mvk::picture
