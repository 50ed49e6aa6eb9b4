// A tool tip window: a text that follows the cursor over a tool (the drawing view). Front ends
// without windows show the text on the command line when it is updated.
#pragma once

#include <string>

#include "platform/win/messages.h"
#include "platform/win/types.h"

constexpr unsigned TTS_ALWAYSTIP = 0x01;

class CToolTipCtrl {
public:
    CToolTipCtrl() = default;
    virtual ~CToolTipCtrl();
    CToolTipCtrl(const CToolTipCtrl&) = delete;
    CToolTipCtrl& operator=(const CToolTipCtrl&) = delete;

    BOOL Create(HWND parent, unsigned style = 0);
    BOOL AddTool(HWND tool, const char* text, const void* rect = nullptr, UINT toolId = 0);
    void UpdateTipText(const char* text, HWND tool, UINT toolId = 0);
    void SetMaxTipWidth(int width) { maxWidth_ = width; }
    void Activate(BOOL active) { active_ = active != 0; }
    // Shows the current text (again), when it changed since it was last shown.
    void Update();
    virtual void RelayEvent(MSG* message);
    BOOL IsWindowVisible() const { return created_ && active_ && !shown_.empty(); }
    BOOL DestroyWindow();

    // The tip's own window, once created (a token, as every window here).
    HWND GetSafeHwnd() const {
        return created_ ? reinterpret_cast<HWND>(const_cast<CToolTipCtrl*>(this)) : nullptr;
    }

    const std::string& text() const { return text_; }
    bool isCreated() const { return created_; }

private:
    bool created_ = false, active_ = false;
    int maxWidth_ = 0;
    std::string text_, shown_;
};
