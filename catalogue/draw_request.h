// One coupling to draw, as the selection dialog or a spec code chose it: the catalogue record, the
// bores, the view, the drawing options, the angle and the base side. A value: choosing changes
// no record and no setting. The run that draws it applies it (ApplyDrawRequest): the global state
// keeps the options, angle, base side, view and current record, and the record the bores of its
// run, as the generators read them there.
#pragma once

#include <string>

#include "catalogue/draw_options.h"

class LCKazSeries;
class ZTKazGlobal;

struct DrawRequest {
    LCKazSeries* record = nullptr;
    double boreLeft = 0, boreRight = 0;
    int view = 0;  // 0 front, 1 left side, 2 right side
    int options = 0;
    double angle = 0;  // degrees
    int baseAtRight = 0;

    bool has(int optionBit) const { return (options & optionBit) != 0; }
    // "JC25CS8-10"; empty without a record.
    std::string specCode() const;
};

// What the global state holds now: its current record with that record's bores, and its settings.
DrawRequest CurrentDrawRequest(const ZTKazGlobal& global);

// Makes the request the global state's current one.
void ApplyDrawRequest(ZTKazGlobal& global, const DrawRequest& request);
