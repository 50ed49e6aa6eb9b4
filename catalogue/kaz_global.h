// The add-in's one global state object: catalogue, fastener tables, settings, current selection.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/draw_options.h"
#include "catalogue/fastener_tables.h"
#include "catalogue/kaz_series.h"
#include "catalogue/layer_setting.h"
#include "catalogue/settings_file.h"
#include "platform/win/types.h"

// The catalogue in file order; the list owns its records.
using SeriesList = std::vector<std::unique_ptr<LCKazSeries>>;

class ZTKazGlobal {
public:
    ZTKazGlobal();
    virtual ~ZTKazGlobal();
    ZTKazGlobal(const ZTKazGlobal&) = delete;
    ZTKazGlobal& operator=(const ZTKazGlobal&) = delete;

    // Takes the add-in's folder from its own library file, then runs StartupIn on it.
    int Startup();
    // Settings file, fastener tables, catalogue file of the folder (ending in a separator), then
    // the default series (heli-flexible, style C, size 16). 0 = catalogue read, -1 = catalogue
    // file missing, -2 = catalogue file there but damaged; for both the user has been told and
    // the catalogue is empty.
    int StartupIn(const std::string& folder);
    // Writes the settings file back and frees every record and table row.
    void Shutdown();

    // First record of that type, style and size (compared exactly), or null.
    LCKazSeries* FindSeries(int typeCode, int hubStyle, double outerDiameter) const;
    LCKazSeries* FindFirstOfType(int typeCode) const;
    tagBOLT* FindBolt(double size) const;
    tagBORING* FindBoring(double size) const;
    tagTAP* FindTap(double size) const;

    // "<type name>  <spec code>" of the current series; empty when there is none.
    std::string GetGroupDescription() const;
    std::string GetDrawAngleText() const;
    // Message box with the text string and the caption "<string 100>-<caption string>".
    int ShowMessage(HWND owner, UINT textId, UINT captionId, UINT style) const;
    // The same caption with a text of the caller's own.
    int ShowMessageText(HWND owner, const std::string& text, UINT captionId, UINT style) const;

    // Replaces the role's setting; an index outside the five roles changes nothing.
    void SetLayerSetting(int role, LayerSetting setting);

    ZTProfile profile;
    std::array<LayerSetting, kLayerRoleCount> layerSettings;
    int options = kDefaultDrawOptions;  // DrawOption bits
    double drawAngle = 0.0;             // degrees
    int baseAtRight = 0;
    std::string moduleFolder;  // ends with a path separator
    int viewSelection = 0;     // 0 front, 1 left side, 2 right side
    // The draw state of builds for the single-document host (one drawing at a time); the
    // others keep it per document. Starts as "draw at once".
    int drawState = 1;
    LCKazSeries* currentSeries = nullptr;  // points into seriesList
    SeriesList seriesList;
    std::vector<std::unique_ptr<tagBOLT>> boltList;
    std::vector<std::unique_ptr<tagBORING>> boringList;
    std::vector<std::unique_ptr<tagTAP>> tapList;
};

// The one instance, created at load and deleted at unload by the plug-in's entry.
extern ZTKazGlobal* g_pKazGlobal;

// The plug-in's module handle, stored when the library is attached; until then the module that
// holds this code.
HMODULE ZTModuleHandle();
void ZTSetModuleHandle(HMODULE module);

// The folder part (ending in the separator) of a module file path.
std::string ModuleFolderOf(const std::string& modulePath);
