/*
 * Keeps the add-in's options, drawing angle and layer settings in MORVEK.INI through ZTProfile.
 * ZTProfile loads its file lazily on the first query after SetPath, converts values between UTF-8
 * and code page 949, and writes only on Save, and only when the text changed. ReadOpenedSettings
 * checks each value into ZTKazGlobal, collects the problems and prints them together. It then
 * marks every key the file had with KeepAsRead, so WriteSettings's SetValue of an unchanged value
 * leaves that line byte for byte.
 */
#include "catalogue/settings_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "catalogue/c_number.h"
#include "catalogue/kaz_global.h"
#include "catalogue/release.h"
#include "platform/ed/editor.h"
#include "platform/win/codepage.h"
#include "platform/win/text.h"
#include "platform/win/whole_file.h"

namespace {

constexpr char kSettingsFileName[] = "MORVEK.INI";
constexpr char kUserSubfolder[] = "morvek";
constexpr char kOptionSection[] = "OPTION";
constexpr char kLayerSection[] = "LAYER SETTING";
// GetValue cuts a longer value to this many bytes and sets lastCut_.
constexpr std::size_t kValueLimit = 255;  // bytes of a value the add-in takes
// The nine option bits and the reserved one of the factory word.
constexpr int kAllOptions = 0x3FF;
// Ties the accepted option range to the bit layout: if the reserved bit is 0x200, (0x200 << 1) - 1
// is 0x3FF, which is 1023.
static_assert(kAllOptions == (kOptFactoryReserved << 1) - 1);
constexpr double kMaxAngle = 360.0;

// role must be a valid role index; role 2 with "COLOR" gives "CENTER COLOR".
std::string layerKey(int role, const char* field) {
    return std::string(LayerRoleWord(role)) + " " + field;
}

// Creates the folders of the path that are missing, for the user alone (as the configuration
// folders of a user are).
bool makeFolders(const std::string& folder, std::string& error) {
    // Each '/' and the end of the text yields one prefix to create. For "/home/u/.config/morvek"
    // these are "/home", "/home/u", "/home/u/.config" and the whole path. Starting at 1 skips the
    // empty prefix before the leading '/'.
    for (std::size_t at = 1; at <= folder.size(); ++at) {
        if (at != folder.size() && folder[at] != '/')
            continue;
        const std::string part = folder.substr(0, at);
        // EEXIST is not a failure, so folders that already exist pass.
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            error = "cannot create the folder " + part + ": " + std::strerror(errno);
            return false;
        }
    }
    return true;
}

// A variable that is unset (null) or relative is treated as absent.
bool isAbsoluteFolder(const char* value) {
    return value && value[0] == '/';
}

// A value as a message shows it: control characters as \xNN, never raw on the terminal.
std::string shown(const std::string& value) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (char c : value) {
        const auto u = static_cast<unsigned char>(c);
        // Only bytes 0x00 to 0x1F and 0x7F are escapes; a tab becomes "\x09". Bytes from 0x80 up
        // pass unchanged, so UTF-8 characters stay readable.
        if (u < 0x20 || u == 0x7F) {
            out += "\\x";
            out += kHex[u >> 4];
            out += kHex[u & 0xF];
        } else {
            out += c;
        }
    }
    return out;
}

// One key of the file and the text WriteSettings gives it.
struct Entry {
    const char* section;
    std::string key;
    std::string value;
};

// 2 option entries plus 4 per role, 22 in all. Reading (KeepAsRead) and writing use this one list,
// so they always name the same keys.
std::vector<Entry> settingsEntries(const ZTKazGlobal& global) {
    std::vector<Entry> entries;
    entries.push_back({kOptionSection, "Option", std::to_string(global.options)});
    entries.push_back({kOptionSection, "Angle", global.GetDrawAngleText()});
    for (int role = 0; role < kLayerRoleCount; ++role) {
        const LayerSetting& s = global.layerSettings[static_cast<std::size_t>(role)];
        entries.push_back({kLayerSection, layerKey(role, "LABEL"), s.label});
        entries.push_back({kLayerSection, layerKey(role, "NAME"), s.name});
        entries.push_back({kLayerSection, layerKey(role, "COLOR"), std::to_string(s.color)});
        entries.push_back({kLayerSection, layerKey(role, "LTYPE"), s.linetype});
    }
    return entries;
}

}  // namespace

// ----- ZTProfile ----------------------------------------------------------------------------

