// morvek-help-reader FILE.chm TOPIC: reads one page of a compiled help file with chmlib and
// writes it to standard output (see help_reader.h). It runs apart from the host so that what
// chmlib does with a damaged file (divide by zero, run past its buffers, loop) ends this process
// only. It checks the file's layout first, which turns the usual kinds of damage into a message
// naming the place, and it limits itself: no core file, a few seconds of processor time, and
// (outside the sanitizer builds, which reserve far more address space) a bounded address space.
#include <chm_lib.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/chm_layout.h"
#include "platform/ui/help_reader.h"

#if defined(__SANITIZE_ADDRESS__)
#define MORVEK_HELP_READER_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MORVEK_HELP_READER_SANITIZED 1
#endif
#endif

namespace {

namespace protocol = mvk::ui::help_reader;

[[maybe_unused]] constexpr rlim_t kAddressSpace = rlim_t{1} << 30;

void limitSelf() {
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    const rlimit cpu{protocol::kTimeLimitSeconds, protocol::kTimeLimitSeconds + 1};
    setrlimit(RLIMIT_CPU, &cpu);
#ifndef MORVEK_HELP_READER_SANITIZED
    const rlimit space{kAddressSpace, kAddressSpace};
    setrlimit(RLIMIT_AS, &space);
#endif
}

bool writeAll(const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(STDOUT_FILENO, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// The answer line holds printable text only, whatever the file's names hold.
std::string printable(std::string text) {
    if (text.size() > protocol::kMaxAnswerLine - protocol::kRefused.size() - 1)
        text.resize(protocol::kMaxAnswerLine - protocol::kRefused.size() - 1);
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = '?';
    return text;
}

int refuse(const std::string& why) {
    const std::string line = std::string(protocol::kRefused) + printable(why) + "\n";
    writeAll(line.data(), line.size());
    return protocol::kExitRefused;
}

struct ChmCloser {
    void operator()(chmFile* file) const { chm_close(file); }
};

std::optional<std::string> readObject(chmFile* file, const std::string& path, const std::string& chmPath,
                                      std::string& why) {
    chmUnitInfo unit{};
    if (chm_resolve_object(file, path.c_str(), &unit) != CHM_RESOLVE_SUCCESS) {
        why = std::string(protocol::kNoPage) + path;
        return std::nullopt;
    }
    if (unit.length > mvk::ui::kMaxHelpTopicBytes) {
        why = path + " is larger than " + std::to_string(mvk::ui::kMaxHelpTopicBytes) + " bytes";
        return std::nullopt;
    }
    std::string bytes(static_cast<std::size_t>(unit.length), '\0');
    const LONGINT64 got = chm_retrieve_object(file, &unit, reinterpret_cast<unsigned char*>(bytes.data()), 0,
                                              static_cast<LONGINT64>(unit.length));
    if (got != static_cast<LONGINT64>(unit.length)) {
        why = chmPath + " is damaged (" + path + " cannot be read whole)";
        return std::nullopt;
    }
    return bytes;
}

// The default page, from the file's system data: after its version, records of a 2-byte code, a
// 2-byte length and the data. Code 2 is the default topic, zero-terminated.
std::string defaultTopic(const std::string& system) {
    for (std::size_t at = 4; at + 4 <= system.size();) {
        const unsigned code = static_cast<unsigned char>(system[at]) |
                              static_cast<unsigned>(static_cast<unsigned char>(system[at + 1])) << 8;
        const std::size_t length = static_cast<unsigned char>(system[at + 2]) |
                                   static_cast<std::size_t>(static_cast<unsigned char>(system[at + 3])) << 8;
        at += 4;
        if (at + length > system.size())
            break;
        if (code == 2) {
            std::string topic(system.data() + at, length);
            topic.resize(std::min(topic.size(), topic.find('\0')));
            return topic.empty() || topic.front() == '/' ? topic : "/" + topic;
        }
        at += length;
    }
    return {};
}

}  // namespace

int main(int argc, char** argv) {
    limitSelf();
    if (argc != 3) {
        static const char kUsage[] = "usage: morvek-help-reader FILE.chm TOPIC (run by morvek)\n";
        (void)!::write(STDERR_FILENO, kUsage, sizeof kUsage - 1);
        return 2;
    }
    const std::string path = argv[1];
    std::string topic = argv[2];

    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return refuse(errno == ENOENT ? "there is no file " + path
                                      : path + " cannot be opened (" + std::strerror(errno) + ")");
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return refuse(path + " cannot be read (" + std::strerror(errno) + ")");
    int readError = 0;
    const mvk::ui::ReadAt readAt = [&](std::uint64_t offset, std::size_t size, unsigned char* out) {
        while (size > 0) {
            const ssize_t n = ::pread(fd, out, size, static_cast<off_t>(offset));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                readError = n < 0 ? errno : 0;
                return false;
            }
            out += n;
            size -= static_cast<std::size_t>(n);
            offset += static_cast<std::uint64_t>(n);
        }
        return true;
    };
    const mvk::ui::ChmLayout layout = mvk::ui::checkChmLayout(static_cast<std::uint64_t>(st.st_size), readAt);
    if (readError != 0)
        return refuse(path + " cannot be read (" + std::strerror(readError) + ")");
    if (layout.verdict == mvk::ui::ChmLayout::Verdict::NotHelp)
        return refuse(path + " is not a compiled help file (" + layout.why + ")");
    if (layout.verdict == mvk::ui::ChmLayout::Verdict::Damaged)
        return refuse(path + " is damaged (" + layout.why + ")");

    // chmlib opens by name: the file already checked, through this process's descriptor, so that
    // a file replaced in between is not the one read.
    const std::string same = "/proc/self/fd/" + std::to_string(fd);
    std::unique_ptr<chmFile, ChmCloser> file(chm_open(same.c_str()));
    if (!file)
        return refuse(path + " cannot be opened as a compiled help file");
    std::string why;
    if (topic.empty()) {
        const std::optional<std::string> system = readObject(file.get(), "/#SYSTEM", path, why);
        topic = system ? defaultTopic(*system) : std::string();
        if (topic.empty())
            return refuse(path + " names no page to start with");
        if (printable(topic) != topic)
            return refuse(path + " is damaged (the name of its first page is no text)");
    } else if (topic.front() != '/') {
        topic.insert(topic.begin(), '/');
    }
    const std::optional<std::string> page = readObject(file.get(), topic, path, why);
    if (!page)
        return refuse(why);
    const std::string line = std::string(protocol::kPage) + printable(topic) + "\n";
    if (!writeAll(line.data(), line.size()) || !writeAll(page->data(), page->size()))
        return 3;
    return protocol::kExitPage;
}
