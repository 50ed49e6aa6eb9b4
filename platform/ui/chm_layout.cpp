/*
 * Walks a compiled help file's layout in one pass, from the initial header through the directory
 * to the description of the compressed section, and stops at the first number that cannot be
 * right. Checker holds the file size and the reader. run checks the header and the first header
 * section, readDirectory loads the whole directory and fills objects_ from its listing chunks,
 * checkObjects bounds the stored objects, and checkCompression reads the control data and reset
 * table and bounds the compressed objects. A failing step records its verdict in result_ and
 * returns false, so run hands back that record; a file that passes gets a default, Sound, layout.
 */
#include "platform/ui/chm_layout.h"

#include <cstring>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

namespace mvk::ui {

namespace {

// The initial header: signature, version, header length, then (from 0x38) the table of the two
// header sections (offset and length of each) and, from version 3 on, the offset of the content.
constexpr std::size_t kHeaderV2 = 0x58;
// The version 3 header is 8 bytes longer; its extra quadword at kHeaderV2 is the offset of the
// content, read in run.
constexpr std::size_t kHeaderV3 = 0x60;
// Each entry of the section table is 16 bytes, an offset then a length: entry 0 is the first
// header section, entry 1 the directory.
constexpr std::size_t kSectionTable = 0x38;
// Header section 0: a marker and the length of the whole file.
constexpr std::size_t kSection0Size = 0x18;
constexpr std::uint32_t kSection0Marker = 0x1FE;
// The directory: its own header, then chunks of a fixed size, each a listing (PMGL) of objects or
// an index (PMGI) over the listings.
constexpr std::size_t kDirectoryHeader = 0x54;
// Entries of a listing chunk start after 0x14 bytes, those of an index chunk after 8; in both, the
// dword at offset 4 gives the unused bytes at the chunk's end.
constexpr std::size_t kListingHeader = 0x14;
constexpr std::size_t kIndexHeader = 0x08;
constexpr std::uint32_t kMaxChunkSize = 1u << 20;
// A root index of this value means the directory has no index chunk.
constexpr std::uint32_t kNoChunk = 0xFFFFFFFFu;
// A directory of more than this is no help file's: it is read whole for the check.
constexpr std::uint64_t kMaxDirectoryBytes = 64ull << 20;

// The objects the compressed section is described by.
constexpr std::string_view kContentName = "::DataSpace/Storage/MSCompressed/Content";
// All three must be listed, in section 0, once any object lies in section 1.
constexpr std::string_view kControlDataName = "::DataSpace/Storage/MSCompressed/ControlData";
constexpr std::string_view kResetTableName =
    "::DataSpace/Storage/MSCompressed/Transform/{7FC28940-9D31-11D0-9B27-00A0C91E9C7C}/InstanceData/"
    "ResetTable";

// The compression works on frames of this many bytes; resets fall on frame boundaries, and its
// window is a power of two from one frame (2^15) to 2^21 bytes.
constexpr std::uint64_t kFrameSize = 0x8000;
constexpr std::uint64_t kMinWindow = 1u << 15;
constexpr std::uint64_t kMaxWindow = 1u << 21;
// The shortest control data and reset table header that still hold every field checkCompression
// reads.
constexpr std::size_t kControlDataSize = 0x18;
constexpr std::size_t kResetTableHeader = 0x28;

// Little-endian; the caller must have four readable bytes at b.
std::uint32_t dword(const unsigned char* b) {
    return static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
           static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
}

// Little-endian too: the low dword comes first.
std::uint64_t qword(const unsigned char* b) {
    return static_cast<std::uint64_t>(dword(b)) | static_cast<std::uint64_t>(dword(b + 4)) << 32;
}

// Whether [offset, offset + length) lies within `size`, without overflow.
bool within(std::uint64_t offset, std::uint64_t length, std::uint64_t size) {
    // Testing length against size - offset only after offset <= size never forms offset + length,
    // which could wrap: offset 2^64 - 1 with length 2 is refused by the first test.
    return offset <= size && length <= size - offset;
}

// Section 0 objects are stored as they are, at offset from the content's start; section 1 objects
// are compressed, at offset within the uncompressed data.
struct Object {
    std::uint64_t section = 0, offset = 0, length = 0;
};

// Used once per check; read_ is a reference, so the reader must outlive the Checker.
class Checker {
public:
    Checker(std::uint64_t size, const ReadAt& read) : size_(size), read_(read) {}