void ZTProfile::SetPath(const std::string& path, const std::string& firstContent) {
    // Clearing every load flag makes the next query read the new path; asRead_ is cleared because
    // its notes referred to the previous file.
    path_ = path;
    firstContent_ = firstContent;
    loaded_ = refused_ = existed_ = false;
    diskText_.clear();
    text_ = mvk::PrivateProfile();
    asRead_.clear();
    readProblem_.clear();
}

// Section and key are lowercased and joined by '\n': ("OPTION", "Angle") gives "option\nangle".
// Names that differ only in ASCII case share a slot.
std::string ZTProfile::slot(const char* section, const char* key) {
    std::string s;
    for (const char* p = section; *p; ++p)
        s.push_back(mvk::toLowerAscii(*p));
    s.push_back('\n');
    for (const char* p = key; *p; ++p)
        s.push_back(mvk::toLowerAscii(*p));
    return s;
}

void ZTProfile::load() {
    if (loaded_)
        return;
    // Set before reading, so a failed read is not retried on later queries.
    loaded_ = true;
    // A file counts only when it was read and is not in a foreign text encoding; that case gets
    // its own error text.
    auto usable = [&](const std::string& path, mvk::WholeFile& file) {
        if (file.status != mvk::WholeFile::Status::Read)
            return false;
        if (std::optional<std::string> foreign = mvk::foreignTextEncoding(file.bytes)) {
            file.error = path + ": the file is " + *foreign +
                         ", not text of the Korean code page (949); it is left as it is";
            return false;
        }
        return true;
    };
    mvk::WholeFile file = mvk::readWholeFile(path_, mvk::kMaxPrivateProfileBytes);
    if (usable(path_, file)) {
        existed_ = true;
        diskText_ = file.bytes;
        text_ = mvk::PrivateProfile(std::move(file.bytes));
        return;
    }
    // The file exists but cannot be used, so refused_ later stops Save from overwriting it.
    if (file.status != mvk::WholeFile::Status::Missing) {
        // There, but not ours to read: neither read nor replaced.
        refused_ = true;
        readProblem_ = file.error;
        return;
    }
    // No first content, or a first content that is the file itself (the fallback of
    // UserSettingsPath), leaves the text empty.
    if (firstContent_.empty() || firstContent_ == path_)
        return;
    mvk::WholeFile first = mvk::readWholeFile(firstContent_, mvk::kMaxPrivateProfileBytes);
    if (usable(firstContent_, first)) {
        // The shipped text stands in, but existed_ stays false, so the first Save creates the
        // user's file even when nothing changed.
        text_ = mvk::PrivateProfile(std::move(first.bytes));
    } else if (first.status != mvk::WholeFile::Status::Missing) {
        // A bad shipped file is only reported; refused_ stays false, so the user's file can still
        // be written.
        readProblem_ = first.error;
    }
}

const std::string& ZTProfile::ReadProblem() {
    load();
    return readProblem_;
}

bool ZTProfile::HasSection(const char* section) {
    load();
    std::optional<std::vector<std::string>> keys = text_.keyNames(section);
    // lastResult_ holds the key count, 0 for a missing section.
    lastResult_ = keys ? static_cast<long>(keys->size()) : 0;
    lastError_.clear();
    return keys && !keys->empty();
}

bool ZTProfile::HasKey(const char* section, const char* key) {
    load();
    return text_.value(section, key).has_value();
}

std::string ZTProfile::GetValue(const char* section, const char* key) {
    load();
    lastError_.clear();
    lastCut_ = false;
    std::string value = text_.value(section, key).value_or(std::string());
    if (value.size() > kValueLimit) {
        value.resize(kValueLimit);
        lastCut_ = true;
    }
    lastResult_ = static_cast<long>(value.size());
    // A value cut inside a two-byte character fails to convert. The retry drops the last byte: if
    // byte 254 is the lead byte of a pair, bytes 0 to 253 convert. The next cut value is then 254
    // bytes.
    std::optional<std::string> text = mvk::codePageToUtf8(value);
    // A value cut inside a two-byte character keeps the characters before it.
    if (!text && lastCut_)
        text = mvk::codePageToUtf8(std::string_view(value).substr(0, kValueLimit - 1));
    // An unconvertible value reads as empty, and LastError gives the key.
    if (!text) {
        lastError_ =
            path_ + ": the value of [" + section + "] " + key + " is not Korean (code page 949) text";
        return {};
    }
    return *text;
}

void ZTProfile::KeepAsRead(const char* section, const char* key, const std::string& value) {
    asRead_[slot(section, key)] = value;
}

