// The coupling selection dialog, as the command runs it. Its controls (series list, sizes,
// styles, bores, views, slide preview) come with the dialog itself; what the command relies on
// is here already: OK keeps the selection and draws it, "작도취소" stops, Cancel changes nothing.
#pragma once

#include "catalogue/kaz_series.h"
#include "platform/ui/dialog.h"

// The "작도취소" button: ends the dialog and the command.
constexpr int IDC_DRAW_CANCEL = 1010;

class CBaseCpgDlg : public CAcUiDialog {
public:
    CBaseCpgDlg(HWND parent, LCKazSeries* series) : CAcUiDialog("CBaseCpgDlg", parent), series_(series) {}

protected:
    void OnOK() override;
    void OnEndButton(int id) override;

private:
    LCKazSeries* series_;
};
