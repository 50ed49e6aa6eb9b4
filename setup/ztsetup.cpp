// ZTSetup: registers the add-in with the CAD products the user ticks, one tab per release, or
// removes those registrations when started with /U. The decisions live in setup/core; this file
// only shows them and carries the user's choices back.
// windows.h first: the other Windows headers build on it.
#include <windows.h>

#include <commctrl.h>

#include <iterator>
#include <string>
#include <vector>

#include "setup/core/releases.h"
#include "setup/core/texts.h"
#include "setup/resource.h"
#include "setup/win32/text.h"
#include "setup/win32/win32_registry.h"

namespace ztsetup {
namespace {

// Sent by a page to the main dialog when its list selection changed.
constexpr UINT kSelectionChanged = WM_APP + 1;

// Page templates, in the order of kReleases.
constexpr int kPageTemplates[] = {IDD_PAGE_R14, IDD_PAGE_2000, IDD_PAGE_2004};
// AddPage indexes kPageTemplates by a release's position in kReleases, so this keeps one template
// per release at compile time instead of an out-of-range read at run time.
static_assert(std::size(kPageTemplates) == kReleases.size());

// One tab: its child dialog, the release it offers and the products listed; each list row stores
// its product's index here as item data, so a selected row maps back to products.
struct Page {
    HWND window = nullptr;
    const Release* release = nullptr;
    std::vector<ProductItem> products;
};

// State shared by both dialog procedures; Run owns it on its stack for the whole modal loop,
// SetupDialogProc stores its address in DWLP_USER and sets dialog on WM_INITDIALOG, and InitDialog
// fills pages.
struct SetupApp {
    HINSTANCE instance = nullptr;
    Mode mode = Mode::Install;
    SetupVariables variables;
    std::string setupFolder;
    Win32Registry registry;
    HWND dialog = nullptr;
    std::vector<Page> pages;
};

// With a zero buffer size LoadStringW writes a pointer into the loaded resource into text and
// returns its length in wchar_t, so no copy or fixed limit is needed; a missing string (length 0)
// gives an empty string.
std::string LoadText(HINSTANCE module, UINT id) {
    const wchar_t* text = nullptr;
    // With no buffer, LoadStringW hands out the resource itself (not terminated) and its length.
    const int length = LoadStringW(module, id, reinterpret_cast<LPWSTR>(&text), 0);
    return length > 0 ? Narrow(std::wstring_view(text, static_cast<std::size_t>(length))) : std::string();
}

std::string ExpandedText(const SetupApp& app, UINT id) {
    return ExpandPlaceholders(LoadText(app.instance, id), app.variables);
}

// GetModuleFileNameW returns the buffer size when it truncates, so the loop doubles the buffer
// until the length fits: a 300-character path fails at 260, fits at 520 and is cut to 300; a
// failing call gives an empty string.
std::string ModuleFileName(HMODULE module) {
    std::wstring path(MAX_PATH, L'\0');
    while (true) {
        const DWORD length = GetModuleFileNameW(module, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) {
            return {};
        }
        if (length < path.size()) {
            path.resize(length);
            return Narrow(path);
        }
        path.resize(path.size() * 2);
    }
}

// A directory of the same name does not count, so a folder where a file is expected reads as
// missing.
bool RegularFileExists(const std::string& path) {
    const DWORD attributes = GetFileAttributesW(Widen(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// The product description comes from ZTARX.DLL beside the program. Only its string table is
// read, so it is mapped as data: no code of it runs, and a library of that name planted in the
// current folder or on the search path is never picked up instead.
SetupVariables LoadProductDescription(const std::string& setupFolder) {
    SetupVariables variables;
    const std::wstring path = Widen(setupFolder + "ZTARX.DLL");
    HMODULE library =
        LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    // A missing or unreadable ZTARX.DLL leaves every variable empty; InitDialog takes an empty
    // appDisplayName as missing files.
    if (library == nullptr) {
        return variables;
    }
    const auto load = [library](UINT id) {
        // LoadStringW cuts longer strings to fit the 260 wchar_t buffer, terminator included.
        wchar_t value[260];
        const int length = LoadStringW(library, id, value, 260);
        return length > 0 ? Narrow(std::wstring_view(value, static_cast<std::size_t>(length)))
                          : std::string();
    };
    variables.appDisplayName = load(kAppDisplayNameId);
    variables.r14Filename = load(kR14FilenameId);
    variables.r15Filename = load(kR15FilenameId);
    variables.r16Filename = load(kR16FilenameId);
    // Safe to release only here, after every string was narrowed into owned std::string values.
    FreeLibrary(library);
    return variables;
}

std::string WindowText(HWND window) {
    const int length = GetWindowTextLengthW(window);
    // One extra wchar_t for the terminator GetWindowTextW writes; the string is then cut to the
    // count actually copied.
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), length + 1)));
    return Narrow(text);
}

void SetText(HWND window, const std::string& text) {
    SetWindowTextW(window, Widen(text).c_str());
}

// Expands the placeholders in the texts of a window and of its controls.
void ExpandWindowTexts(HWND window, const SetupVariables& variables) {
    SetText(window, ExpandPlaceholders(WindowText(window), variables));
    // Only direct children are visited (first child, then its siblings), not controls nested
    // inside them.
    for (HWND child = GetWindow(window, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        SetText(child, ExpandPlaceholders(WindowText(child), variables));
    }
}

std::string Title(const SetupApp& app) {
    return ExpandedText(app, app.mode == Mode::Install ? kTitleInstallId : kTitleRemoveId);
}

// The caption is the mode's title, so install and remove messages are told apart by their caption
// too.
void ShowMessage(const SetupApp& app, HWND owner, int id, UINT icon) {
    MessageBoxW(owner, Widen(ExpandedText(app, static_cast<UINT>(id))).c_str(), Widen(Title(app)).c_str(),
                MB_OK | icon);
}

HWND ProductList(const Page& page) {
    return GetDlgItem(page.window, IDC_PRODUCTS);
}

// Returns product indices read from each row's item data, not row numbers, so the mapping holds
// even if the list box places rows in another order than they were added.
std::vector<std::size_t> SelectedProducts(const Page& page) {
    const HWND list = ProductList(page);
    const LRESULT count = SendMessageW(list, LB_GETSELCOUNT, 0, 0);
    // LB_GETSELCOUNT gives LB_ERR (negative) for a single-selection list; that is taken as no
    // selection.
    std::vector<int> rows(count > 0 ? static_cast<std::size_t>(count) : 0);
    if (!rows.empty()) {
        SendMessageW(list, LB_GETSELITEMS, rows.size(), reinterpret_cast<LPARAM>(rows.data()));
    }
    std::vector<std::size_t> products;
    for (int row : rows) {
        products.push_back(static_cast<std::size_t>(SendMessageW(list, LB_GETITEMDATA, row, 0)));
    }
    return products;
}

// OK is enabled only while at least one page's list has a selection; called once at start and
// after every kSelectionChanged.
void UpdateOkButton(const SetupApp& app) {
    bool any = false;
    for (const Page& page : app.pages) {
        any = any || SendMessageW(ProductList(page), LB_GETSELCOUNT, 0, 0) > 0;
    }
    EnableWindow(GetDlgItem(app.dialog, IDOK), any);
}

// Relies on tab i and pages[i] being the same release, which AddPage keeps by appending to both.
void ShowSelectedPage(const SetupApp& app) {
    const LRESULT selected = SendMessageW(GetDlgItem(app.dialog, IDC_TAB), TCM_GETCURSEL, 0, 0);
    for (std::size_t i = 0; i < app.pages.size(); ++i) {
        ShowWindow(app.pages[i].window, static_cast<LRESULT>(i) == selected ? SW_SHOW : SW_HIDE);
    }
}

// On WM_INITDIALOG lParam is &app.variables as AddPage passes it; returning FALSE there leaves the
// keyboard focus unset by the dialog manager.
INT_PTR CALLBACK PageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            ExpandWindowTexts(window, *reinterpret_cast<const SetupVariables*>(lParam));
            return FALSE;
        case WM_COMMAND:
            // Each list's selection change is passed up to the main dialog, which is the only one
            // that sees all pages and can update OK.
            if (LOWORD(wParam) == IDC_PRODUCTS && HIWORD(wParam) == LBN_SELCHANGE) {
                SendMessageW(GetParent(window), kSelectionChanged, 0, 0);
                return TRUE;
            }
            return FALSE;
        default:
            return FALSE;
    }
}

