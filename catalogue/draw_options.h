// The drawing options word: the settings file's "Option", the options dialog's check boxes, and
// the bits a batch drawing turns on or off (host/batch_api.h). Plain C, so that the public batch
// header can carry it to programs outside the plug-in.
#pragma once

enum DrawOption : int {
    kOptCenterLines = 0x01,
    kOptContinuous = 0x02,
    kOptSpecCode = 0x04,
    kOptMirror = 0x08,
    kOptGroup = 0x10,
    kOptBolts = 0x20,
    kOptFixedAngle = 0x40,
    kOptTipCoordinates = 0x80,
    kOptTipDescription = 0x100,
    // Set in the factory word and stored back as it was read; no drawing reads it.
    kOptFactoryReserved = 0x200,
};

// The word of a fresh installation, 949 = 0x3B5: centre lines, spec code text, anonymous group,
// bolts, coordinates and description in the placement tip, and the reserved bit. Continuous
// drawing, mirror and the fixed angle start off.
constexpr int kDefaultDrawOptions = kOptCenterLines | kOptSpecCode | kOptGroup | kOptBolts |
                                    kOptTipCoordinates | kOptTipDescription | kOptFactoryReserved;
static_assert(kDefaultDrawOptions == 949);
