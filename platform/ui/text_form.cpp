/*
 * Lets a user fill in a dialog by typing text lines. textFormLines walks the template's items in
 * order, pairs each field with the label before it on its row and the unit after it, and gathers
 * all buttons into one closing line. Form keeps the last printed lines in shown_. It reads one
 * line at a time, matches its first word to a button or a field, and acts through the dialog's
 * user* calls. After each line it prints only the lines that differ from what was last shown.
 */
#include "platform/ui/text_form.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "platform/ed/frontend.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_box.h"
#include "platform/win/number_chars.h"
#include "platform/win/text.h"

namespace mvk {
namespace {

// Blanks and tabs around what is typed into the form: nothing else is cut from a value.
constexpr std::string_view kFormBlanks = " \t";

// "외    경 :" -> "외 경", "각  도 <" -> "각 도 <": the caption as one reads it.
std::string squeezed(const std::string& caption) {
    // Skips leading blanks and collapses runs of them, then strips trailing blanks and colons: "
    // Dia  :" becomes "Dia :" and then "Dia". A colon inside the caption stays.
    std::string out;
    for (char c : caption) {
        if (c == ' ' && (out.empty() || out.back() == ' '))
            continue;
        out += c;
    }
    while (!out.empty() && (out.back() == ' ' || out.back() == ':'))
        out.pop_back();
    return out;
}

// Drops spaces only, not tabs: "Apply All" becomes "ApplyAll", the one-word form typed for a
// button.
std::string withoutBlanks(const std::string& caption) {
    std::string out;
    for (char c : caption)
        if (c != ' ')
            out += c;
    return out;
}

// A static counts as a button only when it notifies on clicks and has a field name, so isField
// never takes it.
bool isButtonLike(const DialogItem& item) {
    return item.kind == ControlKind::PushButton || item.kind == ControlKind::OwnerDrawButton ||
           (item.kind == ControlKind::Static && (item.style & SS_NOTIFY) && !item.field.empty());
}

bool isField(const DialogItem& item) {
    return !item.field.empty() && !isButtonLike(item);
}

// The word that clicks a button in the form.
std::string buttonWord(const DialogItem& item) {
    // The field name wins over the standard ids 1 and 2, and the caption is the last resort.
    if (!item.field.empty())
        return item.field;
    if (item.id == 1)
        return "OK";
    if (item.id == 2)
        return "Cancel";
    return withoutBlanks(item.caption);
}

// The whole text must be a number: "12" gives true, "12mm" gives false (2 of 4 characters used),
// and "" gives false.
bool readNumber(const std::string& text, double& value) {
    std::size_t used = 0;
    value = mvk::leadingReal(text, &used);
    return used != 0 && used == text.size();
}

// Shows an entry as "name (text)" when the item gives a name for that entry's data, otherwise as
// its plain text.
std::string choiceNameOf(const DialogItem& item, DWORD_PTR data, const std::string& text) {
    for (const auto& [d, name] : item.choices)
        if (d == data)
            return name + " (" + text + ")";
    return text;
}

class Form {
public:
    Form(CDialog& dialog, EditorFrontEnd& frontEnd) : dialog_(dialog), frontEnd_(frontEnd) {}

    void run() {
        // shown_ is the baseline that showChanges compares against.
        shown_ = textFormLines(dialog_);
        printLines(shown_);
        while (!dialog_.ended()) {
            const EditorFrontEnd::Input in = frontEnd_.readInput("\nField and value, or OK / Cancel: ");
            if (in.status == EditorFrontEnd::InputStatus::End)
                return;
            // Ends the dialog the way a click on Cancel would; the loop then sees ended() and
            // stops.
            if (in.status == EditorFrontEnd::InputStatus::Cancel) {
                dialog_.userCancel();
                continue;
            }
            if (in.status != EditorFrontEnd::InputStatus::Line)
                continue;
            const std::string line(trim(in.text, kFormBlanks));
            // An empty line or "?" prints the whole form again instead of only the changes.
            if (line.empty() || line == "?") {
                shown_ = textFormLines(dialog_);
                printLines(shown_);
                continue;
            }
            handle(line);
            if (!dialog_.ended())
                showChanges();
        }
    }

private:
    void printLines(const std::vector<std::string>& lines) {
        for (const std::string& line : lines)
            frontEnd_.print("\n" + line);
    }

