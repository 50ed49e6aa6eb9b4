// What differs between the plug-in's builds for the host's release families. Each plug-in
// library defines ZTCurrentRelease() in its own entry file (host/) and holds one column; the
// layers below read the column through this function and never know which library they are in.
#pragma once

#include "platform/ed/editor.h"

class AcDbDatabase;

// The command-line services under the names of the host generation the build is made for.
struct ZTHostCalls {
    int (*print)(const char* format, ...) __attribute__((format(printf, 1, 2)));
    int (*initGet)(int flags, const char* keywords);
    int (*getAngle)(const ads_point basePoint, const char* prompt, ads_real* result);
    int (*getFunCode)();
    int (*retVoid)();
    // The drawing the add-in draws into: the current drawing, or the working database of the
    // current document.
    AcDbDatabase* (*database)();
};

struct ZTRelease {
    const char* name;             // "R14", "R15", "R16"
    const char* banner;           // printed at load
    int commandFlags;             // flags of both commands
    bool registerMDIAware;        // many documents at once
    bool drawStateInGlobal;       // one draw state for the one drawing, not one per document
    int seriesIconBase;           // icon resource of the series list: base + type code
    bool importMissingCatalogue;  // a missing catalogue file is filled from the data source
    bool menuInRegistry;          // the menu goes into the registry's menu lists, not the menu bar
    bool inputPointMonitor;       // the placement watches the cursor through an input point monitor
    bool crosshairTip;            // the placement tip keeps the crosshair cursor while it relays
    ZTHostCalls calls;
};

// The column of the 2000 family (release key R15.0): the default of everything below the host
// layer, and the column of ZTMorvek.so.
extern const ZTRelease kZTRelease2000;

// The column of the library this code is linked into.
const ZTRelease& ZTCurrentRelease();

// The working database of the current document (the column of the builds for many documents).
AcDbDatabase* ZTWorkingDatabase();

// The icon resource of a series list entry of that type code.
int ZTSeriesIconId(int typeCode);

// Prints on the command line through the build's generation of names (printf format).
#define ZTPrintf(...) ZTCurrentRelease().calls.print(__VA_ARGS__)
