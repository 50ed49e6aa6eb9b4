#include "platform/win/private_profile.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/win/text.h"
#include "platform/win/whole_file.h"

namespace mvk {
namespace {

thread_local std::string t_lastError;
unsigned long g_fileWrites = 0;

// Blanks, tabs and the carriage returns of Windows line ends around names and values.
constexpr std::string_view kProfileBlanks = " \t\r";

}  // namespace

const std::string& privateProfileLastError() {
    return t_lastError;
}

std::optional<std::string> foreignTextEncoding(std::string_view bytes) {
    auto startsWith = [&](std::string_view prefix) { return bytes.substr(0, prefix.size()) == prefix; };
    // The longer marks first: the UTF-32 little-endian mark begins with the UTF-16 one.
    if (startsWith(std::string_view("\xFF\xFE\0\0", 4)))
        return "UTF-32 text (byte-order mark FF FE 00 00)";
    if (startsWith(std::string_view("\0\0\xFE\xFF", 4)))
        return "UTF-32 text (byte-order mark 00 00 FE FF)";
    if (startsWith("\xFF\xFE"))
        return "UTF-16 text (byte-order mark FF FE)";
    if (startsWith("\xFE\xFF"))
        return "UTF-16 text (byte-order mark FE FF)";
    if (startsWith("\xEF\xBB\xBF"))
        return "UTF-8 text with a byte-order mark";
    // UTF-16 without a mark: every other byte of its first characters is zero.
    if (bytes.size() >= 4 && ((bytes[1] == '\0' && bytes[3] == '\0' && bytes[0] != '\0') ||
                              (bytes[0] == '\0' && bytes[2] == '\0' && bytes[1] != '\0'))) {
        return "UTF-16 text without a byte-order mark";
    }
    return std::nullopt;
}

bool writePrivateProfileFile(const std::string& path, std::string_view text, std::string* error) {
    if (!writeWholeFile(path, text, error))
        return false;
    ++g_fileWrites;
    return true;
}

unsigned long privateProfileFileWrites() {
    return g_fileWrites;
}

PrivateProfile::PrivateProfile(std::string text) : text_(std::move(text)) {
    parse();
}

std::string PrivateProfile::lineBreak() const {
    // New lines are written as Windows writes them, except in a file whose lines end in a lone
    // CR: there they keep the file's own break, so that it stays one kind of file.
    const std::size_t first = text_.find_first_of("\r\n");
    if (first != std::string::npos && text_[first] == '\r' && text_.compare(first, 2, "\r\n") != 0)
        return "\r";
    return "\r\n";
}

void PrivateProfile::parse() {
    lines_.clear();
    bool inSection = false;
    std::size_t pos = 0;
    while (pos < text_.size()) {
        // A line ends at CR LF, LF or a lone CR (files of old Macintosh editors).
        const std::size_t end = std::min(text_.find_first_of("\r\n", pos), text_.size());
        std::size_t next = end;
        if (next < text_.size())
            next += text_.compare(next, 2, "\r\n") == 0 ? 2 : 1;
        Line line{pos, end, next, Kind::Blank, {}, {}};
        std::string_view content = trim(std::string_view(text_).substr(pos, end - pos), kProfileBlanks);
        if (content.empty()) {
            line.kind = Kind::Blank;
        } else if (content.front() == ';') {
            line.kind = Kind::Comment;
        } else if (content.front() == '[') {
            std::string_view name = content.substr(1);
            std::size_t close = name.find(']');
            if (close != std::string_view::npos)
                name = name.substr(0, close);
            line.kind = Kind::Section;
            line.name = std::string(trim(name, kProfileBlanks));
            inSection = true;
        } else {
            std::size_t eq = content.find('=');
            line.kind = inSection ? Kind::Key : Kind::Orphan;
            if (eq == std::string_view::npos) {
                line.name = std::string(content);
            } else {
                line.name = std::string(trim(content.substr(0, eq), kProfileBlanks));
                line.value = std::string(trim(content.substr(eq + 1), kProfileBlanks));
            }
        }
        lines_.push_back(std::move(line));
        pos = next;
    }
}

std::size_t PrivateProfile::findSection(std::string_view section) const {
    std::string_view wanted = trim(section, kProfileBlanks);
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (lines_[i].kind == Kind::Section && equalsNoCase(lines_[i].name, wanted))
            return i;
    }
    return lines_.size();
}

