#include "platform/ui/help.h"

#include <chm_lib.h>

#include <cctype>
#include <cstdint>
#include <memory>

#include "platform/ed/frontend.h"
#include "platform/ui/message_box.h"
#include "platform/win/late_library.h"
#include "platform/win/whole_file.h"

namespace mvk::ui {

namespace {

char helpViewer;  // the help viewer's window, as a token

mvk::LateLibrary& ChmLib() {
    static mvk::LateLibrary library("libchm.so.1");
    return library;
}

// The four functions of chmlib this reader needs, found on first use.
struct Chm {
    decltype(&::chm_open) open = ChmLib().function<decltype(&::chm_open)>("chm_open");
    decltype(&::chm_close) close = ChmLib().function<decltype(&::chm_close)>("chm_close");
    decltype(&::chm_resolve_object) resolve =
        ChmLib().function<decltype(&::chm_resolve_object)>("chm_resolve_object");
    decltype(&::chm_retrieve_object) retrieve =
        ChmLib().function<decltype(&::chm_retrieve_object)>("chm_retrieve_object");
    bool ready() const { return open && close && resolve && retrieve; }
};

const Chm& ChmFunctions() {
    static const Chm functions;
    return functions;
}

struct ChmCloser {
    void operator()(chmFile* file) const { ChmFunctions().close(file); }
};
using ChmHandle = std::unique_ptr<chmFile, ChmCloser>;

std::optional<std::string> ReadObject(chmFile* file, const std::string& path, std::string& error) {
    chmUnitInfo unit{};
    if (ChmFunctions().resolve(file, path.c_str(), &unit) != CHM_RESOLVE_SUCCESS) {
        error = "there is no page " + path;
        return std::nullopt;
    }
    if (unit.length > kMaxHelpTopicBytes) {
        error = path + " is larger than " + std::to_string(kMaxHelpTopicBytes) + " bytes";
        return std::nullopt;
    }
    std::string bytes(static_cast<std::size_t>(unit.length), '\0');
    LONGINT64 got = ChmFunctions().retrieve(file, &unit, reinterpret_cast<unsigned char*>(bytes.data()), 0,
                                            static_cast<LONGINT64>(unit.length));
    if (got != static_cast<LONGINT64>(unit.length)) {
        error = path + " cannot be read (the file is damaged)";
        return std::nullopt;
    }
    return bytes;
}

ChmHandle Open(const std::string& chmFile, std::string& error) {
    if (!ChmFunctions().ready()) {
        error = "the help reader cannot be loaded: " + ChmLib().error();
        return nullptr;
    }
    // chmlib opens the file itself: a named pipe or a device in its place would block it or
    // never end, so the path is looked at first.
    if (std::string problem = mvk::nonRegularFileProblem(chmFile); !problem.empty()) {
        error = std::move(problem);
        return nullptr;
    }
    ChmHandle file(ChmFunctions().open(chmFile.c_str()));
    if (!file)
        error = "cannot open the file " + chmFile;
    return file;
}

std::string Lower(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

HWND helpViewerToken() {
    return reinterpret_cast<HWND>(&helpViewer);
}

std::optional<std::string> readHelpTopic(const std::string& chmFile, const std::string& topic,
                                         std::string& error) {
    ChmHandle file = Open(chmFile, error);
    if (!file)
        return std::nullopt;
    std::string path = topic.empty() || topic.front() != '/' ? "/" + topic : topic;
    return ReadObject(file.get(), path, error);
}

std::string defaultHelpTopic(const std::string& chmFile) {
    std::string error;
    ChmHandle file = Open(chmFile, error);
    if (!file)
        return {};
    std::optional<std::string> system = ReadObject(file.get(), "/#SYSTEM", error);
    if (!system || system->size() < 4)
        return {};
    // After its version, #SYSTEM is a list of records: 2-byte code, 2-byte length, data. Code 2
    // is the default topic, zero-terminated.
    const std::string& s = *system;
    for (std::size_t at = 4; at + 4 <= s.size();) {
        unsigned code = static_cast<unsigned char>(s[at]) | static_cast<unsigned char>(s[at + 1]) << 8;
        std::size_t length = static_cast<unsigned char>(s[at + 2]) | static_cast<unsigned char>(s[at + 3])
                                                                         << 8;
        at += 4;
        if (at + length > s.size())
            break;
        if (code == 2) {
            std::string topic(s.data() + at, length);
            topic.resize(topic.find('\0') == std::string::npos ? topic.size() : topic.find('\0'));
            return topic.empty() || topic.front() == '/' ? topic : "/" + topic;
        }
        at += length;
    }
    return {};
}

std::string htmlToText(std::string_view html) {
    static const std::pair<const char*, const char*> kEntities[] = {
        {"amp", "&"},        {"lt", "<"},         {"gt", ">"},         {"quot", "\""},
        {"apos", "'"},       {"nbsp", " "},       {"ndash", "\u2013"}, {"mdash", "\u2014"},
        {"ldquo", "\u201c"}, {"rdquo", "\u201d"}, {"lsquo", "\u2018"}, {"rsquo", "\u2019"},
        {"minus", "\u2212"}, {"times", "\u00d7"}, {"deg", "\u00b0"},   {"hellip", "\u2026"},
    };
    std::string text;
    bool space = false;
    auto newline = [&](int count) {
        while (!text.empty() && text.back() == ' ')
            text.pop_back();
        int have = 0;
        for (auto it = text.rbegin(); it != text.rend() && *it == '\n'; ++it)
            ++have;
        if (text.empty())
            return;
        for (; have < count; ++have)
            text += '\n';
        space = false;
    };
    auto put = [&](std::string_view s) {
        if (space && !text.empty() && text.back() != '\n')
            text += ' ';
        space = false;
        text += s;
    };
    bool skipping = false;  // inside <head>, <script> or <style>
    for (std::size_t i = 0; i < html.size();) {
        char c = html[i];
        if (c == '<') {
            std::size_t end = html.find('>', i);
            if (end == std::string_view::npos)
                break;
            std::string tag = Lower(std::string(html.substr(i + 1, end - i - 1)));
            i = end + 1;
            bool closing = !tag.empty() && tag.front() == '/';
            std::string name = tag.substr(closing ? 1 : 0,
                                          tag.find_first_of(" \t\r\n/", closing ? 1 : 0) - (closing ? 1 : 0));
            if (name == "head" || name == "script" || name == "style") {
                skipping = !closing;
                continue;
            }
            if (skipping)
                continue;
            if (name == "p" || name == "h1" || name == "h2" || name == "h3" || name == "ul" || name == "ol" ||
                name == "table")
                newline(2);
            else if (name == "br" || name == "tr" || name == "div")
                newline(1);
            else if (name == "li" && !closing) {
                newline(1);
                text += "  - ";
            } else if ((name == "td" || name == "th") && !closing && !text.empty() && text.back() != '\n')
                text += " | ";
            continue;
        }
        ++i;
        if (skipping)
            continue;
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            space = true;
            continue;
        }
        if (c == '&') {
            std::size_t semi = html.find(';', i);
            if (semi != std::string_view::npos && semi - i <= 8) {
                std::string entity = Lower(std::string(html.substr(i, semi - i)));
                std::string decoded;
                if (entity.size() > 1 && entity[0] == '#') {
                    unsigned long code = entity[1] == 'x' ? std::strtoul(entity.c_str() + 2, nullptr, 16)
                                                          : std::strtoul(entity.c_str() + 1, nullptr, 10);
                    if (code > 0 && code < 0x110000 && (code < 0xD800 || code > 0xDFFF)) {
                        if (code < 0x80) {
                            decoded = static_cast<char>(code);
                        } else if (code < 0x800) {
                            decoded += static_cast<char>(0xC0 | (code >> 6));
                            decoded += static_cast<char>(0x80 | (code & 0x3F));
                        } else if (code < 0x10000) {
                            decoded += static_cast<char>(0xE0 | (code >> 12));
                            decoded += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
                            decoded += static_cast<char>(0x80 | (code & 0x3F));
                        } else {
                            decoded += static_cast<char>(0xF0 | (code >> 18));
                            decoded += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
                            decoded += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
                            decoded += static_cast<char>(0x80 | (code & 0x3F));
                        }
                    }
                } else {
                    for (const auto& [name, value] : kEntities)
                        if (entity == name)
                            decoded = value;
                }
                if (!decoded.empty()) {
                    put(decoded);
                    i = semi + 1;
                    continue;
                }
            }
        }
        put(std::string_view(&c, 1));
    }
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    if (!text.empty())
        text += '\n';
    return text;
}

}  // namespace mvk::ui

HWND HtmlHelp(HWND /*owner*/, const char* file, UINT command, DWORD_PTR /*data*/) {
    if (command != HH_DISPLAY_TOPIC || !file)
        return nullptr;
    std::string path(file);
    std::string topic;
    if (std::size_t split = path.find("::"); split != std::string::npos) {
        topic = path.substr(split + 2);
        path.resize(split);
    }
    std::string error;
    if (topic.empty())
        topic = mvk::ui::defaultHelpTopic(path);
    std::optional<std::string> page = mvk::ui::readHelpTopic(path, topic, error);
    if (!page) {
        // The viewer's own message: the command that asked for help prints nothing.
        mvk::editorFrontEnd().messageBox("Cannot open the help: " + error + ".", "HTML Help",
                                         MB_OK | MB_ICONEXCLAMATION);
        return nullptr;
    }
    mvk::editorFrontEnd().showHelp(path, topic, *page);
    return mvk::ui::helpViewerToken();
}
