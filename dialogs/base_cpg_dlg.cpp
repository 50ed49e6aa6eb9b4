/*
 * Runs the coupling selection dialog over the global catalogue. The constructor copies the global
 * options, angle, base side and view and binds each control notification to a handler;
 * OnInitDialog then selects the starting record and fills the lists. The record shown is current_,
 * a pointer into the catalogue: the series, size and style handlers choose it through SelectSeries
 * and rebuild the dependent lists in the order size, style, bores, while the bore handlers write
 * bores straight into that record. OK hands the copies and the record to ApplyDrawRequest.
 */
#include "dialogs/base_cpg_dlg.h"

#include <cstdlib>
#include <numbers>

#include "catalogue/addin_strings.h"
#include "catalogue/draw_options.h"
#include "catalogue/draw_request.h"
#include "catalogue/hub_styles.h"
#include "catalogue/kaz_global.h"
#include "catalogue/number_text.h"
#include "catalogue/release.h"
#include "dialogs/about_dlg.h"
#include "dialogs/angle_pick.h"
#include "dialogs/option_dlg.h"
#include "dialogs/slide_preview.h"
#include "placement/doc_data.h"
#include "platform/win/number_chars.h"

namespace {

// Both tables are indexed by type code, 0 to kTypeCount - 1, the same value the series list keeps
// as item data.
const char* const kSeriesTexts[kTypeCount] = {"HC Series", "JC Series", "DC Series", "OC Series"};
const char* const kTypeTitles[kTypeCount] = {"HELIFLEXIBLE COUPLING", "JAW COUPLING", "DISK COUPLING",
                                             "OLDHAM COUPLING"};

// The leading decimal number of a text; 0 when it has none.
double numberOf(const std::string& text) {
    return mvk::leadingReal(text);
}

using Range = BoreLimits;

// Puts a bore text back into its freshly filled list: the entry it begins, else the text itself
// when it is a bore of the range, else the first entry.
void restoreBore(CComboBox& list, const std::string& text, Range range) {
    if (text.empty()) {
        list.SetCurSel(0);
        return;
    }
    // SelectString finds the first entry beginning with the text, so a listed bore is reselected
    // as an entry.
    if (list.SelectString(-1, text) != CB_ERR)
        return;
    // A bore not in the list is kept as typed only inside the range: with 3 to 8, 7.5 stays and 12
    // gives way to the first entry.
    const double v = numberOf(text);
    if (range.low <= v && v <= range.high)
        list.SetWindowText(text);
    else
        list.SetCurSel(0);
}

}  // namespace

CBaseCpgDlg::CBaseCpgDlg(HWND parent, LCKazSeries* series)
    : CAcUiDialog(SelectionDialogTemplate(), parent), initial_(series) {
    if (g_pKazGlobal) {
        options_ = g_pKazGlobal->options;
        angle_ = g_pKazGlobal->drawAngle;
        baseAtRight_ = g_pKazGlobal->baseAtRight;
        view_ = g_pKazGlobal->viewSelection;
    }
    // The fixed-angle switch follows the option bit rather than a setting of its own.
    angleEnabled_ = (options_ & kOptFixedAngle) ? 1 : 0;

    OnNotify(IDC_SERIES, CBN_SELCHANGE, [this] { onSeries(); });
    OnNotify(IDC_SIZE, CBN_SELCHANGE, [this] { onSize(); });
    OnNotify(IDC_STYLE, CBN_SELCHANGE, [this] { onStyle(); });
    OnNotify(IDC_BORE_LEFT, CBN_SELCHANGE, [this] { onBoreSelected(false); });
    OnNotify(IDC_BORE_RIGHT, CBN_SELCHANGE, [this] { onBoreSelected(true); });
    OnNotify(IDC_BORE_LEFT, CBN_KILLFOCUS, [this] { CheckBoreText(false); });
    OnNotify(IDC_BORE_RIGHT, CBN_KILLFOCUS, [this] { CheckBoreText(true); });
    OnNotify(IDC_VIEW, CBN_SELCHANGE, [this] { onView(); });
    OnNotify(IDC_PREVIEW, BN_CLICKED, [this] { onPreviewClicked(); });
    OnNotify(IDC_BASE_LEFT, BN_CLICKED, [this] { baseAtRight_ = 0; });
    OnNotify(IDC_BASE_RIGHT, BN_CLICKED, [this] { baseAtRight_ = 1; });
    OnNotify(IDC_FIXED_ANGLE, BN_CLICKED, [this] { onFixedAngle(); });
    OnNotify(IDC_PICK_ANGLE, BN_CLICKED, [this] { onPickAngle(); });
    OnNotify(IDC_ANGLE, EN_CHANGE, [this] { onAngleChanged(); });
    OnNotify(IDC_ANGLE, EN_KILLFOCUS, [this] { m_angle.Validate(); });
    OnNotify(IDC_OPTIONS, BN_CLICKED, [this] { onOptions(); });
    OnNotify(IDC_ABOUT, BN_CLICKED, [this] {
        CAboutDlg about(this);
        about.DoModal();
    });
    OnNotify(IDC_DRAW_CANCEL, BN_CLICKED, [this] { onDrawCancel(); });
}

