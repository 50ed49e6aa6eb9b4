// Modal dialogs of the plug-in on the host's dialog classes. A dialog is made from its template
// (controls by id, kind, caption, position in dialog units, style; the order of the items is the
// tab order), binds its member control objects to the items by data exchange, and handles the
// notifications of its controls through a table of handlers (the message map).
//
// The front end runs the modal loop (EditorFrontEnd::runDialog): a window shows widgets made
// from the template, a terminal or a script the text form. Either turns what the user does into
// the user* calls below, which move the focus, change the control and send its notification
// exactly as the control window would; the dialog's handlers then run the same way behind both.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/controls.h"

using INT_PTR = long;

enum class ControlKind {
    PushButton,
    GroupBox,
    Static,
    Edit,
    NumericEdit,
    ComboBox,  // drop-down list, or drop-down combo with CBS_DROPDOWN
    CheckBox,
    RadioButton,
    OwnerDrawButton,
};

// Styles of template items (the Windows values where Windows has them).
constexpr unsigned WS_TABSTOP = 0x00010000;
constexpr unsigned WS_GROUP = 0x00020000;
constexpr unsigned WS_DISABLED = 0x08000000;
constexpr unsigned WS_BORDER = 0x00800000;
constexpr unsigned BS_DEFPUSHBUTTON = 0x0001;
constexpr unsigned BS_FLAT = 0x8000;
constexpr unsigned BS_CENTER = 0x0300;
constexpr unsigned SS_RIGHT = 0x0002;
constexpr unsigned SS_NOTIFY = 0x0100;
constexpr unsigned SS_CENTERIMAGE = 0x0200;
constexpr unsigned SS_SUNKEN = 0x1000;
constexpr unsigned ES_READONLY = 0x0800;
constexpr unsigned CBS_DROPDOWN = 0x0002;
constexpr unsigned CBS_OWNERDRAWVARIABLE = 0x0020;
constexpr unsigned CBS_SORT = 0x0100;
constexpr unsigned WS_EX_STATICEDGE = 0x00020000;  // kept with the style: the items have no extended style

// One control of a template. `field` names the control in the text form ("size", "left");
// for radio buttons and their group `value` is the word that picks this one ("left", "right").
// `choices` names entries of a list by their item data for the text form (0 "front").
struct DialogItem {
    int id = -1;  // -1: a static or group box without an id
    ControlKind kind = ControlKind::Static;
    std::string caption;
    int x = 0, y = 0, width = 0, height = 0;  // dialog units
    unsigned style = 0;
    std::string field;
    std::string value;
    std::vector<std::pair<DWORD_PTR, std::string>> choices;

    bool isDefault() const { return (style & BS_DEFPUSHBUTTON) != 0 && kind == ControlKind::PushButton; }
    bool takesText() const {
        return kind == ControlKind::Edit || kind == ControlKind::NumericEdit ||
               (kind == ControlKind::ComboBox && (style & CBS_DROPDOWN) != 0);
    }
};

struct DialogTemplate {
    int resourceId = 0;
    std::string caption;
    std::string font;  // the face the template names; a view uses what it has for it
    int pointSize = 10;
    int width = 0, height = 0;  // dialog units
    std::vector<DialogItem> items;

    const DialogItem* find(int id) const;
    // The radio buttons of the group `item` (one of `items`) belongs to, in template order. A
    // group runs from a control with WS_GROUP to the next one with it, whatever kinds of control
    // lie between (a label, the list beside each button): all of its radio buttons belong
    // together. The dialog checks one of them at a time, and the text form names them as one
    // field.
    std::vector<const DialogItem*> radioGroup(const DialogItem& item) const;
};

// The owner-draw request of a control.
constexpr UINT ODA_DRAWENTIRE = 1;
constexpr UINT ODA_SELECT = 2;
struct DRAWITEMSTRUCT {
    UINT CtlID = 0;
    UINT itemAction = ODA_DRAWENTIRE;
    int itemID = -1;
    CDC* hDC = nullptr;
    RECT rcItem;
};

// Data exchange between the dialog's members and its controls (DoDataExchange).
class CDataExchange {
public:
    CDataExchange(CDialog* dialog, bool save) : m_pDlgWnd(dialog), m_bSaveAndValidate(save) {}
    // Validation failed: the control named by the last exchange gets the focus and the exchange
    // stops (UpdateData returns FALSE).
    void Fail() { failed_ = true; }
    bool failed() const { return failed_; }

