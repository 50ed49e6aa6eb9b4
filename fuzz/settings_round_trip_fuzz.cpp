// The settings file is the user's: the add-in reads it at load and writes it back at unload. On
// arbitrary file bytes, that round trip must keep every value the user did not change exactly as
// it was (other sections and keys included), and the file written must read back to the same
// settings.
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "catalogue/kaz_global.h"
#include "catalogue/settings_file.h"
#include "platform/ed/frontend.h"
#include "platform/win/private_profile.h"

namespace {

// A folder of its own in memory when the machine has one: the round trip writes the file twice.
const std::string& folder() {
    static const std::string path = [] {
        static mvk::SilentFrontEnd silent;
        mvk::setEditorFrontEnd(&silent);
        std::string pattern =
            (::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") + std::string("/morvek-fuzz-XXXXXX");
        if (!::mkdtemp(pattern.data()))
            std::abort();
        // The user's settings file is the one read and written: kept in this folder too, never
        // in the configuration folder of whoever runs the target.
        if (::setenv("XDG_CONFIG_HOME", pattern.c_str(), 1) != 0 ||
            ::mkdir((pattern + "/morvek").c_str(), 0700) != 0)
            std::abort();
        return pattern + "/";
    }();
    return path;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

struct Settings {
    int options;
    double drawAngle;
    std::array<LayerSetting, kLayerRoleCount> layers;
    bool operator==(const Settings& o) const {
        // Bitwise for the angle: a NaN read must read again as the same NaN.
        return options == o.options && std::memcmp(&drawAngle, &o.drawAngle, sizeof drawAngle) == 0 &&
               layers == o.layers;
    }
};

Settings load(const std::string& dir) {
    ZTKazGlobal global;
    global.moduleFolder = dir;
    ReadSettings(global);
    return {global.options, global.drawAngle, global.layerSettings};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string& dir = folder();
    const std::string path = UserSettingsPath(dir);
    const std::string original(reinterpret_cast<const char*>(data), size);
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(original.data(), static_cast<std::streamsize>(original.size()));
    }

    ZTKazGlobal global;
    global.moduleFolder = dir;
    ReadSettings(global);
    const Settings first{global.options, global.drawAngle, global.layerSettings};
    WriteSettings(global);

    const std::string written = readFile(path);
    const mvk::PrivateProfile before(original), after(written);
    for (const std::string& section : before.sectionNames()) {
        auto keys = before.keyNames(section);
        if (!keys)
            continue;
        for (const std::string& key : *keys)
            if (before.value(section, key) != after.value(section, key))
                std::abort();  // a value nobody changed came back different
    }
    if (!(load(dir) == first))
        std::abort();  // the file written reads back to other settings
    return 0;
}
