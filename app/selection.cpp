/*
 * Finds the entities of model space that a pick means. Each visible entity, meaning one that is
 * neither hidden nor on a layer turned off, is drawn through a PictureSink. Its primitives are
 * then cut into straight segments, and those segments are tested against a point within an
 * aperture, against a window or crossing box, or simply walked in drawing order. eachVisible
 * drives every query and stops early when its callback returns false. withTheirGroups then widens
 * a pick with the members of the selectable groups that hold each picked entity, dropping
 * duplicates and erased ids.
 */
#include "app/selection.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_set>

#include "picture/sink.h"
#include "picture/strokes.h"
#include "platform/db/database.h"
#include "platform/db/opened.h"
#include "platform/win/text.h"

namespace mvk {
namespace {

struct Segment {
    AcGePoint2d a, b;
};

// What the entity looks like as straight pieces: curves in short chords, a text as its box.
std::vector<Segment> outlineOf(const picture::Picture& pic) {
    std::vector<Segment> out;
    auto arc = [&](const AcGePoint2d& c, double r, double start, double sweep) {
        // The chord count grows with the sweep, 96 for a full circle, and is clamped to 4..96. For
        // example, a sweep of π/2 gives ceil(0.25 × 96) = 24 chords, and a very short arc still
        // gets 4.
        const int n = std::clamp(static_cast<int>(std::ceil(std::fabs(sweep) / (2 * M_PI) * 96)), 4, 96);
        AcGePoint2d last(c.x + r * std::cos(start), c.y + r * std::sin(start));
        for (int i = 1; i <= n; ++i) {
            const double t = start + sweep * i / n;
            const AcGePoint2d p(c.x + r * std::cos(t), c.y + r * std::sin(t));
            out.push_back({last, p});
            last = p;
        }
    };
    for (const picture::Primitive& item : pic.items) {
        switch (item.kind) {
            case picture::Primitive::Kind::Polyline:
                for (std::size_t i = 1; i < item.points.size(); ++i)
                    out.push_back({item.points[i - 1], item.points[i]});
                // A one-point polyline is a dot, so it becomes a zero-length segment that can
                // still be picked by distance.
                if (item.points.size() == 1)
                    out.push_back({item.points[0], item.points[0]});
                break;
            case picture::Primitive::Kind::Segments:
                // Points come in start/end pairs, and stepping by 2 from index 1 ignores an odd
                // trailing point.
                for (std::size_t i = 1; i < item.points.size(); i += 2)
                    out.push_back({item.points[i - 1], item.points[i]});
                break;
            case picture::Primitive::Kind::Hatch: {
                // A hatch is picked by its pattern lines, as it is seen close up.
                std::vector<AcGePoint2d> ends;
                picture::hatchLines(item, ends);
                for (std::size_t i = 1; i < ends.size(); i += 2)
                    out.push_back({ends[i - 1], ends[i]});
                break;
            }
            case picture::Primitive::Kind::Fill:
                // A solid fill is picked by its boundary.
                for (const auto& loop : item.loops)
                    for (std::size_t i = 0; i < loop.size(); ++i)
                        out.push_back({loop[i], loop[(i + 1) % loop.size()]});
                break;
            case picture::Primitive::Kind::Circle:
                arc(item.center, item.radius, 0, 2 * M_PI);
                break;
            case picture::Primitive::Kind::Arc:
                arc(item.center, item.radius, item.start, item.sweep);
                break;
            case picture::Primitive::Kind::Text: {
                const picture::Text& t = item.text;
                const std::size_t letters = utf8Length(t.text);
                // The width is estimated as 0.8 × height per letter, counting at least one letter.
                // For example, "AB" at height 2.5 with width factor 1 is 2 × 2.5 × 0.8 = 4 wide.
                const double w = std::max<std::size_t>(letters, 1) * t.height * 0.8 * t.widthFactor;
                const double ux = std::cos(t.angle), uy = std::sin(t.angle);
                const double sx = t.mirroredX ? -1 : 1, sy = t.mirroredY ? -1 : 1;
                const AcGePoint2d p0 = t.position;
                // The box runs along the baseline direction (ux, uy) and its left normal (−uy,
                // ux). Mirroring in X reverses the run, and mirroring in Y puts the height below
                // the baseline.
                const AcGePoint2d p1(p0.x + sx * w * ux, p0.y + sx * w * uy);
                const AcGePoint2d p2(p1.x - sy * t.height * uy, p1.y + sy * t.height * ux);
                const AcGePoint2d p3(p0.x - sy * t.height * uy, p0.y + sy * t.height * ux);
                out.push_back({p0, p1});
                out.push_back({p1, p2});
                out.push_back({p2, p3});
                out.push_back({p3, p0});
                break;
            }
        }
    }
    return out;
}

double distanceTo(const Segment& s, const AcGePoint2d& p) {
    const double dx = s.b.x - s.a.x, dy = s.b.y - s.a.y;
    const double len2 = dx * dx + dy * dy;
    // t is the projection of p onto the segment, clamped to [0, 1] so the nearest point stays on
    // the segment. A zero-length segment measures straight to its point a.
    double t = len2 > 0 ? ((p.x - s.a.x) * dx + (p.y - s.a.y) * dy) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(s.a.x + t * dx - p.x, s.a.y + t * dy - p.y);
}

// Whether the segment meets the box (Liang-Barsky clipping).
bool meetsBox(const Segment& s, double minX, double minY, double maxX, double maxY) {
    double t0 = 0, t1 = 1;
    const double dx = s.b.x - s.a.x, dy = s.b.y - s.a.y;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {s.a.x - minX, maxX - s.a.x, s.a.y - minY, maxY - s.a.y};
    for (int i = 0; i < 4; ++i) {
        // A zero p means the segment runs parallel to that box edge, so it misses the box exactly
        // when it starts outside that edge (q < 0).
        if (p[i] == 0) {
            if (q[i] < 0)
                return false;
        } else {
            const double r = q[i] / p[i];
            // Negative p narrows the entering parameter t0, and positive p narrows the leaving
            // parameter t1. Once t0 passes t1, no part of the segment lies inside.
            if (p[i] < 0)
                t0 = std::max(t0, r);
            else
                t1 = std::min(t1, r);
            if (t0 > t1)
                return false;
        }
    }
    return true;
}

// Calls `each` with every visible entity of model space and its outline, in drawing order.
template <class F>
void eachVisible(AcDbDatabase& db, F each) {
    // When model space cannot be opened for read, no entity is visited and every query returns
    // empty or a null id.
    db::Opened<AcDbBlockTableRecord> ms(db.modelSpaceId(), AcDb::kForRead);
    if (!ms)
        return;
    const picture::Styles styles = picture::Styles::of(db);
    const std::vector<AcDbObjectId> ids = ms->entityIds();
    for (const AcDbObjectId& id : ids) {
        db::Opened<AcDbEntity> entity(id, AcDb::kForRead);
        if (!entity || entity->visibility() != AcDb::kVisible)
            continue;
        auto look = styles.layers.find(entity->layer());
        if (look != styles.layers.end() && look->second.off)
            continue;  // what is not shown cannot be picked
        picture::Picture pic;
        picture::PictureSink sink(pic, styles);
        sink.drawEntity(*entity);
        // A callback returning false ends the walk. Every caller here returns true, so all
        // entities are visited.
        if (!each(id, outlineOf(pic)))
            return;
    }
}

}  // namespace

AcDbObjectId entityAt(AcDbDatabase& db, const AcGePoint2d& point, double aperture) {
    AcDbObjectId best;
    double bestDistance = std::numeric_limits<double>::infinity();
    eachVisible(db, [&](AcDbObjectId id, const std::vector<Segment>& outline) {
        for (const Segment& s : outline) {
            const double d = distanceTo(s, point);
            // Using <= lets an equally close entity drawn later, and so on top, win the pick.
            // Nothing beyond the aperture is ever chosen, leaving a null id.
            if (d <= aperture && d <= bestDistance) {
                bestDistance = d;
                best = id;
            }
        }
        return true;
    });
    return best;
}

std::vector<AcDbObjectId> entitiesInBox(AcDbDatabase& db, const AcGePoint2d& a, const AcGePoint2d& b,
                                        bool crossing) {
    const double minX = std::min(a.x, b.x), maxX = std::max(a.x, b.x);
    const double minY = std::min(a.y, b.y), maxY = std::max(a.y, b.y);
    auto inside = [&](const AcGePoint2d& p) {
        return p.x >= minX && p.x <= maxX && p.y >= minY && p.y <= maxY;
    };
    std::vector<AcDbObjectId> found;
    eachVisible(db, [&](AcDbObjectId id, const std::vector<Segment>& outline) {
        // An entity that gives no segments is never found by a box, since an empty outline would
        // otherwise count as "all inside".
        if (outline.empty())
            return true;
        bool all = true, any = false;
        for (const Segment& s : outline) {
            // A window needs every segment end inside the box, which suffices because the box is
            // convex. A crossing needs any segment to meet the box.
            all = all && inside(s.a) && inside(s.b);
            any = any || meetsBox(s, minX, minY, maxX, maxY);
        }
        if (crossing ? any : all)
            found.push_back(id);
        return true;
    });
    return found;
}

AcDbObjectId lastEntity(AcDbDatabase& db) {
    AcDbObjectId last;
    eachVisible(db, [&](AcDbObjectId id, const std::vector<Segment>&) {
        // The result ends as the last visible entity in drawing order, or a null id when there is
        // none.
        last = id;
        return true;
    });
    return last;
}

std::vector<AcDbObjectId> allEntities(AcDbDatabase& db) {
    std::vector<AcDbObjectId> all;
    eachVisible(db, [&](AcDbObjectId id, const std::vector<Segment>&) {
        all.push_back(id);
        return true;
    });
    return all;
}

std::vector<AcDbObjectId> withTheirGroups(AcDbDatabase& db, const std::vector<AcDbObjectId>& picked) {
    std::vector<AcDbObjectId> out;
    // Duplicates are recognised by slot pointer, so the output keeps first-seen order: each picked
    // entity comes before the group members it brings in.
    std::unordered_set<const db::ObjectSlot*> seen;
    auto add = [&](AcDbObjectId id) {
        if (!id.isErased() && seen.insert(id.slot()).second)
            out.push_back(id);
    };
    for (const AcDbObjectId& id : picked) {
        add(id);
        // Groups are found among the entity's reactors. A group that cannot be opened, or is not
        // selectable, does not widen the pick.
        for (const AcDbObjectId& groupId : db.reactorsOf(id)) {
            db::Opened<AcDbGroup> group(groupId, AcDb::kForRead);
            if (!group || !group->isSelectable())
                continue;
            for (const AcDbObjectId& member : group->allEntityIds())
                add(member);
        }
    }
    return out;
}

}  // namespace mvk
