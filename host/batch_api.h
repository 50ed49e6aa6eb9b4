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

// One figure of a record as a catalogue page shows it: "Mass", "45 g".
struct ZTFigure {
    const char* label;
    const char* value;
};

// One record of the loaded catalogue, for work over the whole catalogue (`morvek draw --all`,
// the catalogue sheet). The texts live for the call of `each` only.
struct ZTRecordSummary {
    const char* orderCode;    // "HC16C"
    const char* specCode;     // with the smallest bores, as `morvek draw` draws the order code
    const char* description;  // "Heli.-Coupling, style C, size 16"
    const ZTFigure* figures;  // the catalogue's figures: size, length, bores, fasteners, mass, ...
    int figureCount;
    int typeCode;          // 0 heli-flexible, 1 jaw, 2 disk, 3 Oldham
    int hubStyle;          // 0 to 8: A, B, C, CS, S, SA, SB, SC, SS
    double outerDiameter;  // the catalogue size, mm
};

// Calls `each` for every record of the catalogue the plug-in loaded, in the catalogue's order.
// The number of records; -1 when the plug-in has no catalogue loaded. Exported as
// "ztEachRecord".
using ZTEachRecordFunction = int (*)(void (*each)(const ZTRecordSummary* record, void* context),
                                     void* context);

// One dimension line of a view, in the drawing's coordinates. The text lives for the call of
// `each` only.
struct ZTDimension {
    int diameter;  // 1: from and to are the ends of a diameter of a circle; 0: a distance between them
    double fromX, fromY, toX, toY;
    double outwardX, outwardY;  // a distance's dimension line stands off the part this way
    const char* text;           // "28.5", "Ø25" (UTF-8)
};

// The principal dimensions of the drawing ztDrawSpec makes of the same request (the overall
// length and outer diameter on the front view, a hub's bore on its side view), each given to
// `each`. Their number; -1 when the request is wrong or names no record of the catalogue.
// Exported as "ztPrincipalDimensions".
using ZTPrincipalDimensionsFunction = int (*)(const ZTDrawRequest* request,
                                              void (*each)(const ZTDimension* dimension, void* context),
                                              void* context);