    ChmLayout run() {
        // An empty file is no help file at all, so it gets NotHelp rather than Damaged.
        if (size_ == 0)
            return notHelp("it is empty");
        // Zero-filled, so a file shorter than the header still reads defined bytes; at most
        // min(size, 0x60) bytes are asked for.
        unsigned char h[kHeaderV3] = {};
        if (!read_(0, static_cast<std::size_t>(std::min<std::uint64_t>(size_, sizeof h)), h))
            return damaged("its header cannot be read");
        // The size test is needed because h is zero-filled: with fewer than four bytes the
        // signature cannot be in the file.
        if (size_ < 4 || std::memcmp(h, "ITSF", 4) != 0)
            return notHelp("it does not start with a compiled help file's signature");
        // A file with the signature but shorter than the smallest header is a help file cut short,
        // hence Damaged, not NotHelp.
        if (size_ < kHeaderV2)
            return damaged("it is cut short inside its header");
        const std::uint32_t version = dword(h + 4);
        if (version != 2 && version != 3)
            return damaged("its header is of version " + std::to_string(version) + ", not 2 or 3");
        const std::size_t needed = version == 3 ? kHeaderV3 : kHeaderV2;
        const std::uint32_t headerLength = dword(h + 8);
        // The header must be at least as long as the fields its version needs and no longer than
        // the file.
        if (headerLength < needed || headerLength > size_)
            return damaged("its header gives a length of " + std::to_string(headerLength) + " bytes");
        if (!checkSection0(qword(h + kSectionTable), qword(h + kSectionTable + 8)))
            return result_;
        dirOffset_ = qword(h + kSectionTable + 16);
        dirLength_ = qword(h + kSectionTable + 24);
        if (!within(dirOffset_, dirLength_, size_))
            return damaged("its directory lies beyond the end of the file");
        // Version 2 has no content offset, so the content starts right after the directory: a
        // directory at 0x78 of 0x1054 bytes puts it at 0x10CC.
        content_ = version == 3 ? qword(h + kHeaderV2) : dirOffset_ + dirLength_;
        if (content_ > size_)
            return damaged("its content starts beyond the end of the file");
        if (!readDirectory() || !checkObjects() || !checkCompression())
            return result_;
        // A default ChmLayout is Sound with an empty reason.
        return {};
    }

private:
    // Both store the verdict in result_ as well as returning it, so run can return result_ after a
    // bool-returning step has failed.
    ChmLayout notHelp(std::string why) { return result_ = {ChmLayout::Verdict::NotHelp, std::move(why)}; }
    ChmLayout damaged(std::string why) { return result_ = {ChmLayout::Verdict::Damaged, std::move(why)}; }
    bool fail(std::string why) {
        damaged(std::move(why));
        return false;
    }

    // A recorded file length above the real size means the file is cut short; a smaller one is
    // accepted.
    bool checkSection0(std::uint64_t offset, std::uint64_t length) {
        if (length < kSection0Size || !within(offset, length, size_))
            return fail("its first header section lies beyond the end of the file");
        unsigned char s[kSection0Size];
        if (!read_(offset, sizeof s, s))
            return fail("its first header section cannot be read");
        if (dword(s) != kSection0Marker)
            return fail("its first header section lacks its marker");
        const std::uint64_t recorded = qword(s + 8);
        if (recorded > size_)
            return fail("it is cut short: it has " + std::to_string(size_) + " of the " +
                        std::to_string(recorded) + " bytes its header gives");
        return true;
    }

    // The directory is read whole, up to 64 MiB; its header gives the chunk size at 0x10, the root
    // index at 0x1C, the first and last listing chunks at 0x20 and 0x24, and the chunk count at
    // 0x2C.
    bool readDirectory() {
        if (dirLength_ < kDirectoryHeader || dirLength_ > kMaxDirectoryBytes)
            return fail("its directory has a length of " + std::to_string(dirLength_) + " bytes");
        directory_.resize(static_cast<std::size_t>(dirLength_));
        if (!read_(dirOffset_, directory_.size(), directory_.data()))
            return fail("its directory cannot be read");
        const unsigned char* d = directory_.data();
        if (std::memcmp(d, "ITSP", 4) != 0)
            return fail("its directory does not start with the directory's signature");
        if (dword(d + 8) != kDirectoryHeader)
            return fail("its directory header gives a length of " + std::to_string(dword(d + 8)) + " bytes");
        chunkSize_ = dword(d + 0x10);
        const std::uint32_t rootIndex = dword(d + 0x1C);
        const std::uint32_t firstListing = dword(d + 0x20), lastListing = dword(d + 0x24);
        chunks_ = dword(d + 0x2C);
        if (chunkSize_ < 0x40 || chunkSize_ > kMaxChunkSize)
            return fail("its directory has chunks of " + std::to_string(chunkSize_) + " bytes");
        // The product is taken in 64 bits, so it cannot wrap: chunks of 4096 bytes, three of them,
        // need 12288 bytes after the 0x54-byte header.
        if (chunks_ == 0 || static_cast<std::uint64_t>(chunks_) * chunkSize_ > dirLength_ - kDirectoryHeader)
            return fail("its directory's " + std::to_string(chunks_) + " chunks do not fit in its length");
        if (firstListing >= chunks_ || lastListing >= chunks_ || firstListing > lastListing)
            return fail("its directory names listing chunks it does not have");
        if (rootIndex != kNoChunk && rootIndex >= chunks_)
            return fail("its directory names an index chunk it does not have");
        // Every chunk is parsed, index chunks included; a failing chunk has already recorded why.
        for (std::uint32_t i = 0; i < chunks_; ++i)
            if (!readChunk(i))
                return false;
        return true;
    }

