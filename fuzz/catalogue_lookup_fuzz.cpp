// A catalogue file is only as safe as what the add-in does with its records. The catalogue on
// arbitrary bytes, then used the way users use it: every spec code a user can type for a size the
// catalogue holds is looked up (the record, or a message naming what the catalogue offers), and
// the first records are drawn the way `morvek draw` draws them, each into a new drawing that must
// be left with no object open.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "catalogue/catalogue_file.h"
#include "catalogue/fastener_tables.h"
#include "catalogue/kaz_global.h"
#include "catalogue/number_text.h"
#include "catalogue/spec_code.h"
#include "host/batch_api.h"
#include "platform/ap/documents.h"
#include "platform/ed/frontend.h"

extern "C" int ztDrawSpec(const ZTDrawRequest* request);

namespace {

constexpr std::size_t kLookedUp = 16;  // records whose size is looked up in every style
constexpr std::size_t kDrawn = 2;      // records drawn

ZTKazGlobal& addin() {
    static ZTKazGlobal* global = [] {
        static mvk::SilentFrontEnd silent;
        mvk::setEditorFrontEnd(&silent);
        acdbHostApplicationServices()->setSupportPath({MORVEK_SUPPORT_DIR "/"});
        auto* g = new ZTKazGlobal;
        FillFastenerTables(*g);
        for (int role = 0; role < kLayerRoleCount; ++role)
            g->SetLayerSetting(role, FactoryLayerSetting(role));
        g->options = kOptCenterLines | kOptSpecCode | kOptGroup | kOptBolts;
        g->drawAngle = 45.0;
        g_pKazGlobal = g;
        return g;
    }();
    return *global;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ZTKazGlobal& global = addin();
    SeriesList records;
    if (!ParseCatalogue(std::string_view(reinterpret_cast<const char*>(data), size), global, records,
                        "fuzz.DAX")
             .ok())
        return 0;
    global.seriesList = std::move(records);
    global.currentSeries = nullptr;

    const std::size_t looked = std::min(global.seriesList.size(), kLookedUp);
    for (std::size_t i = 0; i < looked; ++i) {
        const LCKazSeries& record = *global.seriesList[i];
        for (int type = 0; type < kTypeCount; ++type) {
            for (int style = 0; style < kStyleCount; ++style) {
                ParsedSpecCode code;
                code.typeCode = type;
                code.size = record.outerDiameter;
                code.hubStyle = style;
                std::string error;
                const LCKazSeries* found = FindSpecCode(global, code, error);
                if (found && (found->typeCode != type || found->hubStyle != style ||
                              found->outerDiameter != record.outerDiameter))
                    std::abort();  // the wrong record
                if (!found && error.empty())
                    std::abort();  // nothing, and no word why
            }
        }
    }

    const std::size_t drawn = std::min(global.seriesList.size(), kDrawn);
    for (std::size_t i = 0; i < drawn; ++i) {
        const LCKazSeries& record = *global.seriesList[i];
        const char* prefix = SeriesTypePrefix(record.typeCode);
        const char* style = HubStyleCode(record.hubStyle);
        if (!prefix || !style)
            continue;  // no code names it
        const std::string spec = prefix + FormatNumber(record.outerDiameter) + style;
        AcApDocument* doc = acDocManager->newDocument();
        ZTDrawRequest request{spec.c_str(), static_cast<int>(i % 3), static_cast<int>(i % 2), 0, 0, 0, 0.0};
        (void)ztDrawSpec(&request);
        if (doc->database()->openObjectCount() != 0)
            std::abort();  // an object left open
        acDocManager->closeDocument(doc);
    }
    global.currentSeries = nullptr;
    global.seriesList.clear();
    return 0;
}
