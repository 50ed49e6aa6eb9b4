/*
 * Implements the window and control classes as plain objects that keep their text, state and
 * entries in memory and tell their dialog whenever something shown may differ. Each CWnd registers
 * itself in a process-wide set while it exists, so a handle turns back into an object only while
 * that object is alive. Setters call changed(), which forwards to the owning dialog's
 * notifyChanged, or to the window itself when it is a dialog. Combo boxes keep a list of entries
 * with their data, a selection index, and an edit text for drop-down styles. Link opening and the
 * beep go to the editor front end.
 */
#include "platform/ui/controls.h"

#include <algorithm>
#include <cstdint>
#include <set>

#include "platform/ed/frontend.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_box.h"
#include "platform/win/number_chars.h"
#include "platform/win/text.h"

namespace {

// Built on first use, so windows constructed during static initialization still find it.
std::set<const CWnd*>& liveWindows() {
    static std::set<const CWnd*> windows;
    return windows;
}

}  // namespace

// ---------------------------------------------------------------- windows and controls

CWnd::CWnd() {
    liveWindows().insert(this);
}

CWnd::~CWnd() {
    liveWindows().erase(this);
}

// The handle is taken as the object's address; anything not in the set, such as a destroyed
// window, gives null.
CWnd* CWnd::FromHandle(HWND hwnd) {
    auto* window = reinterpret_cast<CWnd*>(hwnd);
    return liveWindows().count(window) ? window : nullptr;
}

// Zero for a window not bound to a dialog item, such as a dialog itself.
int CWnd::GetDlgCtrlID() const {
    return item_ ? item_->id : 0;
}

CWnd* CWnd::GetParent() const {
    return dialog_;
}

void CWnd::changed() {
    // A control tells its dialog; a dialog's own title and visibility are its own to tell.
    if (dialog_)
        dialog_->notifyChanged();
    else if (auto* self = dynamic_cast<CDialog*>(this))
        self->notifyChanged();
}

void CWnd::SetWindowText(const std::string& text) {
    if (text_ == text)
        return;
    text_ = text;
    changed();
}

// Returns nonzero when the window was disabled before, as Windows does; changed() runs only when
// the state flips.
BOOL CWnd::EnableWindow(BOOL enable) {
    const BOOL wasDisabled = enabled_ ? 0 : 1;
    if (enabled_ != (enable != 0)) {
        enabled_ = enable != 0;
        changed();
    }
    return wasDisabled;
}

// Every command other than SW_HIDE shows the window; returns whether it was visible before.
BOOL CWnd::ShowWindow(int command) {
    const BOOL wasVisible = visible_ ? 1 : 0;
    const bool show = command != SW_HIDE;
    if (visible_ != show) {
        visible_ = show;
        changed();
    }
    return wasVisible;
}

CWnd* CWnd::SetFocus() {
    if (!dialog_)
        return nullptr;
    // The previously focused control is looked up before focus moves; null when it has none.
    CWnd* previous = dialog_->GetDlgItem(dialog_->focusId());
    dialog_->focus_ = this;
    changed();
    return previous;
}

void CWnd::Invalidate(BOOL) {
    if (dialog_)
        dialog_->notifyRepaint(GetDlgCtrlID());
}

void CWnd::UpdateWindow() {}

void CButton::SetCheck(int check) {
    if (check_ == check)
        return;
    check_ = check;
    changed();
}

// Positions are clamped to the text, and end is at least start; a negative end reaches the text's
// end, so SetSel(0, -1) selects everything.
void CEdit::SetSel(int start, int end) {
    const int length = static_cast<int>(GetWindowText().size());
    selStart_ = std::clamp(start, 0, length);
    selEnd_ = end < 0 ? length : std::clamp(end, selStart_, length);
    changed();
}

bool CComboBox::hasEditField() const {
    return item() && (item()->style & CBS_DROPDOWN) != 0;
}

bool CComboBox::sorted() const {
    return item() && (item()->style & CBS_SORT) != 0;
}

// Assumes entries_ is already in case-blind order; upper_bound puts a text after any entries equal
// to it, so "abc" lands after "ABC".
int CComboBox::AddString(const std::string& text) {
    if (!sorted())
        return InsertString(-1, text);
    // Windows compares the texts without regard to the case of letters.
    const auto at =
        std::upper_bound(entries_.begin(), entries_.end(), mvk::toLower(text),
                         [](const std::string& t, const Entry& e) { return t < mvk::toLower(e.text); });
    return InsertString(static_cast<int>(at - entries_.begin()), text);
}

// Any index out of range appends; a selection at or after the insertion point moves down one so it
// stays on the same entry.
int CComboBox::InsertString(int index, const std::string& text) {
    if (index < 0 || index > GetCount())
        index = GetCount();
    entries_.insert(entries_.begin() + index, Entry{text, 0});
    if (curSel_ >= index)
        ++curSel_;
    changed();
    return index;
}

int CComboBox::DeleteString(int index) {
    if (index < 0 || index >= GetCount())
        return CB_ERR;
    const DWORD_PTR data = entries_[static_cast<std::size_t>(index)].data;
    // The entry's data is handed to OnDeleteItem before the entry is erased; the return is the
    // number of entries left.
    OnDeleteItem(index, data);
    entries_.erase(entries_.begin() + index);
    if (curSel_ == index)
        curSel_ = -1;
    else if (curSel_ > index)
        --curSel_;
    changed();
    return GetCount();
}

