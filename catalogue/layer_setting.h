// The five layer roles every generated entity is put on, and the layer each role stands for.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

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

// Colour indexes a layer may have.
constexpr int kMinLayerColor = 1;
constexpr int kMaxLayerColor = 255;

// Why the text cannot name a layer or a linetype of a drawing; empty when it can. The rules of
// symbol names in drawing files: not empty, at most 255 bytes in the file's code page, no
// control characters or line breaks, none of < > / \ " : ; ? * | = ` and the comma. The "*"
// also keeps out the names the drawing reserves for itself ("*Model_Space", "*A1").
std::string SymbolNameProblem(std::string_view name);
