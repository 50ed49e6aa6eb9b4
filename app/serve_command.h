// `morvek serve`: the web configurator.
#pragma once

#include <string>

namespace mvk {

// argv[0] is "serve". moduleFolder: the add-in's folder (ending in a separator). The exit status.
int runServeCommand(int argc, char** argv, const std::string& moduleFolder);

// The command lives in a library of its own, libmorvek_serve.so beside the platform library, which
// `morvek` loads only to run it: the web server's libraries (cpp-httplib, and the TLS and
// compression libraries it brings) would otherwise be loaded, relocated and started by every run
// of `morvek`, `morvek draw` above all. Its entry runs runServeCommand.
using ServeMainFunction = int (*)(int argc, char** argv, const char* moduleFolder);
constexpr const char* kServeLibrary = "libmorvek_serve.so";
constexpr const char* kServeMain = "morvekServeMain";

}  // namespace mvk
