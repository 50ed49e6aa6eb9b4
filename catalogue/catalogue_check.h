// The rules every catalogue record must meet so that the selection dialog can offer it and the
// generators can draw it: known styles, standard bores, fasteners that the tables hold, and the
// dimensions that make every construction meet (slits narrower than the bores, bolts inside
// their hubs, construction lines meeting their circles, positive lengths).
#pragma once

#include <span>
#include <string>
#include <vector>

#include "catalogue/kaz_global.h"

struct CatalogueViolation {
    std::size_t record;  // 1-based position in the catalogue
    std::string model;   // "HC16C"
    std::string field;   // the value at fault (the first one the rule names)
    std::string rule;    // what it must satisfy, with the figures
};

// Which rules a check applies.
enum class CatalogueRules {
    // What a record needs before anything may look at it: style and type in range, finite and
    // non-negative values, positive sizes, standard and ordered bores, fastener rows of the
    // tables, a jaw count of 2 to 4, positive slit figures. A record that breaks one of these
    // would crash a drawing, loop without end or draw non-finite geometry; every reader refuses
    // it at load.
    Loadable,
    // All of them, the construction rules of each type and repeated records too: what
    // `catalogue check` reports and what a catalogue file must meet before it is written.
    All,
};

// All violations, in record order. The fastener rows come from the tables of global (the
// built-in tables when global has none, as before start-up).
std::vector<CatalogueViolation> CheckCatalogue(const SeriesList& records, const ZTKazGlobal& global,
                                               CatalogueRules rules = CatalogueRules::All);

// Removes the records that break the rules every reader applies (CatalogueRules::Loadable) and
// returns why, one FormatViolation line per rule broken ("record 3 (HC16?): hubStyle: ..."), the
// record numbers those of records before the removal.
std::vector<std::string> RefuseUnloadableRecords(SeriesList& records, const ZTKazGlobal& global);

// "record 3 (HC16C): maxBore: <rule>"
std::string FormatViolation(const CatalogueViolation& v);
