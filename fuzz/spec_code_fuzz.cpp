// Spec codes come from the command line and from scripts. The parser on arbitrary text: what it
// accepts names a valid type and style with finite sizes, writes back to a code it reads the same
// way, and looks up in the shipped catalogue to the record it names (or to a message).
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "catalogue/catalogue_file.h"
#include "catalogue/fastener_tables.h"
#include "catalogue/hub_styles.h"
#include "catalogue/kaz_global.h"
#include "catalogue/spec_code.h"

namespace {

ZTKazGlobal& shippedCatalogue() {
    static ZTKazGlobal* global = [] {
        auto* g = new ZTKazGlobal;
        FillFastenerTables(*g);
        if (!ReadCatalogueFile(MORVEK_CATALOGUE_FILE, *g, g->seriesList).ok() || g->seriesList.empty())
            std::abort();  // the fuzz build has no catalogue: nothing would be looked up
        return g;
    }();
    return *global;
}

bool sameCode(const ParsedSpecCode& a, const ParsedSpecCode& b) {
    return a.typeCode == b.typeCode && a.hubStyle == b.hubStyle;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto code = ParseSpecCode(text, error);
    if (!code) {
        if (error.empty())
            std::abort();  // refused without a reason
        return 0;
    }
    if (code->typeCode < 0 || code->typeCode >= kTypeCount || code->hubStyle < 0 ||
        code->hubStyle >= kStyleCount)
        std::abort();
    for (double v : {code->size, code->boreLeft, code->boreRight})
        if (!std::isfinite(v) || v < 0)
            std::abort();

    // The code as the add-in writes it (on drawings, in the tip) reads back the same way.
    const std::string written =
        FormatSpecCode(code->typeCode, code->hubStyle, code->size, code->boreLeft, code->boreRight);
    auto again = ParseSpecCode(written, error);
    if (!again || !sameCode(*code, *again))
        std::abort();
    if (FormatSpecCode(again->typeCode, again->hubStyle, again->size, again->boreLeft, again->boreRight) !=
        written)
        std::abort();

    error.clear();
    LCKazSeries* series = FindSpecCode(shippedCatalogue(), *code, error);
    if (!series) {
        if (error.empty())
            std::abort();
        return 0;
    }
    if (series->typeCode != code->typeCode || series->hubStyle != code->hubStyle ||
        series->outerDiameter != code->size)
        std::abort();
    if (!HubBoreRange(*series, true).contains(series->boreLeft) ||
        !HubBoreRange(*series, false).contains(series->boreRight))
        std::abort();
    return 0;
}
