// A fresh folder under the system's temporary folder, removed with everything in it at the end.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

namespace mvk::test {

class TempFolder {
public:
    // The name joins two random_device draws, such as morvek-test- followed by two decimal
    // numbers.
    TempFolder() {
        std::random_device rd;
        path_ = std::filesystem::temp_directory_path() /
                ("morvek-test-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(path_);
    }
    // Owner permissions are added back first so that a test that locked the folder does not stop
    // its removal. Errors go into ec, so the destructor never throws.
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // The folder with a trailing separator, as the add-in keeps its module folder.
    std::string folder() const { return path_.string() + "/"; }
    // Unlike folder(), this has no trailing separator between the folder and the name.
    std::string file(const std::string& name) const { return (path_ / name).string(); }

    // Replaces any existing file. Binary mode writes the bytes unchanged, so "\r\n" stays two
    // bytes.
    void write(const std::string& name, const std::string& bytes) const {
        std::ofstream out(file(name), std::ios::binary);
        out << bytes;
    }
    std::string read(const std::string& name) const { return readFile(file(name)); }
    // A missing file reads as an empty string, because the failed stream yields no characters.
    static std::string readFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    bool exists(const std::string& name) const { return std::filesystem::exists(path_ / name); }
    // Counts only the folder's direct entries, not those inside subfolders.
    std::size_t entryCount() const {
        return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(path_), {}));
    }

private:
    std::filesystem::path path_;
};

}  // namespace mvk::test
