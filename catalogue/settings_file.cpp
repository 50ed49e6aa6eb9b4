#include "catalogue/settings_file.h"

#include <string>

#include "catalogue/c_number.h"
#include "catalogue/kaz_global.h"
#include "platform/ed/editor.h"
#include "platform/win/codepage.h"
#include "platform/win/private_profile.h"
#include "platform/win/whole_file.h"

namespace {

constexpr char kSettingsFileName[] = "MORVEK.INI";
constexpr char kOptionSection[] = "OPTION";
constexpr char kLayerSection[] = "LAYER SETTING";
constexpr DWORD kValueBuffer = 256;  // values of at most 255 bytes
constexpr DWORD kKeyListBuffer = 90;

std::string layerKey(int role, const char* field) {
    return std::string(LayerRoleWord(role)) + " " + field;
}

}  // namespace

bool ZTProfile::HasSection(const char* section) {
    char keys[kKeyListBuffer];
    DWORD n = GetPrivateProfileStringA(section, nullptr, "", keys, sizeof keys, path_.c_str());
    lastResult_ = static_cast<long>(n);
    lastError_ = mvk::PrivateProfileLastError();
    return n > 0;
}

std::string ZTProfile::GetValue(const char* section, const char* key) {
    char value[kValueBuffer];
    DWORD n = GetPrivateProfileStringA(section, key, "", value, sizeof value, path_.c_str());
    lastResult_ = static_cast<long>(n);
    lastError_ = mvk::PrivateProfileLastError();
    std::string_view bytes(value, n);
    std::optional<std::string> text = mvk::codePageToUtf8(bytes);
    // A value cut at 255 bytes may end in the first byte of a two-byte character.
    if (!text && n == kValueBuffer - 1)
        text = mvk::codePageToUtf8(bytes.substr(0, n - 1));
    if (!text) {
        lastError_ =
            path_ + ": the value of [" + section + "] " + key + " is not Korean (code page 949) text";
        return {};
    }
    return *text;
}

BOOL ZTProfile::SetValue(const char* section, const char* key, const std::string& value) {
    std::optional<std::string> bytes = mvk::utf8ToCodePage(value);
    if (!bytes) {
        lastResult_ = 0;
        lastError_ = path_ + ": the value of [" + section + "] " + key +
                     " cannot be written in the Korean code page (949)";
        return 0;
    }
    BOOL ok = WritePrivateProfileStringA(section, key, bytes->c_str(), path_.c_str());
    lastResult_ = ok;
    lastError_ = mvk::PrivateProfileLastError();
    return ok;
}

std::string SettingsPath(const std::string& moduleFolder) {
    return moduleFolder + kSettingsFileName;
}

void ReadSettings(ZTKazGlobal& global) {
    ZTProfile& profile = global.profile;
    profile.SetPath(SettingsPath(global.moduleFolder));
    std::string firstProblem;
    auto note = [&] {
        if (firstProblem.empty() && !profile.LastError().empty())
            firstProblem = profile.LastError();
    };

    if (profile.HasSection(kOptionSection)) {
        std::string option = profile.GetValue(kOptionSection, "Option");
        note();
        global.options = option.empty() ? 20 : AsciiToInt(option.c_str());
        std::string angle = profile.GetValue(kOptionSection, "Angle");
        note();
        global.drawAngle = angle.empty() ? 45.0 : AsciiToDouble(angle.c_str());
    }
    note();

    if (profile.HasSection(kLayerSection)) {
        for (int role = 0; role < kLayerRoleCount; ++role) {
            LayerSetting s;
            s.label = profile.GetValue(kLayerSection, layerKey(role, "LABEL").c_str());
            note();
            s.name = profile.GetValue(kLayerSection, layerKey(role, "NAME").c_str());
            note();
            std::string color = profile.GetValue(kLayerSection, layerKey(role, "COLOR").c_str());
            note();
            s.color = static_cast<std::uint16_t>(static_cast<unsigned>(AsciiToInt(color.c_str())));
            s.linetype = profile.GetValue(kLayerSection, layerKey(role, "LTYPE").c_str());
            note();
            global.SetLayerSetting(role, s);
        }
    } else {
        note();
        for (int role = 0; role < kLayerRoleCount; ++role)
            global.SetLayerSetting(role, FactoryLayerSetting(role));
    }
    if (!firstProblem.empty())
        acutPrintf("\nERROR : %s; the default is used there.", firstProblem.c_str());
}

void WriteSettings(ZTKazGlobal& global) {
    ZTProfile& profile = global.profile;
    profile.SetPath(SettingsPath(global.moduleFolder));
    std::string firstProblem;
    auto put = [&](const char* section, const std::string& key, const std::string& value) {
        if (!profile.SetValue(section, key.c_str(), value) && firstProblem.empty()) {
            firstProblem = profile.LastError();
        }
    };
    put(kOptionSection, "Option", std::to_string(global.options));
    put(kOptionSection, "Angle", global.GetDrawAngleText());
    for (int role = 0; role < kLayerRoleCount; ++role) {
        const LayerSetting& s = global.layerSettings[static_cast<std::size_t>(role)];
        put(kLayerSection, layerKey(role, "LABEL"), s.label);
        put(kLayerSection, layerKey(role, "NAME"), s.name);
        put(kLayerSection, layerKey(role, "COLOR"), std::to_string(s.color));
        put(kLayerSection, layerKey(role, "LTYPE"), s.linetype);
    }
    if (!firstProblem.empty()) {
        acutPrintf("\nERROR : Can't save the settings: %s.", firstProblem.c_str());
    }
}
