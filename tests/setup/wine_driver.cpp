// End-to-end driver for the setup program, its product description library and the uninstall
// stub. It prepares the registry with invented products, starts the programs, works their
// windows as a user would (tabs, list items, OK), reads and dismisses their message boxes and
// checks every key and value below the host's registry root afterwards.
//
// Usage: setup_driver.exe PROGRAMS_FOLDER WORK_FOLDER [SCREENSHOT_FOLDER]
// Prints one line per scenario and ends with "setup end-to-end: all N scenarios passed" and exit
// code 0 only when every check held.
// windows.h first: the other Windows headers build on it.
#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "setup/win32/text.h"

namespace {

using ztsetup::Narrow;
using ztsetup::Widen;
using Lines = std::vector<std::string>;

// The host is a 32-bit program, so its products are in the 32-bit view of the registry.
constexpr REGSAM kHostView = KEY_WOW64_32KEY;
// Every seeded, dumped and compared line is relative to this key. Below joins it with a relative
// key, and DumpMachine reads only below it.
constexpr const char* kRoot = "SOFTWARE\\Autodesk\\AutoCAD";
// The default time WaitFor polls for a window before giving up; WaitUntil has its own shorter
// default of 5000 ms.
constexpr DWORD kWindowTimeoutMs = 15000;
constexpr UINT kMessageTextId = 0xFFFF;  // the text of a standard message box

// ---------------------------------------------------------------------------------------------
// Checks

int failedChecks = 0;

// Every failed check adds to failedChecks, which wmain compares before and after each scenario to
// decide PASS or FAIL. The condition is returned so callers can stop early. Output is flushed at
// once, so a scenario that later hangs still leaves its failures printed.
bool Check(bool condition, const std::string& what) {
    if (!condition) {
        ++failedChecks;
        std::printf("    FAIL: %s\n", what.c_str());
        std::fflush(stdout);
    }
    return condition;
}

std::string Quote(const std::string& text) {
    return "\"" + text + "\"";
}

// Renders a list as ["a", "b"]. An empty list gives [] because the separator is only added once
// text holds something.
std::string Join(const Lines& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += (text.empty() ? "" : ", ") + Quote(line);
    }
    return "[" + text + "]";
}

// Both overloads put the actual and the expected value side by side in the failure message.
bool CheckEqual(const std::string& actual, const std::string& expected, const std::string& what) {
    return Check(actual == expected, what + ": " + Quote(actual) + ", expected " + Quote(expected));
}

bool CheckEqual(const Lines& actual, const Lines& expected, const std::string& what) {
    return Check(actual == expected, what + ": " + Join(actual) + ", expected " + Join(expected));
}

// Registry dumps are compared line by line, showing only what differs.
bool CheckRegistry(const Lines& actual, Lines expected, const std::string& what) {
    // std::set_difference needs both ranges sorted. actual comes sorted from DumpMachine, so only
    // expected is sorted here. Example: expected {a, b} and actual {b, c} report a as missing and
    // c as unexpected. Duplicate lines count as often as they occur.
    std::sort(expected.begin(), expected.end());
    Lines missing, extra;
    std::set_difference(expected.begin(), expected.end(), actual.begin(), actual.end(),
                        std::back_inserter(missing));
    std::set_difference(actual.begin(), actual.end(), expected.begin(), expected.end(),
                        std::back_inserter(extra));
    for (const std::string& line : missing) {
        Check(false, what + ": missing " + Quote(line));
    }
    for (const std::string& line : extra) {
        Check(false, what + ": unexpected " + Quote(line));
    }
    return missing.empty() && extra.empty();
}

// ---------------------------------------------------------------------------------------------
// Registry: seeding from lines and dumping into lines of the same form, below the host's root:
// "key" or "key|value name|SZ, EXPAND_SZ or DWORD|data" (the root itself is the empty key).

std::string Below(const std::string& relative) {
    // The empty relative key stands for the root itself, so "|CurVer|SZ|R16.0" seeds a value on
    // the root. Any other key is joined to the root with one backslash.
    return relative.empty() ? kRoot : std::string(kRoot) + "\\" + relative;
}

// Removes the key in two steps. RegDeleteTreeW with a null subkey empties the opened key of its
// values and subkeys; then the now empty key is deleted through its parent in the same registry
// view. A key that does not exist is passed over in both steps without a report.
void DeleteTree(HKEY hive, const std::string& path) {
    HKEY key;
    if (RegOpenKeyExW(hive, Widen(path).c_str(), 0, KEY_ALL_ACCESS | kHostView, &key) == ERROR_SUCCESS) {
        RegDeleteTreeW(key, nullptr);
        RegCloseKey(key);
    }
    // The parent is everything before the last backslash and the deleted name is what follows it:
    // for "A\\B" the parent is "A" and "B" is deleted.
    const std::size_t separator = path.rfind('\\');
    if (RegOpenKeyExW(hive, Widen(path.substr(0, separator)).c_str(), 0, KEY_ALL_ACCESS | kHostView, &key) ==
        ERROR_SUCCESS) {
        RegDeleteKeyExW(key, Widen(path.substr(separator + 1)).c_str(), kHostView, 0);
        RegCloseKey(key);
    }
}

// Creates the key, or opens it if it exists, in the host's view. options chooses a volatile or a
// lasting key. On success the caller owns the handle and closes it.
bool SeedKey(HKEY hive, const std::string& path, DWORD options, HKEY* key) {
    return RegCreateKeyExW(hive, Widen(path).c_str(), 0, nullptr, options, KEY_ALL_ACCESS | kHostView,
                           nullptr, key, nullptr) == ERROR_SUCCESS;
}

// Returns at least one part. An empty line gives one empty part, and "a||b" gives "a", "", "b". A
// separator inside data is not escaped, so a line has four parts only when its data holds no "|".
Lines Split(const std::string& line, char separator) {
    Lines parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = line.find(separator, start);
        // When end is npos, end - start wraps around and substr takes the rest of the line.
        parts.push_back(line.substr(start, end - start));
        if (end == std::string::npos) {
            return parts;
        }
        start = end + 1;
    }
}

