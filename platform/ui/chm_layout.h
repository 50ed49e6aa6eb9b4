// The layout of a compiled help file (.chm), checked before anything in it is decompressed: the
// header and its sections, the directory and its chunks, where every stored object lies, and the
// compression's control data and reset table. The decompressor trusts these numbers (a zero
// block length divides by zero, a window size it does not expect runs past its buffers), so a
// file whose numbers cannot be right is refused here, with the place named.
//
// Passing this check does not make a file safe to decompress: the compressed bytes themselves
// are not looked at. The help is read in a process of its own for that (see help.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace mvk::ui {

// Reads `size` bytes at `offset` of the file into `out`; false when they are not all there.
using ReadAt = std::function<bool(std::uint64_t offset, std::size_t size, unsigned char* out)>;

struct ChmLayout {
    enum class Verdict {
        Sound,    // nothing found wrong
        NotHelp,  // no compiled help file at all (empty, or another kind of file)
        Damaged,  // a help file whose numbers cannot be right
    };
    Verdict verdict = Verdict::Sound;
    std::string why;  // what is wrong, as the end of a sentence ("its directory lies beyond ...")
};

// Checks the layout of a file of `fileSize` bytes read through `read`.
ChmLayout checkChmLayout(std::uint64_t fileSize, const ReadAt& read);

}  // namespace mvk::ui