std::size_t PrivateProfile::sectionEnd(std::size_t sectionLine) const {
    std::size_t i = sectionLine + 1;
    while (i < lines_.size() && lines_[i].kind != Kind::Section)
        ++i;
    return i;
}

std::size_t PrivateProfile::findKey(std::size_t sectionLine, std::string_view key) const {
    std::string_view wanted = trim(key, kProfileBlanks);
    std::size_t end = sectionEnd(sectionLine);
    for (std::size_t i = sectionLine + 1; i < end; ++i) {
        if (lines_[i].kind == Kind::Key && equalsNoCase(lines_[i].name, wanted))
            return i;
    }
    return lines_.size();
}

std::optional<std::string> PrivateProfile::value(std::string_view section, std::string_view key) const {
    std::size_t s = findSection(section);
    if (s == lines_.size())
        return std::nullopt;
    std::size_t k = findKey(s, key);
    if (k == lines_.size())
        return std::nullopt;
    std::string v = lines_[k].value;
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
        v = v.substr(1, v.size() - 2);
    }
    return v;
}

std::optional<std::vector<std::string>> PrivateProfile::keyNames(std::string_view section) const {
    std::size_t s = findSection(section);
    if (s == lines_.size())
        return std::nullopt;
    std::vector<std::string> names;
    std::size_t end = sectionEnd(s);
    for (std::size_t i = s + 1; i < end; ++i) {
        if (lines_[i].kind == Kind::Key)
            names.push_back(lines_[i].name);
    }
    return names;
}

std::vector<std::string> PrivateProfile::sectionNames() const {
    std::vector<std::string> names;
    for (const Line& l : lines_) {
        if (l.kind == Kind::Section)
            names.push_back(l.name);
    }
    return names;
}

void PrivateProfile::setValue(std::string_view section, std::string_view key, std::string_view value) {
    std::string keyText(trim(key, kProfileBlanks));
    std::size_t s = findSection(section);
    if (s == lines_.size()) {
        const std::string br = lineBreak();
        std::string add;
        if (!text_.empty() && text_.back() != '\n' && text_.back() != '\r')
            add += br;
        if (!lines_.empty() && lines_.back().kind != Kind::Blank)
            add += br;
        // Appended piece by piece: GCC 12 at -O3 sees a false overlap (-Wrestrict) in a chain of
        // operator+ that starts with a literal.
        add += '[';
        add += trim(section, kProfileBlanks);
        add += ']';
        add += br;
        add += keyText;
        add += '=';
        add += value;
        add += br;
        text_ += add;
        parse();
        return;
    }
    std::size_t k = findKey(s, key);
    if (k != lines_.size()) {
        // The key keeps its spelling; only what follows the "=" changes.
        const Line& l = lines_[k];
        std::string line = l.name;
        line += '=';
        line += value;
        text_.replace(l.begin, l.end - l.begin, line);
        parse();
        return;
    }
    // A new key goes after the last non-blank line of the section, so that the blank line
    // separating it from the next section stays where it is.
    std::size_t last = s;
    std::size_t end = sectionEnd(s);
    for (std::size_t i = s + 1; i < end; ++i) {
        if (lines_[i].kind != Kind::Blank)
            last = i;
    }
    std::size_t at = lines_[last].next;
    const std::string br = lineBreak();
    std::string add;
    if (at == text_.size() && !text_.empty() && text_.back() != '\n' && text_.back() != '\r')
        add += br;
    add += keyText;
    add += '=';
    add += value;
    add += br;
    text_.insert(at, add);
    parse();
}

void PrivateProfile::removeKey(std::string_view section, std::string_view key) {
    std::size_t s = findSection(section);
    if (s == lines_.size())
        return;
    std::size_t k = findKey(s, key);
    if (k == lines_.size())
        return;
    text_.erase(lines_[k].begin, lines_[k].next - lines_[k].begin);
    parse();
}

void PrivateProfile::removeSection(std::string_view section) {
    std::size_t s = findSection(section);
    if (s == lines_.size())
        return;
    std::size_t end = sectionEnd(s);
    std::size_t stop = end < lines_.size() ? lines_[end].begin : text_.size();
    text_.erase(lines_[s].begin, stop - lines_[s].begin);
    parse();
}

}  // namespace mvk

