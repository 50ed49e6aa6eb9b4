/*
 * Implements template lookup, data exchange and the modal run. DoModal first lets DoDataExchange
 * bind the member controls. It then makes owned controls for the remaining items, runs
 * OnInitDialog, picks a first focus and hands itself to the front end's runDialog. The user*
 * methods move the focus, change a control's state and dispatch its notification through the
 * handler map. Views hear of changes only while running_ is set. When the run ends, every control
 * is unbound and the owned ones are freed.
 */
#include "platform/ui/dialog.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <set>

#include "platform/ed/frontend.h"
#include "platform/ui/message_box.h"
#include "platform/win/number_chars.h"
#include "platform/win/text.h"

// ---------------------------------------------------------------- templates and data exchange

const DialogItem* DialogTemplate::find(int id) const {
    for (const DialogItem& item : items)
        if (item.id == id && id != -1)
            return &item;
    return nullptr;
}

void DDX_Control(CDataExchange* dx, int id, CWnd& control) {
    // A control that is already bound is left alone.
    if (control.isBound())
        return;
    // An id the template lacks leaves the control unbound, and later exchanges on that id do
    // nothing.
    if (const DialogItem* item = dx->m_pDlgWnd->dialogTemplate().find(id))
        dx->m_pDlgWnd->bind(*item, control);
}

void DDX_Check(CDataExchange* dx, int id, int& value) {
    auto* button = dynamic_cast<CButton*>(dx->m_pDlgWnd->GetDlgItem(id));
    // Missing or non-button controls are skipped, as is every exchange after a Fail.
    if (!button || dx->failed())
        return;
    if (dx->m_bSaveAndValidate)
        value = button->GetCheck();
    else
        button->SetCheck(value);
}

std::vector<const DialogItem*> DialogTemplate::radioGroup(const DialogItem& item) const {
    // Turns the address back into an iterator, so item has to be an element of items.
    auto first = items.begin() + (&item - items.data());
    // Walks back to the nearest WS_GROUP item, or to the first item when none has the style.
    while (first != items.begin() && !(first->style & WS_GROUP))
        --first;
    std::vector<const DialogItem*> group;
    for (auto it = first; it != items.end(); ++it) {
        // The group ends at the next WS_GROUP item; the first one may carry the style itself.
        if (it != first && (it->style & WS_GROUP))
            break;
        if (it->kind == ControlKind::RadioButton)
            group.push_back(&*it);
    }
    return group;
}

void DDX_Radio(CDataExchange* dx, int firstId, int& value) {
    CDialog& dialog = *dx->m_pDlgWnd;
    const auto& items = dialog.dialogTemplate().items;
    auto first =
        std::find_if(items.begin(), items.end(), [&](const DialogItem& i) { return i.id == firstId; });
    if (first == items.end())
        return;
    // The value counts the group's radio buttons from the first one given.
    int index = 0;
    for (const DialogItem* item : dialog.dialogTemplate().radioGroup(*first)) {
        // Buttons of the group before firstId are neither exchanged nor counted: with group A, B,
        // C and firstId B, B is 0 and C is 1.
        if (item < &*first)
            continue;
        if (auto* button = dynamic_cast<CButton*>(dialog.GetDlgItem(item->id))) {
            if (dx->m_bSaveAndValidate) {
                // On save, value changes only if a button is checked, so with none checked it
                // keeps its old value; if several are checked, the last one wins.
                if (button->GetCheck())
                    value = index;
            } else {
                // A value outside the counted buttons clears them all.
                button->SetCheck(index == value ? BST_CHECKED : BST_UNCHECKED);
            }
        }
        ++index;
    }
}

void DDX_Text(CDataExchange* dx, int id, std::string& value) {
    CWnd* control = dx->m_pDlgWnd->GetDlgItem(id);
    if (!control || dx->failed())
        return;
    if (dx->m_bSaveAndValidate)
        value = control->GetWindowText();
    else
        control->SetWindowText(value);
}

// ---------------------------------------------------------------- the dialog

CDialog::CDialog(const DialogTemplate& dialogTemplate, CWnd* parent)
    : template_(dialogTemplate), parent_(parent) {
    owner_ = parent ? parent->GetSafeHwnd() : nullptr;
}

CDialog::CDialog(const DialogTemplate& dialogTemplate, HWND owner)
    : template_(dialogTemplate), parent_(CWnd::FromHandle(owner)), owner_(owner) {}

CDialog::~CDialog() {
    unbindControls();
}

void CDialog::bind(const DialogItem& item, CWnd& control) {
    control.dialog_ = this;
    control.item_ = &item;
    // A combo box starts with empty text; every bind resets enabled from WS_DISABLED and makes the
    // control visible.
    control.text_ = item.kind == ControlKind::ComboBox ? std::string() : item.caption;
    control.enabled_ = (item.style & WS_DISABLED) == 0;
    control.visible_ = true;
    byId_[item.id] = &control;
}

