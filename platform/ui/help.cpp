/*
 * Reads pages of compiled help files by running a separate reader program for each request, and
 * turns those pages into text for a terminal. StartReader spawns the reader with its output on a
 * pipe. Collect reads that output under one deadline and a size limit, and Reap waits for the
 * reader or kills it. readHelpPage then checks the exit code and the first answer line, and either
 * refuses with the reader's message or returns a topic plus its HTML. Convert renders that HTML
 * with optional numbered links, which resolveHelpLink turns into topics. showHelpAsText and
 * HtmlHelp drive these pieces for the user.
 */
#include "platform/ui/help.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>

#include "platform/ed/editor.h"
#include "platform/ed/frontend.h"
#include "platform/ui/help_reader.h"
#include "platform/win/text.h"
#include "platform/win/whole_file.h"

// Passed to posix_spawn so that the reader inherits the host's environment unchanged.
extern char** environ;

namespace mvk::ui {

namespace {

namespace protocol = help_reader;

// Only its address is used, as the token helpViewerToken returns; the value itself is never read.
char helpViewer;  // the help viewer's window, as a token

// The reader program is installed beside the platform library (the build tree's bin/ and the
// installed lib/morvek/ alike); empty when that folder cannot be told, rather than a bare name the
// current folder or the search path would supply.
std::string InstalledReader() {
    // dladdr on a function of this file finds the shared object that holds it. A library at
    // "/a/b/lib.so" gives "/a/b/" followed by the reader's program name.
    Dl_info info{};
    if (::dladdr(reinterpret_cast<void*>(&helpViewerToken), &info) == 0 || !info.dli_fname)
        return {};
    const std::string file = info.dli_fname;
    const std::size_t slash = file.find_last_of('/');
    // With no slash in the path the result is empty, so readHelpPage reports that the reader
    // cannot be found instead of letting the search path pick a program.
    return slash == std::string::npos ? std::string() : file.substr(0, slash + 1) + protocol::kProgram;
}

// Owns a posix_spawn_file_actions_t. ok_ records whether init succeeded, and destroy runs only in
// that case. Copying is deleted because two copies would destroy the same object twice.
class FileActions {
public:
    FileActions() { ok_ = ::posix_spawn_file_actions_init(&actions_) == 0; }
    ~FileActions() {
        if (ok_)
            ::posix_spawn_file_actions_destroy(&actions_);
    }
    FileActions(const FileActions&) = delete;
    FileActions& operator=(const FileActions&) = delete;
    posix_spawn_file_actions_t* get() { return &actions_; }
    bool ok() const { return ok_; }

private:
    posix_spawn_file_actions_t actions_;
    bool ok_ = false;
};

// The same ownership rule as FileActions, for posix_spawnattr_t.
class SpawnAttributes {
public:
    SpawnAttributes() { ok_ = ::posix_spawnattr_init(&attributes_) == 0; }
    ~SpawnAttributes() {
        if (ok_)
            ::posix_spawnattr_destroy(&attributes_);
    }
    SpawnAttributes(const SpawnAttributes&) = delete;
    SpawnAttributes& operator=(const SpawnAttributes&) = delete;
    posix_spawnattr_t* get() { return &attributes_; }
    bool ok() const { return ok_; }

private:
    posix_spawnattr_t attributes_;
    bool ok_ = false;
};

// The reader runs with nothing of the host's but its environment: standard input and error on
// /dev/null, standard output the pipe, no other descriptor, no blocked or ignored signals, and a
// process group of its own, so that stopping it stops whatever it started.
bool StartReader(const std::string& program, const std::string& chmFile, const std::string& topic, pid_t& pid,
                 int& output, std::string& error) {
    int pipeEnds[2];
    // O_CLOEXEC keeps both ends out of any other process this host spawns. The write end reaches
    // the reader only through the dup2 action, and the duplicate made there does not carry
    // close-on-exec.
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) {
        error = std::string("the help reader cannot be started (") + std::strerror(errno) + ")";
        return false;
    }
    FileActions actions;
    SpawnAttributes attributes;
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    // These signals are reset to their default action in the child, so a SIGPIPE or SIGINT that
    // the host ignores is not ignored by the reader.
    for (int signo : {SIGPIPE, SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGCHLD, SIGXCPU, SIGXFSZ})
        sigaddset(&defaults, signo);
    // If any setup call fails, its own error code is dropped and the spawn is reported as EINVAL.
    // setpgroup 0 makes the child's pid its group id, which Reap relies on for kill(-pid).
    bool ready =
        actions.ok() && attributes.ok() &&
        ::posix_spawn_file_actions_addopen(actions.get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0) == 0 &&
        ::posix_spawn_file_actions_adddup2(actions.get(), pipeEnds[1], STDOUT_FILENO) == 0 &&
        ::posix_spawn_file_actions_addopen(actions.get(), STDERR_FILENO, "/dev/null", O_WRONLY, 0) == 0 &&
        ::posix_spawn_file_actions_addclosefrom_np(actions.get(), STDERR_FILENO + 1) == 0 &&
        ::posix_spawnattr_setflags(
            attributes.get(), POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP) == 0 &&
        ::posix_spawnattr_setsigmask(attributes.get(), &none) == 0 &&
        ::posix_spawnattr_setsigdefault(attributes.get(), &defaults) == 0 &&
        ::posix_spawnattr_setpgroup(attributes.get(), 0) == 0;
    int failed = ready ? 0 : EINVAL;
    if (ready) {
        // The reader gets the file and the topic as two arguments; an empty topic is passed as an
        // empty argument.
        const char* argv[] = {program.c_str(), chmFile.c_str(), topic.c_str(), nullptr};
        failed = ::posix_spawn(&pid, program.c_str(), actions.get(), attributes.get(),
                               const_cast<char* const*>(argv), environ);
    }
    ::close(pipeEnds[1]);
    if (failed != 0) {
        ::close(pipeEnds[0]);
        error = "the help reader " + program + " cannot be started (" + std::strerror(failed) + ")";
        return false;
    }
    // On success the caller owns the read end and must close it.
    output = pipeEnds[0];
    return true;
}

using Clock = std::chrono::steady_clock;

// The result is clamped to 0..60000 ms so that it fits poll's int. A deadline 90 s away polls for
// 60 s, and the loop then polls again with the rest.
int MillisecondsLeft(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left <= 0 ? 0 : static_cast<int>(std::min<long long>(left, 60'000));
}

enum class Collected { Ended, TimedOut, TooMuch };

// Reads what the reader writes until it closes its end, the deadline passes or more came than any
// answer holds.
Collected Collect(int fd, Clock::time_point deadline, std::size_t limit, std::string& out) {
    char buffer[64 * 1024];
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        // Each retry after EINTR recomputes the time left. A return of 0 (deadline reached) or any
        // other poll error is reported as TimedOut.
        const int ready = ::poll(&p, 1, MillisecondsLeft(deadline));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return Collected::TimedOut;
        // End of file, or a read error other than EINTR or EAGAIN, counts as Ended.
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n <= 0)
            return Collected::Ended;
        // out never grows past limit, so the subtraction cannot wrap. With limit 100, 90 bytes
        // held and 20 read, the call returns TooMuch without appending anything.
        if (static_cast<std::size_t>(n) > limit - out.size())
            return Collected::TooMuch;
        out.append(buffer, static_cast<std::size_t>(n));
    }
}

// The reader's exit status once it has ended, waiting until the deadline; after that, or when
// `stop` is set, it is killed first.
int Reap(pid_t pid, Clock::time_point deadline, bool stop, bool& killed) {
    // Polls with WNOHANG every 2 ms until the deadline. killed becomes true only on the kill path,
    // even if the reader happened to exit just before the kill. A waitpid failure other than EINTR
    // gives -1.
    int status = 0;
    killed = false;
    while (!stop) {
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid)
            return status;
        if (done < 0 && errno != EINTR)
            return -1;
        if (Clock::now() >= deadline)
            break;
        ::usleep(2000);
    }
    ::kill(-pid, SIGKILL);
    ::kill(pid, SIGKILL);
    killed = true;
    while (::waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            return -1;
    return status;
}

// Rejects C0 control bytes and DEL. Bytes from 0x80 up, such as UTF-8, pass, and an empty view is
// printable.
bool Printable(std::string_view text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return false;
    return true;
}

// The value of an attribute of a tag's text ("a href=\"x.htm\"" gives x.htm for href), quoted
// or not; "&amp;" in it is "&".
std::optional<std::string> AttributeValue(std::string_view tag, std::string_view name) {
    // Matching runs on a lowercased copy, so `name` must be given in lower case. An occurrence at
    // the start, or one not preceded by whitespace, is skipped, so "data-href" never matches
    // "href". An occurrence without '=' is passed over for a later one.
    const std::string lower = toLower(tag);
    for (std::size_t at = lower.find(name); at != std::string::npos; at = lower.find(name, at + 1)) {
        if (at == 0 || !std::isspace(static_cast<unsigned char>(lower[at - 1])))
            continue;
        std::size_t i = at + name.size();
        while (i < tag.size() && std::isspace(static_cast<unsigned char>(tag[i])))
            ++i;
        if (i >= tag.size() || tag[i] != '=')
            continue;
        ++i;
        while (i < tag.size() && std::isspace(static_cast<unsigned char>(tag[i])))
            ++i;
        std::string value;
        if (i < tag.size() && (tag[i] == '"' || tag[i] == '\'')) {
            // A quote that is never closed runs to the end of the tag. An unquoted value ends at
            // the first space, tab, CR or LF.
            const std::size_t close = tag.find(tag[i], i + 1);
            value = std::string(
                tag.substr(i + 1, (close == std::string_view::npos ? tag.size() : close) - i - 1));
        } else {
            const std::size_t stop = tag.find_first_of(" \t\r\n", i);
            value = std::string(tag.substr(i, (stop == std::string_view::npos ? tag.size() : stop) - i));
        }
        // Each search restarts one byte after the replacement, so only one level is undone:
        // "&amp;amp;" becomes "&amp;".
        for (std::size_t amp = value.find("&amp;"); amp != std::string::npos;
             amp = value.find("&amp;", amp + 1))
            value.replace(amp, 5, "&");
        return value;
    }
    return std::nullopt;
}

}  // namespace

