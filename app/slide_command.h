// `morvek slide ...`: slide libraries and slide files as users of the CAD host's slide tools
// know them: list a library, show a slide as a picture, build a library from slide files, and
// make the preview slides of the shipped library from the plug-in's own drawings.
#pragma once

#include <string>

namespace mvk {

// argv[0] is "slide". The exit status: 0 done, 1 failed, 2 a wrong command line.
int runSlideCommand(int argc, char** argv, const std::string& pluginPath);

}  // namespace mvk
