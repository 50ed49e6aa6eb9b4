// Modal dialogs of the plug-in on the host's dialog classes. The front end runs the dialog (a
// window front end shows it; a text front end cannot and answers Cancel) and reports the button
// that ended it; the dialog object then does what that button does.
#pragma once

#include <string>

#include "platform/win/types.h"

using INT_PTR = long;

class CAcUiDialog {
public:
    CAcUiDialog(const char* dialogName, HWND parent) : name_(dialogName ? dialogName : ""), parent_(parent) {}
    virtual ~CAcUiDialog() = default;
    CAcUiDialog(const CAcUiDialog&) = delete;
    CAcUiDialog& operator=(const CAcUiDialog&) = delete;

    // Runs the dialog; the id of the button that ended it (IDOK, IDCANCEL or another button).
    INT_PTR DoModal();
    const std::string& name() const { return name_; }
    // The window the dialog belongs to (a window front end centres and blocks it).
    HWND parent() const { return parent_; }

protected:
    virtual void OnOK() {}
    virtual void OnCancel() {}
    // Any other button that ends the dialog.
    virtual void OnEndButton(int) {}

private:
    std::string name_;
    HWND parent_;
};
