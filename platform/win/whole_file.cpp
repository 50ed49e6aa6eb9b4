#include "platform/win/whole_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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

// What a path that is no regular file is, for the message that refuses it.
const char* kindOf(mode_t mode) {
    if (S_ISFIFO(mode))
        return "a named pipe";
    if (S_ISCHR(mode))
        return "a character device";
    if (S_ISBLK(mode))
        return "a block device";
    if (S_ISSOCK(mode))
        return "a socket";
    return "not a plain file";
}

std::string problemOf(const std::string& path, mode_t mode) {
    return S_ISDIR(mode) ? path + " is a folder, not a file"
                         : path + " is not a regular file (" + kindOf(mode) + ")";
}

}  // namespace

bool InputFile::open(const std::string& path) {
    close();
    error_.clear();
    // Without O_NONBLOCK the open of a named pipe waits for a writer; O_NOCTTY keeps a terminal
    // named by mistake from becoming the program's controlling terminal.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        int err = errno;
        status_ = err == ENOENT ? WholeFile::Status::Missing : WholeFile::Status::Failed;
        error_ = describe("cannot open", path, err);
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        int err = errno;
        ::close(fd);
        status_ = WholeFile::Status::Failed;
        error_ = describe("cannot read", path, err);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        status_ = WholeFile::Status::Failed;
        error_ = problemOf(path, st.st_mode);
        return false;
    }
    // A regular file: reads wait for the disk as usual.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        int err = errno;
        ::close(fd);
        status_ = WholeFile::Status::Failed;
        error_ = describe("cannot read", path, err);
        return false;
    }
    fd_ = fd;
    size_ = static_cast<std::uint64_t>(st.st_size);
    status_ = WholeFile::Status::Read;
    return true;
}

void InputFile::close() {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

std::string nonRegularFileProblem(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode))
        return {};
    return problemOf(path, st.st_mode);
}

WholeFile readWholeFile(const std::string& path, std::size_t maxBytes) {
    WholeFile result;
    InputFile file;
    if (!file.open(path)) {
        result.status = file.status();
        result.error = file.error();
        return result;
    }
    const auto tooLarge = [&] {
        result.status = WholeFile::Status::TooLarge;
        result.error = path + " is larger than " + std::to_string(maxBytes) + " bytes";
        return result;
    };
    // Refused by its size before a byte is read: a file of gigabytes is not read only to be
    // dropped. The size may still change while reading; the bound holds for what is read too.
    if (file.size() > maxBytes)
        return tooLarge();
    // Read straight into the text's own storage, sized by the file and a byte more, which
    // tells whether the file grew since: a large drawing is not copied again from a buffer.
    std::string bytes(static_cast<std::size_t>(file.size()) + 1, '\0');
    std::size_t got = 0;
    const std::size_t room = maxBytes < bytes.max_size() ? maxBytes + 1 : maxBytes;  // at most
    for (;;) {
        if (got == bytes.size()) {
            if (got >= room)
                return tooLarge();
            bytes.resize(std::min(std::max<std::size_t>(2 * got, 16384), room));
        }
        ssize_t n = ::read(file.fd(), bytes.data() + got, bytes.size() - got);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            result.status = WholeFile::Status::Failed;
            result.error = describe("cannot read", path, errno);
            return result;
        }
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
        if (got > maxBytes)
            return tooLarge();
    }
    bytes.resize(got);
    result.status = WholeFile::Status::Read;
    result.bytes = std::move(bytes);
    return result;
}

