// A dialog as a form of text lines, for a terminal and for scripts: its caption and every field
// with its value and its choices, then lines "FIELD VALUE" (or a button's word) read through the
// front end's prompts until a button ends the dialog. Each line does what the user would do to
// the control (pick an entry, type a text and leave the field, click), so the dialog's own
// handlers run with their messages and checks.
#pragma once

#include <string>
#include <vector>

class CDialog;

namespace mvk {

class EditorFrontEnd;

// Runs the dialog's modal loop on the front end's input; returns when the dialog has ended or
// the input has (the caller then closes the dialog as Cancel).
void runTextForm(CDialog& dialog, EditorFrontEnd& frontEnd);

// What the form shows now: the caption, one line per field, the buttons.
std::vector<std::string> textFormLines(const CDialog& dialog);

}  // namespace mvk
