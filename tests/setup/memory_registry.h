// An in-memory registry for the setup program's tests: key and value names compare without
// regard to case as in the Windows registry, and a chosen write can be made to fail.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "setup/core/registry.h"

namespace ztsetup::testing {

class MemoryRegistry : public Registry {
public:
    enum class Type { Sz, ExpandSz, Dword };

    bool KeyExists(Hive hive, const std::string& path) const override;
    std::vector<std::string> SubkeyNames(Hive hive, const std::string& path) const override;
    std::optional<std::string> ReadString(Hive hive, const std::string& path,
                                          const std::string& name) const override;
    bool CreateKey(Hive hive, const std::string& path) override;
    bool WriteString(Hive hive, const std::string& path, const std::string& name,
                     const std::string& data) override;
    bool WriteDword(Hive hive, const std::string& path, const std::string& name, std::uint32_t data) override;
    bool DeleteTree(Hive hive, const std::string& path) override;

    // Seeding, not counted as writes. An ExpandSz value reads back unexpanded here.
    void Seed(Hive hive, const std::string& path);
    void Seed(Hive hive, const std::string& path, const std::string& name, const std::string& data,
              Type type = Type::Sz);

    // Makes the write with this 0-based number fail (and leave the registry as it was).
    void FailWrite(int number) { failingWrite_ = number; }
    // How many writes (CreateKey, WriteString, WriteDword, DeleteTree) were attempted.
    int WriteCount() const { return writes_; }

    // Everything below `path` (itself included), one line per key ("key") and per value
    // ("key|name|type|data"), with the paths relative to `path` and in sorted order.
    std::vector<std::string> Dump(Hive hive, const std::string& path) const;

private:
    struct Value {
        std::string name;
        Type type = Type::Sz;
        std::string data;
        std::uint32_t dword = 0;
    };
    struct Key {
        std::string name;
        std::map<std::string, std::unique_ptr<Key>> subkeys;  // by upper-cased name
        std::map<std::string, Value> values;                  // by upper-cased name
    };

    Key* Find(Hive hive, const std::string& path) const;
    Key* Create(Hive hive, const std::string& path);
    bool CountWrite();
    void DumpKey(const Key& key, const std::string& relative, std::vector<std::string>& lines) const;

    std::map<Hive, std::unique_ptr<Key>> hives_;
    int writes_ = 0;
    std::optional<int> failingWrite_;
};

}  // namespace ztsetup::testing