// Each line creates its own key, so a value line needs no separate key line; RegCreateKeyExW also
// creates missing parents as lasting keys. The result is false when any key or value failed, but
// later lines are still seeded.
bool Seed(HKEY hive, const Lines& lines, const std::set<std::string>& volatileKeys = {}) {
    bool ok = true;
    for (const std::string& line : lines) {
        const Lines parts = Split(line, '|');
        const std::string path = Below(parts[0]);
        HKEY key;
        // The parent of a volatile key is made first, as a lasting key.
        const bool isVolatile = volatileKeys.count(parts[0]) != 0;
        if (isVolatile) {
            HKEY parent;
            // The parent path drops the last component: "...\\ACAD-202:412\\Applications" gives
            // "...\\ACAD-202:412". The parent handle is only needed to create the key and is
            // closed straight away.
            ok = ok && SeedKey(hive, path.substr(0, path.rfind('\\')), REG_OPTION_NON_VOLATILE, &parent) &&
                 RegCloseKey(parent) == ERROR_SUCCESS;
        }
        if (!SeedKey(hive, path, isVolatile ? REG_OPTION_VOLATILE : REG_OPTION_NON_VOLATILE, &key)) {
            // A key that could not be made gets no value. Its line is skipped and the whole
            // seeding is reported as failed.
            ok = false;
            continue;
        }
        // A line with only a key name has one part and only creates the key.
        if (parts.size() == 4) {
            const std::wstring name = Widen(parts[1]);
            if (parts[2] == "DWORD") {
                // std::stoul throws on data that is not a number, so DWORD data in the fixtures
                // must be decimal digits.
                const DWORD value = std::stoul(parts[3]);
                ok = ok &&
                     RegSetValueExW(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                                    sizeof(value)) == ERROR_SUCCESS;
            } else {
                // Any type other than DWORD and SZ is written as EXPAND_SZ. The size counts the
                // terminating null: "R16.0" is 6 wide characters, 12 bytes.
                const std::wstring data = Widen(parts[3]);
                ok = ok &&
                     RegSetValueExW(key, name.c_str(), 0, parts[2] == "SZ" ? REG_SZ : REG_EXPAND_SZ,
                                    reinterpret_cast<const BYTE*>(data.c_str()),
                                    static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
            }
        }
        RegCloseKey(key);
    }
    return ok;
}

// Writes one line for the key, then one line per value, then recurses into each subkey depth
// first. Child paths are relative to the root, which is "". The order of lines does not matter
// because DumpMachine sorts them.
void DumpKey(HKEY key, const std::string& relative, Lines& lines) {
    lines.push_back(relative);
    // One 64 KiB buffer is reused for every value. A larger value is dumped as a marker line
    // instead of its data.
    std::vector<BYTE> data(64 * 1024);
    for (DWORD index = 0;; ++index) {
        wchar_t name[16384];  // value names are at most 16383 characters
        // nameLength and size are in-out, so they are reset before every call; the previous call
        // set them to the last value's lengths.
        DWORD nameLength = 16384;
        DWORD size = static_cast<DWORD>(data.size());
        DWORD type = 0;
        const LONG status = RegEnumValueW(key, index, name, &nameLength, nullptr, &type, data.data(), &size);
        // continue moves on to the next index, so an oversized value does not end the enumeration.
        // Every other status ends it, ERROR_NO_MORE_ITEMS included.
        if (status == ERROR_MORE_DATA) {
            lines.push_back(relative + "|<a value over 64 KiB>");
            continue;
        }
        if (status != ERROR_SUCCESS) {
            break;
        }
        std::string line = relative + "|" + Narrow(std::wstring_view(name, nameLength)) + "|";
        if (type == REG_DWORD) {
            DWORD value;
            // memcpy reads the value whatever the alignment of the byte buffer.
            std::memcpy(&value, data.data(), sizeof(value));
            line += "DWORD|" + std::to_string(value);
        } else if (type == REG_SZ || type == REG_EXPAND_SZ) {
            // size is in bytes and may or may not include the terminating null. wcsnlen trims
            // trailing nulls, so a string dumps the same either way. An empty string dumps as
            // "key|name|SZ|", the same form as the seeding line.
            std::wstring text(size / sizeof(wchar_t), L'\0');
            std::memcpy(text.data(), data.data(), text.size() * sizeof(wchar_t));
            text.resize(wcsnlen(text.c_str(), text.size()));
            line += std::string(type == REG_SZ ? "SZ|" : "EXPAND_SZ|") + Narrow(text);
        } else {
            // Other types are dumped by their type number only, so a check still sees that the
            // value exists.
            line += "TYPE " + std::to_string(type);
        }
        lines.push_back(line);
    }
    for (DWORD index = 0;; ++index) {
        // Key names have at most 255 characters, so 256 with the null is enough.
        wchar_t name[256];
        DWORD nameLength = 256;
        if (RegEnumKeyExW(key, index, name, &nameLength, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS) {
            break;
        }
        const std::string child = Narrow(std::wstring_view(name, nameLength));
        HKEY sub;
        // Subkeys are opened with the same view flag, so the walk stays in the 32-bit view.
        if (RegOpenKeyExW(key, name, 0, KEY_READ | kHostView, &sub) == ERROR_SUCCESS) {
            DumpKey(sub, relative.empty() ? child : relative + "\\" + child, lines);
            RegCloseKey(sub);
        }
    }
}

// Returns the machine-wide tree below the root as sorted lines, the order CheckRegistry needs for
// actual. A missing root gives an empty list.
Lines DumpMachine() {
    Lines lines;
    HKEY key;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, Widen(kRoot).c_str(), 0, KEY_READ | kHostView, &key) ==
        ERROR_SUCCESS) {
        DumpKey(key, "", lines);
        RegCloseKey(key);
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

// The invented installation: products of three releases, with and without "AcadLocation", some
// of them not ready for add-ins, another add-in's registration, and current versions.
const Lines kMachineFixture = {
    "|CurVer|SZ|R16.0",
    "R14.0",
    "R14.0\\ACAD-1:409|AcadLocation|SZ|C:\\ACADR14",
    "R14.0\\ACAD-1:409\\AutodeskApps",
    "R14.0\\ACAD-1:409\\Applications",
    "R14.0\\ACAD-2:409|Release|SZ|14.0",
    "R15.0|CurVer|SZ|ACAD-3:412",
    "R15.0\\ACAD-1:409|AcadLocation|SZ|C:\\Program Files\\ACAD2000",
    "R15.0\\ACAD-1:409\\AutodeskApps\\OtherApp\\Loader|MODULE|SZ|C:\\Other\\other.arx",
    "R15.0\\ACAD-1:409\\Applications\\OtherApp|LOADCTRLS|DWORD|2",
    "R15.0\\ACAD-3:412|AcadLocation|EXPAND_SZ|%SystemDrive%\\ACAD2002",
    "R15.0\\ACAD-3:412\\AutodeskApps",
    "R15.0\\ACAD-3:412\\Applications",
    "R15.0\\ACAD-4:412|AcadLocation|SZ|",
    "R15.0\\ACAD-4:412\\AutodeskApps",
    "R15.0\\ACAD-4:412\\Applications",
    "R15.0\\ACAD-5:409|AcadLocation|SZ|C:\\ACAD2000i",
    "R15.0\\ACAD-5:409\\AutodeskApps",
    "R16.0|CurVer|SZ|ACAD-201:409",
    "R16.0\\ACAD-201:409|AcadLocation|SZ|C:\\ACAD2004",
    "R16.0\\ACAD-201:409\\Applications",
    "R16.0\\ACAD-201:412|AcadLocation|SZ|C:\\ACAD2004 Korean",
    "R16.0\\ACAD-201:412\\Applications",
    "R16.0\\ACAD-202:412|AcadLocation|SZ|C:\\ACAD2004 LT",
    "R16.0\\ACAD-202:412\\Applications",
};
// No lasting key can be made below a volatile key: every write of a registration below this
// product fails.
const std::set<std::string> kVolatileKeys = {"R16.0\\ACAD-202:412\\Applications"};

// Turns seeding lines into the form a dump has. DumpKey emits a line for every key it walks, so
// each value line here also yields its key line and every ancestor up to the root "". Example:
// "R15.0\\ACAD-1:409\\Applications\\OtherApp|LOADCTRLS|DWORD|2" adds its key,
// "R15.0\\ACAD-1:409\\Applications", "R15.0\\ACAD-1:409", "R15.0" and "". The set drops duplicates
// and sorts.
Lines WithParentKeys(const Lines& lines) {
    std::set<std::string> all;
    for (const std::string& line : lines) {
        all.insert(line);
        std::string key = Split(line, '|')[0];
        all.insert(key);
        // rfind is taken again after each resize, walking up one level per pass until no backslash
        // remains.
        for (std::size_t at = key.rfind('\\'); at != std::string::npos; at = key.rfind('\\')) {
            key.resize(at);
            all.insert(key);
        }
        all.insert("");
    }
    return Lines(all.begin(), all.end());
}

// Deletes the parent of the root in both hives, seeds the machine lines plus a user-wide current
// version R15.0, and proves the seeding with a dump. Scenarios that call this start from a known
// state. The others work on whatever the previous scenario left.
bool ResetRegistry(const Lines& machine, const std::set<std::string>& volatileKeys = {}) {
    DeleteTree(HKEY_LOCAL_MACHINE, "SOFTWARE\\Autodesk");
    DeleteTree(HKEY_CURRENT_USER, "SOFTWARE\\Autodesk");
    // The user hive is only seeded. Only the machine tree is dumped and compared.
    return Check(Seed(HKEY_LOCAL_MACHINE, machine, volatileKeys) &&
                     Seed(HKEY_CURRENT_USER, {"|CurVer|SZ|R15.0"}),
                 "seeding the registry") &&
           CheckRegistry(DumpMachine(), WithParentKeys(machine), "seeded registry");
}

// What registering the add-in writes below a product key, written out by hand for each release.
Lines Registration(const std::string& release, const std::string& product, const std::string& folder) {
    // p is the product key relative to the root. apps is the add-in's entry under the AutodeskApps
    // key and application its entry under Applications.
    const std::string p = release + "\\" + product;
    const std::string apps = p + "\\AutodeskApps\\ZTMorvek";
    const std::string application = p + "\\Applications\\ZTMorvek";
    // R16.0 gets only the Applications entry. Its LOADER names the R16 build directly, and it has
    // a DESCRIPTION and a Groups key.
    if (release == "R16.0") {
        return {application,
                application + "|DESCRIPTION|SZ|ZTMorvek",
                application + "|LOADCTRLS|DWORD|2",
                application + "|LOADER|SZ|" + folder + "ZTMorvekR16.arx",
                application + "\\Commands",
                application + "\\Groups",
                application + "\\Groups|ZTZT_APP|SZ|ZTZT_APP"};
    }
    // Older releases get both entries. The loader module is under the apps entry, and the
    // Applications entry points back to it through REGPATH, a full path from the machine hive.
    // folder ends in a backslash, so the module path is folder plus file name.
    Lines lines = {
        apps,
        apps + "\\Commands",
        apps + "\\Loader",
        apps + "\\Loader|MODULE|SZ|" + folder + (release == "R14.0" ? "ZTMorvekR14.arx" : "ZTMorvek.arx"),
        apps + "\\Name",
        apps + "\\Name|ZTMorvek|SZ|ZTMorvek",
        application,
        application + "|LOADCTRLS|DWORD|2",
        application + "|REGPATH|SZ|\\\\HKEY_LOCAL_MACHINE\\" + std::string(kRoot) + "\\" + apps};
    // Only R15.0 also gets the Groups key.
    if (release == "R15.0") {
        lines.push_back(apps + "\\Groups");
        lines.push_back(apps + "\\Groups|ZTZT_APP|SZ|ZTZT_APP");
    }
    return lines;
}

// Builds the expected dump once registrations are added to a fixture. WithParentKeys adds the
// ancestor keys and merges keys the fixture already had, such as a product's Applications key.
Lines Plus(Lines base, const std::vector<Lines>& additions) {
    for (const Lines& lines : additions) {
        base.insert(base.end(), lines.begin(), lines.end());
    }
    return WithParentKeys(base);
}

// ---------------------------------------------------------------------------------------------
// Windows of another process

std::string ClassName(HWND window) {
    wchar_t name[64];
    const int length = GetClassNameW(window, name, 64);
    // GetClassNameW returns 0 on failure, which gives an empty name that matches no class compared
    // against.
    return Narrow(std::wstring_view(name, static_cast<std::size_t>(std::max(length, 0))));
}

std::string Text(HWND window) {
    wchar_t text[1024];
    DWORD_PTR length = 0;
    // WM_GETTEXT is marshalled across processes by the system, so a local buffer works. The
    // timeout and SMTO_ABORTIFHUNG make a hung program fail a check instead of blocking the
    // driver. Texts longer than the buffer are cut.
    if (SendMessageTimeoutW(window, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 5000,
                            &length) == 0) {
        return "<no answer>";
    }
    // length is the character count without the null, as the message returns it.
    return Narrow(std::wstring_view(text, length));
}

// Collects the visible top-level windows of the dialog class "#32770" in EnumWindows order.
// processId 0 takes windows of any process; the stub scenario uses this because it does not know
// which process was started.
std::vector<HWND> TopLevelDialogs(DWORD processId) {
    struct Search {
        DWORD processId;
        std::vector<HWND> found;
    } search{processId, {}};
    EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
            // data carries the search state through the LPARAM of EnumWindows. Returning TRUE
            // keeps the enumeration going.
            auto* s = reinterpret_cast<Search*>(data);
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            if ((s->processId == 0 || owner == s->processId) && IsWindowVisible(window) &&
                ClassName(window) == "#32770") {
                s->found.push_back(window);
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Polls every 50 ms until find returns a window or the time is up. find is called at least once,
// even with a zero timeout. The result is null on timeout.
HWND WaitFor(const std::function<HWND()>& find, DWORD timeoutMs = kWindowTimeoutMs) {
    const ULONGLONG end = GetTickCount64() + timeoutMs;
    do {
        if (HWND window = find()) {
            return window;
        }
        Sleep(50);
    } while (GetTickCount64() < end);
    return nullptr;
}

bool WaitUntil(const std::function<bool()>& condition, DWORD timeoutMs = 5000) {
    // Adapts a condition to WaitFor with a non-null dummy handle that is never used as a window.
    return WaitFor([&]() { return condition() ? reinterpret_cast<HWND>(1) : nullptr; }, timeoutMs) != nullptr;
}

HWND FindMessageBox(DWORD processId) {
    for (HWND window : TopLevelDialogs(processId)) {
        // A message box has the static text control kMessageTextId. Requiring that control 1001 is
        // absent keeps the setup dialog, whose tab control has that id, out of the match.
        if (GetDlgItem(window, kMessageTextId) != nullptr && GetDlgItem(window, 1001) == nullptr) {
            return window;
        }
    }
    return nullptr;
}

HWND FindSetupDialog(DWORD processId) {
    for (HWND window : TopLevelDialogs(processId)) {
        // The setup dialog is the one whose control 1001 is a tab control.
        if (GetDlgItem(window, 1001) != nullptr && ClassName(GetDlgItem(window, 1001)) == "SysTabControl32") {
            return window;
        }
    }
    return nullptr;
}

struct MessageBoxSeen {
    // shown stays false when no box appeared, so ExpectMessage does not compare texts that were
    // never read.
    bool shown = false;
    std::string caption;
    std::string text;
};

// Reads the message box the program shows next and dismisses it with its OK button.
MessageBoxSeen AnswerMessageBox(DWORD processId) {
    MessageBoxSeen seen;
    // The box is looked up again on every poll, so it is found whenever the program shows it
    // within the timeout.
    const HWND box = WaitFor([&]() { return FindMessageBox(processId); });
    if (!Check(box != nullptr, "a message box appears")) {
        return seen;
    }
    seen.shown = true;
    seen.caption = Text(box);
    seen.text = Text(GetDlgItem(box, kMessageTextId));
    // Posted, not sent, so the driver does not wait inside the program's message box loop.
    PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    // A destroyed box and a box that is only hidden both count as closed.
    Check(WaitUntil([&]() { return !IsWindow(box) || !IsWindowVisible(box); }),
          "the message box closes on OK");
    return seen;
}

// Remote memory in the setup program, for the tab control's messages that carry pointers.
class RemoteBuffer {
public:
    // Commits read-write memory in the other process and frees it on destruction. address() is
    // null when the allocation failed, and the destructor then does nothing. Copying is deleted so
    // the memory is released only once.
    RemoteBuffer(HANDLE process, std::size_t size) : process_(process) {
        address_ = VirtualAllocEx(process, nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    }
    RemoteBuffer(const RemoteBuffer&) = delete;
    RemoteBuffer& operator=(const RemoteBuffer&) = delete;
    ~RemoteBuffer() {
        if (address_ != nullptr) {
            VirtualFreeEx(process_, address_, 0, MEM_RELEASE);
        }
    }
    void* address() const { return address_; }

private:
    // Not owned: the handle must stay open for as long as the buffer lives.
    HANDLE process_;
    void* address_;
};

// TCM_GETITEMW carries a pointer that the tab control uses in its own process. So the item and its
// text buffer share one remote block: TCITEMW first, then 256 wide characters. For each tab the
// item is written there, the message fills in the text inside that block, and the text is read
// back. A tab where a step fails is listed as "<unreadable>", so the count still matches.
Lines TabLabels(HANDLE process, HWND tab) {
    Lines labels;
    const auto count = SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0);
    RemoteBuffer remote(process, sizeof(TCITEMW) + 256 * sizeof(wchar_t));
    if (!Check(remote.address() != nullptr, "memory in the setup program for reading tab labels")) {
        return labels;
    }
    auto* remoteItem = static_cast<BYTE*>(remote.address());
    auto* remoteText = reinterpret_cast<wchar_t*>(remoteItem + sizeof(TCITEMW));
    for (LRESULT i = 0; i < count; ++i) {
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        // pszText must be the remote address, since the control writes the label in its own
        // process.
        item.pszText = remoteText;
        item.cchTextMax = 256;
        wchar_t text[256] = {};
        SIZE_T moved = 0;
        if (!WriteProcessMemory(process, remoteItem, &item, sizeof(item), &moved) ||
            !SendMessageW(tab, TCM_GETITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(remoteItem)) ||
            !ReadProcessMemory(process, remoteText, text, sizeof(text), &moved)) {
            labels.push_back("<unreadable>");
            continue;
        }
        // Ends the text with a null even when the label filled the whole buffer.
        text[255] = L'\0';
        labels.push_back(Narrow(text));
    }
    return labels;
}

struct ListState {
    Lines items;
    Lines selected;
};

// List box text messages are marshalled by the system, so a local buffer works. Each item's text
// and its selection state are read in list order, so selected keeps that order too.
ListState ReadList(HWND list) {
    ListState state;
    const auto count = SendMessageW(list, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        const auto length = SendMessageW(list, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
        // One extra character holds the terminating null. A negative length (LB_ERR) is treated as
        // empty.
        std::wstring text(static_cast<std::size_t>(std::max<LRESULT>(length, 0)) + 1, L'\0');
        SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text.data()));
        text.resize(wcsnlen(text.c_str(), text.size()));
        state.items.push_back(Narrow(text));
        if (SendMessageW(list, LB_GETSEL, static_cast<WPARAM>(i), 0) > 0) {
            state.selected.push_back(state.items.back());
        }
    }
    return state;
}

// The setup program's dialog as the driver sees it.
struct SetupWindow {
    DWORD processId = 0;
    // process is used for remote memory and is not closed by this struct. OpenSetup takes it from
    // started, and the stub scenario opens it itself.
    HANDLE process = nullptr;
    HWND dialog = nullptr;
    HWND tab = nullptr;
    // Page by release name as its explanation shows it ("AutoCAD R14", ...).
    std::vector<std::pair<std::string, HWND>> pages;

    // Returns null for a release that no page was recognised as. GetDlgItem on a null page then
    // gives a null list, and the reads on it find no items.
    HWND Page(const std::string& release) const {
        for (const auto& [name, page] : pages) {
            if (name == release) {
                return page;
            }
        }
        return nullptr;
    }
    // Each page's list is control 1002.
    HWND List(const std::string& release) const { return GetDlgItem(Page(release), 1002); }
    bool OkEnabled() const { return IsWindowEnabled(GetDlgItem(dialog, IDOK)) != FALSE; }
    // Names of the pages currently visible, in the order Attach found them.
    Lines VisiblePages() const {
        Lines visible;
        for (const auto& [name, page] : pages) {
            if (IsWindowVisible(page)) {
                visible.push_back(name);
            }
        }
        return visible;
    }
};

// These names are matched in the page explanations. When more than one matches, the last match in
// this order wins.
constexpr const char* kReleaseNames[] = {"AutoCAD R14", "AutoCAD 2000/2000i/2002", "AutoCAD 2004"};

// Finds the dialog. It then treats each child dialog as a page and names it after the release
// whose name appears in its explanation (control 1003). It also checks each page's texts for the
// add-in's name and for any % placeholder left unexpanded, and checks the list label. It returns
// false only when the dialog never appears. An unrecognised page is kept under a marker name, so
// it shows up in later checks.
bool Attach(SetupWindow& setup) {
    setup.dialog = WaitFor([&]() { return FindSetupDialog(setup.processId); });
    if (!Check(setup.dialog != nullptr, "the setup dialog appears")) {
        return false;
    }
    setup.tab = GetDlgItem(setup.dialog, 1001);
    for (HWND child = GetWindow(setup.dialog, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
        if (ClassName(child) != "#32770") {
            continue;
        }
        const std::string explanation = Text(GetDlgItem(child, 1003));
        std::string release = "<unknown page: " + explanation + ">";
        for (const char* name : kReleaseNames) {
            // The name must be followed by a space, so a name does not match inside a longer word
            // that starts with it.
            if (explanation.find(std::string(name) + " ") != std::string::npos) {
                release = name;
            }
        }
        setup.pages.emplace_back(release, child);
        Check(explanation.find("ZTMorvek") != std::string::npos && explanation.find('%') == std::string::npos,
              "page text is expanded: " + Quote(explanation));
        const std::string instruction = Text(GetDlgItem(child, 1004));
        Check(instruction.find("ZTMorvek") != std::string::npos && instruction.find('%') == std::string::npos,
              "page text is expanded: " + Quote(instruction));
        CheckEqual(Text(GetDlgItem(child, 1005)), "설정할 AutoCAD 선택 :", "list label");
    }
    return true;
}

// A user's click on a list item: the list toggles it and tells its page.
bool ClickItem(const SetupWindow& setup, const std::string& release, const std::string& item) {
    // Clicks the middle of the item's row, computed from its index relative to the top visible
    // item. With height 16, top 0 and index 2 the click lands at x 8, y 2*16 + 8 = 40. The check
    // passes only once the item's selection has flipped, which shows the list handled the click.
    const HWND list = setup.List(release);
    const ListState before = ReadList(list);
    const auto found = std::find(before.items.begin(), before.items.end(), item);
    if (!Check(found != before.items.end(), release + " lists " + Quote(item))) {
        return false;
    }
    const auto index = static_cast<int>(found - before.items.begin());
    const bool wasSelected = SendMessageW(list, LB_GETSEL, static_cast<WPARAM>(index), 0) > 0;
    const auto height = static_cast<int>(SendMessageW(list, LB_GETITEMHEIGHT, static_cast<WPARAM>(index), 0));
    const auto top = static_cast<int>(SendMessageW(list, LB_GETTOPINDEX, 0, 0));
    const LPARAM point = MAKELPARAM(8, (index - top) * height + height / 2);
    // Real mouse messages make the list run its own click handling and notify its page, as a
    // user's click does. LB_SETSEL would change the selection without that notification.
    PostMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, point);
    PostMessageW(list, WM_LBUTTONUP, 0, point);
    return Check(WaitUntil([&]() {
                     return (SendMessageW(list, LB_GETSEL, static_cast<WPARAM>(index), 0) > 0) != wasSelected;
                 }),
                 "clicking " + Quote(item) + " toggles it");
}

// Moves to the tab with the arrow keys, as a user does once the tab control has the focus.
bool SelectTab(const SetupWindow& setup, int index) {
    // Each pass presses one arrow key toward the target and waits for the selection to move. Four
    // passes cover the three tabs. The final check reports a tab that was never reached.
    for (int guard = 0; guard < 4; ++guard) {
        const auto current = static_cast<int>(SendMessageW(setup.tab, TCM_GETCURSEL, 0, 0));
        if (current == index) {
            return true;
        }
        const WPARAM key = index < current ? VK_LEFT : VK_RIGHT;
        PostMessageW(setup.tab, WM_KEYDOWN, key, 1);
        PostMessageW(setup.tab, WM_KEYUP, key, 0xC0000001);
        // Waits for any change. The next pass measures again, so a step past the target is
        // corrected.
        WaitUntil([&]() { return SendMessageW(setup.tab, TCM_GETCURSEL, 0, 0) != current; });
    }
    return Check(SendMessageW(setup.tab, TCM_GETCURSEL, 0, 0) == index,
                 "tab " + std::to_string(index) + " selected");
}

// ---------------------------------------------------------------------------------------------
// Screenshots of a window, as 24-bit BMP files (written whole, then renamed into place).

void SaveScreenshot(HWND window, const std::string& path) {
    // Brings the window forward and repaints it, then copies its rectangle from the screen, so
    // anything lying over it is captured too. The pause leaves time for the repaint to appear.
    SetForegroundWindow(window);
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_FRAME);
    Sleep(700);
    RECT rect;
    GetWindowRect(window, &rect);
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    // A positive height gives a bottom-up DIB, the row order a BMP file stores, so bits can be
    // written out as they are.
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY);
    GdiFlush();
    // Rows are padded to four bytes: a width of 101 pixels gives 303 bytes, padded to 304.
    const DWORD stride = (static_cast<DWORD>(width) * 3 + 3) & ~3u;
    const DWORD imageSize = stride * static_cast<DWORD>(height);
    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42;
    // The pixels follow the two headers directly; at 24 bits there is no color table.
    file.bfOffBits = sizeof(file) + sizeof(info.bmiHeader);
    file.bfSize = file.bfOffBits + imageSize;
    const std::wstring temporary = Widen(path + ".tmp");
    bool written = false;
    // The image goes to a .tmp file first and is moved over the target only when every write and
    // the close succeeded, so a partial file never takes the final name.
    if (FILE* out = _wfopen(temporary.c_str(), L"wb")) {
        written = std::fwrite(&file, sizeof(file), 1, out) == 1 &&
                  std::fwrite(&info.bmiHeader, sizeof(info.bmiHeader), 1, out) == 1 &&
                  std::fwrite(bits, imageSize, 1, out) == 1;
        written = std::fclose(out) == 0 && written;
    }
    // The GDI objects are released before the check, whatever the outcome.
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    Check(written && MoveFileExW(temporary.c_str(), Widen(path).c_str(), MOVEFILE_REPLACE_EXISTING),
          "screenshot written to " + path);
}

// ---------------------------------------------------------------------------------------------
// Programs and folders

struct Folders {
    // Every folder path ends in a backslash (AsFolder and wmain add it), so file names are
    // appended directly.
    std::string programs;
    std::string work;
    std::string screenshots;
    std::string setupA;     // everything: programs, description library, builds
    std::string setupB;     // the same in another folder
    std::string noLibrary;  // no ZTARX.DLL
    std::string noBuilds;   // no add-in builds
};

// Copies from+name to to+name and overwrites an existing file.
bool CopyInto(const std::string& from, const std::string& to, const std::string& name) {
    return Check(CopyFileW(Widen(from + name).c_str(), Widen(to + name).c_str(), FALSE) != FALSE,
                 "copying " + name + " to " + to);
}

// Creates an empty file, or truncates an existing one. Only the file's existence matters here.
bool MakeFile(const std::string& path) {
    HANDLE file = CreateFileW(Widen(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return Check(false, "creating " + path);
    }
    CloseHandle(file);
    return true;
}

// Every folder gets both programs. library and builds choose the two things that the failure
// scenarios leave out. The library and build steps put ok last, so they still run, and report,
// after an earlier failure.
bool PrepareFolder(const Folders& folders, const std::string& folder, bool library, bool builds) {
    // An existing folder is kept and its files are overwritten.
    CreateDirectoryW(Widen(folder).c_str(), nullptr);
    bool ok = CopyInto(folders.programs, folder, "ZTSetup.exe") &&
              CopyInto(folders.programs, folder, "uninstall.exe");
    if (library) {
        ok = CopyInto(folders.programs, folder, "ZTARX.DLL") && ok;
    }
    if (builds) {
        // Stand-ins for the add-in builds: the setup program only checks that they are there.
        for (const char* name : {"ZTMorvekR14.arx", "ZTMorvek.arx", "ZTMorvekR16.arx"}) {
            ok = MakeFile(folder + name) && ok;
        }
    }
    return ok;
}

struct Started {
    // ok tells whether info holds handles that Close must release.
    PROCESS_INFORMATION info{};
    bool ok = false;
};

Started Start(const std::string& folder, const std::string& program, const std::string& arguments) {
    Started started;
    // The command line repeats the quoted program path as its first argument. CreateProcessW may
    // write to its command line, hence a local wide string passed through data().
    std::wstring commandLine =
        Widen("\"" + folder + program + "\"" + (arguments.empty() ? "" : " " + arguments));
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    // The program runs with its own folder as the working directory.
    started.ok =
        Check(CreateProcessW(Widen(folder + program).c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0,
                             nullptr, Widen(folder).c_str(), &startup, &started.info) != FALSE,
              "starting " + folder + program);
    return started;
}

// Waits for the program to end by itself; ends it when it does not, as a failure.
bool WaitForExit(HANDLE process, const std::string& what, DWORD* exitCode = nullptr) {
    // The program gets ten seconds to end. One that does not is terminated with code 99 and the
    // wait reported as failed, so its windows do not linger into later scenarios.
    if (!Check(WaitForSingleObject(process, 10000) == WAIT_OBJECT_0, what + " ends")) {
        TerminateProcess(process, 99);
        WaitForSingleObject(process, 5000);
        return false;
    }
    if (exitCode != nullptr) {
        GetExitCodeProcess(process, exitCode);
    }
    return true;
}

// Does nothing when the start failed, so every path of a scenario can call it.
void Close(Started& started) {
    if (started.ok) {
        CloseHandle(started.info.hThread);
        CloseHandle(started.info.hProcess);
    }
}

// Starts the setup program and finds its dialog.
bool OpenSetup(const std::string& folder, const std::string& arguments, Started& started,
               SetupWindow& setup) {
    started = Start(folder, "ZTSetup.exe", arguments);
    if (!started.ok) {
        return false;
    }
    // The process handle stays owned by started, and Close releases it.
    setup.processId = started.info.dwProcessId;
    setup.process = started.info.hProcess;
    return Attach(setup);
}

const std::string kInstallTitle = "AutoCAD 용 ZTMorvek 설정";
const std::string kRemoveTitle = "AutoCAD 용 ZTMorvek 설정해제";
// The tab labels are shorter than the release names that the pages and their lists are keyed by.
const Lines kTabs = {"ACAD R14", "ACAD 2000/2000i/2002", "ACAD 2004"};
const std::string kR14 = "AutoCAD R14";
const std::string kR15 = "AutoCAD 2000/2000i/2002";
const std::string kR16 = "AutoCAD 2004";

// Presses OK (posted: the program answers in a message box before OK returns) and reads the box.
MessageBoxSeen PressOk(const SetupWindow& setup) {
    // The click's notification may still be on its way through the page to the dialog.
    Check(WaitUntil([&]() { return setup.OkEnabled(); }), "OK is enabled before it is pressed");
    // lParam carries the OK button's handle, as a real button's notification does.
    PostMessageW(setup.dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(setup.dialog, IDOK)));
    return AnswerMessageBox(setup.processId);
}

// Compares only when a box was seen. AnswerMessageBox has already counted a missing box as a
// failure.
void ExpectMessage(const MessageBoxSeen& seen, const std::string& caption, const std::string& text) {
    if (seen.shown) {
        CheckEqual(seen.text, text, "message");
        CheckEqual(seen.caption, caption, "message caption");
    }
}

// ---------------------------------------------------------------------------------------------
// Scenarios

const std::string kDoneInstall = "AutoCAD 용 ZTMorvek 설정이 완료 되었습니다.";
const std::string kDoneRemove = "AutoCAD 용 ZTMorvek 설정해제가 완료 되었습니다.";
const std::string kRegistryFailed =
    "AutoCAD 레지스트리를 수정할 수 없습니다. 선택된 AutoCAD 가 이 기능을 지원하지 않거나, 잘못된 값을 "
    "가지고 "
    "있습니다. AutoCAD 를 재설치하신 후 다시 시도하여 주십시오.";
const std::string kMissingFiles =
    "설정에 필요한 DLL을 찾을 수 없습니다. 프로그램을 다시 설치하신 후 실행하여 주십시오.";
const std::string kNoAutoCad =
    "설정하기 이전에 지원되는 AutoCAD 가 먼저 설치되어 있어야 합니다. 지원되는 AutoCAD 를 먼저 설치하신 후 "
    "다시 "
    "시도하여 주십시오.";

// The product that R15.0's CurVer names (ACAD-3:412). The fixture stores its location as
// EXPAND_SZ, "%SystemDrive%\\ACAD2002", and it is listed expanded to C:.
const std::string kR15Current = "C:\\ACAD2002 {ACAD-3:412}";

// Install mode with three usable releases: what the dialog offers, how it follows the user's
// choices, and the registrations OK writes.
void InstallThreeReleases(const Folders& folders) {
    // Starts from the fixture. The next three scenarios depend on the registrations this one
    // leaves.
    if (!ResetRegistry(kMachineFixture, kVolatileKeys)) {
        return;
    }
    // What the driver and the program see is the 32-bit view, kept apart from the 64-bit one.
    HKEY view;
    // Opening the 64-bit view's Wow6432Node path shows that the seeded keys went to the redirected
    // 32-bit location.
    if (Check(RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Wow6432Node\\Autodesk\\AutoCAD", 0,
                            KEY_READ | KEY_WOW64_64KEY, &view) == ERROR_SUCCESS,
              "the products are in the 32-bit view of the registry")) {
        RegCloseKey(view);
    }
    Started started;
    SetupWindow setup;
    if (!OpenSetup(folders.setupA, "", started, setup)) {
        Close(started);
        return;
    }
    CheckEqual(Text(setup.dialog), kInstallTitle, "title");
    CheckEqual(Text(GetDlgItem(setup.dialog, IDOK)), "설  정(&I)", "OK button");
    CheckEqual(Text(GetDlgItem(setup.dialog, IDCANCEL)), "취소", "Cancel button");
    CheckEqual(TabLabels(setup.process, setup.tab), kTabs, "tabs");
    // The user last ran the 2000 family: its tab is selected and its current product ticked.
    Check(SendMessageW(setup.tab, TCM_GETCURSEL, 0, 0) == 1, "the current release's tab is selected");
    // Only the page of the selected tab is visible.
    CheckEqual(setup.VisiblePages(), {kR15}, "visible pages");
    const ListState r14 = ReadList(setup.List(kR14));
    const ListState r15 = ReadList(setup.List(kR15));
    const ListState r16 = ReadList(setup.List(kR16));
    // R14.0's ACAD-2:409 has no AcadLocation and is not listed. Neither is R15.0's ACAD-4:412,
    // whose location is empty.
    CheckEqual(r14.items, {"C:\\ACADR14 {ACAD-1:409}"}, "R14 products");
    // The 2000 products are expected in ascending text order, not in key order. ACAD-5:409 is
    // listed even though it has no Applications key.
    CheckEqual(r15.items,
               {"C:\\ACAD2000i {ACAD-5:409}", kR15Current, "C:\\Program Files\\ACAD2000 {ACAD-1:409}"},
               "2000 products");
    CheckEqual(r16.items,
               {"C:\\ACAD2004 {ACAD-201:409}", "C:\\ACAD2004 Korean {ACAD-201:412}",
                "C:\\ACAD2004 LT {ACAD-202:412}"},
               "2004 products");
    CheckEqual(r14.selected, {}, "R14 selection");
    CheckEqual(r15.selected, {kR15Current}, "2000 selection");
    CheckEqual(r16.selected, {}, "2004 selection");
    Check(setup.OkEnabled(), "OK is enabled with the current product ticked");
    if (!folders.screenshots.empty()) {
        SaveScreenshot(setup.dialog, folders.screenshots + "setup-install.bmp");
    }

    // OK follows the selections of all pages.
    ClickItem(setup, kR15, kR15Current);
    Check(WaitUntil([&]() { return !setup.OkEnabled(); }), "OK is disabled with nothing ticked");
    ClickItem(setup, kR15, kR15Current);
    Check(WaitUntil([&]() { return setup.OkEnabled(); }), "OK is enabled again");

    // Moving to R14 shows only that page. A product is then ticked there, and likewise on the 2004
    // page.
    SelectTab(setup, 0);
    CheckEqual(setup.VisiblePages(), {kR14}, "visible pages after moving to the R14 tab");
    ClickItem(setup, kR14, "C:\\ACADR14 {ACAD-1:409}");
    SelectTab(setup, 2);
    CheckEqual(setup.VisiblePages(), {kR16}, "visible pages after moving to the 2004 tab");
    ClickItem(setup, kR16, "C:\\ACAD2004 {ACAD-201:409}");

    // One product is ticked on each of the three pages, and each gets its registration below.
    ExpectMessage(PressOk(setup), kInstallTitle, kDoneInstall);
    DWORD exitCode = 99;
    if (WaitForExit(started.info.hProcess, "the setup program", &exitCode)) {
        Check(exitCode == 0, "exit code 0 after setting up, not " + std::to_string(exitCode));
    }
    const std::string folder = folders.setupA;
    CheckRegistry(DumpMachine(),
                  Plus(kMachineFixture, {Registration("R14.0", "ACAD-1:409", folder),
                                         Registration("R15.0", "ACAD-3:412", folder),
                                         Registration("R16.0", "ACAD-201:409", folder)}),
                  "registry after setting up");
    Close(started);
}

