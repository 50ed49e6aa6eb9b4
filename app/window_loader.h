// Finds the window library (libmorvek_window.so beside the platform library) and loads it, once,
// when a window or a raster or PDF picture is first asked for.
#pragma once

#include <string>

#include "window/window_api.h"

namespace mvk {

// The library's interface, or nullptr and why it could not be loaded.
const WindowApi* loadWindowLibrary(std::string& error);

// Whether a window can be shown: a display (X11 or Wayland), or a Qt platform named in
// QT_QPA_PLATFORM (offscreen for tests).
bool displayAvailable();

}  // namespace mvk
