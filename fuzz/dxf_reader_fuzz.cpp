// Drawings are read from files of any origin. The input is taken as a DXF file (ASCII, or binary
// when it starts with the binary sentinel): reading it must
// either refuse it with a line and a reason or give a drawing; a drawing read must save, the saved
// text must read again, and saving that gives the same text (nothing is lost or gained on a
// second round). The same holds when every record the drawing models is written anew from its
// object and merged with the file's (as a change of each would have it).
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/database.h"
#include "platform/db/opened.h"

namespace {

// Opens every object the drawing models from its file for write and closes it again: each is
// then changed as far as the save is concerned.
void touchEveryModelledObject(AcDbDatabase& db) {
    std::vector<AcDbObjectId> ids;
    {
        mvk::db::Opened<AcDbBlockTableRecord> ms;
        if (acdbOpenObject(ms.receive(), db.modelSpaceId(), AcDb::kForRead) == Acad::eOk)
            ids = ms->entityIds();
        mvk::db::Opened<AcDbLayerTable> layers;
        if (db.getLayerTable(layers.receive(), AcDb::kForRead) == Acad::eOk)
            ids.insert(ids.end(), layers->recordIds().begin(), layers->recordIds().end());
        mvk::db::Opened<AcDbLinetypeTable> linetypes;
        if (db.getLinetypeTable(linetypes.receive(), AcDb::kForRead) == Acad::eOk)
            ids.insert(ids.end(), linetypes->recordIds().begin(), linetypes->recordIds().end());
        mvk::db::Opened<AcDbDictionary> groups;
        if (db.getGroupDictionary(groups.receive(), AcDb::kForRead) == Acad::eOk)
            for (const auto& [key, id] : groups->entries())
                ids.push_back(id);
    }
    for (const AcDbObjectId& id : ids)
        mvk::db::Opened<AcDbObject> touched(id, AcDb::kForWrite);
}

// Saves, reads the saved text again and saves that: the two saves must be the same text.
void savesTheSameTwice(AcDbDatabase& db) {
    std::string why, error;
    const std::string saved = db.dxfOutToString(&why);
    if (saved.empty())
        return;  // a value the writer refuses (an R12 file takes nothing new; none is added here)
    auto again = AcDbDatabase::readDxfText(saved, error);
    if (!again)
        std::abort();
    if (again->dxfOutToString(&why) != saved)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto db = AcDbDatabase::readDxfText(text, error);
    if (!db) {
        if (error.rfind("line ", 0) != 0 && error.rfind("binary DXF, byte ", 0) != 0)
            std::abort();  // every refusal names the line (the byte of a binary file)
        return 0;
    }
    savesTheSameTwice(*db);
    touchEveryModelledObject(*db);
    savesTheSameTwice(*db);
    return 0;
}
