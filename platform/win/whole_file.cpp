#include "platform/win/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace mvk {
namespace {

std::string describe(const std::string& what, const std::string& path, int err) {
    return what + " " + path + ": " + std::strerror(err);
}

}  // namespace

WholeFile ReadWholeFile(const std::string& path, std::size_t maxBytes) {
    WholeFile result;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        int err = errno;
        result.status = err == ENOENT ? WholeFile::Status::Missing : WholeFile::Status::Failed;
        result.error = describe("cannot open", path, err);
        return result;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        int err = errno;
        ::close(fd);
        result.status = WholeFile::Status::Failed;
        result.error =
            S_ISDIR(st.st_mode) ? path + " is a folder, not a file" : describe("cannot read", path, err);
        return result;
    }
    // The size may change while reading; the bound is enforced on what is actually read.
    std::string bytes;
    char chunk[16384];
    for (;;) {
        ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            int err = errno;
            ::close(fd);
            result.status = WholeFile::Status::Failed;
            result.error = describe("cannot read", path, err);
            return result;
        }
        if (n == 0)
            break;
        if (bytes.size() + static_cast<std::size_t>(n) > maxBytes) {
            ::close(fd);
            result.status = WholeFile::Status::TooLarge;
            result.error = path + " is larger than " + std::to_string(maxBytes) + " bytes";
            return result;
        }
        bytes.append(chunk, static_cast<std::size_t>(n));
    }
    ::close(fd);
    result.status = WholeFile::Status::Read;
    result.bytes = std::move(bytes);
    return result;
}

bool WriteWholeFile(const std::string& path, std::string_view bytes, std::string* error) {
    auto fail = [&](const std::string& message) {
        if (error)
            *error = message;
        return false;
    };
    mode_t mode = 0644;
    struct stat existing {};
    if (::stat(path.c_str(), &existing) == 0) {
        if (S_ISDIR(existing.st_mode))
            return fail(path + " is a folder, not a file");
        mode = existing.st_mode & 07777;
    }

    std::vector<char> name(path.begin(), path.end());
    static constexpr char kSuffix[] = ".tmp-XXXXXX";
    name.insert(name.end(), kSuffix, kSuffix + sizeof kSuffix);  // with the terminator
    int fd = ::mkstemp(name.data());
    if (fd < 0)
        return fail(describe("cannot create a temporary file for", path, errno));
    std::string temp(name.data());

    auto abandon = [&](const std::string& message) {
        ::close(fd);
        ::unlink(temp.c_str());
        return fail(message);
    };
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return abandon(describe("cannot write", path, errno));
        }
        done += static_cast<std::size_t>(n);
    }
    if (::fchmod(fd, mode) != 0)
        return abandon(describe("cannot set the permissions of", path, errno));
    if (::fsync(fd) != 0)
        return abandon(describe("cannot write", path, errno));
    if (::close(fd) != 0) {
        int err = errno;
        ::unlink(temp.c_str());
        return fail(describe("cannot write", path, err));
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        int err = errno;
        ::unlink(temp.c_str());
        return fail(describe("cannot replace", path, err));
    }
    return true;
}

}  // namespace mvk
