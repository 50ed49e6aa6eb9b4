// Message boxes go to the installed front end, which shows them (a window, a terminal line)
// and reports the button that closed them.
#include "platform/ui/message_box.h"

#include <string>

#include "platform/ed/frontend.h"

namespace {
std::string& afxCaption() {
    static std::string caption = "morvek";
    return caption;
}
}  // namespace

int MessageBox(HWND, const char* text, const char* caption, UINT style) {
    return mvk::editorFrontEnd().messageBox(text ? text : "", caption ? caption : "", style);
}

int AfxMessageBox(const char* text, UINT style) {
    return MessageBox(nullptr, text, afxCaption().c_str(), style);
}

void SetAfxMessageBoxCaption(const char* caption) {
    afxCaption() = caption ? caption : "";
}