void CBaseCpgDlg::DoDataExchange(CDataExchange* dx) {
    DDX_Control(dx, IDC_PREVIEW, m_preview);
    DDX_Control(dx, IDC_VIEW, m_view);
    DDX_Control(dx, IDC_SERIES, m_series);
    DDX_Control(dx, IDC_SIZE, m_size);
    DDX_Control(dx, IDC_STYLE, m_style);
    DDX_Control(dx, IDC_BORE_LEFT, m_boreLeft);
    DDX_Control(dx, IDC_BORE_RIGHT, m_boreRight);
    DDX_Control(dx, IDC_SPEC_CODE, m_specCode);
    DDX_Control(dx, IDC_CLAMP_BOLT, m_clampBolt);
    DDX_Control(dx, IDC_SET_SCREW, m_setScrew);
    DDX_Control(dx, IDC_MASS, m_mass);
    DDX_Control(dx, IDC_TORQUE, m_torque);
    DDX_Control(dx, IDC_SPEED, m_speed);
    DDX_Control(dx, IDC_FIXED_ANGLE, m_fixedAngle);
    DDX_Control(dx, IDC_PICK_ANGLE, m_pickAngle);
    DDX_Control(dx, IDC_ANGLE, m_angle);
    DDX_Control(dx, IDC_ABOUT, m_about);
}

BOOL CBaseCpgDlg::OnInitDialog() {
    CAcUiDialog::OnInitDialog();
    // The button under the figures carries the maker's name.
    m_about.SetWindowText(ReadMakerData().company);
    // Without a starting record the dialog stays open but empty, and OnOK refuses to close with
    // OK.
    if (!initial_) {
        ZTPrintf("\nERROR : Dose not find current series.");
        return TRUE;
    }
    // The starting bores are saved first, since refilling the lists writes the bore fields back
    // into the record.
    initialBoreLeft_ = initial_->boreLeft;
    initialBoreRight_ = initial_->boreRight;
    SelectSeries(initial_->typeCode, initial_->hubStyle, initial_->outerDiameter);
    m_angle.SetRange(-360, 360);
    SyncAngleControls();

    for (int type = 0; type < kTypeCount; ++type)
        m_series.AddItem(static_cast<UINT>(ZTSeriesIconId(type)), kSeriesTexts[type], type);
    for (int i = 0; i < m_series.GetCount(); ++i)
        if (const ComboExItem* item = m_series.itemAt(i); item && item->data == initial_->typeCode)
            m_series.SetCurSel(i);
    UpdateTitle(initial_->typeCode);

    // Each bore list is seeded with the starting bore as its only entry, so when
    // FillSizeAndStyleLists ends in FillBoreLists the text read back is that bore and restoreBore
    // keeps it.
    m_boreLeft.SetCurSel(m_boreLeft.AddString(FormatNumber(initialBoreLeft_)));
    m_boreRight.SetCurSel(m_boreRight.AddString(FormatNumber(initialBoreRight_)));
    FillSizeAndStyleLists(0);
    ShowSeriesDetails();

    m_view.ResetContent();
    // The item data, 0 to 2, is the view number kept in view_; an unmatched view_ leaves the first
    // entry selected.
    const char* views[] = {"정면도", "좌측면도", "우측면도"};
    for (int i = 0; i < 3; ++i)
        m_view.SetItemData(m_view.InsertString(i, views[i]), static_cast<DWORD_PTR>(i));
    m_view.SetCurSel(0);
    for (int i = 0; i < m_view.GetCount(); ++i)
        if (m_view.GetItemData(i) == static_cast<DWORD_PTR>(view_))
            m_view.SetCurSel(i);
    CheckRadioButton(IDC_BASE_LEFT, IDC_BASE_RIGHT, baseAtRight_ ? IDC_BASE_RIGHT : IDC_BASE_LEFT);
    return TRUE;
}

