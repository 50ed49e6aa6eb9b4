// Whole-file reads with a size bound, and writes that replace a file whole or not at all.
#pragma once

#include <cstddef>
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

// Reads the file in binary, refusing one of more than maxBytes bytes.
WholeFile ReadWholeFile(const std::string& path, std::size_t maxBytes);

// Writes the bytes to a temporary file in the same folder, flushes it and renames it over path,
// so that readers see either the old file or the new one, never a part. An existing file keeps
// its permission bits. On failure the old file is untouched, the temporary file is removed and
// error (when given) says why, naming the file.
bool WriteWholeFile(const std::string& path, std::string_view bytes, std::string* error);

}  // namespace mvk
