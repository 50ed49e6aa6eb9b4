// The placement tip of the builds for the newest host: a tool tip that keeps the crosshair cursor
// over the drawing view while it relays the view's messages (the tip window would otherwise
// leave the arrow of its own class), and gives back the cursor it found when it goes.
#pragma once

#include "platform/ui/cursor.h"
#include "platform/ui/tooltip.h"

class CToolTipEx : public CToolTipCtrl {
public:
    CToolTipEx();
    ~CToolTipEx() override;

    void RelayEvent(MSG* message) override;

private:
    HCURSOR previous_;
};
