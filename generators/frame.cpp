/*
 * Finishes a drawn coupling: spec code text for the front and side views, the left or right side
 * view with its clamp bolt, then grouping, mirroring and rotating every id recorded in s.entities;
 * other helpers erase, forget or hide those recorded entities. DrawSideAndFinish must run after
 * every other drawer has appended, because the group, mirror and rotation act only on the ids in
 * s.entities at that moment.
 */
#include "generators/frame.h"

#include <cmath>

#include "catalogue/hub_styles.h"
#include "catalogue/kaz_global.h"
#include "catalogue/release.h"
#include "drawkit/model_space.h"
#include "drawkit/primitives.h"
#include "generators/fasteners.h"
#include "generators/side_views.h"
#include "platform/db/opened.h"
#include "platform/ed/editor.h"

Acad::ErrorStatus DrawSpecCodeText(LCKazSeries& s, const DrawRequest& request, const AcGePoint2d& position,
                                   double height, const char* layer, AcDbObjectIdArray& entities) {
    const std::string code = s.GetSpecCode();
    // Rotation is 0 and colour index 256 is ByLayer; with the mirror option the text is flagged
    // mirrored in X before it is appended.
    auto* text =
        new AcDbText(AcGePoint3d(position.x, position.y, 0), code.c_str(), AcDbObjectId::kNull, height, 0);
    text->setLayer(layer);
    text->setColorIndex(256);
    text->setLinetype("ByLayer");
    if (request.has(kOptMirror))
        text->mirrorInX(true);
    AcDbObjectId id;
    Acad::ErrorStatus es =
        AppendNewEntity(s.modelSpace, text, id, "\nERROR : Can't draw spec code to Model Space.");
    if (es == Acad::eOk)
        entities.push_back(id);
    return es;
}

Acad::ErrorStatus DrawFrontSpecCode(LCKazSeries& s, const DrawRequest& request) {
    if (!request.has(kOptSpecCode))
        return Acad::eOk;
    const AcGePoint2dArray r = GetOutlinePoints(s);
    const double D = s.outerDiameter;
    // Height is 1% of D; a small left hub uses 1% of dim36 and drops the text by half the
    // difference. Example: D = 100, dim36 = 60 gives h = 0.6, drop = 20, so the text sits 21.2
    // below the outline point.
    double h = D * 0.01, drop = 0.0;
    if (HubStyleRuleOf(s.hubStyle).smallLeft) {
        h = s.dim36 * 0.01;
        drop = (D - s.dim36) * 0.5;
    }
    // Mirrored drawings anchor at outline point 2 moved in by the corner radius, others at point
    // 3.
    const AcGePoint2d position = request.has(kOptMirror)
                                     ? AcGePoint2d(r[2].x - s.cornerRadius, r[2].y - (drop + 2 * h))
                                     : AcGePoint2d(r[3].x + s.cornerRadius, r[3].y - (drop + 2 * h));
    return DrawSpecCodeText(s, request, position, h, RoleLayer(kLayerBody), s.entities);
}

