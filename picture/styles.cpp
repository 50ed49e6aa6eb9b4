/*
 * Reads a drawing's linetype and layer tables into Styles: the dashes of each linetype by name,
 * and each layer's colour index, off flag and linetype dashes. A table or record that cannot be
 * opened for read is skipped, so its names are simply missing.
 */
#include "picture/styles.h"

#include "platform/db/database.h"
#include "platform/db/opened.h"

namespace mvk::picture {

Styles Styles::of(AcDbDatabase& db) {
    Styles s;
    db::Opened<AcDbLinetypeTable> linetypes;
    if (db.getLinetypeTable(linetypes.receive(), AcDb::kForRead) == Acad::eOk && linetypes)
        for (AcDbObjectId id : linetypes->recordIds())
            if (db::Opened<AcDbLinetypeTableRecord> rec(id, AcDb::kForRead); rec)
                s.linetypes[rec->getName()] = rec->dashes();
    db::Opened<AcDbLayerTable> layers;
    if (db.getLayerTable(layers.receive(), AcDb::kForRead) == Acad::eOk && layers)
        for (AcDbObjectId id : layers->recordIds()) {
            db::Opened<AcDbLayerTableRecord> rec(id, AcDb::kForRead);
            if (!rec)
                continue;
            LayerLook look;
            look.color = rec->color().colorIndex();
            look.off = rec->isOff();
            // A layer whose linetype cannot be opened keeps empty dashes.
            if (db::Opened<AcDbLinetypeTableRecord> linetype(rec->linetypeObjectId(), AcDb::kForRead);
                linetype)
                look.dashes = linetype->dashes();
            s.layers[rec->getName()] = look;
        }
    return s;
}

}  // namespace mvk::picture
