#include "drawkit/model_space.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <utility>

#include "catalogue/kaz_global.h"
#include "catalogue/release.h"
#include "platform/db/opened.h"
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
    Acad::ErrorStatus es = Acad::eOk;
    {
        mvk::db::Opened<AcDbLinetypeTable> table;
        es = db->getLinetypeTable(table.receive(), AcDb::kForRead);
        if (es == Acad::eOk && table->getAt(linetypeName, linetypeId, true) == Acad::eOk)
            return Acad::eOk;
    }
    if (es == Acad::eOk) {
        es = db->loadLineTypeFile(linetypeName, fileName);
        if (es == Acad::eOk) {
            mvk::db::Opened<AcDbLinetypeTable> table;
            es = db->getLinetypeTable(table.receive(), AcDb::kForRead);
            if (es == Acad::eOk)
                es = table->getAt(linetypeName, linetypeId, true);
            if (es == Acad::eOk)
                return es;
        }
    }
    switch (es) {
        case Acad::eFileNotFound:
            ZTPrintf("\nERROR : Can't find the linetype file %s; looked in %s.", fileName,
                     SupportFolders().c_str());
            break;
        case Acad::eFileAccessErr:
        case Acad::eInvalidLinetypeFile:
            // The reader has said what is wrong with the file, and where.
            ZTPrintf("\nERROR : Can't load the linetypes of %s.", fileName);
            break;
        case Acad::eUndefinedLineType: {
            std::string path;
            acdbHostApplicationServices()->findFile(path, fileName);
            ZTPrintf("\nERROR : The linetype file %s has no linetype %s.", path.c_str(), linetypeName);
            break;
        }
        default:
            ZTPrintf("\nERROR : Can't load the linetype %s (%s).", linetypeName, acadErrorStatusText(es));
    }
    return es;
}

namespace {
// The drawing is known by its layer table's slot, which lives as long as the drawing (a later
// drawing at the same address could inherit an entry: at worst a message left out, or a layer
// of the same name that follows the settings).
using LayerKey = std::pair<std::uintptr_t, std::string>;
LayerKey KeyOf(const AcDbLayerTable& table, const char* layerName) {
    return {reinterpret_cast<std::uintptr_t>(table.objectId().slot()), layerName};
}
// The role layers this add-in made: they follow the layer settings at every run.
std::set<LayerKey>& LayersMade() {
    static std::set<LayerKey> made;
    return made;
}
}  // namespace

void MakeLayer(AcDbDatabase* db, const char* layerName, unsigned short colorIndex, AcDbObjectId linetypeId,
               AcDbObjectId& layerId) {
    AcCmColor color;
    color.setColorIndex(colorIndex);
    mvk::db::Opened<AcDbLayerTable> table;
    if (db->getLayerTable(table.receive(), AcDb::kForRead) != Acad::eOk)
        return;
    mvk::db::Opened<AcDbLayerTableRecord> record;
    const LayerKey key = KeyOf(*table, layerName);
    if (table->has(layerName) && LayersMade().count(key)) {
        if (table->getAt(layerName, record.receive(), AcDb::kForWrite) == Acad::eOk) {
            record->setColor(color);
            record->setLinetypeObjectId(linetypeId);
        }
    } else if (table->has(layerName)) {
        // A layer of that name is the drawing's own: it keeps its colour and linetype, and the
        // designer hears once per drawing where they differ from the layer settings.
        if (table->getAt(layerName, record.receive(), AcDb::kForRead) == Acad::eOk &&
            (record->color().colorIndex() != colorIndex || record->linetypeObjectId() != linetypeId)) {
            static std::set<LayerKey> told;
            if (told.insert(key).second) {
                std::string linetype = "?";
                mvk::db::Opened<AcDbLinetypeTableRecord> lt;
                if (acdbOpenObject(lt.receive(), record->linetypeObjectId(), AcDb::kForRead) == Acad::eOk)
                    linetype = lt->getName();
                ZTPrintf("\nLayer %s keeps the drawing's colour %d and linetype %s.", layerName,
                         record->color().colorIndex(), linetype.c_str());
            }
        }
    } else if (table->upgradeOpen() == Acad::eOk) {
        auto fresh = std::make_unique<AcDbLayerTableRecord>();
        fresh->setName(layerName);
        fresh->setColor(color);
        fresh->setLinetypeObjectId(linetypeId);
        // Once added the record belongs to the drawing and is open for write.
        if (table->add(fresh.get()) == Acad::eOk) {
            record = mvk::db::Opened<AcDbLayerTableRecord>(fresh.release());
            LayersMade().insert(key);
        }
    }
    if (record)
        layerId = record->objectId();
}

int OpenModelSpace(AcDbBlockTableRecord*& modelSpace) {
    modelSpace = nullptr;
    AcDbDatabase* db = ZTCurrentRelease().calls.database();
    mvk::db::Opened<AcDbBlockTable> blocks;
    if (!db || db->getBlockTable(blocks.receive(), AcDb::kForRead) != Acad::eOk) {
        ZTPrintf("\nFailed to open Block Table for a read operation. ");
        return 0;
    }
    mvk::db::Opened<AcDbBlockTableRecord> space;
    if (blocks->getAt(ACDB_MODEL_SPACE, space.receive(), AcDb::kForWrite, false) != Acad::eOk) {
        ZTPrintf("\nFailed to open MODEL SPACE for a write operation. ");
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
                return 0;
            }
        }
    }
    // Model space stays open for the caller, who closes it when the run ends.
    modelSpace = space.release();
    return 1;
}
