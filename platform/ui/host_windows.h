// The host's main windows, as owners for message boxes and dialogs, and its resource handle.
#pragma once

#include "platform/win/types.h"

// The host's main frame window (null where the front end has no windows).
HWND acedGetAcadFrame();
// The drawing view of the current document.
HWND acedGetAcadDwgView();
// The host's own resource module.
HINSTANCE acedGetAcadResourceInstance();