    void showChanges() {
        // A line counts as changed only when no line of the last printout is identical to it, so
        // lines that only moved are not printed again.
        std::vector<std::string> now = textFormLines(dialog_);
        std::vector<std::string> changed;
        for (const std::string& line : now)
            if (std::find(shown_.begin(), shown_.end(), line) == shown_.end())
                changed.push_back(line);
        printLines(changed);
        shown_ = std::move(now);
    }

    // Uses the field name, or the squeezed caption, or "the field" when the template has no such
    // id.
    std::string nameOf(int id) const {
        const DialogItem* item = dialog_.dialogTemplate().find(id);
        if (!item)
            return "the field";
        return item->field.empty() ? squeezed(item->caption) : item->field;
    }

    void refuse(const std::string& why) { frontEnd_.answerRefused("\n" + why); }

    // After a user action that was refused: why.
    void heldFocus() {
        refuse(nameOf(dialog_.focusId()) + " keeps the focus until it holds a value it takes (or Cancel).");
    }

    void handle(const std::string& line) {
        // "dia 12.5" gives the word "dia" and the value "12.5"; a line without a blank gives an
        // empty value.
        const auto blank = line.find_first_of(" \t");
        const std::string word = line.substr(0, blank);
        const std::string value =
            blank == std::string::npos ? std::string() : std::string(trim(line.substr(blank), kFormBlanks));
        const DialogTemplate& tmpl = dialog_.dialogTemplate();

        // Buttons are tried first, so a button's word wins over a field with the same name. Items
        // with id -1 are never matched.
        for (const DialogItem& item : tmpl.items) {
            if (item.id == -1 || !isButtonLike(item))
                continue;
            if (toLower(word) == toLower(buttonWord(item)) || word == withoutBlanks(item.caption)) {
                click(item);
                return;
            }
        }
        const DialogItem* field = nullptr;
        // For a non-radio name the last item with that name wins. For a radio group the first
        // button is kept unless a later one has the typed value, so the radio check below refuses
        // only when no button has it.
        for (const DialogItem& item : tmpl.items)
            if (isField(item) && toLower(item.field) == toLower(word) &&
                (item.kind != ControlKind::RadioButton || toLower(item.value) == toLower(value) || !field))
                field = &item;
        if (!field) {
            // Each name is listed once: the fields dia and angle and the OK button give " dia,
            // angle, OK," before the last comma is dropped.
            std::string known;
            for (const DialogItem& item : tmpl.items) {
                const std::string name = isField(item)        ? item.field
                                         : isButtonLike(item) ? buttonWord(item)
                                                              : "";
                if (!name.empty() && known.find(" " + name + ",") == std::string::npos)
                    known += " " + name + ",";
            }
            if (!known.empty())
                known.pop_back();
            refuse("No field or button \"" + word + "\". The form has:" + known + ".");
            return;
        }
        CWnd* control = dialog_.GetDlgItem(field->id);
        if (!control)
            return;
        // Disabled controls, read-only edits and statics are refused before any user action is
        // sent.
        if (!control->IsWindowEnabled() || (field->style & ES_READONLY) ||
            field->kind == ControlKind::Static) {
            refuse(field->field + " cannot be changed now.");
            return;
        }
        switch (field->kind) {
            case ControlKind::ComboBox:
                choose(*field, static_cast<CComboBox&>(*control), value);
                break;
            case ControlKind::Edit:
            case ControlKind::NumericEdit:
                // The text is typed first, and leave() then runs the dialog's own checks as the
                // focus moves on.
                if (!dialog_.userType(field->id, value))
                    return heldFocus();
                leave();
                break;
            case ControlKind::CheckBox: {
                const std::string v = toLower(value);
                int wanted = -1;
                if (v == "on" || v == "1" || v == "yes")
                    wanted = BST_CHECKED;
                else if (v == "off" || v == "0" || v == "no")
                    wanted = BST_UNCHECKED;
                if (wanted < 0)
                    return refuse(field->field + " takes on or off.");
                // A click toggles the box, so it is sent only when the state differs: "on" for a
                // box that is already checked does nothing.
                if (static_cast<CButton&>(*control).GetCheck() != wanted && !dialog_.userClick(field->id))
                    heldFocus();
                break;
            }
            case ControlKind::RadioButton:
                if (toLower(field->value) != toLower(value))
                    return refuse(field->field + " takes one of: " + choicesOf(*field) + ".");
                if (!dialog_.userClick(field->id))
                    heldFocus();
                break;
            default:
                break;
        }
    }