void CDialog::createControls() {
    // The load direction runs the member DDX_Control calls, so member objects are bound before
    // owned objects are made for the rest.
    CDataExchange dx(this, false);
    DoDataExchange(&dx);
    ordered_.clear();
    for (const DialogItem& item : template_.items) {
        // Items with id -1 always get a new owned object.
        CWnd* control = item.id != -1 ? GetDlgItem(item.id) : nullptr;
        if (!control) {
            std::unique_ptr<CWnd> made;
            switch (item.kind) {
                case ControlKind::PushButton:
                case ControlKind::CheckBox:
                case ControlKind::RadioButton:
                case ControlKind::OwnerDrawButton:
                case ControlKind::GroupBox:
                    made = std::make_unique<CButton>();
                    break;
                case ControlKind::Edit:
                    made = std::make_unique<CEdit>();
                    break;
                case ControlKind::NumericEdit:
                    made = std::make_unique<CAcUiNumericEdit>();
                    break;
                case ControlKind::ComboBox:
                    made = std::make_unique<CComboBox>();
                    break;
                case ControlKind::Static:
                    made = std::make_unique<CStatic>();
                    break;
            }
            control = made.get();
            owned_.push_back(std::move(made));
            bind(item, *control);
            // Removed so that unnamed items do not overwrite each other in byId_ and
            // GetDlgItem(-1) finds nothing.
            if (item.id == -1)
                byId_.erase(-1);
        }
        // ordered_ holds member and owned controls alike, in template (tab) order.
        ordered_.push_back(control);
    }
}

void CDialog::unbindControls() {
    // Only controls in ordered_ have their pointers reset; owned objects are destroyed after that.
    for (CWnd* control : ordered_) {
        control->dialog_ = nullptr;
        control->item_ = nullptr;
    }
    ordered_.clear();
    byId_.clear();
    owned_.clear();
    focus_ = nullptr;
}

CWnd* CDialog::control(int id) const {
    auto it = byId_.find(id);
    return it == byId_.end() ? nullptr : it->second;
}

CWnd* CDialog::GetDlgItem(int id) const {
    return control(id);
}

std::vector<CWnd*> CDialog::controls() const {
    return ordered_;
}

int CDialog::focusId() const {
    // 0 when no control has the focus.
    return focus_ ? focus_->GetDlgCtrlID() : 0;
}

void CDialog::CheckRadioButton(int firstId, int lastId, int check) {
    // Ids in the range without a button are skipped; a check outside the range clears them all.
    for (int id = firstId; id <= lastId; ++id)
        if (auto* button = dynamic_cast<CButton*>(control(id)))
            button->SetCheck(id == check ? BST_CHECKED : BST_UNCHECKED);
}

int CDialog::GetCheckedRadioButton(int firstId, int lastId) const {
    for (int id = firstId; id <= lastId; ++id)
        if (auto* button = dynamic_cast<CButton*>(control(id)); button && button->GetCheck())
            return id;
    // 0 when none is checked.
    return 0;
}

BOOL CDialog::UpdateData(BOOL save) {
    CDataExchange dx(this, save != 0);
    DoDataExchange(&dx);
    return dx.failed() ? 0 : 1;
}

BOOL CDialog::OnInitDialog() {
    UpdateData(FALSE);
    return 1;
}

void CDialog::OnOK() {
    // A failed save leaves the dialog open.
    if (!UpdateData(TRUE))
        return;
    EndDialog(IDOK);
}

void CDialog::OnCancel() {
    EndDialog(IDCANCEL);
}

void CDialog::EndDialog(int result) {
    ended_ = true;
    result_ = result;
    notifyChanged();
}

void CDialog::OnNotify(int id, int code, std::function<void()> handler) {
    handlers_[{id, code}] = std::move(handler);
}

bool CDialog::dispatch(int id, int code) {
    // false when no handler is registered; userClick then falls back to OnOK or OnCancel.
    auto it = handlers_.find({id, code});
    if (it == handlers_.end())
        return false;
    // Copied: a handler may register handlers (a nested dialog never does, but the map must
    // stay valid while this one runs).
    std::function<void()> handler = it->second;
    handler();
    return true;
}

void CDialog::notifyChanged() {
    // No view is told before DoModal sets running_ or after the run ends.
    if (view_ && running_)
        view_->dialogChanged();
}

void CDialog::notifyRepaint(int id) {
    if (view_ && running_)
        view_->repaint(id);
}

