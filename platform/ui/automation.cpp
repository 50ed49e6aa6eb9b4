/*
 * Exposes the host's menus as automation objects that hold only indices: a group index and a popup
 * index into HostMenus::instance(). Each call reads the current groups again, so an object whose
 * group has gone answers E_FAIL rather than touching it. Failures return an HRESULT and record a
 * readable message, which lastAutomationError reports; an index may be a number or, for groups and
 * popups, a name.
 */
#include "platform/ui/automation.h"

#include "platform/ed/editor.h"
#include "platform/ui/menus.h"

namespace mvk::ui {

namespace {

// Each thread keeps its own message; a successful call leaves the previous one in place.
thread_local std::string lastError;

HostMenus& menus() {
    return HostMenus::instance();
}

// Stores the message and passes the status through, so callers can return fail(...) directly.
HRESULT fail(HRESULT status, std::string why) {
    lastError = std::move(why);
    return status;
}

// Text is rejected; a number must lie in 0..count-1: with count 3, index 3 gives DISP_E_BADINDEX
// and "there is no menu 3".
HRESULT indexOf(const Variant& index, std::size_t count, const char* what, std::size_t& found) {
    if (index.type() == Variant::Type::Text)
        return fail(E_INVALIDARG, std::string("the index of ") + what + " must be a number");
    if (index.integer() < 0 || static_cast<std::size_t>(index.integer()) >= count)
        return fail(DISP_E_BADINDEX,
                    std::string("there is no ") + what + " " + std::to_string(index.integer()));
    found = static_cast<std::size_t>(index.integer());
    return S_OK;
}

// A stored index can outlive its group, so it is checked on every use.
const MenuGroupSource* group(std::size_t index) {
    if (index >= menus().groups().size()) {
        fail(E_FAIL, "the menu group is no longer loaded");
        return nullptr;
    }
    return &menus().groups()[index];
}

// The first popup whose name, alias or section equals the text exactly, letter case included.
HRESULT popupByName(const MenuGroupSource& source, const std::string& name, std::size_t& found) {
    for (std::size_t i = 0; i < source.popups.size(); ++i) {
        const PopupMenu& popup = source.popups[i];
        if (popup.name() == name || popup.alias == name || popup.section == name) {
            found = i;
            return S_OK;
        }
    }
    return fail(E_INVALIDARG, "the menu group " + source.name + " has no menu " + name);
}

}  // namespace

const std::string& lastAutomationError() {
    return lastError;
}

HRESULT AcadPopupMenu::get_Name(std::string* name) const {
    const MenuGroupSource* source = group(group_);
    // Answers the popup's title, not its name().
    if (!source || popup_ >= source->popups.size() || !name)
        return fail(E_FAIL, "the menu is no longer loaded");
    *name = source->popups[popup_].title;
    return S_OK;
}

// Takes the title through get_Name, so a stale menu fails the same way, then shownLabel gives the
// label as shown.
HRESULT AcadPopupMenu::get_NameNoMnemonic(std::string* name) const {
    std::string title;
    HRESULT status = get_Name(&title);
    if (SUCCEEDED(status))
        *name = shownLabel(title);
    return status;
}

HRESULT AcadPopupMenus::get_Count(long* count) const {
    const MenuGroupSource* source = group(group_);
    if (!source || !count)
        return E_FAIL;
    *count = static_cast<long>(source->popups.size());
    return S_OK;
}

HRESULT AcadPopupMenus::Item(const Variant& index, AcadPopupMenu* menu) const {
    const MenuGroupSource* source = group(group_);
    if (!source || !menu)
        return E_FAIL;
    std::size_t popup = 0;
    // Text looks a popup up by name, alias or section; a number picks it by position.
    HRESULT status = index.type() == Variant::Type::Text
                         ? popupByName(*source, index.text(), popup)
                         : indexOf(index, source->popups.size(), "menu", popup);
    if (SUCCEEDED(status))
        *menu = AcadPopupMenu(group_, popup);
    return status;
}

HRESULT AcadPopupMenus::InsertMenuInMenuBar(const std::string& menuName, const Variant& index,
                                            AcadPopupMenu* menu) const {
    const MenuGroupSource* source = group(group_);
    if (!source)
        return E_FAIL;
    std::size_t popup = 0;
    if (HRESULT status = popupByName(*source, menuName, popup); FAILED(status))
        return status;
    // The popup is found by name before the position is checked; any number from 0 is passed on to
    // insertInBar as it is.
    if (index.type() == Variant::Type::Text || index.integer() < 0)
        return fail(E_INVALIDARG, "the position on the menu bar must be a number from 0");
    menus().insertInBar(group_, popup, static_cast<std::size_t>(index.integer()));
    if (menu)
        *menu = AcadPopupMenu(group_, popup);
    return S_OK;
}

HRESULT AcadMenuGroup::get_Name(std::string* name) const {
    const MenuGroupSource* source = group(group_);
    if (!source || !name)
        return E_FAIL;
    *name = source->name;
    return S_OK;
}

HRESULT AcadMenuGroup::get_MenuFileName(std::string* file) const {
    const MenuGroupSource* source = group(group_);
    if (!source || !file)
        return E_FAIL;
    *file = source->file;
    return S_OK;
}

HRESULT AcadMenuGroup::get_Menus(AcadPopupMenus* popups) const {
    if (!group(group_) || !popups)
        return E_FAIL;
    *popups = AcadPopupMenus(group_);
    return S_OK;
}

HRESULT AcadMenuGroups::get_Count(long* count) const {
    if (!count)
        return E_INVALIDARG;
    *count = static_cast<long>(menus().groups().size());
    return S_OK;
}

HRESULT AcadMenuGroups::Item(const Variant& index, AcadMenuGroup* found) const {
    if (!found)
        return E_INVALIDARG;
    if (index.type() == Variant::Type::Text) {
        for (std::size_t i = 0; i < menus().groups().size(); ++i) {
            if (menus().groups()[i].name == index.text()) {
                *found = AcadMenuGroup(i);
                return S_OK;
            }
        }
        return fail(E_INVALIDARG, "there is no menu group " + index.text());
    }
    std::size_t at = 0;
    HRESULT status = indexOf(index, menus().groups().size(), "menu group", at);
    if (SUCCEEDED(status))
        *found = AcadMenuGroup(at);
    return status;
}

HRESULT AcadMenuGroups::Load(const std::string& menuFileName, const Variant& baseMenu,
                             AcadMenuGroup* loaded) const {
    // Only a numeric base menu of 0 is accepted.
    if (baseMenu.type() == Variant::Type::Text || baseMenu.integer() != 0)
        return fail(E_INVALIDARG, "this host loads partial menus only");
    std::string error;
    std::optional<std::size_t> index = menus().loadGroup(menuFileName, error);
    // The loader's reason is both printed on the command line and kept as the last error.
    if (!index) {
        acutPrintf("\nThe menu file cannot be loaded: %s.", error.c_str());
        return fail(E_FAIL, error);
    }
    if (loaded)
        *loaded = AcadMenuGroup(*index);
    return S_OK;
}

HRESULT AcadMenuBar::get_Count(long* count) const {
    if (!count)
        return E_INVALIDARG;
    *count = static_cast<long>(menus().bar().size());
    return S_OK;
}

HRESULT AcadMenuBar::Item(const Variant& index, std::string* title) const {
    // auto drops any reference, so bar is a local value and title is read from it; a null title
    // still gets the status.
    auto bar = menus().bar();
    std::size_t at = 0;
    HRESULT status = indexOf(index, bar.size(), "menu on the menu bar", at);
    if (SUCCEEDED(status) && title)
        *title = bar[at].title;
    return status;
}

HRESULT AcadApplication::get_MenuGroups(AcadMenuGroups* groups) const {
    if (!groups)
        return E_INVALIDARG;
    *groups = AcadMenuGroups();
    return S_OK;
}

HRESULT AcadApplication::get_MenuBar(AcadMenuBar* bar) const {
    if (!bar)
        return E_INVALIDARG;
    *bar = AcadMenuBar();
    return S_OK;
}

}  // namespace mvk::ui

// A default application object; its menu collections are reached through get_MenuGroups and
// get_MenuBar.
mvk::ui::AcadApplication acedGetAcadApplication() {
    return {};
}
