// Windows and controls of the class library as the plug-in's dialogs use them: a control object
// is bound to one item of its dialog's template (by id) and keeps the state a control window
// keeps (text, enabled, visible, check, list entries). The views of a dialog (the window's
// widgets, the text form) show that state and turn what the user does into the notifications
// the dialog's handlers receive, so that the same handler code runs behind every view.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/dc.h"
#include "platform/win/resources.h"
#include "platform/win/types.h"

class CDialog;
struct DialogItem;

#ifndef TRUE
constexpr BOOL TRUE = 1;
constexpr BOOL FALSE = 0;
#endif

using DWORD_PTR = std::uintptr_t;
constexpr int CB_ERR = -1;
constexpr int SW_HIDE = 0;
constexpr int SW_SHOW = 5;
constexpr int SW_SHOWNORMAL = 1;
constexpr int BST_UNCHECKED = 0;
constexpr int BST_CHECKED = 1;

// Notification codes the dialogs' handlers are registered for.
constexpr int BN_CLICKED = 0;
constexpr int STN_CLICKED = 0;
constexpr int EN_CHANGE = 0x300;
constexpr int EN_KILLFOCUS = 0x200;
constexpr int CBN_SELCHANGE = 1;
constexpr int CBN_KILLFOCUS = 4;
constexpr int CBN_EDITCHANGE = 5;
constexpr int CBN_DROPDOWN = 7;

class CWnd {
public:
    CWnd();
    virtual ~CWnd();
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    // A handle that CWnd::FromHandle turns back into the object while it lives.
    HWND GetSafeHwnd() const { return reinterpret_cast<HWND>(const_cast<CWnd*>(this)); }
    static CWnd* FromHandle(HWND hwnd);

    int GetDlgCtrlID() const;
    // The dialog the control belongs to (a dialog's own parent for a dialog).
    virtual CWnd* GetParent() const;
    // The template item the control was made from; null for a dialog or an unbound control.
    const DialogItem* item() const { return item_; }
    bool isBound() const { return dialog_ != nullptr; }

    virtual void SetWindowText(const std::string& text);
    virtual std::string GetWindowText() const { return text_; }
    BOOL EnableWindow(BOOL enable);
    BOOL IsWindowEnabled() const { return enabled_; }
    BOOL ShowWindow(int command);
    BOOL IsWindowVisible() const { return visible_; }
    // Gives the control the keyboard focus (the dialog's focus; no notification is sent).
    CWnd* SetFocus();
    // A repaint: the views draw an owner-drawn control again.
    void Invalidate(BOOL erase = TRUE);
    void UpdateWindow();
    void RedrawWindow() { Invalidate(); }

    // How a view draws the control's text when the control paints it itself (a link):
    // colour, underline, and the hand cursor over it.
    struct Look {
        bool custom = false;
        COLORREF color = RGB(0, 0, 0);
        bool underline = false;
        bool handCursor = false;
    };
    const Look& look() const { return look_; }
    // The pointer moved over the control, or left it (the views send these).
    virtual void OnMouseMove() {}
    virtual void OnMouseLeave() {}

protected:
    // Tells the views that what the control shows changed.
    void changed();
    void setLook(const Look& look) {
        look_ = look;
        changed();
    }
    // A click on a control that handles its own clicks (a link static): true when handled.
    virtual bool OnReflectedClick() { return false; }

private:
    friend class CDialog;
    CDialog* dialog_ = nullptr;
    const DialogItem* item_ = nullptr;
    std::string text_;
    bool enabled_ = true;
    bool visible_ = true;
    Look look_;
};

// A push button, check box or radio button; a check box or radio button keeps its check.
class CButton : public CWnd {
public:
    int GetCheck() const { return check_; }
    void SetCheck(int check);

private:
    int check_ = BST_UNCHECKED;
};

class CStatic : public CWnd {};

class CEdit : public CWnd {
public:
    // Selects characters start..end of the text (end -1: to the end); the views select them.
    void SetSel(int start, int end);
    int selectionStart() const { return selStart_; }
    int selectionEnd() const { return selEnd_; }

private:
    int selStart_ = 0;
    int selEnd_ = 0;
};

// A combo box: a drop-down list, or a drop-down combo with an edit field. A sorted combo box
// (the template's sorted style) puts added strings in order, ignoring the case of letters; an
// unsorted one appends them.
class CComboBox : public CWnd {
public:
    int AddString(const std::string& text);
    int InsertString(int index, const std::string& text);
    int DeleteString(int index);
    void ResetContent();
    int GetCount() const { return static_cast<int>(entries_.size()); }
    int GetCurSel() const { return curSel_; }
    // -1 clears the selection; an index outside the list clears it and returns CB_ERR.
    int SetCurSel(int index);
    std::string GetLBText(int index) const;
    int SetItemData(int index, DWORD_PTR data);
    DWORD_PTR GetItemData(int index) const;
    // The first entry after `start` (-1: from the top) whose text begins with `prefix`, letter
    // case aside, searching round to the top; CB_ERR when none does.
    int FindString(int start, const std::string& prefix) const;
    int FindStringExact(int start, const std::string& text) const;
    // Selects the entry FindString finds; its index, or CB_ERR (the selection is kept then).
    int SelectString(int start, const std::string& prefix);
    void SetEditSel(int start, int end);
    // A drop-down list shows its selected entry; a combo with an edit field its edit text.
    std::string GetWindowText() const override;
    void SetWindowText(const std::string& text) override;
    bool hasEditField() const;
    bool sorted() const;
    // What a view shows for an entry: its text, an icon before it (owner-drawn lists), the
    // height of a row in pixels (0: the view's own).
    virtual std::string displayText(int index) const { return GetLBText(index); }
    virtual const IconImage* displayIcon(int /*index*/) const { return nullptr; }
    virtual int displayRowHeight() const { return 0; }
    // The text of the tool tip the control shows over itself (empty: none).
    virtual std::string displayToolTip() const { return {}; }

protected:
    // An entry goes (by DeleteString or ResetContent): owners of item data free theirs here.
    virtual void OnDeleteItem(int /*index*/, DWORD_PTR /*data*/) {}

private:
    struct Entry {
        std::string text;
        DWORD_PTR data = 0;
    };
    std::vector<Entry> entries_;
    int curSel_ = -1;
    std::string edit_;
};

// The numeric edit of the host's dialog extension: an edit whose text must be a number within
// its range when the user leaves it.
class CAcUiNumericEdit : public CEdit {
public:
    void SetRange(double low, double high);
    double rangeLow() const { return low_; }
    double rangeHigh() const { return high_; }
    // True when the text is empty or a number within the range. Otherwise the message box
    // "Sorry, Range = <low> to <high>", the focus back to the edit with its whole text selected,
    // and false.
    bool Validate();
    // The number in the text; false when the text is not one number.
    bool Convert(double& value) const;

private:
    double low_ = -1e300;
    double high_ = 1e300;
};

// Shell services the controls use.
// Opens a document or link through the desktop. Only http, https and mailto links are opened;
// anything else is refused (a link never starts a program). Above 32 on success, as in Windows.
HINSTANCE ShellExecuteA(HWND owner, const char* verb, const char* file, const char* parameters,
                        const char* directory, int show);
BOOL MessageBeep(UINT type);