    CDialog* m_pDlgWnd;
    const bool m_bSaveAndValidate;

private:
    bool failed_ = false;
};

void DDX_Control(CDataExchange* dx, int id, CWnd& control);
void DDX_Check(CDataExchange* dx, int id, int& value);
void DDX_Radio(CDataExchange* dx, int firstId, int& value);
void DDX_Text(CDataExchange* dx, int id, std::string& value);

class CDialog : public CWnd {
public:
    CDialog(const DialogTemplate& dialogTemplate, CWnd* parent);
    // A dialog owned by a window of the host (its main frame).
    CDialog(const DialogTemplate& dialogTemplate, HWND owner);
    ~CDialog() override;

    // Runs the dialog until a handler ends it: IDOK, IDCANCEL or the id given to EndDialog.
    INT_PTR DoModal();
    void EndDialog(int result);
    CWnd* GetDlgItem(int id) const;
    // Checks `check` among the radio buttons firstId..lastId and clears the others.
    void CheckRadioButton(int firstId, int lastId, int check);
    int GetCheckedRadioButton(int firstId, int lastId) const;
    BOOL UpdateData(BOOL save = TRUE);
    CWnd* GetParent() const override { return parent_; }
    HWND owner() const { return owner_; }
    const DialogTemplate& dialogTemplate() const { return template_; }

    // --- What a view does for the user ---
    // Moves the focus (nullptr: to no control). The control losing it is told (EN_KILLFOCUS,
    // CBN_KILLFOCUS); when its handler takes the focus back, the move fails and false returns.
    bool userFocus(int id);
    bool userLeaveField() { return userFocus(0); }
    // A click on a button, check box (which flips first), radio button (checked in its group
    // first), link static or owner-drawn button; IDOK and IDCANCEL end the dialog unless a
    // handler of theirs does otherwise. False when the focus could not come to it.
    bool userClick(int id);
    // Picks entry `index` of a combo box (CBN_SELCHANGE).
    bool userSelect(int id, int index);
    // Types `text` into an edit or the edit field of a combo (EN_CHANGE, CBN_EDITCHANGE).
    bool userType(int id, const std::string& text);
    // Esc or the close box: Cancel, without moving the focus.
    void userCancel();
    // Paints an owner-drawn control into `dc`.
    void userDrawItem(int id, CDC& dc, const RECT& rect, UINT action = ODA_DRAWENTIRE, int itemId = -1);

    bool ended() const { return ended_; }
    int result() const { return result_; }
    int focusId() const;
    // The controls, in template order, bound while the dialog runs.
    std::vector<CWnd*> controls() const;

    // A view of the running dialog: told after any change of what the dialog or one of its
    // controls shows, and when an owner-drawn control is to be painted again.
    class View {
    public:
        virtual ~View() = default;
        virtual void dialogChanged() = 0;
        virtual void repaint(int /*id*/) {}
    };
    void setView(View* view) { view_ = view; }
    void notifyChanged();
    void notifyRepaint(int id);

protected:
    virtual BOOL OnInitDialog();
    virtual void DoDataExchange(CDataExchange*) {}
    virtual void OnOK();
    virtual void OnCancel();
    virtual void OnDrawItem(int /*id*/, DRAWITEMSTRUCT& /*item*/) {}
    // The message map: `handler` runs when control `id` sends `code`.
    void OnNotify(int id, int code, std::function<void()> handler);

private:
    friend void DDX_Control(CDataExchange*, int, CWnd&);
    friend class CWnd;
    void bind(const DialogItem& item, CWnd& control);
    void createControls();
    void unbindControls();
    bool dispatch(int id, int code);
    CWnd* control(int id) const;

    DialogTemplate template_;
    CWnd* parent_ = nullptr;
    HWND owner_ = nullptr;
    std::map<int, CWnd*> byId_;
    std::vector<CWnd*> ordered_;
    std::vector<std::unique_ptr<CWnd>> owned_;
    std::map<std::pair<int, int>, std::function<void()>> handlers_;
    CWnd* focus_ = nullptr;
    View* view_ = nullptr;
    bool running_ = false;
    bool ended_ = false;
    int result_ = 2;
};

// The dialog class of the host's dialog extension, which the plug-in's dialogs derive from.
class CAcUiDialog : public CDialog {
public:
    using CDialog::CDialog;
};
