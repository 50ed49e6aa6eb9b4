// Finds the window library (libmorvek_window.so beside the platform library) and loads it, once,
// when a window or a raster or PDF picture is first asked for.
#pragma once

#include <string>

#include "window/window_api.h"

namespace mvk {

// The folder of the platform library (ending in a separator), which the libraries `morvek` loads
// when first needed are installed beside: the build tree's bin/ and the installed lib/morvek/.
std::string platformLibraryFolder();

// The library's interface, or nullptr and why it could not be loaded.
const WindowApi* loadWindowLibrary(std::string& error);

// Whether a window can be shown: a display (X11 or Wayland), or a Qt platform named in
// QT_QPA_PLATFORM (offscreen for tests).
bool displayAvailable();

}  // namespace mvk
