// `morvek draw SPEC ...`: one coupling of the catalogue drawn at the origin and saved as DXF or
// as an SVG picture.
#pragma once

#include <string>

namespace mvk {

// argv[0] is "draw". Returns the exit status: 0 saved, 1 not drawn or not saved, 2 usage.
int runDrawCommand(int argc, char** argv, const std::string& pluginPath);

}  // namespace mvk
