#include "platform/ui/tooltip.h"

#include "platform/ed/frontend.h"

CToolTipCtrl::~CToolTipCtrl() {
    // A tip on the screen goes with its control.
    if (!shown_.empty())
        mvk::editorFrontEnd().hideTip();
}

BOOL CToolTipCtrl::Create(HWND, unsigned) {
    created_ = true;
    return 1;
}

BOOL CToolTipCtrl::AddTool(HWND, const char* text, const void*, UINT) {
    if (!created_)
        return 0;
    text_ = text ? text : "";
    return 1;
}

void CToolTipCtrl::UpdateTipText(const char* text, HWND, UINT) {
    text_ = text ? text : "";
    // A tip on the screen shows its new text at once.
    if (IsWindowVisible())
        Update();
}

void CToolTipCtrl::Update() {
    if (!created_ || !active_ || text_.empty() || text_ == shown_)
        return;
    shown_ = text_;
    mvk::editorFrontEnd().showTip(text_);
}

void CToolTipCtrl::RelayEvent(MSG*) {}

BOOL CToolTipCtrl::DestroyWindow() {
    if (!shown_.empty())
        mvk::editorFrontEnd().hideTip();
    created_ = active_ = false;
    text_.clear();
    shown_.clear();
    return 1;
}
