// The small controls of the add-in's dialogs: the series list with an icon before each entry,
// and the static text that works as a link.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/controls.h"
#include "platform/win/resources.h"

// What an entry of a CComboEx carries: its item data points to one of these.
struct ComboExItem {
    HICON icon = nullptr;
    UINT iconId = 0;
    std::string text;
    int data = 0;
};

class CComboEx : public CComboBox {
public:
    // Every entry is this high, in pixels; the icon is drawn at (left + 1, top + 1).
    static constexpr int kItemHeight = 18;
    static constexpr int kIconSize = 16;
    static constexpr int kTextIndent = 19;

    ~CComboEx() override;
    // Adds an entry with the add-in's icon `iconId` (16 x 16): its index; the icon id when the
    // icon is missing or not 16 x 16 (no entry is added then).
    int AddItem(UINT iconId, const std::string& text, int data);
    const ComboExItem* itemAt(int index) const;
    bool hasIconItems() const { return hasIconItems_; }
    std::string GetWindowText() const override;
    std::string displayText(int index) const override;
    const IconImage* displayIcon(int index) const override;
    int displayRowHeight() const override { return kItemHeight; }
    // One tool for the whole control.
    std::string displayToolTip() const override { return "ComboBox"; }

protected:
    void OnDeleteItem(int index, DWORD_PTR data) override;

private:
    std::vector<std::unique_ptr<ComboExItem>> items_;
    bool hasIconItems_ = false;
};

// A static text that opens its target (or, without one, its own text) when clicked: blue and
// underlined, red with the hand cursor while the pointer is over it.
class CHotStatic : public CStatic {
public:
    static constexpr COLORREF kNormal = RGB(0, 0, 225);
    static constexpr COLORREF kVisited = RGB(0, 0, 225);
    static constexpr COLORREF kHover = RGB(225, 0, 0);

    CHotStatic();
    void SetTarget(const std::string& target) { target_ = target; }
    const std::string& target() const { return target_; }
    bool visited() const { return visited_; }
    bool hover() const { return hover_; }
    void OnMouseMove() override;
    void OnMouseLeave() override;

protected:
    bool OnReflectedClick() override;

private:
    void showLook();
    std::string target_;
    bool hover_ = false;
    bool tracking_ = false;
    bool visited_ = false;
};
