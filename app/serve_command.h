// `morvek serve`: the web configurator.
#pragma once

#include <string>

namespace mvk {

// argv[0] is "serve". moduleFolder: the add-in's folder (ending in a separator). The exit status.
int runServeCommand(int argc, char** argv, const std::string& moduleFolder);

}  // namespace mvk
