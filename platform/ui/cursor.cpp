/*
 * Keeps the mouse cursor state in module globals. LoadCursor hands out a token for each standard
 * cursor in a fixed table, and cursorId turns a token back into its id. SetCursor records the
 * current token, logs each call by cursor name, and tells the editor front end the new id only
 * when the cursor really changes. ShowCursor keeps a bare display counter, and each window's class
 * cursor lives in a map keyed by its handle.
 */
#include "platform/ui/cursor.h"

#include <map>
#include <string>

#include "platform/ed/frontend.h"
#include "platform/rx/call_log.h"

namespace {

// The standard cursors are shared objects, as the system's are: one token each.
struct StandardCursor {
    int id;
    const char* name;
};
// Three entries; the loop bound of 3 in LoadCursor has to match this count.
constexpr StandardCursor kStandard[] = {{32512, "IDC_ARROW"}, {32515, "IDC_CROSS"}, {32649, "IDC_HAND"}};

// slot must be 0 to 2; it is not checked.
HCURSOR tokenOf(int slot) {
    // Tokens are opaque: the address of the table entry stands for the cursor.
    return reinterpret_cast<HCURSOR>(const_cast<StandardCursor*>(&kStandard[slot]));
}

// A linear search comparing addresses, so null or any token tokenOf did not make yields nullptr.
const StandardCursor* entryOf(HCURSOR cursor) {
    for (const StandardCursor& c : kStandard)
        if (reinterpret_cast<HCURSOR>(const_cast<StandardCursor*>(&c)) == cursor)
            return &c;
    return nullptr;
}

HCURSOR g_current = nullptr;
int g_displayCount = 0;
// A function-local static, so the map is built on first use.
std::map<HWND, LONG_PTR>& classCursors() {
    static std::map<HWND, LONG_PTR> cursors;
    return cursors;
}

}  // namespace

HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name) {
    // Any non-null instance gives null.
    if (instance)
        return nullptr;  // the plug-in carries no cursor resources
    // The name carries an integer resource id in the pointer, as MAKEINTRESOURCEA packs it;
    // IDC_HAND gives 32649, which matches slot 2.
    const auto id = static_cast<int>(reinterpret_cast<std::uintptr_t>(name));
    for (int i = 0; i < 3; ++i)
        if (kStandard[i].id == id)
            return tokenOf(i);
    return nullptr;
}

HCURSOR SetCursor(HCURSOR cursor) {
    const HCURSOR previous = g_current;
    g_current = cursor;
    const StandardCursor* entry = entryOf(cursor);
    // Logged on every call, even when the cursor stays the same; null and unknown tokens log as
    // NULL.
    mvk::logHostCall(std::string("SetCursor ") + (entry ? entry->name : "NULL"));
    if (previous != cursor)
        mvk::editorFrontEnd().cursorChanged(mvk::ui::cursorId(cursor));
    return previous;
}

HCURSOR GetCursor() {
    return g_current;
}

int ShowCursor(BOOL show) {
    // Not clamped: two hides from 0 leave the count at -2.
    g_displayCount += show ? 1 : -1;
    return g_displayCount;
}

LONG_PTR SetClassLongPtr(HWND window, int index, LONG_PTR value) {
    if (index != GCLP_HCURSOR)
        return 0;
    // operator[] inserts 0 for a window never set, so its first set returns 0.
    LONG_PTR& slot = classCursors()[window];
    const LONG_PTR previous = slot;
    slot = value;
    return previous;
}

LONG_PTR GetClassLongPtr(HWND window, int index) {
    if (index != GCLP_HCURSOR)
        return 0;
    // find rather than operator[], so reading never adds an entry.
    auto it = classCursors().find(window);
    return it == classCursors().end() ? 0 : it->second;
}

namespace mvk::ui {
int cursorId(HCURSOR cursor) {
    const StandardCursor* entry = entryOf(cursor);
    return entry ? entry->id : 0;
}
}  // namespace mvk::ui
