/*
 * Lets the user edit working copies of the global options word and drawing angle. Nine check boxes
 * each flip one bit of the word, and the fixed-angle box also enables or blanks the angle field
 * and its pick button. The constructor copies the globals and wires every control's notification.
 * OnInitDialog unpacks the word into m_bits before the base class exchanges data. Only OnOK writes
 * the copies back to the global state.
 */
#include "dialogs/option_dlg.h"

#include "catalogue/draw_options.h"
#include "catalogue/kaz_global.h"
#include "catalogue/number_text.h"
#include "dialogs/angle_pick.h"

// The index here is the bit number in the options word, so reordering the array moves a switch to
// another bit. Index 6 is the fixed-angle box that onFixedAngle toggles.
const int kOptionCheckIds[9] = {IDC_OPT_CENTER,  IDC_OPT_CONTINUOUS, IDC_OPT_SPEC,
                                IDC_OPT_MIRROR,  IDC_OPT_GROUP,      IDC_OPT_BOLTS,
                                IDC_FIXED_ANGLE, IDC_OPT_COORDS,     IDC_OPT_DESCRIPTION};

COptionDlg::COptionDlg(CWnd* parent) : CDialog(OptionsDialogTemplate(), parent) {
    if (g_pKazGlobal) {
        m_options = g_pKazGlobal->options;
        m_angle = g_pKazGlobal->drawAngle;
    }
    // The fixed-angle box gets its own handler so that toggling it also refreshes the angle field;
    // every other box only flips its bit.
    for (int bit = 0; bit < 9; ++bit) {
        if (kOptionCheckIds[bit] == IDC_FIXED_ANGLE)
            OnNotify(IDC_FIXED_ANGLE, BN_CLICKED, [this] { onFixedAngle(); });
        else
            OnNotify(kOptionCheckIds[bit], BN_CLICKED, [this, bit] { onCheck(bit); });
    }
    OnNotify(IDC_ANGLE, EN_KILLFOCUS, [this] { onAngleKillFocus(); });
    OnNotify(IDC_PICK_ANGLE, BN_CLICKED, [this] { onPickAngle(); });
}

void COptionDlg::DoDataExchange(CDataExchange* dx) {
    for (int bit = 0; bit < 9; ++bit) {
        DDX_Control(dx, kOptionCheckIds[bit], m_checks[bit]);
        DDX_Check(dx, kOptionCheckIds[bit], m_bits[bit]);
    }
    DDX_Control(dx, IDC_PICK_ANGLE, m_pick);
    DDX_Control(dx, IDC_ANGLE, m_angleEdit);
}

BOOL COptionDlg::OnInitDialog() {
    // This must run before the base call, whose data exchange sets each box from m_bits. For
    // example, options 0x41 checks the centre-line box (bit 0) and the fixed-angle box (bit 6).
    for (int bit = 0; bit < 9; ++bit)
        m_bits[bit] = (m_options >> bit) & 1;
    CDialog::OnInitDialog();
    m_angleEdit.SetRange(-360, 360);
    showAngle();
    return TRUE;
}

// The angle field and its pick button work only while the fixed angle is on.
void COptionDlg::showAngle() {
    const bool fixed = (m_options & kOptFixedAngle) != 0;
    m_angleEdit.EnableWindow(fixed);
    m_pick.EnableWindow(fixed);
    m_angleEdit.SetWindowText(fixed ? (m_angle == 0 ? std::string("0") : FormatNumber(m_angle))
                                    : std::string());
}

void COptionDlg::onCheck(int bit) {
    // The state is kept in m_bits and pushed to the control rather than read back from it, then
    // mirrored into the word; bits 9 and up are never changed.
    m_bits[bit] = m_bits[bit] ? 0 : 1;
    m_checks[bit].SetCheck(m_bits[bit]);
    if (m_bits[bit])
        m_options |= 1 << bit;
    else
        m_options &= ~(1 << bit);
}

void COptionDlg::onFixedAngle() {
    onCheck(6);
    showAngle();
}

// An entry that fails validation or conversion leaves m_angle as it was.
void COptionDlg::onAngleKillFocus() {
    if (!m_angleEdit.Validate())
        return;
    double value = 0;
    if (m_angleEdit.Convert(value))
        m_angle = value;
}

void COptionDlg::onPickAngle() {
    auto* parent = dynamic_cast<CDialog*>(GetParent());
    PickAngleDegrees({this, parent}, m_angle);
    m_angleEdit.SetWindowText(FormatNumber(m_angle));
}

void COptionDlg::OnOK() {
    // What the dialog shows is what it keeps, and it is kept at once: the selection dialog that
    // opened it may still be cancelled.
    if (g_pKazGlobal) {
        g_pKazGlobal->options = m_options;
        g_pKazGlobal->drawAngle = m_angle;
    }
    EndDialog(IDOK);
}