    // An encoded integer: seven bits a byte, high bits first, the top bit set on all but the last.
    static std::optional<std::uint64_t> encint(const unsigned char*& at, const unsigned char* end) {
        std::uint64_t value = 0;
        for (int n = 0; at < end && n < 9; ++n) {
            const unsigned char b = *at++;
            value = value << 7 | (b & 0x7F);
            if (!(b & 0x80))
                return value;
        }
        return std::nullopt;
    }

    bool readChunk(std::uint32_t index) {
        const std::string where = "its directory chunk " + std::to_string(index);
        // The fit test in readDirectory keeps every chunk, from its header to its last byte,
        // inside directory_.
        const unsigned char* chunk = directory_.data() + kDirectoryHeader + std::size_t{index} * chunkSize_;
        const bool listing = std::memcmp(chunk, "PMGL", 4) == 0;
        if (!listing && std::memcmp(chunk, "PMGI", 4) != 0)
            return fail(where + " is neither a listing nor an index");
        const std::size_t header = listing ? kListingHeader : kIndexHeader;
        const std::uint32_t spare = dword(chunk + 4);
        // chunkSize_ is at least 0x40, larger than either header, so chunkSize_ - header cannot
        // wrap.
        if (spare > chunkSize_ - header)
            return fail(where + " gives more spare room than it has");
        const unsigned char* at = chunk + header;
        const unsigned char* end = chunk + chunkSize_ - spare;
        while (at < end) {
            const auto nameLength = encint(at, end);
            // A name of length zero is refused, as is one longer than what is left before the
            // spare room.
            if (!nameLength || *nameLength == 0 || *nameLength > static_cast<std::uint64_t>(end - at))
                return fail(where + " has an entry whose name runs past the chunk");
            const std::string name(reinterpret_cast<const char*>(at), static_cast<std::size_t>(*nameLength));
            at += *nameLength;
            // An index entry is a name and a chunk number; only the number's range is checked,
            // nothing is recorded.
            if (!listing) {
                const auto chunkNumber = encint(at, end);
                if (!chunkNumber || *chunkNumber >= chunks_)
                    return fail(where + " points to a chunk the directory does not have");
                continue;
            }
            const auto section = encint(at, end);
            const auto offset = encint(at, end);
            const auto length = encint(at, end);
            if (!section || !offset || !length)
                return fail(where + " has an entry that runs past the chunk");
            // A name listed twice keeps the last entry read.
            objects_[name] = Object{*section, *offset, *length};
        }
        return true;
    }

    // Every object lies within its section: the first is stored as it is, after the content's
    // start; the second is the compressed one, bounded by the length the reset table gives.
    bool checkObjects() {
        // content_ <= size_ holds from run, so size_ - content_ is the room left for stored
        // objects; compressed ones wait for checkCompression, which knows their bound.
        for (const auto& [name, object] : objects_) {
            if (object.section > 1)
                return fail("its directory puts " + name + " in section " + std::to_string(object.section) +
                            " of two");
            if (object.section == 1) {
                compressed_ = true;
                continue;
            }
            if (!within(object.offset, object.length, size_ - content_))
                return fail("its directory puts " + name + " beyond the end of the file");
        }
        return true;
    }

    // Null when the directory does not list the name.
    const Object* find(std::string_view name) {
        auto it = objects_.find(std::string(name));
        return it == objects_.end() ? nullptr : &it->second;
    }

    // Only for section 0 objects, whose offsets count from the content's start; false when the
    // reader cannot supply every byte.
    bool readObject(const Object& object, std::vector<unsigned char>& bytes) {
        bytes.resize(static_cast<std::size_t>(object.length));
        return read_(content_ + object.offset, bytes.size(), bytes.data());
    }

