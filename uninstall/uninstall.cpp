// The uninstall stub: starts the setup program in removal mode, so that an uninstall entry or a
// shortcut can clear the add-in's registrations without passing arguments, and returns at once.
// The system's program search finds ZTSetup.exe in the stub's own folder first.
#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    // WinExec's result: above 31 when the setup program started, otherwise the reason it did not.
    return static_cast<int>(WinExec("ZTSetup.exe /U", SW_SHOWNORMAL));
}
