// What ByLayer and a named linetype mean in a drawing, read once for a picture of it.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/db/tables.h"

class AcDbDatabase;

namespace mvk::picture {

// How a layer draws what is ByLayer.
struct LayerLook {
    unsigned short color = 7;
    std::vector<double> dashes;  // linetype units
    bool off = false;            // a layer turned off: its entities are not drawn
    bool operator==(const LayerLook&) const = default;
};

// The layers and linetypes of a drawing, read once: what ByLayer and a named linetype mean.
struct Styles {
    std::map<std::string, LayerLook, db::NoCaseLess> layers;
    std::map<std::string, std::vector<double>, db::NoCaseLess> linetypes;
    static Styles of(AcDbDatabase& db);
    bool operator==(const Styles&) const = default;
};

}  // namespace mvk::picture
