// The few registry operations the setup program needs, as an interface: the program runs them on
// the Windows registry, the tests on an in-memory one. Paths are below a hive, with single
// backslashes between key names; texts are UTF-8.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ztsetup {

enum class Hive { LocalMachine, CurrentUser };

class Registry {
public:
    virtual ~Registry() = default;

    virtual bool KeyExists(Hive hive, const std::string& path) const = 0;
    // Names of the direct subkeys of `path`; empty when the key does not exist.
    virtual std::vector<std::string> SubkeyNames(Hive hive, const std::string& path) const = 0;
    // A string value (REG_SZ, or REG_EXPAND_SZ with its environment variables expanded);
    // nothing when the key or value is missing or the value is not a string.
    virtual std::optional<std::string> ReadString(Hive hive, const std::string& path,
                                                  const std::string& name) const = 0;

    // Each write returns whether it took effect. Every missing key on the path is created; an
    // existing value is overwritten.
    virtual bool CreateKey(Hive hive, const std::string& path) = 0;
    virtual bool WriteString(Hive hive, const std::string& path, const std::string& name,
                             const std::string& data) = 0;
    virtual bool WriteDword(Hive hive, const std::string& path, const std::string& name,
                            std::uint32_t data) = 0;
    // Deletes the key with everything below it; true when the key is gone (or never was).
    virtual bool DeleteTree(Hive hive, const std::string& path) = 0;
};

}  // namespace ztsetup
