/*
 * Builds the add-in's three dialog templates in code, one per dialog resource id. Each is made
 * once on first use and kept in a function-local static. The helpers fill a DialogItem's id, kind,
 * caption, position and size in dialog units, style and field name. The order of t.items is the
 * tab order. Controls that need more than a helper sets, such as choices or a radio value, are
 * built first and then placed in the list by name.
 */
#include "dialogs/templates.h"

namespace {

using K = ControlKind;
constexpr unsigned kTab = WS_TABSTOP;

DialogItem button(int id, const char* caption, int x, int y, int w, int h, unsigned style = 0,
                  const char* field = "") {
    // Buttons get WS_TABSTOP whatever style is passed, so a style of 0 still gives a tabbable
    // button.
    return DialogItem{id, K::PushButton, caption, x, y, w, h, style | kTab, field, "", {}};
}
DialogItem group(const char* caption, int x, int y, int w, int h, unsigned style = 0) {
    // Id -1 marks a control that code never addresses; group and label add no tab stop of their
    // own.
    return DialogItem{-1, K::GroupBox, caption, x, y, w, h, style, "", "", {}};
}
DialogItem label(const char* caption, int x, int y, int w, int h, unsigned style = 0) {
    return DialogItem{-1, K::Static, caption, x, y, w, h, style, "", "", {}};
}
// Unlike button, item takes its style as given, so each caller adds kTab where the control should
// be tabbable.
DialogItem item(int id, ControlKind kind, int x, int y, int w, int h, unsigned style, const char* field,
                const char* caption = "") {
    return DialogItem{id, kind, caption, x, y, w, h, style, field, "", {}};
}

DialogTemplate makeSelection() {
    DialogTemplate t;
    t.resourceId = IDD_BASE_CPG;
    t.caption = "카즈 커플링";
    t.font = "돋움";
    t.pointSize = 10;
    t.width = 226;
    t.height = 243;
    // CBS_SORT orders the entries by text, so the shown order need not follow this list. The
    // numbers are the view codes the preview reads: 1 left, 2 right, 0 front.
    DialogItem view = item(IDC_VIEW, K::ComboBox, 11, 98, 82, 139, CBS_SORT | kTab, "view");
    view.choices = {{0, "front"}, {1, "left"}, {2, "right"}};
    // WS_GROUP on the left button starts the radio group. The right button has no WS_GROUP and
    // comes next in order, so it joins the group; both report through the shared field base with
    // their own value.
    DialogItem left = item(IDC_BASE_LEFT, K::RadioButton, 148, 67, 8, 10, BS_FLAT | WS_GROUP | kTab, "base");
    left.value = "left";
    DialogItem right = item(IDC_BASE_RIGHT, K::RadioButton, 148, 82, 8, 10, BS_FLAT | kTab, "base");
    right.value = "right";
    // Items are listed in tab order; IDOK carries BS_DEFPUSHBUTTON, so Enter confirms.
    t.items = {
        button(IDOK, "확   인", 5, 208, 50, 14, BS_DEFPUSHBUTTON),
        button(IDCANCEL, "취   소", 92, 208, 50, 14),
        button(IDC_DRAW_CANCEL, "작도취소", 171, 208, 50, 14),
        group("작도 상태", 5, 5, 94, 112),
        item(IDC_PREVIEW, K::OwnerDrawButton, 11, 15, 82, 79, BS_FLAT | WS_EX_STATICEDGE | kTab, "preview"),
        view,
        group("사양 선택", 105, 5, 116, 112),
        label("시리즈 :", 109, 19, 34, 8, SS_RIGHT),
        item(IDC_SERIES, K::ComboBox, 148, 16, 66, 221, CBS_OWNERDRAWVARIABLE | kTab, "series"),
        label("외    경 :", 109, 35, 34, 8, SS_RIGHT),
        item(IDC_SIZE, K::ComboBox, 148, 33, 66, 205, CBS_SORT | kTab, "size"),
        label("축 고정 :", 109, 51, 34, 8, SS_RIGHT),
        item(IDC_STYLE, K::ComboBox, 148, 49, 67, 189, CBS_SORT | kTab, "style"),
        label("내경(L) :", 109, 67, 34, 8, SS_RIGHT),
        left,
        item(IDC_BORE_LEFT, K::ComboBox, 157, 65, 57, 173, CBS_DROPDOWN | CBS_SORT | kTab, "left"),
        label("내경(R) :", 109, 83, 34, 8, SS_RIGHT),
        right,
        item(IDC_BORE_RIGHT, K::ComboBox, 157, 81, 57, 157, CBS_DROPDOWN | CBS_SORT | kTab, "right"),
        item(IDC_SPEC_CODE, K::Edit, 111, 98, 103, 13, ES_READONLY | WS_BORDER | kTab, "code"),
        group("상세 제원", 5, 119, 216, 51),
        label("체결볼트(CLAMP) :", 15, 130, 65, 10),
        item(IDC_CLAMP_BOLT, K::Static, 83, 130, 28, 10, SS_RIGHT, "clamp", "M9.9"),
        label("체결볼트(SCREW) :", 15, 142, 65, 10),
        item(IDC_SET_SCREW, K::Static, 83, 142, 28, 10, SS_RIGHT, "screw", "M9.9"),
        label("질         량 :", 120, 130, 43, 10, SS_RIGHT),
        item(IDC_MASS, K::Static, 167, 130, 18, 10, SS_RIGHT, "mass", "999"),
        label("g", 190, 130, 8, 10),
        label("상용토르크 :", 120, 143, 43, 10, SS_RIGHT),
        item(IDC_TORQUE, K::Static, 167, 143, 18, 10, SS_RIGHT, "torque", "99"),
        label("N.m", 190, 143, 12, 10),
        label("최고회전수 :", 120, 155, 43, 10, SS_RIGHT),
        item(IDC_SPEED, K::Static, 167, 155, 18, 10, SS_RIGHT, "speed", "9999"),
        label("r.p.m", 190, 155, 17, 10),
        group("작도 옵션", 5, 172, 216, 34),
        item(IDC_FIXED_ANGLE, K::CheckBox, 13, 186, 8, 10, kTab, "fixed"),
        button(IDC_PICK_ANGLE, "각  도 <", 22, 184, 50, 14, 0, "pick"),
        item(IDC_ANGLE, K::NumericEdit, 73, 184, 89, 14, WS_BORDER | kTab, "angle"),
        button(IDC_OPTIONS, "옵   션", 164, 184, 49, 14, 0, "options"),
        button(IDC_ABOUT, "", 5, 224, 216, 14, BS_FLAT, "about"),
    };
    return t;
}

DialogTemplate makeOptions() {
    DialogTemplate t;
    t.resourceId = IDD_OPTIONS;
    t.caption = "작도 옵션";
    t.font = "돋움";
    t.pointSize = 10;
    t.width = 153;
    t.height = 131;
    // The nine check box ids are those kOptionCheckIds lists, set out in two columns. The
    // fixed-angle box has no caption; the pick button beside it serves as its label.
    t.items = {
        button(IDOK, "OK", 22, 112, 50, 14, BS_DEFPUSHBUTTON),
        button(IDCANCEL, "Cancel", 81, 112, 50, 14),
        group("", 5, 5, 71, 103, SS_SUNKEN),
        item(IDC_OPT_CENTER, K::CheckBox, 13, 19, 55, 8, kTab, "centre", "중 심 선"),
        item(IDC_OPT_CONTINUOUS, K::CheckBox, 13, 37, 55, 8, kTab, "continuous", "연속 작도"),
        item(IDC_OPT_SPEC, K::CheckBox, 13, 55, 55, 8, kTab, "code", "주문코드작도"),
        item(IDC_OPT_MIRROR, K::CheckBox, 13, 72, 55, 8, kTab, "mirror", "좌우 대칭"),
        item(IDC_OPT_GROUP, K::CheckBox, 13, 89, 55, 8, kTab, "group", "그룹 작도"),
        group("", 77, 5, 71, 103, SS_SUNKEN),
        item(IDC_OPT_BOLTS, K::CheckBox, 85, 19, 55, 8, kTab, "bolts", "볼트 작도"),
        item(IDC_FIXED_ANGLE, K::CheckBox, 85, 35, 8, 8, kTab, "fixed"),
        button(IDC_PICK_ANGLE, "작도각도<", 94, 33, 46, 12, 0, "pick"),
        item(IDC_ANGLE, K::NumericEdit, 94, 47, 46, 13, WS_BORDER | kTab, "angle"),
        item(IDC_OPT_COORDS, K::CheckBox, 85, 72, 55, 8, kTab, "coordinates", "좌표표시"),
        item(IDC_OPT_DESCRIPTION, K::CheckBox, 85, 89, 55, 8, kTab, "description", "사양표시"),
    };
    return t;
}

DialogTemplate makeAbout() {
    DialogTemplate t;
    t.resourceId = IDD_ABOUT;
    t.caption = "카즈 커플링에 대하여...";
    t.font = "돋움";
    t.pointSize = 10;
    t.width = 175;
    t.height = 182;
    t.items = {
        button(IDCANCEL, "닫   기", 63, 163, 50, 14, BS_DEFPUSHBUTTON),
        group("Kaz 커플링 자동 작도 프로그램", 5, 5, 164, 154, BS_CENTER),
    };
    // These four arrays are parallel: entry i gives one row's label, y position, control id and
    // field name, so all must hold eight entries for the loop below.
    const char* labels[] = {"회 사 명 :",  "대     표 :", "주     소 :", "전     화 :",
                            "팩     스 :", "이 메 일 :",  "인 터 넷 :",  "프로그램 :"};
    const int ys[] = {19, 36, 52, 69, 86, 103, 120, 137};
    const int ids[] = {IDC_ABOUT_COMPANY, IDC_ABOUT_REPRESENTATIVE,
                       IDC_ABOUT_ADDRESS, IDC_ABOUT_TELEPHONE,
                       IDC_ABOUT_FAX,     IDC_LINK_MAIL,
                       IDC_LINK_WEB,      IDC_LINK_SOFTWARE};
    const char* fields[] = {"company", "representative", "address", "telephone",
                            "fax",     "mail",           "web",     "software"};
    for (int i = 0; i < 8; ++i) {
        t.items.push_back(label(labels[i], 10, ys[i], 34, 13, SS_RIGHT));
        // Rows 5 to 7 use the mail, web and software link ids. SS_NOTIFY makes those statics
        // report clicks, and they are tab stops; the first five rows only show text.
        const bool link = i >= 5;
        t.items.push_back(item(ids[i], K::Static, 46, ys[i], 118, 13,
                               link ? SS_NOTIFY | SS_CENTERIMAGE | kTab : SS_CENTERIMAGE, fields[i]));
    }
    return t;
}

}  // namespace

const DialogTemplate& SelectionDialogTemplate() {
    // Made on the first call and kept for the rest of the program, so callers may hold the
    // returned reference.
    static const DialogTemplate t = makeSelection();
    return t;
}

const DialogTemplate& OptionsDialogTemplate() {
    static const DialogTemplate t = makeOptions();
    return t;
}

const DialogTemplate& AboutDialogTemplate() {
    static const DialogTemplate t = makeAbout();
    return t;
}