void CComboBox::ResetContent() {
    // Deleting from the end keeps every remaining index valid while each entry passes through
    // DeleteString.
    while (GetCount() > 0)
        DeleteString(GetCount() - 1);
    curSel_ = -1;
    edit_.clear();
    changed();
}

int CComboBox::SetCurSel(int index) {
    // An index past the list clears the selection and gives CB_ERR; -1 clears it too but returns
    // -1 and empties the edit text.
    if (index < -1 || index >= GetCount()) {
        curSel_ = -1;
        changed();
        return CB_ERR;
    }
    curSel_ = index;
    if (index >= 0)
        edit_ = entries_[static_cast<std::size_t>(index)].text;
    else
        edit_.clear();
    changed();
    return index;
}

std::string CComboBox::GetLBText(int index) const {
    if (index < 0 || index >= GetCount())
        return {};
    return entries_[static_cast<std::size_t>(index)].text;
}

int CComboBox::SetItemData(int index, DWORD_PTR data) {
    if (index < 0 || index >= GetCount())
        return CB_ERR;
    entries_[static_cast<std::size_t>(index)].data = data;
    return 0;
}

DWORD_PTR CComboBox::GetItemData(int index) const {
    if (index < 0 || index >= GetCount())
        return static_cast<DWORD_PTR>(CB_ERR);
    return entries_[static_cast<std::size_t>(index)].data;
}

int CComboBox::FindString(int start, const std::string& prefix) const {
    const int count = GetCount();
    for (int k = 1; k <= count; ++k) {
        // Searches start after start and wrap around: with five entries and start 3 the order is
        // 4, 0, 1, 2, 3; a negative start begins at 0.
        const int i = ((start < 0 ? -1 : start) + k) % count;
        if (mvk::startsWithNoCase(entries_[static_cast<std::size_t>(i)].text, prefix))
            return i;
    }
    return CB_ERR;
}

int CComboBox::FindStringExact(int start, const std::string& text) const {
    const int count = GetCount();
    for (int k = 1; k <= count; ++k) {
        const int i = ((start < 0 ? -1 : start) + k) % count;
        if (mvk::toLower(entries_[static_cast<std::size_t>(i)].text) == mvk::toLower(text))
            return i;
    }
    return CB_ERR;
}

int CComboBox::SelectString(int start, const std::string& prefix) {
    const int found = FindString(start, prefix);
    if (found != CB_ERR)
        SetCurSel(found);
    return found;
}

void CComboBox::SetEditSel(int, int) {
    changed();
}

// Without an edit field the text is the selected entry's, empty when nothing is selected.
std::string CComboBox::GetWindowText() const {
    if (hasEditField())
        return edit_;
    return GetLBText(curSel_);
}

void CComboBox::SetWindowText(const std::string& text) {
    if (!hasEditField())
        return;
    edit_ = text;
    // Typing a text selects the entry matching it case-blind, or nothing.
    curSel_ = FindStringExact(-1, text);
    changed();
}

void CAcUiNumericEdit::SetRange(double low, double high) {
    low_ = low;
    high_ = high;
}

bool CAcUiNumericEdit::Convert(double& value) const {
    const std::string text = GetWindowText();
    // Blanks around the number are allowed; what the user typed reads the same in every locale.
    std::string_view number = text;
    // Only spaces are trimmed; any tab, newline or other blank left in the number makes Convert
    // fail.
    while (!number.empty() && number.front() == ' ')
        number.remove_prefix(1);
    while (!number.empty() && number.back() == ' ')
        number.remove_suffix(1);
    const std::optional<double> v = mvk::readReal(number);
    if (!v || number.find_first_of("\t\n\r\v\f") != std::string_view::npos)
        return false;
    value = *v;
    return true;
}

bool CAcUiNumericEdit::Validate() {
    const std::string text = GetWindowText();
    // A blank field passes without a range check.
    if (text.find_first_not_of(' ') == std::string::npos)
        return true;
    double value = 0;
    if (Convert(value) && value >= low_ && value <= high_)
        return true;
    const std::string message = "Sorry, Range = " + mvk::generalText(low_) + " to " + mvk::generalText(high_);
    AfxMessageBox(message.c_str(), MB_OK | MB_ICONEXCLAMATION);
    // On failure the field takes focus and all its text is selected, so the user can retype it.
    SetFocus();
    SetSel(0, -1);
    return false;
}

HINSTANCE ShellExecuteA(HWND, const char*, const char* file, const char*, const char*, int) {
    constexpr std::intptr_t kFileNotFound = 2;
    constexpr std::intptr_t kAccessDenied = 5;
    // Win32 reads results above 32 as success, those at or below as error codes.
    constexpr std::intptr_t kDone = 42;
    const std::string target = file ? file : "";
    // A link opens in the desktop's browser or mail program; a path or any other scheme could
    // start a program, so it is refused.
    const bool link = mvk::startsWithNoCase(target, "http://") || mvk::startsWithNoCase(target, "https://") ||
                      mvk::startsWithNoCase(target, "mailto:");
    bool clean = true;
    // Every byte below 0x20 and the byte 0x7F make the target unclean; bytes from 0x80 up are
    // kept.
    for (unsigned char c : target)
        clean = clean && c >= 0x20 && c != 0x7F;
    if (!link || !clean)
        return reinterpret_cast<HINSTANCE>(kAccessDenied);
    return reinterpret_cast<HINSTANCE>(mvk::editorFrontEnd().openLink(target) ? kDone : kFileNotFound);
}

// The kind of beep is ignored; the front end gives the same sound for all.
BOOL MessageBeep(UINT) {
    mvk::editorFrontEnd().beep();
    return 1;
}
