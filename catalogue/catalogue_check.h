// The rules every catalogue record must meet so that the selection dialog can offer it and the
// generators can draw it: known styles, standard bores, fasteners that the tables hold, and the
// dimensions that make every construction meet (slits narrower than the bores, bolts inside
// their hubs, construction lines meeting their circles, positive lengths).
#pragma once

#include <span>
#include <string>
#include <vector>

#include "catalogue/kaz_global.h"

// The bore diameters the selection dialog offers, in its order.
std::span<const double> StandardBores();

struct CatalogueViolation {
    std::size_t record;  // 1-based position in the catalogue
    std::string model;   // "HC16C"
    std::string field;   // the value at fault (the first one the rule names)
    std::string rule;    // what it must satisfy, with the figures
};

// All violations, in record order. The fastener rows come from the tables of global.
std::vector<CatalogueViolation> CheckCatalogue(const SeriesList& records, const ZTKazGlobal& global);

// "record 3 (HC16C): maxBore: <rule>"
std::string FormatViolation(const CatalogueViolation& v);
