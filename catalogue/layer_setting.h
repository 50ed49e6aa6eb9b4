// The five layer roles every generated entity is put on, and the layer each role stands for.
#pragma once

#include <cstdint>
#include <string>

enum LayerRole : int {
    kLayerBody = 0,  // visible outlines
    kLayerThin,      // thin lines (thread arcs)
    kLayerCenter,    // centre lines and axes
    kLayerHidden,    // hidden edges
    kLayerPhantom,   // bolts and other parts drawn as phantom lines
    kLayerRoleCount,
};

// Texts are UTF-8 in memory; the settings file stores them in the Korean code page.
struct LayerSetting {
    std::string label;        // the user-visible name of the role
    std::string name;         // the layer name in the drawing
    std::uint16_t color = 0;  // colour index
    std::string linetype;     // linetype name

    bool operator==(const LayerSetting&) const = default;
};

// "BODY", "THIN", "CENTER", "HIDDEN", "PHANTOM": the role's key prefix in the settings file.
// Null for an index outside the roles.
const char* LayerRoleWord(int role);

// The setting a fresh installation gives the role (empty record for an index outside the roles).
LayerSetting FactoryLayerSetting(int role);