bool resolveSymbolicLinks(const std::string& path, std::string& target, std::string* error) {
    target = path;
    for (int depth = 0; depth < 40; ++depth) {
        struct stat st {};
        if (::lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return true;  // a file, a folder, or nothing yet: the end of the chain
        std::vector<char> link(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
        ssize_t n = ::readlink(target.c_str(), link.data(), link.size());
        if (n < 0 || static_cast<std::size_t>(n) >= link.size()) {
            if (error)
                *error = describe("cannot read the symbolic link", target, n < 0 ? errno : ENAMETOOLONG);
            return false;
        }
        std::string next(link.data(), static_cast<std::size_t>(n));
        if (next.empty() || next[0] != '/') {
            std::size_t slash = target.rfind('/');
            next = (slash == std::string::npos ? std::string() : target.substr(0, slash + 1)) + next;
        }
        target = next;
    }
    if (error)
        *error = describe("cannot follow", path, ELOOP);
    return false;
}

namespace {

std::string folderOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

constexpr char kTempInfix[] = ".morvek-tmp-";
constexpr std::size_t kTempRandom = 6;  // the XXXXXX of mkstemp

// Removes what interrupted saves of the target left: its temporary files that no live writer
// holds locked. Best effort: a file that cannot be removed stays for a later save.
void sweepAbandonedTemporaries(const std::string& target) {
    std::string folder = folderOf(target);
    std::size_t slash = target.rfind('/');
    std::string prefix = (slash == std::string::npos ? target : target.substr(slash + 1)) + kTempInfix;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    int dirFd = ::dirfd(dir);
    while (struct dirent* entry = ::readdir(dir)) {
        std::string_view name = entry->d_name;
        if (name.size() != prefix.size() + kTempRandom || name.compare(0, prefix.size(), prefix) != 0)
            continue;
        int fd = ::openat(dirFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0)
            continue;
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlinkat(dirFd, entry->d_name, 0);
        ::close(fd);
    }
    ::closedir(dir);
}

}  // namespace

WholeFileWriter::~WholeFileWriter() {
    abandon();
}

bool WholeFileWriter::fail(const std::string& message, std::string* error) {
    abandon();
    if (error)
        *error = message;
    return false;
}

bool WholeFileWriter::open(const std::string& path, std::string* error) {
    abandon();
    if (path.empty())
        return fail("no file name given", error);
    if (!resolveSymbolicLinks(path, target_, error)) {
        target_.clear();
        return false;
    }
    mode_ = 0644;
    struct stat existing {};
    if (::stat(target_.c_str(), &existing) == 0) {
        if (S_ISDIR(existing.st_mode))
            return fail(path + " is a folder, not a file", error);
        mode_ = existing.st_mode & 07777;
    }
    sweepAbandonedTemporaries(target_);

    std::string pattern = target_ + kTempInfix + std::string(kTempRandom, 'X');
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0)
        return fail(describe("cannot create a temporary file for", path, errno), error);
    // Locked for as long as this save lives: a sweep by another save leaves it alone.
    ::flock(fd, LOCK_EX);
    fd_ = fd;
    temp_ = name.data();
    started_ = pending_ = 0;
    return true;
}

bool WholeFileWriter::write(const char* data, std::size_t size, std::string* error) {
    if (fd_ < 0)
        return fail("the file is not open for writing", error);
    std::size_t done = 0;
    while (done < size) {
        ssize_t n = ::write(fd_, data + done, size - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return fail(describe("cannot write", target_, errno), error);
        }
        done += static_cast<std::size_t>(n);
    }
    // Large files: the disk starts on what is written so far while the rest is produced, so
    // that the flush at the end waits only for the last part.
    pending_ += size;
    if (pending_ >= kWritebackChunk) {
        ::sync_file_range(fd_, static_cast<off_t>(started_), static_cast<off_t>(pending_),
                          SYNC_FILE_RANGE_WRITE);
        started_ += pending_;
        pending_ = 0;
    }
    return true;
}

bool WholeFileWriter::prepare(std::string* error) {
    if (fd_ < 0)
        return fail("the file is not open for writing", error);
    if (prepared_)
        return true;
    if (::fchmod(fd_, static_cast<mode_t>(mode_)) != 0)
        return fail(describe("cannot set the permissions of", target_, errno), error);
    if (::fsync(fd_) != 0)
        return fail(describe("cannot write", target_, errno), error);
    prepared_ = true;
    return true;
}

bool WholeFileWriter::commit(std::string* error) {
    if (!prepare(error))
        return false;
    // Renamed while still open and locked, so that no sweep takes it in between.
    if (::rename(temp_.c_str(), target_.c_str()) != 0)
        return fail(describe("cannot replace", target_, errno), error);
    temp_.clear();
    int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0 && error)
        *error = describe("cannot close", target_, errno);  // the data is already on the disk
    return true;
}

void WholeFileWriter::abandon() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temp_.empty()) {
        ::unlink(temp_.c_str());
        temp_.clear();
    }
}

bool writeWholeFile(const std::string& path, std::string_view bytes, std::string* error) {
    WholeFileWriter file;
    return file.open(path, error) && file.write(bytes.data(), bytes.size(), error) && file.commit(error);
}

}  // namespace mvk
