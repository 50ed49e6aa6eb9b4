// `morvek catalogue sheet -o FILE.pdf`: the catalogue as a PDF, one page per record (type, style
// and size) with its three views and its figures, a designer's offline catalogue.
#pragma once

#include <string>

namespace mvk {

// argv[0] is "sheet". Returns the exit status: 0 written, 1 not written, 2 usage.
int runCatalogueSheet(int argc, char** argv, const std::string& pluginPath);

}  // namespace mvk
