// The host's automation object model, as far as plug-ins use it for menus: the application
// object, its menu groups, the menu bar and the pull-down menus of a group. As with the host's
// own automation wrappers, a call that fails throws (AutomationError); indices are variants of
// a 2-byte or 4-byte integer, and the objects are light handles onto the host's menus.
#pragma once

#include <stdexcept>
#include <string>

namespace mvk::ui {

class AutomationError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An automation argument: a 2-byte integer (VT_I2), a 4-byte integer (VT_I4) or a text.
class Variant {
public:
    enum class Type { I2, I4, Text };
    Variant(short value) : type_(Type::I2), integer_(value) {}
    Variant(long value) : type_(Type::I4), integer_(value) {}
    Variant(std::string text) : type_(Type::Text), text_(std::move(text)) {}
    Type type() const { return type_; }
    long integer() const { return integer_; }
    const std::string& text() const { return text_; }

private:
    Type type_;
    long integer_ = 0;
    std::string text_;
};

class AcadPopupMenu {
public:
    AcadPopupMenu(std::size_t group, std::size_t popup) : group_(group), popup_(popup) {}
    std::string Name() const;
    std::string NameNoMnemonic() const;

private:
    std::size_t group_, popup_;
};

class AcadPopupMenus {
public:
    explicit AcadPopupMenus(std::size_t group) : group_(group) {}
    long Count() const;
    // By position (integer) or by name (the menu's title without "&", or its alias).
    AcadPopupMenu Item(const Variant& index) const;
    // Puts the named menu of this group on the menu bar before the menu at `index` (an index
    // past the last menu appends it).
    AcadPopupMenu InsertMenuInMenuBar(const std::string& menuName, const Variant& index) const;

private:
    std::size_t group_;
};

class AcadMenuGroup {
public:
    explicit AcadMenuGroup(std::size_t group) : group_(group) {}
    std::string Name() const;
    std::string MenuFileName() const;
    AcadPopupMenus Menus() const { return AcadPopupMenus(group_); }

private:
    std::size_t group_;
};

class AcadMenuGroups {
public:
    long Count() const;
    AcadMenuGroup Item(const Variant& index) const;
    // Loads a menu source file; `baseMenu` true would replace the host's menus, which this host
    // does not do: only partial menus (false) are loaded.
    AcadMenuGroup Load(const std::string& menuFileName, const Variant& baseMenu) const;
};

class AcadMenuBar {
public:
    long Count() const;
    std::string Item(const Variant& index) const;
};

class AcadApplication {
public:
    AcadMenuGroups MenuGroups() const { return {}; }
    AcadMenuBar MenuBar() const { return {}; }
};

}  // namespace mvk::ui

// The host's application object, as the automation object model sees it.
mvk::ui::AcadApplication acedGetAcadApplication();