BOOL ZTProfile::SetValue(const char* section, const char* key, const std::string& value) {
    load();
    lastError_.clear();
    auto kept = asRead_.find(slot(section, key));
    // The value equals what memory made of the file's line, so the line keeps its own spelling
    // untouched.
    if (kept != asRead_.end() && kept->second == value) {
        lastResult_ = 1;
        return 1;
    }
    std::optional<std::string> bytes = mvk::utf8ToCodePage(value);
    if (!bytes) {
        lastResult_ = 0;
        lastError_ = path_ + ": the value of [" + section + "] " + key +
                     " cannot be written in the Korean code page (949)";
        return 0;
    }
    // A line break or zero byte would end or split the line in the file, so such values are
    // refused before anything changes.
    if (bytes->find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos) {
        lastResult_ = 0;
        lastError_ = path_ + ": the value of [" + section + "] " + key +
                     " holds a line break or a zero byte, which the file cannot keep";
        return 0;
    }
    text_.setValue(section, key, *bytes);
    // After a real change the note is dropped, so setting the old value again later writes it
    // instead of skipping it.
    if (kept != asRead_.end())
        asRead_.erase(kept);
    lastResult_ = 1;
    return 1;
}

bool ZTProfile::Save() {
    load();
    lastError_.clear();
    if (refused_) {
        lastError_ = readProblem_;
        return false;
    }
    // An existing file whose text is unchanged is not rewritten.
    if (existed_ && text_.text() == diskText_)
        return true;
    const std::string::size_type cut = path_.find_last_of('/');
    // cut > 0 skips a file in the root folder, and a bare name has no folder to create.
    if (cut != std::string::npos && cut > 0 && !makeFolders(path_.substr(0, cut), lastError_))
        return false;
    if (!mvk::writePrivateProfileFile(path_, text_.text(), &lastError_))
        return false;
    existed_ = true;
    // Records what is now on disk, so a second Save with no change writes nothing.
    diskText_ = text_.text();
    return true;
}

// ----- where the file lives -----------------------------------------------------------------

std::string SettingsPath(const std::string& moduleFolder) {
    return moduleFolder + kSettingsFileName;
}

std::string UserSettingsPath(const std::string& moduleFolder) {
    std::string base;
    // XDG_CONFIG_HOME="/x/cfg" gives "/x/cfg/morvek/MORVEK.INI"; otherwise HOME="/home/u" gives
    // "/home/u/.config/morvek/MORVEK.INI".
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); isAbsoluteFolder(config)) {
        base = config;
    } else if (const char* home = std::getenv("HOME"); isAbsoluteFolder(home)) {
        base = std::string(home) + "/.config";
    } else {
        return SettingsPath(moduleFolder);
    }
    // base is never empty here, because an absolute folder starts with '/'.
    if (base.back() != '/')
        base += '/';
    return base + kUserSubfolder + "/" + kSettingsFileName;
}

void OpenSettings(ZTProfile& profile, const std::string& moduleFolder) {
    profile.SetPath(UserSettingsPath(moduleFolder), SettingsPath(moduleFolder));
}

// ----- the add-in's settings ------------------------------------------------------------------