// A second run from another folder replaces the registration: one registration, new values.
void InstallAgainFromAnotherFolder(const Folders& folders) {
    // Uses the registry the previous scenario left. Only the preselected 2000 product is ticked
    // here, so only its registration moves to setupB; the other two keep setupA's paths.
    Started started;
    SetupWindow setup;
    if (!OpenSetup(folders.setupB, "", started, setup)) {
        Close(started);
        return;
    }
    ExpectMessage(PressOk(setup), kInstallTitle, kDoneInstall);
    WaitForExit(started.info.hProcess, "the setup program");
    CheckRegistry(DumpMachine(),
                  Plus(kMachineFixture, {Registration("R14.0", "ACAD-1:409", folders.setupA),
                                         Registration("R15.0", "ACAD-3:412", folders.setupB),
                                         Registration("R16.0", "ACAD-201:409", folders.setupA)}),
                  "registry after setting up again");
    Close(started);
}

// The uninstall stub starts the setup program in removal mode, which removes what it is told to
// and succeeds for a product that was never registered.
void RemoveThroughTheUninstallStub(const Folders& folders) {
    // The stub is started from setupA with no arguments and is expected to end by itself.
    Started stub = Start(folders.setupA, "uninstall.exe", "");
    if (!stub.ok) {
        return;
    }
    DWORD stubResult = 0;
    if (WaitForExit(stub.info.hProcess, "the uninstall stub", &stubResult)) {
        // The stub's own exit code is its report, and it must be above 31.
        Check(stubResult > 31,
              "the stub reports that the setup program started: " + std::to_string(stubResult));
    }
    Close(stub);

    SetupWindow setup;
    // The stub does not say which process it started: find the dialog by its title.
    setup.dialog = WaitFor([&]() -> HWND {
        // The process is unknown, so dialogs of every process are searched.
        for (HWND window : TopLevelDialogs(0)) {
            if (Text(window) == kRemoveTitle) {
                return window;
            }
        }
        return nullptr;
    });
    if (!Check(setup.dialog != nullptr, "the stub opens the setup dialog in removal mode")) {
        return;
    }
    GetWindowThreadProcessId(setup.dialog, &setup.processId);
    // There is no CreateProcess handle for a program that the stub started, so one is opened here
    // for remote memory and for the wait. It is closed after that wait.
    setup.process = OpenProcess(PROCESS_ALL_ACCESS, FALSE, setup.processId);
    if (!Check(setup.process != nullptr, "opening the setup program") || !Attach(setup)) {
        return;
    }
    wchar_t image[MAX_PATH];
    DWORD imageLength = MAX_PATH;
    // Shows that the stub started the program beside itself in setupA, not the copy in setupB.
    if (QueryFullProcessImageNameW(setup.process, 0, image, &imageLength)) {
        CheckEqual(Narrow(std::wstring_view(image, imageLength)), folders.setupA + "ZTSetup.exe",
                   "the program the stub started");
    }
    CheckEqual(Text(GetDlgItem(setup.dialog, IDOK)), "설정해제(&U)", "OK button in removal mode");
    if (!folders.screenshots.empty()) {
        SaveScreenshot(setup.dialog, folders.screenshots + "setup-remove.bmp");
    }
    // Along with the preselected 2000 product, R14 and the never registered Korean 2004 product
    // are ticked. The expected registry keeps only ACAD-201:409's registration.
    SelectTab(setup, 0);
    ClickItem(setup, kR14, "C:\\ACADR14 {ACAD-1:409}");
    SelectTab(setup, 2);
    ClickItem(setup, kR16, "C:\\ACAD2004 Korean {ACAD-201:412}");
    ExpectMessage(PressOk(setup), kRemoveTitle, kDoneRemove);
    WaitForExit(setup.process, "the setup program");
    CloseHandle(setup.process);
    CheckRegistry(DumpMachine(),
                  Plus(kMachineFixture, {Registration("R16.0", "ACAD-201:409", folders.setupA)}),
                  "registry after removing");
}

