// The database cell reader of the catalogue import on arbitrary text (as a driver delivers it: at
// most 254 bytes, ending at the first zero byte): a value it accepts is finite, an integer one is
// whole and within the int range, and reading is the same for the same first word.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "catalogue/catalogue_import.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size < 254 ? size : 254);
    text = text.c_str();
    for (bool integer : {false, true}) {
        double value = -1.0;
        if (!ParseCatalogueCell(text.c_str(), integer, value))
            continue;
        if (!std::isfinite(value))
            std::abort();
        if (integer && (value != std::trunc(value) || value < -2147483648.0 || value > 2147483647.0))
            std::abort();
        double again = -1.0;
        if (!ParseCatalogueCell((text + " trailing words").c_str(), integer, again) || again != value) {
            if (text != "NULL")
                std::abort();
        }
    }
    return 0;
}
