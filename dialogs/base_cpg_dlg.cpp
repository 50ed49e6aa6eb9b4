#include "dialogs/base_cpg_dlg.h"

#include "catalogue/kaz_global.h"
#include "placement/doc_data.h"

void CBaseCpgDlg::OnOK() {
    // The selection the dialog shows is the current one: OK stores it and asks for a drawing.
    if (g_pKazGlobal && series_)
        g_pKazGlobal->currentSeries = series_;
    ZTDrawState() = kDrawStatePlaced;
}

void CBaseCpgDlg::OnEndButton(int id) {
    if (id == IDC_DRAW_CANCEL)
        ZTDrawState() = kDrawStateStop;
}