// "/u" in any case: removing the rest, and again what is already gone, leaves the fixture.
void RemoveTheRestWithLowerCaseSwitch(const Folders& folders) {
    Started started;
    SetupWindow setup;
    // The switch is given in lower case and still selects removal mode.
    if (!OpenSetup(folders.setupA, "/u", started, setup)) {
        Close(started);
        return;
    }
    CheckEqual(Text(setup.dialog), kRemoveTitle, "title with /u");
    SelectTab(setup, 2);
    // Ticks the last registered product and the Korean product, which has no registration. The
    // preselected 2000 product has nothing left to remove.
    ClickItem(setup, kR16, "C:\\ACAD2004 {ACAD-201:409}");
    ClickItem(setup, kR16, "C:\\ACAD2004 Korean {ACAD-201:412}");
    ExpectMessage(PressOk(setup), kRemoveTitle, kDoneRemove);
    WaitForExit(started.info.hProcess, "the setup program");
    CheckRegistry(DumpMachine(), WithParentKeys(kMachineFixture), "registry after removing everything");
    Close(started);
}

// A product without its Applications key: message 57, the dialog stays open, what was done
// before stays, nothing after it is done.
void FailureStopsAtTheFirstProduct(const Folders& folders) {
    if (!ResetRegistry(kMachineFixture, kVolatileKeys)) {
        return;
    }
    Started started;
    SetupWindow setup;
    if (!OpenSetup(folders.setupA, "", started, setup)) {
        Close(started);
        return;
    }
    // ACAD-5:409 comes first in the 2000 list, ahead of the preselected ACAD-3:412, and it has no
    // Applications key. The expected registry holds only R14's registration, so the products after
    // the failing one are not set up.
    ClickItem(setup, kR15, "C:\\ACAD2000i {ACAD-5:409}");
    SelectTab(setup, 0);
    ClickItem(setup, kR14, "C:\\ACADR14 {ACAD-1:409}");
    SelectTab(setup, 2);
    ClickItem(setup, kR16, "C:\\ACAD2004 {ACAD-201:409}");
    ExpectMessage(PressOk(setup), kInstallTitle, kRegistryFailed);
    Check(IsWindow(setup.dialog) && IsWindowVisible(setup.dialog), "the dialog stays open after a failure");
    CheckRegistry(DumpMachine(), Plus(kMachineFixture, {Registration("R14.0", "ACAD-1:409", folders.setupA)}),
                  "registry after a failure");
    // Cancel is posted once the failure has been answered, and exit code 1 is expected.
    PostMessageW(setup.dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    DWORD exitCode = 0;
    if (WaitForExit(started.info.hProcess, "the setup program after Cancel", &exitCode)) {
        Check(exitCode == 1, "exit code 1 after Cancel, not " + std::to_string(exitCode));
    }
    Close(started);
}

// Every write below this product fails: the user is told so (57), not that all went well.
void FailedWriteIsReported(const Folders& folders) {
    if (!ResetRegistry(kMachineFixture, kVolatileKeys)) {
        return;
    }
    Started started;
    SetupWindow setup;
    if (!OpenSetup(folders.setupA, "", started, setup)) {
        Close(started);
        return;
    }
    // Unticks the preselected product, so only the 2004 LT product, whose Applications key is
    // volatile, is set up. The registry is then expected to be unchanged.
    ClickItem(setup, kR15, kR15Current);
    SelectTab(setup, 2);
    ClickItem(setup, kR16, "C:\\ACAD2004 LT {ACAD-202:412}");
    ExpectMessage(PressOk(setup), kInstallTitle, kRegistryFailed);
    CheckRegistry(DumpMachine(), WithParentKeys(kMachineFixture), "registry after failed writes");
    PostMessageW(setup.dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    WaitForExit(started.info.hProcess, "the setup program after Cancel");
    Close(started);
}

// The program shows one message before (or instead of) its dialog, then ends.
void MessageInsteadOfDialog(const std::string& folder, const std::string& caption, const std::string& text) {
    // After the box is answered, any setup dialog from this process fails the check. The registry
    // is compared with the fixture the caller seeded.
    Started started = Start(folder, "ZTSetup.exe", "");
    if (!started.ok) {
        return;
    }
    const MessageBoxSeen seen = AnswerMessageBox(started.info.dwProcessId);
    ExpectMessage(seen, caption, text);
    Check(FindSetupDialog(started.info.dwProcessId) == nullptr, "no setup dialog is shown");
    DWORD exitCode = 0;
    if (WaitForExit(started.info.hProcess, "the setup program", &exitCode)) {
        Check(exitCode == 1, "exit code 1 when nothing could be set up, not " + std::to_string(exitCode));
    }
    Close(started);
    CheckRegistry(DumpMachine(), WithParentKeys(kMachineFixture), "registry unchanged");
}

void MissingDescriptionLibrary(const Folders& folders) {
    // Each of these scenarios reseeds the fixture first, so its final registry check has a known
    // base.
    if (ResetRegistry(kMachineFixture, kVolatileKeys)) {
        // Without the library the name is unknown and stays a placeholder in the caption.
        MessageInsteadOfDialog(folders.noLibrary, "AutoCAD 용 %AppDisplayName% 설정", kMissingFiles);
    }
}

void NoUsableRelease(const Folders& folders) {
    if (ResetRegistry(kMachineFixture, kVolatileKeys)) {
        // The library is present here, so the caption shows the expanded add-in name.
        MessageInsteadOfDialog(folders.noBuilds, kInstallTitle, kMissingFiles);
    }
}

void NoSupportedReleaseInstalled(const Folders& folders) {
    // Only a product of an older release is seeded, without the volatile key set.
    const Lines onlyOlder = {"R13.0\\ACAD-1:409|AcadLocation|SZ|C:\\ACADR13"};
    if (!ResetRegistry(onlyOlder)) {
        return;
    }
    Started started = Start(folders.setupA, "ZTSetup.exe", "");
    if (!started.ok) {
        return;
    }
    ExpectMessage(AnswerMessageBox(started.info.dwProcessId), kInstallTitle, kNoAutoCad);
    WaitForExit(started.info.hProcess, "the setup program");
    Close(started);
    CheckRegistry(DumpMachine(), WithParentKeys(onlyOlder), "registry unchanged");
}

// Adds a trailing backslash unless the path is empty or already ends in one, so "C:\\work" becomes
// "C:\\work\\". An empty path stays empty, which marks that no screenshots are wanted.
std::string AsFolder(std::string path) {
    if (!path.empty() && path.back() != '\\') {
        path += '\\';
    }
    return path;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: setup_driver.exe PROGRAMS_FOLDER WORK_FOLDER [SCREENSHOT_FOLDER]\n");
        return 2;
    }
    Folders folders;
    folders.programs = AsFolder(Narrow(argv[1]));
    folders.work = AsFolder(Narrow(argv[2]));
    // An empty screenshots folder turns the screenshots off in every scenario.
    folders.screenshots = argc > 3 ? AsFolder(Narrow(argv[3])) : "";
    folders.setupA = folders.work + "setupA\\";
    folders.setupB = folders.work + "setupB\\";
    folders.noLibrary = folders.work + "noLibrary\\";
    folders.noBuilds = folders.work + "noBuilds\\";
    CreateDirectoryW(Widen(folders.work).c_str(), nullptr);
    // All four folders must be prepared before any scenario runs, as the scenarios start programs
    // from them.
    if (!PrepareFolder(folders, folders.setupA, true, true) ||
        !PrepareFolder(folders, folders.setupB, true, true) ||
        !PrepareFolder(folders, folders.noLibrary, false, true) ||
        !PrepareFolder(folders, folders.noBuilds, true, false)) {
        std::printf("setup end-to-end: could not prepare the folders\n");
        return 1;
    }

    // The scenarios run in this order. The second to fourth build on the registry the one before
    // leaves, and the others reset it first.
    const std::pair<const char*, void (*)(const Folders&)> scenarios[] = {
        {"install on three releases", InstallThreeReleases},
        {"install again from another folder", InstallAgainFromAnotherFolder},
        {"remove through the uninstall stub", RemoveThroughTheUninstallStub},
        {"remove the rest with /u", RemoveTheRestWithLowerCaseSwitch},
        {"a failure stops at the first product", FailureStopsAtTheFirstProduct},
        {"a failed registry write is reported", FailedWriteIsReported},
        {"missing ZTARX.DLL", MissingDescriptionLibrary},
        {"no usable release", NoUsableRelease},
        {"no supported release installed", NoSupportedReleaseInstalled},
    };
    int failedScenarios = 0;
    // The Korean locale must be in effect, as on the users' machines.
    if (!Check(GetACP() == 949, "code page 949, not " + std::to_string(GetACP()))) {
        // A wrong code page counts as one failed scenario, but the scenarios still run.
        ++failedScenarios;
    }
    for (const auto& [name, run] : scenarios) {
        const int failedBefore = failedChecks;
        const ULONGLONG start = GetTickCount64();
        run(folders);
        // A scenario passes when it added no failed checks. failedChecks is shared by all
        // scenarios, so only the difference counts.
        const bool passed = failedChecks == failedBefore;
        failedScenarios += passed ? 0 : 1;
        std::printf("%s: %s (%.1f s)\n", passed ? "PASS" : "FAIL", name,
                    static_cast<double>(GetTickCount64() - start) / 1000.0);
        std::fflush(stdout);
    }
    // total counts the scenarios only; a failed code page check can make failedScenarios exceed it
    // by one.
    const int total = static_cast<int>(std::size(scenarios));
    if (failedScenarios == 0) {
        std::printf("setup end-to-end: all %d scenarios passed\n", total);
        return 0;
    }
    std::printf("setup end-to-end: %d of %d scenarios failed\n", failedScenarios, total);
    return 1;
}
