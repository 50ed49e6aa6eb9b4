/*
 * Implements Registry on the Windows registry through the wide-character API, always in the 32-bit
 * view. Each call opens its own key through Key, which closes the handle when it leaves scope.
 * UTF-8 paths and names go in through Widen, and strings come back through Narrow. Writes create
 * or open the key with RegCreateKeyExW before setting a value.
 */
#include "setup/win32/win32_registry.h"

#include <windows.h>

#include "setup/win32/text.h"

namespace ztsetup {

namespace {

// The host is a 32-bit program: on 64-bit Windows it sees the 32-bit view of the registry, so
// that is where its products are and where its loader looks for registrations.
constexpr REGSAM kHostView = KEY_WOW64_32KEY;

// Longest string value read back (in UTF-16 units); longer ones are not what the host writes.
constexpr DWORD kMaxStringChars = 32 * 1024;

HKEY Root(Hive hive) {
    return hive == Hive::LocalMachine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
}

// An open registry key, closed when it goes out of scope.
class Key {
public:
    Key() = default;
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;
    ~Key() {
        if (handle_ != nullptr) {
            RegCloseKey(handle_);
        }
    }

    // kHostView is added to every access mask, so every read and write goes to the 32-bit view.
    bool Open(Hive hive, const std::string& path, REGSAM access) {
        return RegOpenKeyExW(Root(hive), Widen(path).c_str(), 0, access | kHostView, &handle_) ==
               ERROR_SUCCESS;
    }
    // RegCreateKeyExW opens an existing key or creates it along with every missing parent. This
    // gives CreateKey its rule that every missing key on the path is created.
    bool Create(Hive hive, const std::string& path) {
        return RegCreateKeyExW(Root(hive), Widen(path).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                               KEY_WRITE | kHostView, nullptr, &handle_, nullptr) == ERROR_SUCCESS;
    }
    HKEY get() const { return handle_; }

private:
    HKEY handle_ = nullptr;
};

bool SetValue(Hive hive, const std::string& path, const std::string& name, DWORD type, const void* data,
              DWORD size) {
    // The value is set only if the key could be created or opened for writing. size is in bytes.
    Key key;
    return key.Create(hive, path) && RegSetValueExW(key.get(), Widen(name).c_str(), 0, type,
                                                    static_cast<const BYTE*>(data), size) == ERROR_SUCCESS;
}

}  // namespace

bool Win32Registry::KeyExists(Hive hive, const std::string& path) const {
    Key key;
    return key.Open(hive, path, KEY_READ);
}

std::vector<std::string> Win32Registry::SubkeyNames(Hive hive, const std::string& path) const {
    std::vector<std::string> names;
    Key key;
    if (!key.Open(hive, path, KEY_ENUMERATE_SUB_KEYS)) {
        return names;
    }
    for (DWORD index = 0;; ++index) {
        wchar_t name[256];  // key names are at most 255 characters
        // Reset on each pass, because RegEnumKeyExW overwrites length with the length of the name
        // it returned.
        DWORD length = sizeof(name) / sizeof(name[0]);
        const LONG status =
            RegEnumKeyExW(key.get(), index, name, &length, nullptr, nullptr, nullptr, nullptr);
        // This subkey is skipped and the next index is tried. Any other failure, including the end
        // of the list, stops the loop.
        if (status == ERROR_MORE_DATA) {
            continue;
        }
        if (status != ERROR_SUCCESS) {
            break;
        }
        names.push_back(Narrow(std::wstring_view(name, length)));
    }
    return names;
}

std::optional<std::string> Win32Registry::ReadString(Hive hive, const std::string& path,
                                                     const std::string& name) const {
    Key key;
    if (!key.Open(hive, path, KEY_QUERY_VALUE)) {
        return std::nullopt;
    }
    const std::wstring valueName = Widen(name);
    DWORD type = 0;
    DWORD size = 0;
    // This first query asks only for the type and the size in bytes. A value over 32K UTF-16 units
    // (65,536 bytes) is refused before anything is allocated.
    if (RegQueryValueExW(key.get(), valueName.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ) || size > kMaxStringChars * sizeof(wchar_t)) {
        return std::nullopt;
    }
    // One extra zero unit keeps the buffer terminated even when the stored string has no
    // terminator.
    std::wstring data(size / sizeof(wchar_t) + 1, L'\0');
    if (RegQueryValueExW(key.get(), valueName.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(data.data()),
                         &size) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    // The stored string need not end with its terminator.
    data.resize(size / sizeof(wchar_t));
    // Cuts at the first null: a stored "abcde" with its terminator is 12 bytes, that is 6 units,
    // and it becomes 5.
    data.resize(wcsnlen(data.c_str(), data.size()));
    if (type == REG_EXPAND_SZ) {
        // Called without a buffer, it returns the length needed including the terminator, and the
        // limit is checked against that length.
        const DWORD needed = ExpandEnvironmentStringsW(data.c_str(), nullptr, 0);
        if (needed == 0 || needed > kMaxStringChars) {
            return std::nullopt;
        }
        std::wstring expanded(needed, L'\0');
        const DWORD written = ExpandEnvironmentStringsW(data.c_str(), expanded.data(), needed);
        if (written == 0 || written > needed) {
            return std::nullopt;
        }
        // written counts the terminator, so one unit is dropped.
        expanded.resize(written - 1);
        data = expanded;
    }
    return Narrow(data);
}

bool Win32Registry::CreateKey(Hive hive, const std::string& path) {
    Key key;
    return key.Create(hive, path);
}

bool Win32Registry::WriteString(Hive hive, const std::string& path, const std::string& name,
                                const std::string& data) {
    const std::wstring wide = Widen(data);
    // The size is in bytes and includes the terminator: "AB" is 3 units, so 6 bytes.
    return SetValue(hive, path, name, REG_SZ, wide.c_str(),
                    static_cast<DWORD>((wide.size() + 1) * sizeof(wchar_t)));
}

bool Win32Registry::WriteDword(Hive hive, const std::string& path, const std::string& name,
                               std::uint32_t data) {
    const DWORD value = data;
    return SetValue(hive, path, name, REG_DWORD, &value, sizeof(value));
}

bool Win32Registry::DeleteTree(Hive hive, const std::string& path) {
    // The last name on the path is deleted from its parent key. A path with no backslash, a key
    // right below the hive, is refused.
    const std::size_t separator = path.rfind('\\');
    if (separator == std::string::npos) {
        return false;
    }
    Key parent;
    if (!parent.Open(hive, path.substr(0, separator), KEY_ALL_ACCESS)) {
        // If the parent cannot be opened, the call counts as success only when the key itself is
        // absent.
        return !KeyExists(hive, path);
    }
    const LONG status = RegDeleteTreeW(parent.get(), Widen(path.substr(separator + 1)).c_str());
    // A key already gone counts as deleted.
    return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
}

}  // namespace ztsetup