void AddPage(SetupApp& app, const ReleasePage& model) {
    // The release's position follows from pointer arithmetic, so model.release must point into
    // kReleases: the third release gives index 2 and template IDD_PAGE_2004.
    const auto releaseIndex = static_cast<std::size_t>(model.release - kReleases.data());
    Page& page = app.pages.emplace_back();
    page.release = model.release;
    page.products = model.products;
    page.window = CreateDialogParamW(app.instance, MAKEINTRESOURCEW(kPageTemplates[releaseIndex]), app.dialog,
                                     PageProc, reinterpret_cast<LPARAM>(&app.variables));

    const HWND tab = GetDlgItem(app.dialog, IDC_TAB);
    // TCITEMW takes a non-const pointer, so the label is kept in a local buffer that lives through
    // the insert.
    std::wstring label = Widen(model.release->tabLabel);
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = label.data();
    // Inserting at the current item count appends, keeping tab order equal to pages order.
    const LRESULT index = SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0);
    SendMessageW(tab, TCM_INSERTITEMW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));

    const HWND list = ProductList(page);
    for (std::size_t i = 0; i < page.products.size(); ++i) {
        // The widened temporary lives to the end of this statement, so the pointer stays valid
        // during the send.
        const LRESULT row = SendMessageW(list, LB_ADDSTRING, 0,
                                         reinterpret_cast<LPARAM>(Widen(page.products[i].text).c_str()));
        // A negative row (LB_ERR or LB_ERRSPACE) means the string was not added, so no data or
        // selection is set for it.
        if (row >= 0) {
            SendMessageW(list, LB_SETITEMDATA, static_cast<WPARAM>(row), static_cast<LPARAM>(i));
            if (model.currentProduct == i) {
                SendMessageW(list, LB_SETSEL, TRUE, row);
            }
        }
    }
}

