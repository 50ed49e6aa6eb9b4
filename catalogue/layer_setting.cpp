/*
 * Maps each layer role index to its settings-file key word and its factory layer, both read from
 * one table indexed by role, and checks whether a text may name a layer or linetype of a drawing.
 */
#include "catalogue/layer_setting.h"

#include <optional>

#include "platform/db/dxf_writer.h"
#include "platform/win/codepage.h"

namespace {

// One row per role, in the order of LayerRole: key word, label, layer name, colour index and
// linetype.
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

// Both lookups check the index first, so a role outside 0 to kLayerRoleCount - 1 never reads past
// the table.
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

// The checks run in order: characters first, then whether the text fits the code page, then the
// length.
std::string SymbolNameProblem(std::string_view name) {
    // A leading '*' marks the host's reserved names: never one of ours.
    if (std::string problem = mvk::dxf::Writer::symbolNameCharacterProblem(name, false); !problem.empty())
        return problem;
    std::optional<std::string> bytes = mvk::utf8ToCodePage(name);
    if (!bytes)
        return "a name must be text of the Korean code page (949)";
    // The length counts code-page bytes, not UTF-8 bytes: a two-byte Korean character counts 2.
    if (bytes->size() > 255)
        return "a name must not be longer than 255 bytes, is " + std::to_string(bytes->size());
    return {};
}
