// The add-in's one global state object: catalogue, fastener tables, settings, current selection.
#pragma once

#include <string>

#include "platform/win/types.h"

class ZTKazGlobal {
public:
    ZTKazGlobal();
    virtual ~ZTKazGlobal();
    ZTKazGlobal(const ZTKazGlobal&) = delete;
    ZTKazGlobal& operator=(const ZTKazGlobal&) = delete;

    // 0 = catalogue read, -1 = catalogue file missing.
    int Startup();
    void Shutdown();

    int options = 949;
    double drawAngle = 0.0;
    int baseAtRight = 0;
    std::string moduleFolder;  // ends with a path separator
    int viewSelection = 0;
    int viewCycleRequested = 0;
    int previewDrawing = 0;
    int nudgePending = 0;
};

// The one instance, created at load and deleted at unload by the plug-in's entry.
extern ZTKazGlobal* g_pKazGlobal;

// The plug-in's module handle, stored when the library is attached; until then the module that
// holds this code.
HMODULE ZTModuleHandle();
void ZTSetModuleHandle(HMODULE module);