// Places every page over the tab control's display area, above the tab control.
void PlacePages(const SetupApp& app) {
    const HWND tab = GetDlgItem(app.dialog, IDC_TAB);
    RECT area;
    GetWindowRect(tab, &area);
    // GetWindowRect gives screen coordinates; the RECT's two corners are mapped into the dialog's
    // client coordinates that SetWindowPos expects for a child.
    MapWindowPoints(nullptr, app.dialog, reinterpret_cast<POINT*>(&area), 2);
    // FALSE turns the tab control's window rectangle into its display area, below the tabs.
    SendMessageW(tab, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
    for (const Page& page : app.pages) {
        // HWND_TOP puts each page above the tab control in Z order so it is not drawn over.
        SetWindowPos(page.window, HWND_TOP, area.left, area.top, area.right - area.left,
                     area.bottom - area.top, SWP_NOACTIVATE);
    }
}

// Returns false when the dialog has nothing to offer and was closed.
bool InitDialog(SetupApp& app) {
    ExpandWindowTexts(app.dialog, app.variables);
    const HICON icon = LoadIconW(app.instance, MAKEINTRESOURCEW(IDI_SETUP));
    SendMessageW(app.dialog, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
    SendMessageW(app.dialog, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));

    // An empty display name means the product description could not be read; the dialog closes
    // with IDCANCEL, so Run returns 1.
    if (app.variables.appDisplayName.empty()) {
        ShowMessage(app, app.dialog, kMissingFilesId, MB_ICONSTOP);
        EndDialog(app.dialog, IDCANCEL);
        return false;
    }
    SetText(app.dialog, Title(app));
    SetText(GetDlgItem(app.dialog, IDOK),
            ExpandedText(app, app.mode == Mode::Install ? kOkInstallId : kOkRemoveId));

    // The file check is passed in, so BuildPages decides which releases to offer without touching
    // the file system itself.
    const SetupPages model = BuildPages(app.registry, app.variables, app.setupFolder, RegularFileExists);
    if (model.pages.empty()) {
        ShowMessage(app, app.dialog, kMissingFilesId, MB_ICONSTOP);
        EndDialog(app.dialog, IDCANCEL);
        return false;
    }
    for (const ReleasePage& page : model.pages) {
        AddPage(app, page);
    }
    PlacePages(app);
    // With no current page from the model the first tab is selected.
    SendMessageW(GetDlgItem(app.dialog, IDC_TAB), TCM_SETCURSEL, model.currentPage.value_or(0), 0);
    ShowSelectedPage(app);
    UpdateOkButton(app);
    return true;
}

// Builds one Selection per page, even with nothing chosen on it; an item data index outside
// products is skipped. On failure the dialog stays open for another try; on success it closes with
// IDOK.
void OnOk(SetupApp& app) {
    std::vector<Selection> selections;
    for (const Page& page : app.pages) {
        Selection& selection = selections.emplace_back();
        selection.release = page.release;
        for (std::size_t product : SelectedProducts(page)) {
            if (product < page.products.size()) {
                selection.productKeyPaths.push_back(page.products[product].keyPath);
            }
        }
    }
    const int result = ApplySelections(app.registry, app.mode, selections, app.variables, app.setupFolder,
                                       RegularFileExists);
    if (result != kResultOk) {
        ShowMessage(app, app.dialog, MessageIdForResult(result, app.mode), MB_ICONSTOP);
        return;
    }
    ShowMessage(app, app.dialog, MessageIdForResult(result, app.mode), MB_ICONINFORMATION);
    EndDialog(app.dialog, IDOK);
}

INT_PTR CALLBACK SetupDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Zero until WM_INITDIALOG stores the pointer below, so only messages after it may use app.
    auto* app = reinterpret_cast<SetupApp*>(GetWindowLongPtrW(window, DWLP_USER));
    switch (message) {
        case WM_INITDIALOG:
            app = reinterpret_cast<SetupApp*>(lParam);
            SetWindowLongPtrW(window, DWLP_USER, lParam);
            app->dialog = window;
            // InitDialog's result is not needed here: when it fails it has already called
            // EndDialog. TRUE lets the dialog manager set the default focus.
            InitDialog(*app);
            return TRUE;
        case kSelectionChanged:
            UpdateOkButton(*app);
            return TRUE;
        case WM_NOTIFY: {
            const auto* header = reinterpret_cast<const NMHDR*>(lParam);
            if (header->idFrom == IDC_TAB && header->code == TCN_SELCHANGE) {
                ShowSelectedPage(*app);
                return TRUE;
            }
            return FALSE;
        }
        case WM_COMMAND:
            if (LOWORD(wParam) == IDOK) {
                OnOk(*app);
                return TRUE;
            }
            if (LOWORD(wParam) == IDCANCEL) {
                EndDialog(window, IDCANCEL);
                return TRUE;
            }
            return FALSE;
        default:
            return FALSE;
    }
}

