#include "platform/ui/dialog.h"

#include "platform/ed/frontend.h"
#include "platform/ui/message_box.h"

INT_PTR CAcUiDialog::DoModal() {
    const int result = mvk::editorFrontEnd().modalDialog(name_);
    if (result == IDOK) {
        OnOK();
    } else if (result == IDCANCEL) {
        OnCancel();
    } else {
        OnEndButton(result);
    }
    return result;
}
