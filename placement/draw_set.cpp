#include "placement/draw_set.h"

#include "catalogue/kaz_global.h"
#include "placement/placement_flags.h"
#include "platform/db/opened.h"
#include "platform/gi/world_draw.h"

CDrawSet::~CDrawSet() = default;

Acad::ErrorStatus CDrawSet::SetIds(const AcDbObjectIdArray& ids) {
    ids_.insert(ids_.end(), ids.begin(), ids.end());
    return ids_.empty() ? Acad::eInvalidInput : Acad::eOk;
}

bool CDrawSet::worldDraw(AcGiWorldDraw* draw) const {
    // While the view is being cycled the ids are about to change: nothing is drawn.
    PlacementFlags& flags = CurPlacementFlags();
    if (g_pKazGlobal && flags.viewCycleRequested)
        return true;
    if (g_pKazGlobal)
        flags.previewDrawing = 1;
    draw->geometry().pushModelTransform(transformation_);
    for (const AcDbObjectId& id : ids_) {
        mvk::db::Opened<AcDbObject> object(id, AcDb::kForRead);
        if (!object)
            continue;
        // Hidden as they are in the drawing, the entities are drawn here all the same.
        if (auto* entity = AcDbEntity::cast(object.get())) {
            // The view draws each entity in its own layer, colour and linetype.
            AcGiSubEntityTraits& traits = draw->subEntityTraits();
            traits.setLayer(entity->layer().c_str());
            traits.setColor(entity->colorIndex());
            traits.setLineType(entity->linetype().c_str());
            traits.setLineTypeScale(entity->linetypeScale());
            entity->worldDraw(draw);
        }
    }
    draw->geometry().popModelTransform();
    if (g_pKazGlobal)
        flags.previewDrawing = 0;
    return true;
}
