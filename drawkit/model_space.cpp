#include "drawkit/model_space.h"

#include "catalogue/kaz_global.h"
#include "platform/ed/editor.h"

namespace {
constexpr const char* kLinetypeFile = "acadiso.lin";
}

const char* RoleLayer(int role) {
    if (!g_pKazGlobal || role < 0 || role >= kLayerRoleCount)
        return "0";
    return g_pKazGlobal->layerSettings[static_cast<std::size_t>(role)].name.c_str();
}

Acad::ErrorStatus LoadLinetype(AcDbDatabase* db, const char* linetypeName, const char* fileName,
                               AcDbObjectId& linetypeId) {
    linetypeId = AcDbObjectId::kNull;
    AcDbLinetypeTable* table = nullptr;
    Acad::ErrorStatus es = db->getLinetypeTable(table, AcDb::kForRead);
    if (es == Acad::eOk) {
        if (table->getAt(linetypeName, linetypeId, true) == Acad::eOk) {
            table->close();
            return Acad::eOk;
        }
        table->close();
        es = db->loadLineTypeFile(linetypeName, fileName);
        if (es == Acad::eOk) {
            es = db->getLinetypeTable(table, AcDb::kForRead);
            if (es == Acad::eOk) {
                es = table->getAt(linetypeName, linetypeId, true);
                table->close();
                if (es == Acad::eOk)
                    return es;
            }
        }
    }
    acutPrintf("\n%s", acadErrorStatusText(es));
    return es;
}

void MakeLayer(AcDbDatabase* db, const char* layerName, unsigned short colorIndex, AcDbObjectId linetypeId,
               AcDbObjectId& layerId) {
    AcCmColor color;
    color.setColorIndex(colorIndex);
    AcDbLayerTable* table = nullptr;
    if (db->getLayerTable(table, AcDb::kForRead) != Acad::eOk)
        return;
    AcDbLayerTableRecord* record = nullptr;
    if (table->has(layerName)) {
        if (table->getAt(layerName, record, AcDb::kForWrite) == Acad::eOk) {
            record->setColor(color);
            record->setLinetypeObjectId(linetypeId);
        }
    } else if (table->upgradeOpen() == Acad::eOk) {
        record = new AcDbLayerTableRecord();
        record->setName(layerName);
        record->setColor(color);
        record->setLinetypeObjectId(linetypeId);
        if (table->add(record) != Acad::eOk) {
            delete record;
            record = nullptr;
        }
    }
    if (record) {
        layerId = record->objectId();
        record->close();
    }
    table->close();
}

int OpenModelSpace(AcDbBlockTableRecord*& modelSpace) {
    modelSpace = nullptr;
    AcDbDatabase* db = acdbHostApplicationServices()->workingDatabase();
    AcDbBlockTable* blocks = nullptr;
    if (!db || db->getBlockTable(blocks, AcDb::kForRead) != Acad::eOk) {
        acutPrintf("\nFailed to open Block Table for a read operation. ");
        return 0;
    }
    if (blocks->getAt(ACDB_MODEL_SPACE, modelSpace, AcDb::kForWrite, false) != Acad::eOk) {
        acutPrintf("\nFailed to open MODEL SPACE for a write operation. ");
        blocks->close();
        modelSpace = nullptr;
        return 0;
    }
    if (g_pKazGlobal) {
        for (int role = 0; role < kLayerRoleCount; ++role) {
            const LayerSetting& setting = g_pKazGlobal->layerSettings[static_cast<std::size_t>(role)];
            AcDbObjectId linetypeId;
            if (LoadLinetype(db, setting.linetype.c_str(), kLinetypeFile, linetypeId) == Acad::eOk) {
                AcDbObjectId layerId;
                MakeLayer(db, setting.name.c_str(), setting.color, linetypeId, layerId);
            }
        }
    }
    blocks->close();
    return 1;
}
