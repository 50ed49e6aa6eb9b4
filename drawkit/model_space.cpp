#include "drawkit/model_space.h"

#include "catalogue/kaz_global.h"
#include "platform/ed/editor.h"

namespace {
constexpr const char* kLinetypeFile = "acadiso.lin";

// The folders of the host's support path, for a message that says where a file was looked for.
std::string SupportFolders() {
    std::string list;
    for (const std::string& folder : acdbHostApplicationServices()->supportPath())
        list += (list.empty() ? "" : ", ") + folder;
    return list.empty() ? "(the support path is empty)" : list;
}

// Whether the failure lies with the linetype file itself (every linetype of it fails alike).
bool FileFailure(Acad::ErrorStatus es) {
    return es == Acad::eFileNotFound || es == Acad::eFileAccessErr || es == Acad::eInvalidLinetypeFile;
}
}  // namespace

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
    switch (es) {
        case Acad::eFileNotFound:
            acutPrintf("\nERROR : Can't find the linetype file %s; looked in %s.", fileName,
                       SupportFolders().c_str());
            break;
        case Acad::eFileAccessErr:
        case Acad::eInvalidLinetypeFile:
            // The reader has said what is wrong with the file, and where.
            acutPrintf("\nERROR : Can't load the linetypes of %s.", fileName);
            break;
        case Acad::eUndefinedLineType: {
            std::string path;
            acdbHostApplicationServices()->findFile(path, fileName);
            acutPrintf("\nERROR : The linetype file %s has no linetype %s.", path.c_str(), linetypeName);
            break;
        }
        default:
            acutPrintf("\nERROR : Can't load the linetype %s (%s).", linetypeName, acadErrorStatusText(es));
    }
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
            const Acad::ErrorStatus es =
                LoadLinetype(db, setting.linetype.c_str(), kLinetypeFile, linetypeId);
            if (es == Acad::eOk) {
                AcDbObjectId layerId;
                MakeLayer(db, setting.name.c_str(), setting.color, linetypeId, layerId);
            } else if (FileFailure(es)) {
                // Without the file no layer that needs it can be made, and nothing can be drawn
                // on them: the run ends here, with the one message LoadLinetype gave.
                modelSpace->close();
                modelSpace = nullptr;
                blocks->close();
                return 0;
            }
        }
    }
    blocks->close();
    return 1;
}
