#include "platform/ui/automation.h"

#include "platform/ui/menus.h"

namespace mvk::ui {

namespace {

HostMenus& Menus() {
    return HostMenus::instance();
}

std::size_t IndexOf(const Variant& index, std::size_t count, const char* what) {
    if (index.type() == Variant::Type::Text)
        throw AutomationError(std::string("The index of ") + what + " must be a number.");
    if (index.integer() < 0 || static_cast<std::size_t>(index.integer()) >= count)
        throw AutomationError(std::string("There is no ") + what + " " + std::to_string(index.integer()) +
                              ".");
    return static_cast<std::size_t>(index.integer());
}

const MenuGroupSource& Group(std::size_t group) {
    if (group >= Menus().groups().size())
        throw AutomationError("The menu group is no longer loaded.");
    return Menus().groups()[group];
}

std::size_t PopupByName(const MenuGroupSource& group, const std::string& name) {
    for (std::size_t i = 0; i < group.popups.size(); ++i)
        if (group.popups[i].name() == name || group.popups[i].alias == name ||
            group.popups[i].section == name)
            return i;
    throw AutomationError("The menu group " + group.name + " has no menu " + name + ".");
}

}  // namespace

std::string AcadPopupMenu::Name() const {
    return Group(group_).popups.at(popup_).title;
}

std::string AcadPopupMenu::NameNoMnemonic() const {
    return Group(group_).popups.at(popup_).name();
}

long AcadPopupMenus::Count() const {
    return static_cast<long>(Group(group_).popups.size());
}

AcadPopupMenu AcadPopupMenus::Item(const Variant& index) const {
    const MenuGroupSource& group = Group(group_);
    if (index.type() == Variant::Type::Text)
        return AcadPopupMenu(group_, PopupByName(group, index.text()));
    return AcadPopupMenu(group_, IndexOf(index, group.popups.size(), "menu"));
}

AcadPopupMenu AcadPopupMenus::InsertMenuInMenuBar(const std::string& menuName, const Variant& index) const {
    const MenuGroupSource& group = Group(group_);
    std::size_t popup = PopupByName(group, menuName);
    if (index.type() == Variant::Type::Text || index.integer() < 0)
        throw AutomationError("The position on the menu bar must be a number from 0.");
    Menus().insertInBar(group_, popup, static_cast<std::size_t>(index.integer()));
    return AcadPopupMenu(group_, popup);
}

std::string AcadMenuGroup::Name() const {
    return Group(group_).name;
}

std::string AcadMenuGroup::MenuFileName() const {
    return Group(group_).file;
}

long AcadMenuGroups::Count() const {
    return static_cast<long>(Menus().groups().size());
}

AcadMenuGroup AcadMenuGroups::Item(const Variant& index) const {
    if (index.type() == Variant::Type::Text) {
        for (std::size_t i = 0; i < Menus().groups().size(); ++i)
            if (Menus().groups()[i].name == index.text())
                return AcadMenuGroup(i);
        throw AutomationError("There is no menu group " + index.text() + ".");
    }
    return AcadMenuGroup(IndexOf(index, Menus().groups().size(), "menu group"));
}

AcadMenuGroup AcadMenuGroups::Load(const std::string& menuFileName, const Variant& baseMenu) const {
    if (baseMenu.type() == Variant::Type::Text || baseMenu.integer() != 0)
        throw AutomationError("This host loads partial menus only.");
    std::string error;
    std::optional<std::size_t> group = Menus().loadGroup(menuFileName, error);
    if (!group)
        throw AutomationError(error);
    return AcadMenuGroup(*group);
}

long AcadMenuBar::Count() const {
    return static_cast<long>(Menus().bar().size());
}

std::string AcadMenuBar::Item(const Variant& index) const {
    auto bar = Menus().bar();
    return bar[IndexOf(index, bar.size(), "menu on the menu bar")].title;
}

}  // namespace mvk::ui

mvk::ui::AcadApplication acedGetAcadApplication() {
    return {};
}