namespace {

// The file as last parsed. The add-in reads some twenty keys one call at a time at every
// start-up; each call still reads the file, but parses it again only when its bytes changed.
struct CachedProfile {
    std::string path;
    mvk::PrivateProfile profile;
};
thread_local std::optional<CachedProfile> t_cache;

// The file's profile; a missing file reads as empty. Null when it exists but cannot be used.
const mvk::PrivateProfile* loadProfile(LPCSTR fileName) {
    static const mvk::PrivateProfile kEmpty;
    if (!fileName || !*fileName) {
        mvk::t_lastError = "no settings file name";
        return nullptr;
    }
    mvk::WholeFile file = mvk::readWholeFile(fileName, mvk::kMaxPrivateProfileBytes);
    switch (file.status) {
        case mvk::WholeFile::Status::Read:
            if (std::optional<std::string> foreign = mvk::foreignTextEncoding(file.bytes)) {
                mvk::t_lastError = std::string(fileName) + ": the file is " + *foreign +
                                   ", not text of the system's code page; it is neither read nor written";
                return nullptr;
            }
            mvk::t_lastError.clear();
            if (!t_cache || t_cache->path != fileName || t_cache->profile.text() != file.bytes) {
                t_cache.reset();
                t_cache.emplace(CachedProfile{fileName, mvk::PrivateProfile(std::move(file.bytes))});
            }
            return &t_cache->profile;
        case mvk::WholeFile::Status::Missing:
            mvk::t_lastError.clear();
            return &kEmpty;
        default:
            mvk::t_lastError = file.error;
            return nullptr;
    }
}

DWORD copyText(std::string_view text, LPSTR out, DWORD size) {
    if (!out || size == 0)
        return 0;
    std::size_t n = std::min<std::size_t>(text.size(), size - 1);
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
    return static_cast<DWORD>(n);
}

// Names one after the other, each zero-terminated, then one more zero; a list that does not fit
// is cut and still ends in two zeros, and the result is then size - 2.
DWORD copyList(const std::vector<std::string>& names, LPSTR out, DWORD size) {
    if (!out || size == 0)
        return 0;
    if (size == 1) {
        out[0] = '\0';
        return 0;
    }
    std::string list;
    for (const std::string& n : names) {
        list += n;
        list += '\0';
    }
    if (list.size() + 1 <= size) {
        std::memcpy(out, list.data(), list.size());
        out[list.size()] = '\0';
        return static_cast<DWORD>(list.size());
    }
    std::memcpy(out, list.data(), size - 2);
    out[size - 2] = '\0';
    out[size - 1] = '\0';
    return size - 2;
}

bool hasLineBreak(LPCSTR s) {
    return s && std::strpbrk(s, "\r\n") != nullptr;
}

}  // namespace

DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR returned, DWORD size,
                               LPCSTR fileName) {
    std::string fallback(defaultValue ? defaultValue : "");
    while (!fallback.empty() && fallback.back() == ' ')
        fallback.pop_back();
    const mvk::PrivateProfile* profile = loadProfile(fileName);
    if (!profile)
        return copyText(fallback, returned, size);
    if (!section)
        return copyList(profile->sectionNames(), returned, size);
    if (!key) {
        auto names = profile->keyNames(section);
        return copyList(names ? *names : std::vector<std::string>{}, returned, size);
    }
    std::optional<std::string> v = profile->value(section, key);
    return copyText(v ? *v : fallback, returned, size);
}

BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName) {
    if (!section || hasLineBreak(section) || hasLineBreak(key) || hasLineBreak(value) ||
        std::strchr(section, ']') || (key && std::strchr(key, '='))) {
        mvk::t_lastError = "a settings name or value holds a character the file cannot keep";
        return 0;
    }
    const mvk::PrivateProfile* current = loadProfile(fileName);
    if (!current)
        return 0;
    mvk::PrivateProfile profile = *current;
    if (!key) {
        profile.removeSection(section);
    } else if (!value) {
        profile.removeKey(section, key);
    } else {
        profile.setValue(section, key, value);
    }
    std::string error;
    if (!mvk::writePrivateProfileFile(fileName, profile.text(), &error)) {
        mvk::t_lastError = error;
        return 0;
    }
    mvk::t_lastError.clear();
    t_cache.reset();
    t_cache.emplace(CachedProfile{fileName, std::move(profile)});
    return 1;
}
