/*
 * Holds the add-in's one global state and runs its start and end. StartupIn reads the settings,
 * fills the fastener tables, reads the catalogue and reports any refused records, an empty
 * catalogue or a damaged file. It reports them on the command line and in a message box, then
 * picks the default series. Shutdown writes the settings back and empties every list. The lookups
 * scan the owned lists in order, compare sizes exactly and hand out raw pointers that stay valid
 * only until Shutdown clears the lists.
 */
#include "catalogue/kaz_global.h"

#include <string>

#include "catalogue/addin_strings.h"
#include "catalogue/catalogue_file.h"
#include "catalogue/catalogue_import.h"
#include "catalogue/number_text.h"
#include "catalogue/release.h"
#include "platform/ed/editor.h"
#include "platform/ui/host_windows.h"
#include "platform/ui/message_box.h"
#include "platform/win/module.h"

// Null until the plug-in's entry creates the instance; the argument-free PrepareDrawParams checks
// for that null.
ZTKazGlobal* g_pKazGlobal = nullptr;

namespace {
HMODULE g_module = nullptr;

// Returns the first row whose size is exactly equal; a size with no row, or with a slightly
// different double, gives null, and PrepareDrawParams stores that null as it is.
template <class Row>
Row* findRow(const std::vector<std::unique_ptr<Row>>& rows, double size) {
    for (const auto& row : rows) {
        if (row->size == size)
            return row.get();
    }
    return nullptr;
}
}  // namespace

HMODULE ZTModuleHandle() {
    // Before ZTSetModuleHandle runs, this asks for the module that contains this function's own
    // address, so the folder found is this library's rather than the host program's.
    return g_module ? g_module : ModuleHandleFromAddress(reinterpret_cast<const void*>(&ZTModuleHandle));
}
void ZTSetModuleHandle(HMODULE module) {
    g_module = module;
}

std::string ModuleFolderOf(const std::string& modulePath) {
    // Drive and directory of the path: everything up to and including the last separator.
    std::string::size_type cut = modulePath.find_last_of("/\\");
    // Either separator counts and the last one found wins, so "C:\addin\kaz.dll" gives
    // "C:\addin\"; a path with no separator gives an empty folder.
    return cut == std::string::npos ? std::string() : modulePath.substr(0, cut + 1);
}

ZTKazGlobal::ZTKazGlobal() = default;
ZTKazGlobal::~ZTKazGlobal() = default;

int ZTKazGlobal::Startup() {
    char path[4096];
    // If the call fails it returns 0, so the string and the folder built from it are empty.
    DWORD n = GetModuleFileNameA(ZTModuleHandle(), path, sizeof path);
    return StartupIn(ModuleFolderOf(std::string(path, n)));
}

int ZTKazGlobal::StartupIn(const std::string& folder) {
    // Set first because CataloguePath(moduleFolder) below builds the catalogue's path from it.
    moduleFolder = folder;
    ReadSettings(*this);
    FillFastenerTables(*this);
    std::string problem;
    std::vector<std::string> refused;
    // Fills problem and refused itself; the -1 and -2 cases are dealt with by the branches after
    // this block.
    int result = ReadCatalogue(*this, &problem, &refused);
    if (result == 0) {
        // Records the drawings cannot use are left out, each named; a catalogue left with no
        // records is told like a damaged one, since MORVEK then has nothing to draw.
        for (const std::string& line : refused)
            ZTPrintf("\nERROR : %s.", line.c_str());
        if (seriesList.empty()) {
            problem = CataloguePath(moduleFolder) + ": the catalogue holds no records" +
                      (refused.empty() ? "" : " the drawings can use") + "; MORVEK has nothing to draw";
        } else if (!refused.empty()) {
            // With three refused records the summary is the first line plus " (and 2 more)".
            problem = refused.front() + (refused.size() > 1
                                             ? " (and " + std::to_string(refused.size() - 1) + " more)"
                                             : std::string());
        }
    }
    if (result == -1) {
        ShowMessage(acedGetAcadFrame(), IDS_CATALOGUE_MISSING, IDS_READ_ERROR, MB_OK | MB_ICONEXCLAMATION);
        // The build for the newest host fills the catalogue from the maker's database instead;
        // the file stays missing (the import never writes it).
        if (ZTCurrentRelease().importMissingCatalogue)
            ImportCatalogue(*this);
    } else if (!problem.empty()) {
        // When the catalogue still holds records, the refused lines were already printed above, so
        // only the box shows the summary; a damaged file or an empty catalogue prints the problem
        // as well.
        if (result != 0 || seriesList.empty())
            ZTPrintf("\nERROR : %s", problem.c_str());
        ShowMessageText(acedGetAcadFrame(),
                        std::string(LoadAddinString(IDS_CATALOGUE_DAMAGED)) + "\n" + problem, IDS_READ_ERROR,
                        MB_OK | MB_ICONEXCLAMATION);
    }
    // Runs whatever the result was; it is null when no heli-flexible style C size 16 record
    // exists, so users of currentSeries must test it, as GetGroupDescription does.
    currentSeries = FindSeries(kTypeHC, kStyleC, 16.0);
    return result;
}

void ZTKazGlobal::Shutdown() {
    WriteSettings(*this);
    // Reset together with the freeing of the records it points into.
    currentSeries = nullptr;
    seriesList.clear();
    boltList.clear();
    boringList.clear();
    tapList.clear();
}

LCKazSeries* ZTKazGlobal::FindSeries(int typeCode, int hubStyle, double outerDiameter) const {
    for (const auto& s : seriesList) {
        if (s->typeCode == typeCode && s->hubStyle == hubStyle && s->outerDiameter == outerDiameter) {
            return s.get();
        }
    }
    return nullptr;
}

// Gives the first record of that type in file order, or null when the catalogue has none of it.
LCKazSeries* ZTKazGlobal::FindFirstOfType(int typeCode) const {
    for (const auto& s : seriesList) {
        if (s->typeCode == typeCode)
            return s.get();
    }
    return nullptr;
}

tagBOLT* ZTKazGlobal::FindBolt(double size) const {
    return findRow(boltList, size);
}
tagBORING* ZTKazGlobal::FindBoring(double size) const {
    return findRow(boringList, size);
}
tagTAP* ZTKazGlobal::FindTap(double size) const {
    return findRow(tapList, size);
}

std::string ZTKazGlobal::GetGroupDescription() const {
    if (!currentSeries)
        return {};
    const char* name = SeriesTypeName(currentSeries->typeCode);
    // The type name and code are joined by two spaces, for example "Jaw-Coupling  JC30C8-10".
    return std::string(name ? name : "") + "  " + currentSeries->GetSpecCode();
}

std::string ZTKazGlobal::GetDrawAngleText() const {
    return FormatNumber(drawAngle);
}

int ZTKazGlobal::ShowMessage(HWND owner, UINT textId, UINT captionId, UINT style) const {
    return ShowMessageText(owner, LoadAddinString(textId), captionId, style);
}

int ZTKazGlobal::ShowMessageText(HWND owner, const std::string& text, UINT captionId, UINT style) const {
    std::string caption = std::string(LoadAddinString(IDS_APP_NAME)) + "-" + LoadAddinString(captionId);
    return MessageBox(owner, text.c_str(), caption.c_str(), style);
}

void ZTKazGlobal::SetLayerSetting(int role, LayerSetting setting) {
    // A negative role or one past the last is ignored, so an out-of-range role never indexes
    // beyond the array.
    if (role < 0 || role >= kLayerRoleCount)
        return;
    layerSettings[static_cast<std::size_t>(role)] = std::move(setting);
}
