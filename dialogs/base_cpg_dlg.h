// The coupling selection dialog: series, size, hub style, the two bores, the view, the hub the
// placement hangs on and the fixed angle, with a preview of the choice and the catalogue's
// figures of the record. It works on copies of the global settings and writes them back on OK;
// "작도취소" stops the command; Cancel changes nothing (the options dialog's OK and the bores
// written into the record shown are kept whichever way it ends).
#pragma once

#include "catalogue/draw_request.h"
#include "catalogue/kaz_series.h"
#include "dialogs/small_controls.h"
#include "dialogs/templates.h"

class CBaseCpgDlg : public CAcUiDialog {
public:
    // `series` is the record shown first (the global current series); it may be null.
    CBaseCpgDlg(HWND parent, LCKazSeries* series);

    // The record shown (null until one was found).
    LCKazSeries* current() const { return current_; }
    int viewCopy() const { return view_; }
    double angleCopy() const { return angle_; }
    int optionsCopy() const { return options_; }
    // What the dialog shows as chosen: OK makes it the global state's (ApplyDrawRequest).
    DrawRequest request() const;

    // The dialog's operations (the handlers use them).
    bool SelectSeries(int typeCode, int hubStyle, double size);
    void FillSizeAndStyleLists(double size);
    void FillBoreLists();
    void ShowSeriesDetails();
    void UpdateTitle(int typeCode);
    void SyncAngleControls();
    // Checks the bore typed into the left (false) or right (true) field when it loses the focus.
    void CheckBoreText(bool right);

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
    void OnDrawItem(int id, DRAWITEMSTRUCT& item) override;

private:
    void onSeries();
    void onSize();
    void onStyle();
    void onBoreSelected(bool right);
    void onView();
    void onPreviewClicked();
    void onFixedAngle();
    void onPickAngle();
    void onAngleChanged();
    void onOptions();
    void onDrawCancel();
    void showSpecCode();
    void redrawPreview();

    LCKazSeries* initial_;
    LCKazSeries* current_ = nullptr;
    int options_ = 0;
    double angle_ = 0.0;
    int baseAtRight_ = 0;
    int view_ = 0;
    int angleEnabled_ = 0;
    double initialBoreLeft_ = 0.0;
    double initialBoreRight_ = 0.0;

    CButton m_preview;
    CComboBox m_view;
    CComboEx m_series;
    CComboBox m_size;
    CComboBox m_style;
    CComboBox m_boreLeft;
    CComboBox m_boreRight;
    CEdit m_specCode;
    CStatic m_clampBolt, m_setScrew, m_mass, m_torque, m_speed;
    CButton m_fixedAngle;
    CButton m_pickAngle;
    CAcUiNumericEdit m_angle;
    CButton m_about;
};
