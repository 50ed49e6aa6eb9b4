/*
 * A tooltip that sets the cross cursor on each relayed message and restores the earlier cursor
 * when destroyed.
 */
#include "placement/tooltip_ex.h"

CToolTipEx::CToolTipEx() : previous_(GetCursor()) {}

CToolTipEx::~CToolTipEx() {
    SetCursor(previous_);
    ShowCursor(1);
}

void CToolTipEx::RelayEvent(MSG* message) {
    HCURSOR cross = LoadCursor(nullptr, IDC_CROSS);
    SetCursor(cross);
    SetClassLongPtr(GetSafeHwnd(), GCLP_HCURSOR, reinterpret_cast<LONG_PTR>(cross));
    CToolTipCtrl::RelayEvent(message);
}
