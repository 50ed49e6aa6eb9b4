// Private-profile (INI) files as Windows keeps them: "[section]" lines, "key=value" lines,
// sections and keys found without regard to case, the first of equal names winning, every
// other line of the file left as it was when one value is written.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win/module.h"
#include "platform/win/types.h"

using LPCSTR = const char*;
using LPSTR = char*;

// The value of the key, cut to size - 1 bytes and zero-terminated; the default (or the empty
// text) when the file, section or key is missing. With a null key: the section's key names, and
// with a null section: the section names, each zero-terminated, the list ending in a second zero
// (cut so that both zeros fit). Returns the number of bytes copied without the final zero.
DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR returned, DWORD size,
                               LPCSTR fileName);

// Sets the key's value, creating the file, the section or the key when missing. A null value
// removes the key, a null key the whole section. The file is replaced whole or not at all.
// Returns 0 when nothing was written: the file cannot be read or written, or a name or value
// holds a line break (which would change the lines of the file), a key holds "=" or a section
// name holds "]".
BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName);

namespace mvk {

// Files are read whole; a settings file of more than this is refused.
constexpr std::size_t kMaxPrivateProfileBytes = 1 << 20;

// Why the last call of the two functions above on this thread failed (read or write), naming
// the file; empty after a call that succeeded or found the file missing.
const std::string& privateProfileLastError();

// Settings files are text in the system's code page. Nothing when the bytes may be one; else
// what they are instead ("UTF-16 text (byte-order mark FF FE)"): a file in an encoding this
// layer does not read, which must be neither read as code-page text nor written back.
std::optional<std::string> foreignTextEncoding(std::string_view bytes);

// Replaces the file whole with the text (see writeWholeFile) and counts the write.
bool writePrivateProfileFile(const std::string& path, std::string_view text, std::string* error);
// How many settings files this process has written through this layer, by either function.
unsigned long privateProfileFileWrites();

// One file's text and the rules by which it is read and edited.
class PrivateProfile {
public:
    explicit PrivateProfile(std::string text = {});

    // Trimmed value, one pair of enclosing quotes removed; nothing when section or key is missing.
    std::optional<std::string> value(std::string_view section, std::string_view key) const;
    std::optional<std::vector<std::string>> keyNames(std::string_view section) const;
    std::vector<std::string> sectionNames() const;

    void setValue(std::string_view section, std::string_view key, std::string_view value);
    void removeKey(std::string_view section, std::string_view key);
    void removeSection(std::string_view section);

    const std::string& text() const { return text_; }

private:
    enum class Kind { Blank, Comment, Section, Key, Orphan };
    struct Line {
        std::size_t begin, end;  // content, without the line break
        std::size_t next;        // start of the following line
        Kind kind;
        std::string name;   // section or key name, trimmed
        std::string value;  // key value, trimmed
    };
    void parse();
    // The line break new lines are written with.
    std::string lineBreak() const;
    // Index of the first section line of that name, or lines_.size().
    std::size_t findSection(std::string_view section) const;
    // Index of the key line inside the section starting at sectionLine, or lines_.size().
    std::size_t findKey(std::size_t sectionLine, std::string_view key) const;
    std::size_t sectionEnd(std::size_t sectionLine) const;

    std::string text_;
    std::vector<Line> lines_;
};

}  // namespace mvk