Acad::ErrorStatus DrawSideAndFinish(LCKazSeries& s, const DrawRequest& request, int view) {
    const double D = s.outerDiameter, Dh = s.dim36;
    const AcGePoint2d P = s.leftPoint;
    const HubStyleRule& rule = HubStyleRuleOf(s.hubStyle);
    // A dim36 of 0 means no separate hub diameter, so the outer one is used.
    double d = (Dh != 0.0) ? Dh : D;
    // The B types' right hub is a full one beside their small left hub.
    if (rule.smallLeftOnly() && view == kViewRight)
        d = D;

    if (view == kViewLeft || view == kViewRight) {
        Acad::ErrorStatus es = Acad::eOk;
        const bool left = view == kViewLeft;
        const HubSide hub = left ? HubSide::kLeft : HubSide::kRight;
        const bool screwHub = rule.hold(left) == HubHold::kSetScrew;
        es = screwHub ? DrawScrewHubSide(s, request, P, s.screwAngle, hub, s.entities)
                      : DrawClampHubSide(s, request, P, d, hub, s.entities);
        // A hub diameter equal to D counts as full and takes dims 15, 17, 22, otherwise 41, 43,
        // 47. Example: D = 80, dim36 = 50 in the left view gives d = 50, so the bolt sits dim41
        // right of P and dim43 below the top.
        if (es == Acad::eOk && request.has(kOptBolts) && !screwHub) {
            const bool full = d == D;
            const double dx = full ? s.dim15 : s.dim41;
            const double depth = full ? s.dim17 : s.dim43;
            const double length = full ? s.dim22 : s.dim47;
            es = DrawClampBolt(s, AcGePoint2d(P.x + dx, P.y + D / 2 - depth), length, s.entities, hub);
        }
        if (es == Acad::eOk && request.has(kOptSpecCode)) {
            const double h = D * 0.01;
            const AcGePoint2d position(request.has(kOptMirror) ? P.x - h : P.x + h, P.y - (D / 2 - 2 * h));
            es = DrawSpecCodeText(s, request, position, h, RoleLayer(kLayerBody), s.entities);
        }
        // Any side-view failure prints one message and returns before grouping, mirroring or
        // rotating.
        if (es != Acad::eOk) {
            ZTPrintf("\n ERROR : Can't draw left/right view.");
            return es;
        }
    }

    // A missing database or group dictionary skips grouping. After setAt the dictionary owns the
    // group and is closed first; a failed setAt deletes the unowned group.
    if (request.has(kOptGroup)) {
        AcDbDatabase* db = s.modelSpace ? s.modelSpace->database() : nullptr;
        mvk::db::Opened<AcDbDictionary> dict;
        if (db && db->getGroupDictionary(dict.receive(), AcDb::kForWrite) == Acad::eOk) {
            auto* added = new AcDbGroup();
            AcDbObjectId groupId;
            Acad::ErrorStatus es = dict->setAt("Anonymous", added, groupId);
            dict.close();
            if (es == Acad::eOk) {
                const mvk::db::Opened<AcDbGroup> group(added);  // the dictionary's now; closed here
                group->setAnonymous();
                const std::string description =
                    g_pKazGlobal ? g_pKazGlobal->GetGroupDescription() : std::string();
                group->setDescription(description.c_str());
                for (const AcDbObjectId& id : s.entities)
                    group->append(id);
            } else {
                delete added;
            }
        }
    }
    // Mirror across the vertical line through P, then rotate about P by request.angle; eOk comes
    // back whatever these and the grouping did.
    if (request.has(kOptMirror))
        MirrorEntities(s.modelSpace, s.entities,
                       AcGeLine3d(AcGePoint3d(P.x, P.y, 0), AcGePoint3d(P.x, P.y + 1, 0)));
    if (request.has(kOptFixedAngle))
        RotateEntities(s.modelSpace, s.entities, AcGePoint3d(P.x, P.y, 0), request.angle);
    return Acad::eOk;
}

void EraseDrawnEntities(LCKazSeries& s) {
    // Erases from the back; an id that does not open or is not an entity is popped all the same,
    // so the list always ends empty.
    while (!s.entities.empty()) {
        AcDbObjectId id = s.entities.back();
        mvk::db::Opened<AcDbObject> object(id, AcDb::kForWrite);
        if (object && AcDbEntity::cast(object.get()))
            object->erase();
        s.entities.pop_back();
    }
}

void ClearDrawnEntities(LCKazSeries& s) {
    // Forgets the ids only; the entities stay in the drawing.
    s.entities.clear();
}

void ShowDrawnEntities(LCKazSeries& s, bool visible) {
    // Walks a copy of the list; ids that do not open as entities are skipped.
    const AcDbObjectIdArray ids = s.entities;
    for (const AcDbObjectId& id : ids) {
        mvk::db::Opened<AcDbObject> object(id, AcDb::kForWrite);
        if (auto* entity = AcDbEntity::cast(object.get()))
            entity->setVisibility(visible ? AcDb::kVisible : AcDb::kInvisible);
    }
}
