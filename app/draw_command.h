// `morvek draw SPEC ...`: one coupling of the catalogue drawn at the origin and saved as DXF or
// as an SVG picture; `morvek draw --all DIR`: every record of the catalogue in its three views.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace mvk {

// argv[0] is "draw". Returns the exit status: 0 saved, 1 not drawn or not saved, 2 usage.
int runDrawCommand(int argc, char** argv, const std::string& pluginPath);

// One record of the catalogue the loaded plug-in holds.
struct CatalogueRecord {
    std::string orderCode, specCode, description;
    std::vector<std::pair<std::string, std::string>> figures;  // label, value
    int typeCode = 0, hubStyle = 0;                            // as the batch header gives them
    double outerDiameter = 0;
};
// The records of the plug-in at pluginPath (loaded already), in the catalogue's order; empty
// and why when it cannot tell them.
std::vector<CatalogueRecord> catalogueRecords(const std::string& pluginPath, std::string& error);

}  // namespace mvk