bool CBaseCpgDlg::SelectSeries(int typeCode, int hubStyle, double size) {
    if (!g_pKazGlobal)
        return false;
    // A size of 0 asks for the first record of the type instead of an exact match; onSeries relies
    // on this.
    LCKazSeries* found = size != 0 ? g_pKazGlobal->FindSeries(typeCode, hubStyle, size)
                                   : g_pKazGlobal->FindFirstOfType(typeCode);
    // On failure current_ and the lists keep the previous record.
    if (!found) {
        g_pKazGlobal->ShowMessage(GetSafeHwnd(), IDS_NO_SUCH_SPEC, IDS_WORK_ERROR, MB_OK | MB_ICONWARNING);
        return false;
    }
    current_ = found;
    ShowSeriesDetails();
    showSpecCode();
    return true;
}

void CBaseCpgDlg::FillSizeAndStyleLists(double size) {
    if (!current_ || !g_pKazGlobal)
        return;
    const int type = current_->typeCode;
    // Only a zero size rebuilds the size list; any other size keeps it and its selection, and only
    // the style list is rebuilt.
    if (size == 0) {
        m_size.ResetContent();
        bool selected = false;
        // Several styles can share an outer diameter, so each diameter is inserted once, in the
        // order of the standard sizes.
        for (double s : StandardSizes()) {
            for (int style = 0; style < kStyleCount; ++style) {
                const LCKazSeries* record = g_pKazGlobal->FindSeries(type, style, s);
                if (!record)
                    continue;
                const std::string text = FormatNumber(record->outerDiameter);
                if (m_size.FindString(-1, text) != CB_ERR)
                    continue;
                const int index = m_size.InsertString(-1, text);
                if (record->outerDiameter == current_->outerDiameter) {
                    m_size.SetCurSel(index);
                    selected = true;
                }
            }
        }
        if (!selected)
            m_size.SetCurSel(0);
    }
    m_style.ResetContent();
    // The style list is built for the size selected in the list, not for the argument.
    const double d = numberOf(m_size.GetLBText(m_size.GetCurSel()));
    bool selected = false;
    for (int style = 0; style < kStyleCount; ++style) {
        const LCKazSeries* record = g_pKazGlobal->FindSeries(type, style, d);
        // Item data holds the style number the handlers read back; when the current style is not
        // offered at this size the first style is selected.
        if (!record || m_style.FindString(-1, HubStyleCode(style)) != CB_ERR)
            continue;
        const int index = m_style.AddString(HubStyleCode(style));
        m_style.SetItemData(index, static_cast<DWORD_PTR>(record->hubStyle));
        if (record->hubStyle == current_->hubStyle) {
            m_style.SetCurSel(index);
            selected = true;
        }
    }
    if (!selected)
        m_style.SetCurSel(0);
    FillBoreLists();
}

void CBaseCpgDlg::FillBoreLists() {
    if (!current_)
        return;
    // The typed texts are read before the lists are emptied so restoreBore can put them back.
    const std::string textLeft = m_boreLeft.GetWindowText();
    const std::string textRight = m_boreRight.GetWindowText();
    m_boreLeft.ResetContent();
    m_boreRight.ResetContent();
    // Each hub offers the standard bores its range and the maker's list allow.
    for (const bool left : {true, false}) {
        CComboBox& list = left ? m_boreLeft : m_boreRight;
        for (double v : StandardBores())
            if (BoreOffered(*current_, left, v))
                list.InsertString(-1, FormatNumber(v));
        // HubBoreRange's flag is true for the left hub.
        restoreBore(list, left ? textLeft : textRight, HubBoreRange(*current_, left));
    }
    // The restored texts become the record's bores, so a size or style change keeps a bore the new
    // record still allows and replaces it otherwise.
    current_->boreLeft = numberOf(m_boreLeft.GetWindowText());
    current_->boreRight = numberOf(m_boreRight.GetWindowText());
    showSpecCode();
}

void CBaseCpgDlg::ShowSeriesDetails() {
    if (!current_)
        return;
    const LCKazSeries& s = *current_;
    m_clampBolt.SetWindowText(ClampBoltText(s));
    // A set screw size of 0 shows a dash; 4 shows M4.
    m_setScrew.SetWindowText(s.setScrewSize == 0 ? std::string("-") : "M" + FormatNumber(s.setScrewSize));
    m_mass.SetWindowText(FormatNumber(s.mass));
    m_torque.SetWindowText(FormatNumber(s.ratedTorque));
    m_speed.SetWindowText(FormatNumber(s.maxSpeed));
}

