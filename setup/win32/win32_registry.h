// The setup program's registry operations on the Windows registry.
#pragma once

#include "setup/core/registry.h"

namespace ztsetup {

// Every read and write names its key by a Hive and a backslash-free path string as given; the read
// methods are const, and each write reports success as a bool rather than throwing, so callers in
// setup/core decide what a failed write means.
class Win32Registry : public Registry {
public:
    bool KeyExists(Hive hive, const std::string& path) const override;
    std::vector<std::string> SubkeyNames(Hive hive, const std::string& path) const override;
    std::optional<std::string> ReadString(Hive hive, const std::string& path,
                                          const std::string& name) const override;
    bool CreateKey(Hive hive, const std::string& path) override;
    bool WriteString(Hive hive, const std::string& path, const std::string& name,
                     const std::string& data) override;
    bool WriteDword(Hive hive, const std::string& path, const std::string& name, std::uint32_t data) override;
    bool DeleteTree(Hive hive, const std::string& path) override;
};

}  // namespace ztsetup
