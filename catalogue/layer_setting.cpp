#include "catalogue/layer_setting.h"

namespace {

struct Factory {
    const char* word;
    const char* label;
    const char* name;
    std::uint16_t color;
    const char* linetype;
};

// The labels keep their inner blanks: the settings show them aligned in a column.
constexpr Factory kFactory[kLayerRoleCount] = {
    {"BODY", "실    선", "0", 7, "CONTINUOUS"},       {"THIN", "가는실선", "THIN", 3, "CONTINUOUS"},
    {"CENTER", "중 심 선", "CENTER", 1, "CENTER"},    {"HIDDEN", "은    선", "HIDDEN", 2, "HIDDEN"},
    {"PHANTOM", "이점쇄선", "PHANTOM", 6, "PHANTOM"},
};

}  // namespace

const char* LayerRoleWord(int role) {
    if (role < 0 || role >= kLayerRoleCount)
        return nullptr;
    return kFactory[role].word;
}

LayerSetting FactoryLayerSetting(int role) {
    if (role < 0 || role >= kLayerRoleCount)
        return {};
    const Factory& f = kFactory[role];
    return {f.label, f.name, f.color, f.linetype};
}