namespace {

void ReadOpenedSettings(ZTKazGlobal& global) {
    ZTProfile& profile = global.profile;
    const std::string& file = profile.GetPath();
    std::vector<std::string> problems;
    // This first call triggers the load; a problem with the whole file means every value keeps its
    // current one.
    if (!profile.ReadProblem().empty())
        problems.push_back(profile.ReadProblem() + "; the defaults are used");
    auto get = [&](const char* section, const std::string& key) {
        std::string value = profile.GetValue(section, key.c_str());
        if (!profile.LastError().empty())
            problems.push_back(profile.LastError() + "; the default is used there");
        return value;
    };
    auto refuse = [&](const char* section, const std::string& key, const std::string& value,
                      const std::string& why, const std::string& fallback) {
        problems.push_back(file + ": [" + section + "] " + key + "=" + shown(value) + ": " + why +
                           "; the default " + fallback + " is used");
    };

    // Without the section, options and drawAngle keep the values global already has.
    if (profile.HasSection(kOptionSection)) {
        const std::string option = get(kOptionSection, "Option");
        if (option.empty()) {
            global.options = 20;
        } else {
            const int v = AsciiToInt(option.c_str());
            // The range is 0 to kAllOptions, so any word with a bit above the reserved one is
            // refused.
            if (v < 0 || v > kAllOptions) {
                refuse(kOptionSection, "Option", option, "the options word must be 0 to 1023",
                       std::to_string(kDefaultDrawOptions));
                global.options = kDefaultDrawOptions;
            } else {
                global.options = v;
            }
        }
        const std::string angle = get(kOptionSection, "Angle");
        if (angle.empty()) {
            global.drawAngle = 45.0;
        } else {
            const double v = AsciiToDouble(angle.c_str());
            // NaN, infinities and angles beyond ±360 fall back to 0.
            if (!std::isfinite(v) || std::fabs(v) > kMaxAngle) {
                refuse(kOptionSection, "Angle", angle,
                       "the angle must be a number of degrees from -360 to 360", "0");
                global.drawAngle = 0.0;
            } else {
                global.drawAngle = v;
            }
        }
    }

    if (profile.HasSection(kLayerSection)) {
        for (int role = 0; role < kLayerRoleCount; ++role) {
            const LayerSetting factory = FactoryLayerSetting(role);
            LayerSetting s = factory;
            // Missing keys keep the factory value; present ones must meet the rules.
            auto name = [&](const char* field, std::string& target) {
                const std::string key = layerKey(role, field);
                if (!profile.HasKey(kLayerSection, key.c_str()))
                    return;
                std::string value = get(kLayerSection, key);
                if (!profile.LastError().empty())
                    return;
                // A cut value is reported as too long, because SymbolNameProblem would see only
                // its first 255 bytes.
                std::string why = profile.ValueWasCut() ? "a name must not be longer than 255 bytes"
                                                        : SymbolNameProblem(value);
                if (!why.empty()) {
                    refuse(kLayerSection, key, value, why, target);
                    return;
                }
                target = value;
            };
            const std::string labelKey = layerKey(role, "LABEL");
            // The label is taken as read; it is not checked against the name rules.
            if (profile.HasKey(kLayerSection, labelKey.c_str()))
                s.label = get(kLayerSection, labelKey);
            name("NAME", s.name);
            const std::string colorKey = layerKey(role, "COLOR");
            if (profile.HasKey(kLayerSection, colorKey.c_str())) {
                const std::string color = get(kLayerSection, colorKey);
                const int v = AsciiToInt(color.c_str());
                if (v < kMinLayerColor || v > kMaxLayerColor) {
                    refuse(kLayerSection, colorKey, color, "a layer colour must be 1 to 255",
                           std::to_string(factory.color));
                } else {
                    s.color = static_cast<std::uint16_t>(v);
                }
            }
            name("LTYPE", s.linetype);
            global.SetLayerSetting(role, s);
        }
    } else {
        // With no layer section, every role gets its factory layer.
        for (int role = 0; role < kLayerRoleCount; ++role)
            global.SetLayerSetting(role, FactoryLayerSetting(role));
    }

    // What memory now holds stands for the file's own text of each key it has: written back
    // unchanged, those lines stay exactly as they are.
    for (const Entry& e : settingsEntries(global)) {
        // Only keys the file has get a note; keys it lacks are written at the next Save.
        if (profile.HasKey(e.section, e.key.c_str()))
            profile.KeepAsRead(e.section, e.key.c_str(), e.value);
    }
    // Problems are printed after all values are read, in the order they were found.
    for (const std::string& problem : problems)
        ZTPrintf("\nERROR : %s.", problem.c_str());
}

}  // namespace

void ReadSettings(ZTKazGlobal& global) {
    OpenSettings(global.profile, global.moduleFolder);
    ReadOpenedSettings(global);
}

void ReadShippedSettings(ZTKazGlobal& global) {
    // No first content: only the shipped file is read, and the user's file is never consulted.
    global.profile.SetPath(SettingsPath(global.moduleFolder));
    ReadOpenedSettings(global);
}

void WriteSettings(ZTKazGlobal& global) {
    ZTProfile& profile = global.profile;
    // When settings were never read, the user's file is the target, with the shipped file as its
    // first content.
    if (profile.GetPath().empty())
        OpenSettings(profile, global.moduleFolder);
    std::string firstProblem;
    for (const Entry& e : settingsEntries(global)) {
        // Every entry is set even after one fails, so the other values are still saved; only the
        // first error is kept.
        if (!profile.SetValue(e.section, e.key.c_str(), e.value) && firstProblem.empty())
            firstProblem = profile.LastError();
    }
    // Save runs even after a SetValue failure, and its error is reported only when no earlier one
    // was kept.
    if (!profile.Save() && firstProblem.empty())
        firstProblem = profile.LastError();
    if (!firstProblem.empty())
        ZTPrintf("\nERROR : Can't save the settings: %s.", firstProblem.c_str());
}
