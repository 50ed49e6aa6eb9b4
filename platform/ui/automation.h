// The host's automation object model, as far as plug-ins use it for menus: the application
// object, its menu groups, the menu bar and the pull-down menus of a group. Each call returns
// the automation status (S_OK, or a failure code) and hands its result through an out argument;
// indices are variants of a 2-byte or 4-byte integer. The objects are light handles onto the
// host's menus.
//
// Failures are status codes, not exceptions: a plug-in is unloaded with its code, and an
// exception thrown by the host and caught in a plug-in leaves the runtime holding on to what the
// plug-in's code no longer owns.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// 32 bits, as on Windows: failure codes have the top bit set and are negative.
using HRESULT = std::int32_t;
constexpr HRESULT S_OK = 0;
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT DISP_E_BADINDEX = static_cast<HRESULT>(0x8002000Bu);
constexpr bool SUCCEEDED(HRESULT status) {
    return status >= 0;
}
constexpr bool FAILED(HRESULT status) {
    return status < 0;
}

namespace mvk::ui {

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

// Why the last failing automation call of this thread failed.
const std::string& lastAutomationError();

class AcadPopupMenu {
public:
    AcadPopupMenu() = default;
    AcadPopupMenu(std::size_t group, std::size_t popup) : group_(group), popup_(popup) {}
    HRESULT get_Name(std::string* name) const;  // as written, with its "&"
    HRESULT get_NameNoMnemonic(std::string* name) const;

private:
    std::size_t group_ = 0, popup_ = 0;
};

class AcadPopupMenus {
public:
    AcadPopupMenus() = default;
    explicit AcadPopupMenus(std::size_t group) : group_(group) {}
    HRESULT get_Count(long* count) const;
    // By position (integer) or by name (the menu's title without "&", or its alias).
    HRESULT Item(const Variant& index, AcadPopupMenu* menu) const;
    // Puts the named menu of this group on the menu bar before the menu at `index` (an index
    // past the last menu appends it).
    HRESULT InsertMenuInMenuBar(const std::string& menuName, const Variant& index, AcadPopupMenu* menu) const;

private:
    std::size_t group_ = 0;
};

class AcadMenuGroup {
public:
    AcadMenuGroup() = default;
    explicit AcadMenuGroup(std::size_t group) : group_(group) {}
    HRESULT get_Name(std::string* name) const;
    HRESULT get_MenuFileName(std::string* file) const;
    HRESULT get_Menus(AcadPopupMenus* menus) const;

private:
    std::size_t group_ = 0;
};

class AcadMenuGroups {
public:
    HRESULT get_Count(long* count) const;
    HRESULT Item(const Variant& index, AcadMenuGroup* group) const;
    // Loads a menu source file; `baseMenu` true would replace the host's menus, which this host
    // does not do: only partial menus (false) are loaded. A file that cannot be read or is not
    // a menu is reported on the command line, as the host reports menu files it cannot load.
    HRESULT Load(const std::string& menuFileName, const Variant& baseMenu, AcadMenuGroup* group) const;
};

class AcadMenuBar {
public:
    HRESULT get_Count(long* count) const;
    HRESULT Item(const Variant& index, std::string* title) const;
};

class AcadApplication {
public:
    HRESULT get_MenuGroups(AcadMenuGroups* groups) const;
    HRESULT get_MenuBar(AcadMenuBar* bar) const;
};

}  // namespace mvk::ui

// The host's application object, as the automation object model sees it.
mvk::ui::AcadApplication acedGetAcadApplication();