void CBaseCpgDlg::UpdateTitle(int typeCode) {
    // An unknown type code leaves only the fixed prefix as the title.
    const char* name = typeCode >= 0 && typeCode < kTypeCount ? kTypeTitles[typeCode] : "";
    SetWindowText(std::string("카즈 커플링-") + name);
}

void CBaseCpgDlg::SyncAngleControls() {
    // Re-derived from options_ because the options dialog can change the flag; the angle text is
    // written only when enabled, so a disabled field keeps its text.
    angleEnabled_ = (options_ & kOptFixedAngle) ? 1 : 0;
    m_fixedAngle.SetCheck(angleEnabled_);
    m_angle.EnableWindow(angleEnabled_);
    m_pickAngle.EnableWindow(angleEnabled_);
    if (angleEnabled_)
        m_angle.SetWindowText(angle_ == 0 ? std::string("0") : FormatNumber(angle_));
}

void CBaseCpgDlg::CheckBoreText(bool right) {
    CComboBox& field = right ? m_boreRight : m_boreLeft;
    if (!current_)
        return;
    const std::string text = field.GetWindowText();
    // Text that is not a number is selected and given the focus back; the record keeps its bore.
    if (!CheckNumberText(text)) {
        field.SetEditSel(0, -1);
        field.SetFocus();
        return;
    }
    // The flag means left, hence the negation.
    const Range range = HubBoreRange(*current_, !right);
    const double v = numberOf(text);
    // The message names the bound crossed: with range 3 to 8, 2 reports the minimum 3 and 10 the
    // maximum 8.
    if (v < range.low || v > range.high) {
        const std::string message = v < range.low ? "최소 내경은 " + FormatNumber(range.low) + " 입니다."
                                                  : "최대 내경은 " + FormatNumber(range.high) + " 입니다.";
        MessageBox(GetSafeHwnd(), message.c_str(), "입력 오류", MB_OK | MB_ICONWARNING);
        field.SetEditSel(0, -1);
        field.SetFocus();
        return;
    }
    (right ? current_->boreRight : current_->boreLeft) = v;
    showSpecCode();
}

void CBaseCpgDlg::showSpecCode() {
    if (current_)
        m_specCode.SetWindowText(current_->GetSpecCode());
}

void CBaseCpgDlg::redrawPreview() {
    // UpdateWindow paints at once instead of waiting for the next paint message.
    m_preview.Invalidate();
    m_preview.UpdateWindow();
}

void CBaseCpgDlg::onSeries() {
    const ComboExItem* item = m_series.itemAt(m_series.GetCurSel());
    if (!item)
        return;
    // Style 0 and size 0 ask SelectSeries for the first record of the chosen type; only on success
    // are all lists rebuilt.
    if (SelectSeries(item->data, 0, 0)) {
        FillSizeAndStyleLists(0);
        UpdateTitle(item->data);
    } else if (current_) {
        // The record shown stays: so do its series entry and its title, which would otherwise
        // name a type whose record is not the one shown.
        for (int i = 0; i < m_series.GetCount(); ++i)
            if (const ComboExItem* entry = m_series.itemAt(i); entry && entry->data == current_->typeCode)
                m_series.SetCurSel(i);
        UpdateTitle(current_->typeCode);
    }
    redrawPreview();
}

void CBaseCpgDlg::onSize() {
    if (!current_)
        return;
    const double d = numberOf(m_size.GetLBText(m_size.GetCurSel()));
    // FillSizeAndStyleLists also refills the bores, but against the previous record.
    FillSizeAndStyleLists(d);
    const int style = static_cast<int>(m_style.GetItemData(m_style.GetCurSel()));
    if (SelectSeries(current_->typeCode, style, d))
        FillBoreLists();
    redrawPreview();
}

void CBaseCpgDlg::onStyle() {
    if (!current_)
        return;
    const int style = static_cast<int>(m_style.GetItemData(m_style.GetCurSel()));
    if (SelectSeries(current_->typeCode, style, current_->outerDiameter))
        FillBoreLists();
    redrawPreview();
}

void CBaseCpgDlg::onBoreSelected(bool right) {
    if (!current_)
        return;
    // A pick from the list needs no range check, since the list holds only bores the hub allows.
    CComboBox& field = right ? m_boreRight : m_boreLeft;
    (right ? current_->boreRight : current_->boreLeft) = numberOf(field.GetLBText(field.GetCurSel()));
    showSpecCode();
}

