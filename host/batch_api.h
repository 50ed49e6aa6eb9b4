// The plug-in's public functions for batch work, as the host application calls them.
#pragma once

#include "catalogue/draw_options.h"

// One drawing of `morvek draw`.
struct ZTDrawRequest {
    const char* spec;  // spec code, "HC16C3-6" (bores may be left out: the smallest)
    int view;          // 0 front, 1 left side, 2 right side
    int baseAtRight;   // 1: the right hub's reference point sits at the origin
    int optionsOn;     // DrawOption bits to set, and to clear, over the settings file's word
    int optionsOff;
    int hasAngle;  // whether `angle` replaces the settings file's drawing angle
    double angle;  // degrees
};

// 0 drawn; 1 the catalogue cannot draw it (or the drawing failed); 2 the request is wrong.
// Messages go to the command line. Exported as "ztDrawSpec".
using ZTDrawSpecFunction = int (*)(const ZTDrawRequest*);
