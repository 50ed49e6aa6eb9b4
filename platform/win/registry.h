// The current user's part of the registry, as far as plug-ins read and write it: keys by their
// path below HKEY_CURRENT_USER ("SOFTWARE\Autodesk\..."), text values in them. It lives in one
// file of the host's profile folder ($XDG_CONFIG_HOME/morvek/registry, else
// ~/.config/morvek/registry), read at first use and written whole after each change.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace mvk::win {

class UserRegistry {
public:
    struct Value {
        std::string name, data;
    };
    static UserRegistry& instance();

    // The names of the keys directly below `key`, in order.
    std::vector<std::string> subKeys(const std::string& key) const;
    // The text values of `key`, in the order they were added.
    std::vector<Value> values(const std::string& key) const;
    // Adds or replaces a text value (the key and its parents are made). False when the file
    // could not be written, or is there but could not be read (it is not replaced); the value is
    // then not kept either.
    bool setString(const std::string& key, const std::string& name, const std::string& data);

    // Reads the file again (after another process or a test changed it).
    void reload();
    std::string path() const;

private:
    UserRegistry() { reload(); }
    std::string serialise() const;
    // Keys by their lower-case path (key names compare without regard to letter case).
    struct Key {
        std::string path;
        std::vector<Value> values;
    };
    std::map<std::string, Key> keys_;
    bool unreadable_ = false;
};

}  // namespace mvk::win