void CBaseCpgDlg::onView() {
    view_ = static_cast<int>(m_view.GetItemData(m_view.GetCurSel()));
    redrawPreview();
}

void CBaseCpgDlg::onPreviewClicked() {
    if (m_view.GetCount() == 0)
        return;
    // Clicking steps through the views and wraps: the third goes back to the first, and no
    // selection (-1) goes to the first.
    const int next = (m_view.GetCurSel() + 1) % m_view.GetCount();
    m_view.SetCurSel(next);
    view_ = static_cast<int>(m_view.GetItemData(next));
    redrawPreview();
}

void CBaseCpgDlg::onFixedAngle() {
    // Toggling also sets or clears the option bit, so OK carries the choice in options_; turning
    // it off blanks the field but keeps angle_.
    angleEnabled_ = angleEnabled_ ? 0 : 1;
    m_fixedAngle.SetCheck(angleEnabled_);
    m_angle.EnableWindow(angleEnabled_);
    m_pickAngle.EnableWindow(angleEnabled_);
    if (angleEnabled_) {
        options_ |= kOptFixedAngle;
        m_angle.SetWindowText(angle_ == 0 ? std::string("0") : FormatNumber(angle_));
    } else {
        options_ &= ~kOptFixedAngle;
        m_angle.SetWindowText("");
    }
    redrawPreview();
}

void CBaseCpgDlg::onPickAngle() {
    // A cancelled pick leaves angle_ as it was; the field is still rewritten from it.
    PickAngleDegrees({this}, angle_);
    m_angle.SetWindowText(FormatNumber(angle_));
    redrawPreview();
}

void CBaseCpgDlg::onAngleChanged() {
    const std::string text = m_angle.GetWindowText();
    // Blank or space-only text is ignored, so clearing the field does not turn the angle into 0.
    if (text.find_first_not_of(' ') == std::string::npos)
        return;
    angle_ = numberOf(text);
    redrawPreview();
}

void CBaseCpgDlg::onOptions() {
    // The options dialog edits copies; only its OK brings them back and resyncs the angle
    // controls.
    COptionDlg options(this);
    options.m_options = options_;
    options.m_angle = angle_;
    if (options.DoModal() == IDOK) {
        options_ = options.m_options;
        angle_ = options.m_angle;
        SyncAngleControls();
        redrawPreview();
    }
}

void CBaseCpgDlg::onDrawCancel() {
    // Unlike Cancel, this marks the drawing state as stopped before closing.
    ZTDrawState() = kDrawStateStop;
    EndDialog(IDCANCEL);
}

void CBaseCpgDlg::OnOK() {
    // Without a record the dialog has nothing to hand back: OK would leave the command with no
    // coupling to draw.
    if (!current_) {
        if (g_pKazGlobal)
            g_pKazGlobal->ShowMessageText(GetSafeHwnd(),
                                          "선택된 커플링이 없습니다. \n카탈로그를 확인하여 주십시오.",
                                          IDS_WORK_ERROR, MB_OK | MB_ICONWARNING);
        return;
    }
    // The request is applied before the state is marked placed and the dialog closed.
    if (g_pKazGlobal)
        ApplyDrawRequest(*g_pKazGlobal, request());
    ZTDrawState() = kDrawStatePlaced;
    EndDialog(IDOK);
}

DrawRequest CBaseCpgDlg::request() const {
    DrawRequest chosen;
    chosen.record = current_;
    if (current_) {
        chosen.boreLeft = current_->boreLeft;
        chosen.boreRight = current_->boreRight;
    }
    chosen.view = view_;
    chosen.options = options_;
    chosen.angle = angle_;
    chosen.baseAtRight = baseAtRight_;
    return chosen;
}

void CBaseCpgDlg::OnDrawItem(int id, DRAWITEMSTRUCT& item) {
    // Only a full redraw of the preview, with a record and a device context, is painted; other
    // owner-draw calls are ignored.
    if (id != IDC_PREVIEW || item.itemAction != ODA_DRAWENTIRE || !current_ || !item.hDC)
        return;
    // The preview turns only while the fixed-angle option is set, in radians: 90 degrees gives
    // π/2.
    const double angle = (options_ & kOptFixedAngle) ? angle_ * std::numbers::pi / 180.0 : 0.0;
    DrawCouplingPreview(item.hDC, item.rcItem, current_->typeCode, current_->hubStyle, view_, angle);
}