    // Runs only when checkObjects saw an object in section 1. The control data holds its signature
    // at offset 4, the version at 8, the reset interval at 12 and the window at 16.
    bool checkCompression() {
        if (!compressed_)
            return true;
        const Object* content = find(kContentName);
        const Object* control = find(kControlDataName);
        const Object* reset = find(kResetTableName);
        if (!content || !control || !reset)
            return fail("it lacks the description of its compressed section");
        if (content->section != 0 || control->section != 0 || reset->section != 0)
            return fail("the description of its compressed section is itself compressed");

        std::vector<unsigned char> c;
        if (control->length < kControlDataSize || control->length > 0x1000 || !readObject(*control, c))
            return fail("its compression control data has " + std::to_string(control->length) + " bytes");
        if (std::memcmp(c.data() + 4, "LZXC", 4) != 0)
            return fail("its compression control data lacks its signature");
        const std::uint32_t version = dword(c.data() + 8);
        if (version != 1 && version != 2)
            return fail("its compression control data is of version " + std::to_string(version));
        // Version 2 counts in frames, version 1 in bytes.
        const std::uint64_t unit = version == 2 ? kFrameSize : 1;
        // Both fields are scaled in 64 bits: version 2 with a window field of 2 gives 2 * 0x8000 =
        // 65536 bytes, which version 1 would write as 65536.
        const std::uint64_t resetInterval = dword(c.data() + 12) * unit;
        const std::uint64_t window = dword(c.data() + 16) * unit;
        // window & (window - 1) is zero only for a power of two.
        if (window < kMinWindow || window > kMaxWindow || (window & (window - 1)) != 0)
            return fail("its compression window of " + std::to_string(window) +
                        " bytes is not a power of two from 32 KiB to 2 MiB");
        // In bytes, 0x10000 passes and 0x9000 is refused, since the latter ends part way through a
        // frame.
        if (resetInterval == 0 || resetInterval % kFrameSize != 0)
            return fail("its compression resets every " + std::to_string(resetInterval) +
                        " bytes, not after whole frames");

        std::vector<unsigned char> r;
        // The reset table header gives the entry count at 4, the entry size at 8, the table's
        // start at 12, the uncompressed length at 16, the compressed length at 24 and the block
        // length at 32.
        if (reset->length < kResetTableHeader || reset->length > (64u << 20) || !readObject(*reset, r))
            return fail("its reset table has " + std::to_string(reset->length) + " bytes");
        const std::uint32_t entries = dword(r.data() + 4);
        const std::uint32_t entrySize = dword(r.data() + 8);
        const std::uint32_t tableStart = dword(r.data() + 12);
        const std::uint64_t uncompressed = qword(r.data() + 16);
        const std::uint64_t compressedLength = qword(r.data() + 24);
        const std::uint64_t blockLength = qword(r.data() + 32);
        // The count is bounded by a division, so entries * 8 is never formed and cannot wrap.
        if (entrySize != 8 || tableStart < kResetTableHeader || tableStart > r.size() ||
            entries > (r.size() - tableStart) / 8)
            return fail("its reset table does not fit in its " + std::to_string(r.size()) + " bytes");
        // A non-zero block length also keeps the division below from dividing by zero.
        if (blockLength == 0 || blockLength > resetInterval || resetInterval % blockLength != 0)
            return fail("its reset table has blocks of " + std::to_string(blockLength) + " bytes");
        if (compressedLength > content->length)
            return fail("its reset table gives more compressed bytes than it stores");
        // One entry per block, rounding up: 0x20001 uncompressed bytes in blocks of 0x8000 need 5
        // entries.
        if (entries < uncompressed / blockLength + (uncompressed % blockLength != 0))
            return fail("its reset table does not reach the end of the compressed data");
        std::uint64_t previous = 0;
        for (std::uint32_t i = 0; i < entries; ++i) {
            const std::uint64_t at = qword(r.data() + tableStart + std::size_t{i} * 8);
            // Entries start at 0, never go back, and never pass the compressed length.
            if ((i == 0 && at != 0) || at < previous || at > compressedLength)
                return fail("its reset table's entry " + std::to_string(i) +
                            " points outside the compressed data");
            previous = at;
        }
        // Compressed objects are bounded by the uncompressed length the reset table gives.
        for (const auto& [name, object] : objects_)
            if (object.section == 1 && !within(object.offset, object.length, uncompressed))
                return fail("its directory puts " + name + " beyond the end of the compressed section");
        return true;
    }

    std::uint64_t size_;
    const ReadAt& read_;
    // The verdict of the step that failed last; default (Sound) until one fails.
    ChmLayout result_;
    std::uint64_t dirOffset_ = 0, dirLength_ = 0, content_ = 0;
    std::uint32_t chunkSize_ = 0, chunks_ = 0;
    std::vector<unsigned char> directory_;
    std::map<std::string, Object> objects_;
    // Set by checkObjects when any object lies in section 1.
    bool compressed_ = false;
};

}  // namespace

// A fresh Checker for each call, so no state carries over between files.
ChmLayout checkChmLayout(std::uint64_t fileSize, const ReadAt& read) {
    return Checker(fileSize, read).run();
}

}  // namespace mvk::ui
