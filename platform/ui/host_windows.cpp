#include "platform/ui/host_windows.h"

#include "platform/win/module.h"

namespace {
// Stable tokens: front ends without windows still hand out distinct, non-null owners so that
// callers can tell the frame from the view.
char frameToken;
char viewToken;
}  // namespace

HWND acedGetAcadFrame() {
    return reinterpret_cast<HWND>(&frameToken);
}
HWND acedGetAcadDwgView() {
    return reinterpret_cast<HWND>(&viewToken);
}
HINSTANCE acedGetAcadResourceInstance() {
    return ModuleHandleFromAddress(reinterpret_cast<const void*>(&acedGetAcadFrame));
}