int Run(HINSTANCE instance, const wchar_t* commandLine) {
    // The tab control class must be registered before IDD_SETUP, which holds IDC_TAB, is created.
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_TAB_CLASSES};
    InitCommonControlsEx(&controls);

    SetupApp app;
    app.instance = instance;
    // A null module handle names the running program, so the setup folder is the folder of this
    // executable.
    app.setupFolder = SetupFolderOf(ModuleFileName(nullptr));
    app.variables = LoadProductDescription(app.setupFolder);
    // A null command line is read as an empty one.
    app.mode = ModeFromCommandLine(Narrow(commandLine != nullptr ? commandLine : L""));
    if (!AnyReleaseInstalled(app.registry)) {
        // No dialog exists yet, so the message has no owner window.
        ShowMessage(app, nullptr, kNoAutoCadId, MB_ICONSTOP);
        return 1;
    }
    // 0 tells a calling script that every chosen product was set up (or cleared).
    const INT_PTR closedBy = DialogBoxParamW(instance, MAKEINTRESOURCEW(IDD_SETUP), nullptr, SetupDialogProc,
                                             reinterpret_cast<LPARAM>(&app));
    // Any other outcome, cancel, a failed InitDialog or a dialog that could not be created, gives
    // 1.
    return closedBy == IDOK ? 0 : 1;
}

}  // namespace
}  // namespace ztsetup

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR commandLine, int) {
    return ztsetup::Run(instance, commandLine);
}
