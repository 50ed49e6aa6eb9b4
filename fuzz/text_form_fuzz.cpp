// The dialogs' text form reads lines from scripts and terminals: anyone's. The selection dialog on
// arbitrary lines (the options and about boxes are reached through its buttons, the maker data
// of MAKER.INI from the input's first part): every line goes through the handler of its control,
// the dialog ends, the choice it leaves is a record of the catalogue with bores in its range, and
// no link but a web or mail link reaches the desktop.
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

#include "catalogue/kaz_global.h"
#include "dialogs/base_cpg_dlg.h"
#include "dialogs/series_icons.h"
#include "fuzz/fuzz_front_end.h"
#include "placement/doc_data.h"
#include "platform/ap/documents.h"
#include "platform/ui/host_windows.h"
#include "platform/win/module.h"

namespace {

constexpr std::size_t kMaxLines = 64;

struct Addin {
    std::string folder;
    ZTKazGlobal global;
    mvk::fuzz::LinesFrontEnd frontEnd;
};

Addin& addin() {
    static Addin* a = [] {
        auto* made = new Addin;
        mvk::setEditorFrontEnd(&made->frontEnd);
        char folder[] = "/tmp/morvek-fuzz-XXXXXX";
        if (!::mkdtemp(folder))
            std::abort();
        made->folder = std::string(folder) + "/";
        {
            std::ifstream in(MORVEK_CATALOGUE_FILE, std::ios::binary);
            std::ofstream out(made->folder + "MORVEK.DAX", std::ios::binary);
            out << in.rdbuf();
        }
        ::setenv("XDG_CONFIG_HOME", (made->folder + "config").c_str(), 1);
        g_pKazGlobal = &made->global;
        if (made->global.StartupIn(made->folder) != 0)
            std::abort();
        ZTRegisterSeriesIcons(ZTModuleHandle());
        acDocManager->newDocument();
        // The per-document data goes before the document manager it watches, as the plug-in's
        // unload does it.
        std::atexit(DestroyDocDataManager);
        return made;
    }();
    return *a;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Addin& a = addin();
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    // Before the first NUL byte: MAKER.INI; after it: the lines typed into the form.
    const std::size_t nul = input.find('\0');
    const std::string_view maker = nul == std::string_view::npos ? std::string_view() : input.substr(0, nul);
    const std::string_view lines = nul == std::string_view::npos ? input : input.substr(nul + 1);
    {
        std::ofstream out(a.folder + "MAKER.INI", std::ios::binary | std::ios::trunc);
        out.write(maker.data(), static_cast<std::streamsize>(maker.size()));
    }
    a.frontEnd.feed(lines, kMaxLines);
    LCKazSeries* start = a.global.currentSeries;
    CBaseCpgDlg dialog(acedGetAcadFrame(), start);
    (void)dialog.DoModal();
    const LCKazSeries* chosen = a.global.currentSeries;
    if (!chosen)
        std::abort();
    bool inCatalogue = false;
    for (const auto& record : a.global.seriesList)
        inCatalogue = inCatalogue || record.get() == chosen;
    if (!inCatalogue)
        std::abort();  // the choice is not a record of the catalogue
    if (!std::isfinite(chosen->boreLeft) || !(chosen->boreLeft > 0) || !std::isfinite(chosen->boreRight) ||
        !(chosen->boreRight > 0))
        std::abort();  // a bore the drawings cannot use
    return 0;
}
