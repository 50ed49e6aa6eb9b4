// Whole-file reads with a size bound, and writes that replace a file whole or not at all.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace mvk {

struct WholeFile {
    enum class Status {
        Read,      // bytes holds the whole file
        Missing,   // there is no such file
        TooLarge,  // the file is larger than the bound; nothing was kept
        Failed,    // it exists but cannot be read (a folder, no permission, an I/O error)
    };
    Status status = Status::Failed;
    std::string bytes;
    std::string error;  // what went wrong, naming the file; empty after a read
};

// Reads the file in binary, refusing one of more than maxBytes bytes before reading any of it,
// and refusing what is not a regular file (see InputFile).
WholeFile readWholeFile(const std::string& path, std::size_t maxBytes);

// A file opened to be read. Only a regular file is taken: a named pipe would block the open and
// then wait for a writer, a device may never end (/dev/zero) and a folder is no file; each is
// refused at once, with a message that names the path and what it is. The file is opened
// without blocking, and reads block again once it is known to be a regular file.
class InputFile {
public:
    InputFile() = default;
    ~InputFile() { close(); }
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // False, and status() and error() say why, when the path is no regular file to read.
    bool open(const std::string& path);
    void close();
    int fd() const { return fd_; }
    // Hands the descriptor over (to a stream that closes it); this object no longer closes it.
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    // The size when it was opened (files may still change while read).
    std::uint64_t size() const { return size_; }
    WholeFile::Status status() const { return status_; }
    const std::string& error() const { return error_; }

private:
    int fd_ = -1;
    std::uint64_t size_ = 0;
    WholeFile::Status status_ = WholeFile::Status::Failed;
    std::string error_;
};

// Why a path that exists is no regular file ("PATH is not a regular file (a named pipe)", "PATH
// is a folder, not a file"); empty when it is one or is not there. Only looks (nothing is
// opened): for paths handed to a reader that opens them itself (the system's loader, the help
// library), whose own message says what is missing.
std::string nonRegularFileProblem(const std::string& path);

// A file replaced whole, written as a stream: the bytes go to a temporary file beside the
// target, and commit() flushes it to the disk and renames it over the target, so that readers
// see either the old file or the new one, never a part.
//
// - A path that is a symbolic link writes the file the link points to (the link stays).
// - An existing file keeps its permission bits; a new one gets rw-r--r--.
// - The temporary file is named "<target>.morvek-tmp-XXXXXX" and locked while it is written.
//   A save killed half-way leaves it behind; the next save of the same target removes every
//   such file that no live save holds.
// - On any failure, and when the writer is dropped without commit(), the temporary file is
//   removed and the target is untouched; error (when given) says why, naming the file.
class WholeFileWriter {
public:
    WholeFileWriter() = default;
    ~WholeFileWriter();
    WholeFileWriter(const WholeFileWriter&) = delete;
    WholeFileWriter& operator=(const WholeFileWriter&) = delete;

    bool open(const std::string& path, std::string* error);
    bool write(const char* data, std::size_t size, std::string* error);
    // Puts what was written on the disk (permissions, flush) without replacing the target yet:
    // files that belong together are all prepared before any is committed, so that a full disk
    // leaves every one of them as it was.
    bool prepare(std::string* error);
    // Prepares (unless done) and renames the temporary file over the target.
    bool commit(std::string* error);
    // Drops what was written; the target stays as it was.
    void abandon();

    // The file that commit() replaces (the end of the symbolic links path named).
    const std::string& target() const { return target_; }
    const std::string& temporary() const { return temp_; }

private:
    bool fail(const std::string& message, std::string* error);
    std::string target_, temp_;
    static constexpr std::size_t kWritebackChunk = 8 << 20;
    int fd_ = -1;
    unsigned mode_ = 0644;
    std::size_t started_ = 0;  // bytes the disk was asked to take so far
    std::size_t pending_ = 0;  // bytes written since
    bool prepared_ = false;
};

// The whole bytes through a WholeFileWriter.
bool writeWholeFile(const std::string& path, std::string_view bytes, std::string* error);

// The file a path finally names after following its symbolic links (the path itself when it
// is none); false, and why, on a loop or a link that cannot be read.
bool resolveSymbolicLinks(const std::string& path, std::string& target, std::string* error);

}  // namespace mvk