// A fixed address for the program's lifetime; it is not a real window handle.
HWND helpViewerToken() {
    return reinterpret_cast<HWND>(&helpViewer);
}

std::optional<HelpPage> readHelpPage(const std::string& chmFile, const std::string& topic, std::string& error,
                                     const HelpReader& reader) {
    // A named pipe or a device in the file's place is refused by name at once, not after the
    // reader's time runs out.
    if (std::string problem = mvk::nonRegularFileProblem(chmFile); !problem.empty()) {
        error = std::move(problem);
        return std::nullopt;
    }
    // An empty program name in `reader` means the reader installed beside the platform library.
    const std::string program = reader.program.empty() ? InstalledReader() : reader.program;
    if (program.empty()) {
        error = "the help reader cannot be found (the folder of the platform library is not known)";
        return std::nullopt;
    }
    // One deadline covers both the reading and the waiting, so the whole call is bounded by
    // timeLimit.
    const Clock::time_point deadline = Clock::now() + reader.timeLimit;
    pid_t pid = 0;
    int output = -1;
    if (!StartReader(program, chmFile, topic, pid, output, error))
        return std::nullopt;
    std::string answer;
    // The limit is the largest page, the longest answer line and its newline; one byte more makes
    // the answer TooMuch.
    const Collected collected =
        Collect(output, deadline, kMaxHelpTopicBytes + protocol::kMaxAnswerLine + 1, answer);
    ::close(output);
    bool killed = false;
    // A reader that timed out or wrote too much is killed at once instead of being waited for.
    const int status = Reap(pid, deadline, collected != Collected::Ended, killed);

    const std::string damaged = chmFile + " is damaged (";
    // killed together with Ended means the reader closed its output but had not exited by the
    // deadline.
    if (collected == Collected::TimedOut || (killed && collected == Collected::Ended)) {
        // A time limit of 5000 ms reads "5 s"; one of 2500 ms reads "2500 ms".
        const long long ms = reader.timeLimit.count();
        error = "reading " + chmFile + " took longer than " +
                (ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms") +
                "; the help reader was stopped (the file may be damaged)";
        return std::nullopt;
    }
    if (collected == Collected::TooMuch) {
        error = damaged + "the help reader gave more than a page of " + std::to_string(kMaxHelpTopicBytes) +
                " bytes)";
        return std::nullopt;
    }
    // -1 means waitpid failed, so the status macros are not applied to it.
    if (status != -1 && WIFSIGNALED(status)) {
        const char* name = ::strsignal(WTERMSIG(status));
        error = damaged + "reading it crashed the help reader: " + (name ? name : "a signal") + ")";
        return std::nullopt;
    }
    // The first line is taken only if a newline ends it within kMaxAnswerLine bytes; otherwise it
    // is empty and neither answer form below can match.
    const std::size_t lineEnd = answer.find('\n');
    const std::string_view line = lineEnd == std::string::npos || lineEnd > protocol::kMaxAnswerLine
                                      ? std::string_view()
                                      : std::string_view(answer).substr(0, lineEnd);
    const int exitCode = status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // A refusal counts only when its exit code matches and the answer is exactly that one
    // printable line. The text after the prefix becomes the error.
    if (exitCode == protocol::kExitRefused && line.starts_with(protocol::kRefused) &&
        lineEnd + 1 == answer.size() && Printable(line)) {
        error = line.substr(protocol::kRefused.size());
        return std::nullopt;
    }
    // A page answer needs '/' and at least one more character after the prefix, and a body of at
    // most kMaxHelpTopicBytes. The reported topic, not the requested one, becomes page.topic.
    if (exitCode == protocol::kExitPage && line.starts_with(protocol::kPage) &&
        line.size() > protocol::kPage.size() + 1 && line[protocol::kPage.size()] == '/' && Printable(line) &&
        answer.size() - lineEnd - 1 <= kMaxHelpTopicBytes) {
        HelpPage page;
        page.topic = line.substr(protocol::kPage.size());
        page.html = answer.substr(lineEnd + 1);
        return page;
    }
    // No usable exit status, or no output at all, reads as "stopped without an answer"; any other
    // mismatch reads as nonsense.
    error = damaged +
            (exitCode == -1 || answer.empty() ? "the help reader stopped without an answer"
                                              : "the help reader gave an answer that makes no sense") +
            ")";
    return std::nullopt;
}

std::optional<std::string> readHelpTopic(const std::string& chmFile, const std::string& topic,
                                         std::string& error) {
    std::optional<HelpPage> page =
        readHelpPage(chmFile, topic.empty() || topic.front() != '/' ? "/" + topic : topic, error);
    if (!page)
        return std::nullopt;
    return std::move(page->html);
}

std::string defaultHelpTopic(const std::string& chmFile) {
    std::string error;
    // An empty topic asks the reader for the file's default page; the topic it reports is
    // returned, and any error is dropped.
    std::optional<HelpPage> page = readHelpPage(chmFile, "", error);
    return page ? page->topic : std::string();
}

namespace {

// The page as text. With `links` every link of the page (<a href>) is added to it, resolved
// against `topic`; with `number` too, each one that leads to a page of the file is followed in
// the text by its number among those.
std::string Convert(std::string_view html, std::string_view topic, bool number,
                    std::vector<HelpLink>* links) {
    // Only these names are decoded. Any other named reference stays in the text as written.
    static const std::pair<const char*, const char*> kEntities[] = {
        {"amp", "&"},        {"lt", "<"},         {"gt", ">"},         {"quot", "\""},
        {"apos", "'"},       {"nbsp", " "},       {"ndash", "\u2013"}, {"mdash", "\u2014"},
        {"ldquo", "\u201c"}, {"rdquo", "\u201d"}, {"lsquo", "\u2018"}, {"rsquo", "\u2019"},
        {"minus", "\u2212"}, {"times", "\u00d7"}, {"deg", "\u00b0"},   {"hellip", "\u2026"},
    };
    std::string text;
    // Pending whitespace, collapsed into a single space that put writes before the next text,
    // never at the start of a line.
    bool space = false;
    // Trims trailing spaces and then tops up the trailing newlines to `count`, counting those
    // already there: "a\n" with newline(2) gets one more. Nothing is added to empty text.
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
    // A single flag, so any closing tag of the three ends the skipping.
    bool skipping = false;         // inside <head>, <script> or <style>
    std::optional<HelpLink> link;  // the link being read, from its <a> to its </a>
    std::size_t linkStart = 0;     // where its text starts in `text`
    int numbered = 0;
    for (std::size_t i = 0; i < html.size();) {
        char c = html[i];
        if (c == '<') {
            std::size_t end = html.find('>', i);
            // A '<' with no '>' after it ends the conversion, and the rest of the input is
            // dropped.
            if (end == std::string_view::npos)
                break;
            const std::string_view rawTag = html.substr(i + 1, end - i - 1);
            std::string tag = toLower(rawTag);
            i = end + 1;
            bool closing = !tag.empty() && tag.front() == '/';
            // The name runs to whitespace or '/': "br/" gives "br". For "/p" the search fails, and
            // the npos length takes the rest, "p".
            std::string name = tag.substr(closing ? 1 : 0,
                                          tag.find_first_of(" \t\r\n/", closing ? 1 : 0) - (closing ? 1 : 0));
            if (name == "head" || name == "script" || name == "style") {
                skipping = !closing;
                continue;
            }
            if (skipping)
                continue;
            // Without `links`, <a> tags match none of the rules below and are dropped.
            if (name == "a" && links) {
                if (closing && link) {
                    link->text = std::string(
                        trim(std::string_view(text).substr(std::min(linkStart, text.size())), " \n"));
                    // Only links with a target are counted, so the "[n]" in the text matches
                    // position n of the filtered list in htmlToNumberedText.
                    if (link->target && number) {
                        ++numbered;
                        text += " [" + std::to_string(numbered) + "]";
                    }
                    links->push_back(std::move(*link));
                    link.reset();
                } else if (!closing) {
                    // An <a> without href starts no link. A second <a> before </a> replaces the
                    // pending link, and a </a> with no link open is ignored.
                    if (std::optional<std::string> href = AttributeValue(rawTag, "href")) {
                        link = HelpLink{{}, *href, resolveHelpLink(topic, *href)};
                        linkStart = text.size();
                    }
                }
                continue;
            }
            // Opening and closing tags alike add the breaks, and newline never stacks more than
            // `count` of them.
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
            // Names longer than 8 characters are not treated as references. "&#x41;" gives code
            // 0x41; zero or an unparsable number decodes to nothing, and the '&' is kept
            // literally.
            if (semi != std::string_view::npos && semi - i <= 8) {
                std::string entity = toLower(html.substr(i, semi - i));
                std::string decoded;
                if (entity.size() > 1 && entity[0] == '#') {
                    unsigned long code = entity[1] == 'x' ? std::strtoul(entity.c_str() + 2, nullptr, 16)
                                                          : std::strtoul(entity.c_str() + 1, nullptr, 10);
                    // A surrogate half or a code point beyond Unicode stands for nothing.
                    if (code > 0 && code <= kMaxCodePoint)
                        appendUtf8(decoded, static_cast<char32_t>(code));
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
        // Every other byte is copied one at a time, so UTF-8 passes through unchanged.
        put(std::string_view(&c, 1));
    }
    // Trailing blanks are stripped and one final newline is added; empty input gives an empty
    // string.
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    if (!text.empty())
        text += '\n';
    return text;
}

}  // namespace

std::string htmlToText(std::string_view html) {
    return Convert(html, {}, false, nullptr);
}

std::vector<HelpLink> helpLinks(std::string_view html, std::string_view topic) {
    std::vector<HelpLink> links;
    Convert(html, topic, false, &links);
    return links;
}

NumberedHelpText htmlToNumberedText(std::string_view html, std::string_view topic) {
    NumberedHelpText result;
    std::vector<HelpLink> all;
    result.text = Convert(html, topic, true, &all);
    // Only links that lead into the file are kept, matching the numbers written into the text.
    for (HelpLink& link : all)
        if (link.target)
            result.links.push_back(std::move(link));
    return result;
}

std::string helpLanguage() {
    // As the C library picks the locale of messages: LC_ALL over LC_MESSAGES over LANG.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        // The first non-empty variable decides even when it is not Korean: LC_ALL=C with
        // LANG=ko_KR gives "".
        const char* value = std::getenv(name);
        if (value && *value)
            return std::string_view(value).starts_with("ko") ? "ko" : "";
    }
    return {};
}

std::string localizedHelpTopic(std::string_view topic, std::string_view language) {
    // "CONTENTS/about.htm" with "ko" becomes "/ko/CONTENTS/about.htm". The tree check ignores
    // case, so "/KO/a.htm" is returned as it stands, but the language is inserted exactly as
    // given.
    std::string path = topic.empty() || topic.front() != '/' ? "/" + std::string(topic) : std::string(topic);
    if (language.empty())
        return path;
    const std::string tree = "/" + toLower(language) + "/";
    if (toLower(path.substr(0, tree.size())) == tree)
        return path;
    return "/" + std::string(language) + path;
}

std::string helpContentsTopic(std::string_view homeTopic) {
    const std::size_t slash = homeTopic.rfind('/');
    // A topic with no slash, such as "about.htm", gives "/contents.htm".
    return (slash == std::string_view::npos ? std::string("/")
                                            : std::string(homeTopic.substr(0, slash + 1))) +
           "contents.htm";
}

std::optional<std::string> resolveHelpLink(std::string_view fromTopic, std::string_view href) {
    // The fragment is removed first, so "#top" alone leads nowhere.
    href = href.substr(0, href.find('#'));
    if (href.empty())
        return std::nullopt;
    // A scheme ("http:", "mailto:", "ms-its:") leads out of the pages read here.
    const std::size_t colon = href.find(':');
    // A colon before any slash marks a scheme; "a/b:c.htm" is kept because its colon comes after a
    // slash.
    if (colon != std::string_view::npos && href.find('/') > colon)
        return std::nullopt;
    if (href.find('?') != std::string_view::npos || href.find('\\') != std::string_view::npos)
        return std::nullopt;
    std::vector<std::string> parts;
    if (href.front() != '/') {
        // With no '/' in fromTopic, rfind gives npos, and npos + 1 wraps to 0, so the folder is
        // empty and the link resolves from the root.
        const std::string_view folder = fromTopic.substr(0, fromTopic.rfind('/') + 1);
        for (std::size_t at = 0; at < folder.size();) {
            const std::size_t next = std::min(folder.find('/', at), folder.size());
            if (next > at)
                parts.emplace_back(folder.substr(at, next - at));
            at = next + 1;
        }
    }
    // Using <= lets the last segment be handled even when it is empty. "../x.htm" from "/A/b.htm"
    // pops "A" and gives "/x.htm"; from "/b.htm" the same link climbs above the root and gives
    // nothing.
    for (std::size_t at = 0; at <= href.size();) {
        const std::size_t next = std::min(href.find('/', at), href.size());
        const std::string_view part = href.substr(at, next - at);
        if (part == "..") {
            if (parts.empty())
                return std::nullopt;
            parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.emplace_back(part);
        }
        at = next + 1;
    }
    // A trailing slash names a folder, not a page, so it gives nothing.
    if (parts.empty() || href.back() == '/')
        return std::nullopt;
    std::string topic;
    for (const std::string& part : parts)
        topic += "/" + part;
    return topic;
}

void showHelpAsText(EditorFrontEnd& frontEnd, const std::string& chmFile, const std::string& topic,
                    std::string_view html, bool follow) {
    if (!follow) {
        frontEnd.print("\n[Help " + topic + "]\n" + htmlToText(html));
        return;
    }
    std::string shownTopic = topic;
    NumberedHelpText shown = htmlToNumberedText(html, shownTopic);
    bool printPage = true;
    for (;;) {
        if (printPage) {
            std::string out = "\n[Help " + shownTopic + "]\n" + shown.text;
            if (!shown.links.empty()) {
                out += "\nLinks:";
                for (std::size_t n = 0; n < shown.links.size(); ++n)
                    out += "\n  " + std::to_string(n + 1) + "  " + shown.links[n].text;
                out += "\n";
            }
            frontEnd.print(out);
            printPage = false;
        }
        // A page without links ends the help right after it is printed.
        if (shown.links.empty())
            return;
        const std::string range = shown.links.size() == 1 ? "1" : "1-" + std::to_string(shown.links.size());
        const EditorFrontEnd::Input in =
            frontEnd.readInput("\nLink to follow [" + range + "] <leave help>: ");
        if (in.status == EditorFrontEnd::InputStatus::Cancel || in.status == EditorFrontEnd::InputStatus::End)
            return;
        // Input statuses other than a line repeat the prompt without printing the page again.
        if (in.status != EditorFrontEnd::InputStatus::Line)
            continue;
        const std::string answer(trim(in.text, " \n"));
        if (answer.empty())
            return;
        std::size_t chosen = 0;
        // At most six digits, so stoul cannot overflow. Anything else leaves chosen at 0, which
        // the range check refuses, as it refuses "0" or "12" when three links are listed.
        const bool digits = answer.size() <= 6 && std::all_of(answer.begin(), answer.end(),
                                                              [](char c) { return c >= '0' && c <= '9'; });
        if (digits)
            chosen = static_cast<std::size_t>(std::stoul(answer));
        if (chosen < 1 || chosen > shown.links.size()) {
            frontEnd.answerRefused("\nGive the number of a link, " + range + "; Enter leaves the help.");
            continue;
        }
        const std::string target = *shown.links[chosen - 1].target;
        std::string error;
        std::optional<HelpPage> page = readHelpPage(chmFile, target, error);
        // On failure the error is printed and the same links are offered again without reprinting
        // the page.
        if (!page) {
            frontEnd.printError("\nCan't show the page: " + error + ".");
            continue;
        }
        // The reader's own topic becomes the base for resolving the new page's links.
        shownTopic = page->topic;
        shown = htmlToNumberedText(page->html, shownTopic);
        printPage = true;
    }
}

}  // namespace mvk::ui

HWND HtmlHelp(HWND /*owner*/, const char* file, UINT command, DWORD_PTR /*data*/) {
    // Only display requests are served; any other command, or a null file, returns null without
    // showing anything.
    if (command != HH_DISPLAY_TOPIC || !file)
        return nullptr;
    std::string path(file);
    std::string topic;
    // Splits at the first "::": "C:/x/M.chm::/a.htm" gives "C:/x/M.chm" and "/a.htm". Without "::"
    // the topic stays empty, which asks for the default page.
    if (std::size_t split = path.find("::"); split != std::string::npos) {
        topic = path.substr(split + 2);
        path.resize(split);
    }
    std::string error;
    std::optional<mvk::ui::HelpPage> page;
    // The page in the user's language where the file has it, else the page the program named.
    // Any other failure (a damaged file) is the answer: asking again would only take the
    // reader's time twice.
    const std::string language = mvk::ui::helpLanguage();
    if (language.empty()) {
        page = mvk::ui::readHelpPage(path, topic, error);
    } else {
        std::optional<mvk::ui::HelpPage> named;
        std::string namedTopic = topic;
        // If reading the default page fails, namedTopic stays empty, no page is read, and that
        // error is the one reported.
        if (namedTopic.empty()) {  // the file's default page, which only the file can name
            named = mvk::ui::readHelpPage(path, "", error);
            namedTopic = named ? named->topic : std::string();
        }
        if (!namedTopic.empty()) {
            page = mvk::ui::readHelpPage(path, mvk::ui::localizedHelpTopic(namedTopic, language), error);
            // Only a "no such page" error falls back to the page the program named, reusing the
            // default page already read when there is one.
            if (!page && error.starts_with(mvk::ui::help_reader::kNoPage))
                page = named ? std::move(named) : mvk::ui::readHelpPage(path, namedTopic, error);
        }
    }
    if (!page) {
        // On the command line, as a failure: a script stops there, as at any command that failed.
        acutPrintf("\nCan't show the help: %s.", error.c_str());
        return nullptr;
    }
    // The front end receives the topic the reader reported, which may be the localized one.
    mvk::editorFrontEnd().showHelp(path, page->topic, page->html);
    return mvk::ui::helpViewerToken();
}