INT_PTR CDialog::DoModal() {
    ended_ = false;
    // The result stays Cancel unless a handler ends the dialog otherwise.
    result_ = IDCANCEL;
    createControls();
    SetWindowText(template_.caption);
    ShowWindow(SW_SHOW);
    // Set before OnInitDialog, so the changes it makes reach a view.
    running_ = true;
    OnInitDialog();
    // Unless OnInitDialog set the focus, it goes to the first enabled control with an id that is
    // neither a static nor a group box.
    if (!focus_) {
        for (CWnd* control : ordered_) {
            const DialogItem& item = *control->item();
            if (item.id != -1 && control->IsWindowEnabled() && item.kind != ControlKind::Static &&
                item.kind != ControlKind::GroupBox) {
                focus_ = control;
                break;
            }
        }
    }
    // A dialog that OnInitDialog already ended never reaches the front end.
    if (!ended_) {
        mvk::editorFrontEnd().runDialog(*this);
        // A front end that stops without an answer (input ended, the window went) closes the
        // box: that is Cancel, and a dialog that would not end is ended all the same.
        if (!ended_)
            userCancel();
        if (!ended_)
            EndDialog(IDCANCEL);
    }
    running_ = false;
    view_ = nullptr;
    // Owned controls are freed here, so pointers from controls() are no longer valid once DoModal
    // returns.
    unbindControls();
    return result_;
}

bool CDialog::userFocus(int id) {
    // Id 0, or an unknown id, moves the focus to no control.
    CWnd* to = id ? control(id) : nullptr;
    if (focus_ == to)
        return true;
    CWnd* from = focus_;
    focus_ = to;
    // The kill-focus notification is sent after focus_ has moved, so a handler that sets the focus
    // back makes this call return false.
    if (from && from->item()) {
        const DialogItem& item = *from->item();
        if (item.kind == ControlKind::ComboBox)
            dispatch(item.id, CBN_KILLFOCUS);
        else if (item.kind == ControlKind::Edit || item.kind == ControlKind::NumericEdit)
            dispatch(item.id, EN_KILLFOCUS);
    }
    notifyChanged();
    return focus_ == to;
}

bool CDialog::userClick(int id) {
    CWnd* target = control(id);
    // Unknown, disabled or ended: nothing happens and false returns.
    if (!target || ended_ || !target->IsWindowEnabled())
        return false;
    if (!userFocus(id))
        return false;
    const DialogItem& item = *target->item();
    if (item.kind == ControlKind::CheckBox) {
        auto& box = static_cast<CButton&>(*target);
        // The check flips before any notification, so a handler reads the new state.
        box.SetCheck(box.GetCheck() ? BST_UNCHECKED : BST_CHECKED);
    } else if (item.kind == ControlKind::RadioButton) {
        // An automatic radio button: checked, the others of its group cleared.
        for (const DialogItem* member : template_.radioGroup(item))
            if (auto* button = dynamic_cast<CButton*>(control(member->id)))
                button->SetCheck(member->id == id ? BST_CHECKED : BST_UNCHECKED);
    }
    // A control that handles its own click gets no BN_CLICKED, and OK or Cancel does not run for
    // it.
    if (target->OnReflectedClick())
        return true;
    if (dispatch(id, BN_CLICKED))
        return true;
    // These defaults run only when no BN_CLICKED handler is registered for the id.
    if (id == IDOK)
        OnOK();
    else if (id == IDCANCEL)
        OnCancel();
    return true;
}

bool CDialog::userSelect(int id, int index) {
    auto* combo = dynamic_cast<CComboBox*>(control(id));
    // The index must lie within the list; -1 is refused here.
    if (!combo || ended_ || !combo->IsWindowEnabled() || index < 0 || index >= combo->GetCount())
        return false;
    if (!userFocus(id))
        return false;
    combo->SetCurSel(index);
    dispatch(id, CBN_SELCHANGE);
    return true;
}

bool CDialog::userType(int id, const std::string& text) {
    CWnd* target = control(id);
    // Read-only edits and drop-down lists without an edit field refuse typed text.
    if (!target || ended_ || !target->IsWindowEnabled() || !target->item()->takesText() ||
        (target->item()->style & ES_READONLY))
        return false;
    if (!userFocus(id))
        return false;
    // The text is set before the notification, so the handler reads the new text.
    target->SetWindowText(text);
    dispatch(id, target->item()->kind == ControlKind::ComboBox ? CBN_EDITCHANGE : EN_CHANGE);
    return true;
}

void CDialog::userCancel() {
    if (ended_)
        return;
    // A registered Cancel handler runs in place of OnCancel; the focus stays where it is.
    if (!dispatch(IDCANCEL, BN_CLICKED))
        OnCancel();
}

void CDialog::userDrawItem(int id, CDC& dc, const RECT& rect, UINT action, int itemId) {
    DRAWITEMSTRUCT draw;
    draw.CtlID = static_cast<UINT>(id);
    draw.itemAction = action;
    // -1 by default: the whole control rather than one entry.
    draw.itemID = itemId;
    draw.hDC = &dc;
    draw.rcItem = rect;
    OnDrawItem(id, draw);
}
