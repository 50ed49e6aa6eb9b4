// The add-in's dialog templates and control ids, as its resources hold them: every caption,
// position (dialog units), style and the tab order (the order of the items).
#pragma once

#include "platform/ui/dialog.h"
#include "platform/ui/message_box.h"

enum DialogId {
    IDD_BASE_CPG = 200,
    IDD_ABOUT = 201,
    IDD_OPTIONS = 202,
};

enum ControlId {
    IDC_DRAW_CANCEL = 8,  // "작도취소": ends the dialog and the command
    IDC_OPTIONS = 4,
    IDC_PREVIEW = 200,
    IDC_VIEW = 201,
    IDC_SERIES = 202,
    IDC_STYLE = 203,
    IDC_BORE_LEFT = 204,
    IDC_BORE_RIGHT = 205,
    IDC_SIZE = 206,
    IDC_SPEC_CODE = 207,
    IDC_FIXED_ANGLE = 208,
    IDC_ANGLE = 210,
    IDC_ABOUT = 211,
    IDC_CLAMP_BOLT = 212,
    IDC_SET_SCREW = 213,
    IDC_MASS = 214,
    IDC_TORQUE = 215,
    IDC_SPEED = 216,
    IDC_OPT_CENTER = 217,
    IDC_OPT_CONTINUOUS = 218,
    IDC_OPT_SPEC = 219,
    IDC_OPT_MIRROR = 220,
    IDC_OPT_GROUP = 221,
    IDC_OPT_BOLTS = 222,
    IDC_OPT_COORDS = 223,
    IDC_OPT_DESCRIPTION = 224,
    IDC_PICK_ANGLE = 226,
    IDC_LINK_MAIL = 227,
    IDC_LINK_WEB = 228,
    IDC_LINK_SOFTWARE = 229,
    IDC_BASE_LEFT = 231,
    IDC_BASE_RIGHT = 232,
    // The about box's values are read from the maker's data file, so they have ids.
    IDC_ABOUT_COMPANY = 240,
    IDC_ABOUT_REPRESENTATIVE = 241,
    IDC_ABOUT_ADDRESS = 242,
    IDC_ABOUT_TELEPHONE = 243,
    IDC_ABOUT_FAX = 244,
};

const DialogTemplate& SelectionDialogTemplate();
const DialogTemplate& OptionsDialogTemplate();
const DialogTemplate& AboutDialogTemplate();
