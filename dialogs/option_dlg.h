// The options dialog: the nine switches of the drawing options word and the fixed drawing angle.
// Its OK writes both into the global state at once.
#pragma once

#include "dialogs/templates.h"

class COptionDlg : public CDialog {
public:
    // Starts from the global options word and angle.
    explicit COptionDlg(CWnd* parent);

    int m_options = 0;     // working copy of the options word; bits outside the nine stay
    double m_angle = 0.0;  // working copy of the drawing angle, degrees

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;

private:
    void onCheck(int bit);
    void onFixedAngle();
    void showAngle();
    void onAngleKillFocus();
    void onPickAngle();

    int m_bits[9] = {};
    CButton m_checks[9];
    CButton m_pick;
    CAcUiNumericEdit m_angleEdit;
};

// The check box of each bit of the options word, bit 0 first (208 is the fixed angle).
extern const int kOptionCheckIds[9];