    void click(const DialogItem& item) {
        CWnd* control = dialog_.GetDlgItem(item.id);
        // A missing control and a disabled one get the same refusal.
        if (!control || !control->IsWindowEnabled())
            return refuse(buttonWord(item) + " cannot be clicked now.");
        // Cancel is Esc: it leaves without taking the focus, so a field that does not take its
        // value yet cannot hold the user in the dialog.
        if (item.id == IDCANCEL) {
            dialog_.userCancel();
            return;
        }
        if (!dialog_.userClick(item.id))
            heldFocus();
    }

    void leave() {
        if (!dialog_.userLeaveField())
            heldFocus();
    }

    // An entry of a list by its name in the form, its text (letter case aside), its number, or
    // the beginning of its text when only one entry begins so.
    int findEntry(const DialogItem& item, const CComboBox& combo, const std::string& value) const {
        // Entries are tried in order: the item's named choices, exact text ignoring case, equal
        // number, then a prefix that only one entry has. With entries "10", "12.5" and "125",
        // "12.50" finds "12.5", while "12" is numeric and matches none, so it never reaches the
        // prefix search.
        for (const auto& [data, name] : item.choices)
            if (toLower(name) == toLower(value))
                for (int i = 0; i < combo.GetCount(); ++i)
                    if (combo.GetItemData(i) == data)
                        return i;
        // An empty value would be a prefix of every entry.
        if (value.empty())
            return CB_ERR;
        const int count = combo.GetCount();
        for (int i = 0; i < count; ++i)
            if (toLower(combo.displayText(i)) == toLower(value))
                return i;
        double number = 0;
        if (readNumber(value, number)) {
            for (int i = 0; i < count; ++i) {
                double entry = 0;
                if (readNumber(combo.displayText(i), entry) && entry == number)
                    return i;
            }
            return CB_ERR;
        }
        int found = CB_ERR;
        for (int i = 0; i < count; ++i) {
            if (toLower(combo.displayText(i)).rfind(toLower(value), 0) == 0) {
                // A second entry with the same beginning makes the prefix ambiguous.
                if (found != CB_ERR)
                    return CB_ERR;
                found = i;
            }
        }
        return found;
    }

    // A combo box with a text field takes unknown text as typed; one without refuses and lists its
    // entries.
    void choose(const DialogItem& item, CComboBox& combo, const std::string& value) {
        const int index = findEntry(item, combo, value);
        if (index != CB_ERR) {
            if (!dialog_.userSelect(item.id, index))
                return heldFocus();
        } else if (item.takesText()) {
            if (!dialog_.userType(item.id, value))
                return heldFocus();
        } else {
            return refuse(item.field + " takes one of: " + choicesOf(item) + ".");
        }
        leave();
    }

    // Lists the values of a radio group, or the entries of a combo box; for other controls the
    // list is empty.
    std::string choicesOf(const DialogItem& item) const {
        std::string out;
        if (item.kind == ControlKind::RadioButton) {
            for (const DialogItem* other : dialog_.dialogTemplate().radioGroup(item))
                out += (out.empty() ? "" : ", ") + other->value;
            return out;
        }
        if (const auto* combo = dynamic_cast<const CComboBox*>(dialog_.GetDlgItem(item.id)))
            for (int i = 0; i < combo->GetCount(); ++i)
                out += (out.empty() ? "" : ", ") +
                       choiceNameOf(item, combo->GetItemData(i), combo->displayText(i));
        return out;
    }

