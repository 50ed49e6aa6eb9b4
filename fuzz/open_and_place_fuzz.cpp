// Drawings come from other programs: anyone's bytes. A file opened through the host as OPEN and
// `morvek DRAWING.dxf` open it, a coupling placed into it as `morvek draw --into` places one, the
// drawing saved back; what the host saved opens again, with every object it had and the
// coupling's, and nothing is left open.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "app/shell.h"
#include "catalogue/catalogue_file.h"
#include "catalogue/fastener_tables.h"
#include "catalogue/kaz_global.h"
#include "host/batch_api.h"
#include "platform/ap/documents.h"
#include "platform/db/database.h"
#include "platform/ed/frontend.h"

extern "C" int ztDrawSpec(const ZTDrawRequest* request);

namespace {

struct Host {
    std::string folder;
    mvk::SilentFrontEnd silent;
    mvk::Shell* shell = nullptr;
    ZTKazGlobal global;
};

Host& host() {
    static Host* h = [] {
        auto* made = new Host;
        char folder[] = "/tmp/morvek-fuzz-XXXXXX";
        if (!::mkdtemp(folder))
            std::abort();
        made->folder = std::string(folder) + "/";
        made->shell = new mvk::Shell(made->silent);
        acdbHostApplicationServices()->setSupportPath({MORVEK_SUPPORT_DIR "/"});
        FillFastenerTables(made->global);
        for (int role = 0; role < kLayerRoleCount; ++role)
            made->global.SetLayerSetting(role, FactoryLayerSetting(role));
        made->global.options = kOptCenterLines | kOptSpecCode | kOptGroup | kOptBolts;
        if (!ReadCatalogueFile(MORVEK_CATALOGUE_FILE, made->global, made->global.seriesList).ok())
            std::abort();
        g_pKazGlobal = &made->global;
        return made;
    }();
    return *h;
}

std::size_t modelSpaceCount(AcDbDatabase& db) {
    AcDbBlockTableRecord* ms = nullptr;
    if (acdbOpenObject(ms, db.modelSpaceId(), AcDb::kForRead) != Acad::eOk)
        return 0;
    const std::size_t n = ms->entityIds().size();
    ms->close();
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Host& h = host();
    const std::string in = h.folder + "in.dxf", out = h.folder + "out.dxf";
    {
        std::ofstream file(in, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    if (!h.shell->openDrawing(in))
        return 0;
    AcApDocument* doc = acDocManager->curDocument();
    AcDbDatabase& db = *doc->database();
    const std::size_t before = modelSpaceCount(db);
    ZTDrawRequest request{"JC25CS8-10", 0, 0, 0, 0, 1, 30.0};
    const int drawn = ztDrawSpec(&request);
    if (db.openObjectCount() != 0)
        std::abort();  // an object left open
    if (drawn == 0 && db.dxfOut(out.c_str()) == Acad::eOk) {
        std::string error;
        std::unique_ptr<AcDbDatabase> back = AcDbDatabase::readDxf(out.c_str(), error);
        if (!back)
            std::abort();  // the host wrote a drawing it cannot read
        if (modelSpaceCount(*back) < before)
            std::abort();  // the save lost entities it had opened
        ::unlink(out.c_str());
    }
    acDocManager->closeDocument(doc);
    return 0;
}
