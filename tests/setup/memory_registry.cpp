/*
 * Keeps a registry tree in memory: each hive has a root Key, and each Key maps upper-cased subkey
 * and value names to entries that keep the spelling first used. Find only walks existing keys,
 * while Create adds any missing key along the path. Every public write first passes CountWrite, so
 * a write chosen with FailWrite returns false before anything is changed. Seed builds the same
 * tree without counting. Dump flattens a subtree into sorted text lines that tests compare.
 */
#include "tests/setup/memory_registry.h"

#include <algorithm>
#include <cctype>
#include <sstream>

namespace ztsetup::testing {

namespace {

// Upper-cases through std::toupper, so which bytes change follows the current C locale; every
// lookup key in the maps is built here.
std::string Upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); });
    return text;
}

// Empty parts are dropped, so leading, trailing and doubled backslashes are ignored: "A\\\\B\\"
// gives {"A", "B"}, and "" gives no parts.
std::vector<std::string> SplitPath(const std::string& path) {
    std::vector<std::string> parts;
    std::stringstream stream(path);
    std::string part;
    while (std::getline(stream, part, '\\')) {
        if (!part.empty()) {
            parts.push_back(part);
        }
    }
    return parts;
}

}  // namespace

// An empty path yields the hive's root key. A hive never created, or any missing part, yields
// nullptr.
MemoryRegistry::Key* MemoryRegistry::Find(Hive hive, const std::string& path) const {
    auto root = hives_.find(hive);
    if (root == hives_.end()) {
        return nullptr;
    }
    Key* key = root->second.get();
    for (const std::string& part : SplitPath(path)) {
        auto sub = key->subkeys.find(Upper(part));
        if (sub == key->subkeys.end()) {
            return nullptr;
        }
        key = sub->second.get();
    }
    return key;
}

// A key found under another spelling is reused and keeps its first name; the root key has an empty
// name.
MemoryRegistry::Key* MemoryRegistry::Create(Hive hive, const std::string& path) {
    std::unique_ptr<Key>& root = hives_[hive];
    if (!root) {
        root = std::make_unique<Key>();
    }
    Key* key = root.get();
    for (const std::string& part : SplitPath(path)) {
        std::unique_ptr<Key>& sub = key->subkeys[Upper(part)];
        if (!sub) {
            sub = std::make_unique<Key>();
            sub->name = part;
        }
        key = sub.get();
    }
    return key;
}

// The post-increment makes numbers 0-based. With FailWrite(2), writes 0 and 1 succeed, write 2
// fails, and write 3 succeeds again, since only that one number is refused.
bool MemoryRegistry::CountWrite() {
    const int number = writes_++;
    return !(failingWrite_ && number == *failingWrite_);
}

bool MemoryRegistry::KeyExists(Hive hive, const std::string& path) const {
    return Find(hive, path) != nullptr;
}

std::vector<std::string> MemoryRegistry::SubkeyNames(Hive hive, const std::string& path) const {
    std::vector<std::string> names;
    if (const Key* key = Find(hive, path)) {
        // Names come back in the order of their upper-cased map keys, spelled as first created.
        for (const auto& [upper, sub] : key->subkeys) {
            names.push_back(sub->name);
        }
    }
    return names;
}

std::optional<std::string> MemoryRegistry::ReadString(Hive hive, const std::string& path,
                                                      const std::string& name) const {
    const Key* key = Find(hive, path);
    if (key == nullptr) {
        return std::nullopt;
    }
    auto value = key->values.find(Upper(name));
    // Sz and ExpandSz data both come back as stored; a Dword value reads as absent.
    if (value == key->values.end() || value->second.type == Type::Dword) {
        return std::nullopt;
    }
    return value->second.data;
}

bool MemoryRegistry::CreateKey(Hive hive, const std::string& path) {
    if (!CountWrite()) {
        return false;
    }
    Create(hive, path);
    return true;
}

bool MemoryRegistry::WriteString(Hive hive, const std::string& path, const std::string& name,
                                 const std::string& data) {
    if (!CountWrite()) {
        return false;
    }
    // Replaces any value of that name in full, including its spelling and type.
    Create(hive, path)->values[Upper(name)] = Value{name, Type::Sz, data, 0};
    return true;
}

bool MemoryRegistry::WriteDword(Hive hive, const std::string& path, const std::string& name,
                                std::uint32_t data) {
    if (!CountWrite()) {
        return false;
    }
    Create(hive, path)->values[Upper(name)] = Value{name, Type::Dword, {}, data};
    return true;
}

// The write is counted before the path is checked, so an empty path uses up a write number and
// still returns false.
bool MemoryRegistry::DeleteTree(Hive hive, const std::string& path) {
    if (!CountWrite()) {
        return false;
    }
    std::vector<std::string> parts = SplitPath(path);
    if (parts.empty()) {
        return false;
    }
    const std::string last = parts.back();
    parts.pop_back();
    std::string parentPath;
    for (const std::string& part : parts) {
        parentPath += part + "\\";
    }
    // A missing parent or child is no error, so deleting nothing still returns true. Erasing the
    // unique_ptr frees the whole subtree.
    if (Key* parent = Find(hive, parentPath)) {
        parent->subkeys.erase(Upper(last));
    }
    return true;
}

void MemoryRegistry::Seed(Hive hive, const std::string& path) {
    Create(hive, path);
}

void MemoryRegistry::Seed(Hive hive, const std::string& path, const std::string& name,
                          const std::string& data, Type type) {
    // Seeding calls Create directly and bypasses CountWrite, so it neither moves WriteCount nor
    // trips FailWrite.
    Create(hive, path)->values[Upper(name)] = Value{name, type, data, 0};
}

std::vector<std::string> MemoryRegistry::Dump(Hive hive, const std::string& path) const {
    std::vector<std::string> lines;
    if (const Key* key = Find(hive, path)) {
        DumpKey(*key, "", lines);
    }
    // Sorting is by plain string order, not tree order. A key's subkey line "K\\S" sorts before
    // its value lines "K|…", because '\\' is below '|'.
    std::sort(lines.begin(), lines.end());
    return lines;
}

void MemoryRegistry::DumpKey(const Key& key, const std::string& relative,
                             std::vector<std::string>& lines) const {
    // The starting key's own line is the empty string, since its relative path is "".
    lines.push_back(relative);
    for (const auto& [upper, value] : key.values) {
        const char* type = value.type == Type::Sz         ? "SZ"
                           : value.type == Type::ExpandSz ? "EXPAND_SZ"
                                                          : "DWORD";
        // Dword data is written in decimal; string data is written as stored.
        const std::string data = value.type == Type::Dword ? std::to_string(value.dword) : value.data;
        lines.push_back(relative + "|" + value.name + "|" + type + "|" + data);
    }
    for (const auto& [upper, sub] : key.subkeys) {
        DumpKey(*sub, relative.empty() ? sub->name : relative + "\\" + sub->name, lines);
    }
}

}  // namespace ztsetup::testing
