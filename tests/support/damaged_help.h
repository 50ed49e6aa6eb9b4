// Help files damaged as a copy or a disk can damage them, made from the MORVEK.chm the build
// compiled: one byte zeroed at a named place of its layout, the file cut short, empty, random
// bytes, a folder in its place, no file at all. Each comes with what the message about it says.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

namespace mvk::test {

struct DamagedHelp {
    std::string name;
    enum class Kind { Bytes, Folder, Missing } kind = Kind::Bytes;
    std::string bytes;
    std::string says;  // part of the message after "Can't show the help: "
};

namespace damaged_help_detail {

inline std::uint32_t dword(const std::string& b, std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}

inline std::string zeroed(std::string bytes, std::size_t at) {
    if (at < bytes.size())
        bytes[at] = '\0';
    return bytes;
}

}  // namespace damaged_help_detail

// The places are found in the file as it is: the directory from the header, the compression's
// control data by its signature, the reset table by the fixed part of its header.
inline std::vector<DamagedHelp> damagedHelpFiles(const std::string& chm) {
    using namespace damaged_help_detail;
    using Kind = DamagedHelp::Kind;
    std::vector<DamagedHelp> cases;
    if (chm.size() < 0x100)
        return cases;
    const std::size_t directory = dword(chm, 0x48);
    const std::size_t control = chm.find("LZXC") - 4;
    const std::size_t reset = chm.find(std::string("\x08\0\0\0\x28\0\0\0", 8)) - 8;
    std::mt19937 random(7);
    std::string noise(chm.size(), '\0');
    for (char& c : noise)
        c = static_cast<char>(random());
    cases = {
        {"signature", Kind::Bytes, zeroed(chm, 0), "is not a compiled help file"},
        {"directory offset", Kind::Bytes, zeroed(chm, 0x48), "is damaged (its directory does not start"},
        {"chunk size", Kind::Bytes, zeroed(chm, directory + 0x11),
         "is damaged (its directory has chunks of 0"},
        {"control data version", Kind::Bytes, zeroed(chm, control + 8),
         "is damaged (its compression control data is of version 0)"},
        {"window size", Kind::Bytes, zeroed(chm, control + 16), "is damaged (its compression window of 0"},
        {"reset interval", Kind::Bytes, zeroed(chm, control + 12),
         "is damaged (its compression resets every 0"},
        {"block length", Kind::Bytes, zeroed(chm, reset + 0x21),
         "is damaged (its reset table has blocks of 0"},
        // Passes the layout check, and the decompressor divides by it: the reader process dies.
        {"cache size", Kind::Bytes, zeroed(chm, control + 20), "is damaged ("},
        {"cut short", Kind::Bytes, chm.substr(0, chm.size() / 2), "is damaged (it is cut short"},
        {"empty", Kind::Bytes, "", "is not a compiled help file (it is empty)"},
        {"random bytes", Kind::Bytes, noise, "is not a compiled help file"},
        {"folder", Kind::Folder, "", "is a folder, not a file"},
        {"missing", Kind::Missing, "", "there is no file "},
    };
    return cases;
}

// Puts the damaged help file (or a folder, or nothing) at `path`.
inline void placeDamagedHelp(const DamagedHelp& help, const std::string& path) {
    std::filesystem::remove_all(path);
    if (help.kind == DamagedHelp::Kind::Folder)
        std::filesystem::create_directory(path);
    else if (help.kind == DamagedHelp::Kind::Bytes)
        std::ofstream(path, std::ios::binary) << help.bytes;
}

// A folder with copies of the plug-in and its data files of `bin`, where a help file of the
// test's own goes beside the plug-in (which finds its folder from where the library really is, so
// links would not do); returns the plug-in's path in it.
inline std::string pluginFolder(const TempFolder& folder, const std::string& bin) {
    for (const char* file :
         {"ZTMorvek.so", "MORVEK.DAX", "MORVEK.INI", "MORVEK.MNS", "MAKER.INI", "acadiso.lin"})
        std::filesystem::copy_file(bin + "/" + file, folder.file(file));
    return folder.file("ZTMorvek.so");
}

}  // namespace mvk::test
