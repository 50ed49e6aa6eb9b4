/*
 * Keeps the user's registry keys in memory, keyed by lower-cased path, and mirrors them to one
 * text file. The first call to instance() builds the single object, whose constructor runs
 * reload() to parse the file's "[path]" and "name=data" lines through unescape. subKeys and values
 * answer from memory only. setString changes memory, then serialise escapes every key and value
 * back into text and writeWholeFile replaces the file; a failed write restores the earlier keys. A
 * file that exists but cannot be read sets unreadable_, which refuses every write until a reload
 * reads it.
 */
#include "platform/win/registry.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "platform/win/text.h"
#include "platform/win/whole_file.h"

namespace mvk::win {
namespace {

// One line per key ("[path]") and per value ("name=data"); '%', '=', '[' at the start, and line
// ends are written as %XX so that any text survives.
std::string escape(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '%' || c == '=' || c == '\n' || c == '\r' || (i == 0 && c == '[')) {
            static const char digits[] = "0123456789ABCDEF";
            out += '%';
            // High nibble, then low nibble, as hex digits: '=' (0x3D) becomes "%3D".
            out += digits[c >> 4];
            out += digits[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

std::string unescape(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A '%' without two hex digits after it is kept as it is, so unescaping never fails.
        if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

bool absoluteFolder(const char* path) {
    // Only an absolute path counts; an unset or relative variable falls through to the next
    // choice.
    return path && path[0] == '/';
}

}  // namespace

UserRegistry& UserRegistry::instance() {
    static UserRegistry registry;
    return registry;
}

std::string UserRegistry::path() const {
    std::string base;
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); absoluteFolder(config))
        base = config;
    else if (const char* home = std::getenv("HOME"); absoluteFolder(home))
        base = std::string(home) + "/.config";
    else
        base = ".";
    // base is never empty here. With HOME=/home/u and no XDG_CONFIG_HOME, the result is
    // "/home/u/.config/morvek/registry".
    if (base.back() != '/')
        base += '/';
    return base + "morvek/registry";
}

void UserRegistry::reload() {
    keys_.clear();
    // A bounded file: the registry of one user's plug-ins is small; a line past 64 KiB is not ours.
    constexpr std::size_t kMaxFile = 16 << 20;
    constexpr std::size_t kMaxLine = 64 * 1024;
    // Read only when it is a regular file of a sane size: anything else there (a named pipe, a
    // device, a file of gigabytes) reads as no keys, and is not replaced by a write either.
    WholeFile file = readWholeFile(path(), kMaxFile);
    // Missing counts as readable: no file means no keys, and the first setString creates it. Any
    // other status, such as TooLarge or Failed, sets unreadable_.
    unreadable_ = file.status != WholeFile::Status::Read && file.status != WholeFile::Status::Missing;
    std::istringstream in(file.bytes);
    std::string line;
    Key* current = nullptr;
    while (std::getline(in, line)) {
        // Parsing stops at an overlong line; the keys read before it stay.
        if (line.size() > kMaxLine)
            break;
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            const std::string keyPath = unescape(line.substr(1, line.size() - 2));
            // Two sections that differ only in letter case share one Key: the later spelling wins,
            // and the values of both are appended.
            Key& key = keys_[toLower(keyPath)];
            key.path = keyPath;
            current = &key;
        } else if (const std::size_t eq = line.find('='); current && eq != std::string::npos) {
            current->values.push_back({unescape(line.substr(0, eq)), unescape(line.substr(eq + 1))});
        }
    }
}

std::string UserRegistry::serialise() const {
    std::ostringstream out;
    // Keys come out in the map's order of lower-case paths; values come out in insertion order.
    for (const auto& [id, key] : keys_) {
        out << '[' << escape(key.path) << "]\n";
        for (const Value& value : key.values)
            out << escape(value.name) << '=' << escape(value.data) << '\n';
    }
    return out.str();
}

std::vector<std::string> UserRegistry::subKeys(const std::string& key) const {
    const std::string prefix = toLower(key) + "\\";
    std::vector<std::string> names;
    for (const auto& [id, k] : keys_) {
        if (!id.starts_with(prefix))
            continue;
        // toLower changes no byte count, so prefix.size() also cuts the original spelling. For key
        // "Software" and a stored path "Software\Acme\Tools", rest is "Acme\Tools" and name is
        // "Acme".
        const std::string rest = k.path.substr(prefix.size());
        const std::string name = rest.substr(0, rest.find('\\'));
        // Both "...\Acme" and "...\Acme\Tools" give "Acme", so a name already found, compared
        // without letter case, is skipped.
        if (!name.empty() && std::find_if(names.begin(), names.end(), [&](const std::string& n) {
                                 return toLower(n) == toLower(name);
                             }) == names.end())
            names.push_back(name);
    }
    return names;
}

std::vector<UserRegistry::Value> UserRegistry::values(const std::string& key) const {
    auto it = keys_.find(toLower(key));
    // An unknown key gives an empty list, not an error.
    return it == keys_.end() ? std::vector<Value>{} : it->second.values;
}

bool UserRegistry::setString(const std::string& key, const std::string& name, const std::string& data) {
    // Keeps an unreadable file from being replaced by keys that never came from it.
    if (unreadable_)
        return false;
    // A copy of all keys, put back when the file cannot be written, so memory does not keep a
    // value the file lacks.
    const auto before = keys_;
    // The key and its parents are made as spelt the first time; later spellings find them.
    for (std::size_t end = key.find('\\'); end != std::string::npos; end = key.find('\\', end + 1)) {
        Key& parent = keys_[toLower(key.substr(0, end))];
        // An empty path marks a Key just made by operator[].
        if (parent.path.empty())
            parent.path = key.substr(0, end);
    }
    Key& k = keys_[toLower(key)];
    if (k.path.empty())
        k.path = key;
    auto it = std::find_if(k.values.begin(), k.values.end(),
                           [&](const Value& v) { return toLower(v.name) == toLower(name); });
    // An existing value keeps its spelling and its place; only its data changes.
    if (it != k.values.end())
        it->data = data;
    else
        k.values.push_back({name, data});
    std::string error;
    std::error_code ec;
    // A folder that cannot be made is not reported here; the write below then fails.
    std::filesystem::create_directories(std::filesystem::path(path()).parent_path(), ec);
    if (!writeWholeFile(path(), serialise(), &error)) {
        keys_ = before;
        return false;
    }
    return true;
}

}  // namespace mvk::win
