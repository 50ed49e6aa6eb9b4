#include "placement/draw_set.h"

#include "catalogue/kaz_global.h"
#include "platform/gi/world_draw.h"

CDrawSet::~CDrawSet() = default;

Acad::ErrorStatus CDrawSet::SetIds(const AcDbObjectIdArray& ids) {
    ids_.insert(ids_.end(), ids.begin(), ids.end());
    return ids_.empty() ? Acad::eInvalidInput : Acad::eOk;
}

bool CDrawSet::worldDraw(AcGiWorldDraw* draw) const {
    // While the view is being cycled the ids are about to change: nothing is drawn.
    if (g_pKazGlobal && g_pKazGlobal->viewCycleRequested)
        return true;
    if (g_pKazGlobal)
        g_pKazGlobal->previewDrawing = 1;
    draw->geometry().pushModelTransform(transformation_);
    for (const AcDbObjectId& id : ids_) {
        AcDbObject* object = nullptr;
        if (acdbOpenObject(object, id, AcDb::kForRead) != Acad::eOk)
            continue;
        // Hidden as they are in the drawing, the entities are drawn here all the same.
        if (auto* entity = AcDbEntity::cast(object)) {
            // The view draws each entity in its own layer, colour and linetype.
            AcGiSubEntityTraits& traits = draw->subEntityTraits();
            traits.setLayer(entity->layer().c_str());
            traits.setColor(entity->colorIndex());
            traits.setLineType(entity->linetype().c_str());
            traits.setLineTypeScale(entity->linetypeScale());
            entity->worldDraw(draw);
        }
        object->close();
    }
    draw->geometry().popModelTransform();
    if (g_pKazGlobal)
        g_pKazGlobal->previewDrawing = 0;
    return true;
}
