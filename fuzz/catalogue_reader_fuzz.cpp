// The catalogue reader on arbitrary bytes: it must never read past its input or its value
// buffer, and whatever it accepts must write back to bytes it reads the same way.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "catalogue/catalogue_file.h"
#include "catalogue/fastener_tables.h"
#include "catalogue/kaz_global.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static ZTKazGlobal* tables = [] {
        auto* g = new ZTKazGlobal;
        FillFastenerTables(*g);
        return g;
    }();
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    SeriesList records;
    CatalogueResult r = ParseCatalogue(bytes, *tables, records, "fuzz.DAX");
    if (!r.ok()) {
        if (!records.empty() || r.message.empty())
            std::abort();  // refused whole, with a reason
        return 0;
    }
    std::string written, error;
    if (!EncodeCatalogue(records, written, error))
        return 0;  // content with 0x1A in an integer
    SeriesList again;
    if (!ParseCatalogue(written, *tables, again, "again").ok() || again.size() != records.size())
        std::abort();
    std::string rewritten;
    if (!EncodeCatalogue(again, rewritten, error) || rewritten != written)
        std::abort();
    return 0;
}
