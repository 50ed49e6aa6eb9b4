/*
 * Two small controls. CComboEx's entries carry an icon and text through item data, and CHotStatic
 * is a static text that opens a target through the shell. CComboEx owns each entry's ComboExItem
 * in items_ and stores a raw pointer to it as the entry's item data; the display overrides read
 * through that pointer. OnDeleteItem frees the icon and the record when the list drops the entry.
 * CHotStatic recomputes its look from its hover and visited flags at every change.
 */
#include "dialogs/small_controls.h"

#include <algorithm>

#include "catalogue/kaz_global.h"

CComboEx::~CComboEx() = default;

int CComboEx::AddItem(UINT iconId, const std::string& text, int data) {
    HICON icon = LoadImageA(ZTModuleHandle(), iconId, IMAGE_ICON, kIconSize, kIconSize, LR_DEFAULTCOLOR);
    ICONINFO info;
    // GetIconInfo puts an icon's hotspot at its centre, so a hotspot of 8, 8 confirms the loaded
    // image is 16 x 16.
    if (!icon || !GetIconInfo(icon, &info) || info.xHotspot != kIconSize / 2 ||
        info.yHotspot != kIconSize / 2)
        return static_cast<int>(iconId);
    // The list's own string stays empty. The text lives in the ComboExItem and reaches the display
    // and GetWindowText only through the overrides.
    const int index = InsertString(-1, "");
    auto item = std::make_unique<ComboExItem>(ComboExItem{icon, iconId, text, data});
    SetItemData(index, reinterpret_cast<DWORD_PTR>(item.get()));
    items_.push_back(std::move(item));
    hasIconItems_ = true;
    changed();
    return index;
}

const ComboExItem* CComboEx::itemAt(int index) const {
    if (index < 0 || index >= GetCount())
        return nullptr;
    return reinterpret_cast<const ComboExItem*>(GetItemData(index));
}

std::string CComboEx::GetWindowText() const {
    const ComboExItem* item = itemAt(GetCurSel());
    return item ? item->text : CComboBox::GetWindowText();
}

std::string CComboEx::displayText(int index) const {
    const ComboExItem* item = itemAt(index);
    return item ? item->text : CComboBox::displayText(index);
}

const IconImage* CComboEx::displayIcon(int index) const {
    const ComboExItem* item = itemAt(index);
    return item ? item->icon : nullptr;
}

// Item data that is not one of this control's records is left alone.
void CComboEx::OnDeleteItem(int, DWORD_PTR data) {
    auto* item = reinterpret_cast<ComboExItem*>(data);
    auto it = std::find_if(items_.begin(), items_.end(), [&](const auto& p) { return p.get() == item; });
    if (it == items_.end())
        return;
    DestroyIcon((*it)->icon);
    items_.erase(it);
}

CHotStatic::CHotStatic() {
    showLook();
}

void CHotStatic::showLook() {
    Look look;
    look.custom = true;
    look.color = hover_ ? kHover : visited_ ? kVisited : kNormal;
    look.underline = true;
    look.handCursor = hover_;
    setLook(look);
}

// tracking_ limits the repaint to the first move after the pointer enters; OnMouseLeave clears it
// so the next entry repaints again.
void CHotStatic::OnMouseMove() {
    if (tracking_)
        return;
    tracking_ = true;
    hover_ = true;
    showLook();
}

void CHotStatic::OnMouseLeave() {
    tracking_ = false;
    if (!hover_)
        return;
    hover_ = false;
    showLook();
}

bool CHotStatic::OnReflectedClick() {
    // With no target set, the caption becomes the target and stays it for later clicks.
    if (target_.empty())
        target_ = GetWindowText();
    const auto result = reinterpret_cast<std::intptr_t>(
        ShellExecuteA(GetSafeHwnd(), "open", target_.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    // ShellExecute signals success with a value above 32. On failure the link only beeps and keeps
    // its unvisited look.
    if (result <= 32) {
        MessageBeep(0);
        return true;
    }
    visited_ = true;
    showLook();
    return true;
}