    CDialog& dialog_;
    EditorFrontEnd& frontEnd_;
    // The lines printed last; showChanges compares against them.
    std::vector<std::string> shown_;
};

}  // namespace

std::vector<std::string> textFormLines(const CDialog& dialog) {
    std::vector<std::string> lines;
    // The first line is the dialog's caption in brackets.
    lines.push_back("[" + dialog.GetWindowText() + "]");
    const auto& items = dialog.dialogTemplate().items;
    // A static before a field on its row names it; one after it on its row is its unit.
    std::string label;
    int labelY = 0;
    // Every item with id -1 resets this, so only a static right after a field can be that field's
    // unit.
    const DialogItem* previousField = nullptr;
    std::string buttons;
    std::vector<const DialogItem*> radiosDone;  // the first button of each group shown
    for (std::size_t k = 0; k < items.size(); ++k) {
        const DialogItem& item = items[k];
        if (item.id == -1) {
            // A static on the previous field's row (within 2 units) and to its right is its unit;
            // any other static becomes the pending label.
            const bool unit =
                previousField && std::abs(item.y - previousField->y) <= 2 && item.x > previousField->x;
            if (item.kind == ControlKind::Static && !unit) {
                label = squeezed(item.caption);
                labelY = item.y;
            }
            previousField = nullptr;
            continue;
        }
        CWnd* control = dialog.GetDlgItem(item.id);
        if (!control)
            continue;
        if (isButtonLike(item)) {
            // The live caption is added in parentheses only when it differs from the word, e.g.
            // "OK (Apply)".
            std::string caption = squeezed(control->GetWindowText());
            std::string word = buttonWord(item);
            std::string entry = word;
            if (!caption.empty() && withoutBlanks(caption) != word)
                entry += " (" + caption + ")";
            if (!control->IsWindowEnabled())
                entry += " [off]";
            buttons += (buttons.empty() ? "" : " | ") + entry;
            continue;
        }
        if (!isField(item))
            continue;
        std::string value;
        std::string choices;
        switch (item.kind) {
            case ControlKind::ComboBox: {
                const auto& combo = static_cast<const CComboBox&>(*control);
                const int sel = combo.GetCurSel();
                // An editable combo box, or one with nothing selected, shows its window text
                // instead of an entry.
                value = sel >= 0 && !combo.hasEditField()
                            ? choiceNameOf(item, combo.GetItemData(sel), combo.displayText(sel))
                            : combo.GetWindowText();
                for (int i = 0; i < combo.GetCount(); ++i)
                    choices += (choices.empty() ? "" : " | ") +
                               choiceNameOf(item, combo.GetItemData(i), combo.displayText(i));
                break;
            }
            case ControlKind::CheckBox:
                value = static_cast<const CButton&>(*control).GetCheck() ? "on" : "off";
                break;
            case ControlKind::RadioButton: {
                const std::vector<const DialogItem*> group = dialog.dialogTemplate().radioGroup(item);
                // A radio group prints once, at its first shown button, keyed by the group's first
                // member; with no button checked its value stays empty and shows as "-".
                if (std::find(radiosDone.begin(), radiosDone.end(), group.front()) != radiosDone.end())
                    continue;
                radiosDone.push_back(group.front());
                for (const DialogItem* other : group) {
                    choices += (choices.empty() ? "" : " | ") + other->value;
                    if (const auto* radio = dynamic_cast<const CButton*>(dialog.GetDlgItem(other->id));
                        radio && radio->GetCheck())
                        value = other->value;
                }
                break;
            }
            default:
                value = control->GetWindowText();
                break;
        }
        // A unit written after the value ("g", "N.m").
        if (k + 1 < items.size() && items[k + 1].id == -1 && items[k + 1].kind == ControlKind::Static &&
            std::abs(items[k + 1].y - item.y) <= 2 && items[k + 1].x > item.x && !value.empty())
            value += " " + squeezed(items[k + 1].caption);
        previousField = &item;
        std::string name = item.kind == ControlKind::CheckBox ? squeezed(item.caption) : std::string();
        // A pending label within 4 units vertically names one field only and is cleared once used.
        // Radios never take a label, and a check box uses its own caption.
        if (name.empty() && item.kind != ControlKind::RadioButton && !label.empty() &&
            std::abs(labelY - item.y) <= 4) {
            name = label;
            label.clear();
        }
        // e.g. "  dia (Outer): 12.5 mm [off]   {10 | 12.5}".
        std::string line = "  " + item.field;
        if (!name.empty())
            line += " (" + name + ")";
        line += ": " + (value.empty() ? std::string("-") : value);
        if (!control->IsWindowEnabled())
            line += " [off]";
        if (!choices.empty() && item.kind != ControlKind::CheckBox)
            line += "   {" + choices + "}";
        lines.push_back(line);
    }
    if (!buttons.empty())
        lines.push_back("  buttons: " + buttons);
    return lines;
}

void runTextForm(CDialog& dialog, EditorFrontEnd& frontEnd) {
    // The Form is temporary; its shown_ is not kept between calls.
    Form(dialog, frontEnd).run();
}

}  // namespace mvk
