// Slide files (.sld) and slide libraries (.slb): the CAD host's public formats for vector
// pictures of a drawing. A slide is a 31-byte header and a stream of records (vectors, short
// vectors relative to the last point, solid-fill polygons, colour changes) ending in an
// end-of-slide record; a library is a 32-byte header, a directory of 36-byte entries (name,
// offset) ended by an entry with offset 0, and the slides.
//
// The reader is bounded by the bytes it is given: the end of the data before the end-of-slide
// record or before the directory's last entry ends the reading, with what was read so far. It
// reads both byte orders; the header's test number tells which. A library's slides lie after its
// directory, one after the other: each is read up to where the next one starts, so that every
// byte of a library is read once however its entries point. The writer writes the low byte first
// form with the identification texts readers check.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace mvk::slide {

// The identification texts at the start of a slide (17 bytes with its zero) and of a library
// (then zeros up to 32 bytes). The drawing reader does not insist on them; tools do.
constexpr std::string_view kSlideIdentification{"AutoCAD Slide\r\n\x1a", 17};
constexpr std::string_view kLibraryIdentification{"AutoCAD Slide Library 1.0\r\n\x1a", 28};

// Where the reader takes its bytes from: a file (read as it goes, never whole) or memory.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Reads exactly `size` bytes; false when fewer are left (what was there is then consumed).
    virtual bool read(std::uint8_t* out, std::size_t size) = 0;
    // Moves to a byte offset from the start; false when the offset lies beyond the end.
    virtual bool seek(std::uint64_t offset) = 0;
    virtual std::uint64_t position() const = 0;
    // The offset of the end of the data.
    virtual std::uint64_t size() const = 0;
};

class MemorySource : public ByteSource {
public:
    explicit MemorySource(std::string_view bytes) : bytes_(bytes) {}
    bool read(std::uint8_t* out, std::size_t size) override;
    bool seek(std::uint64_t offset) override;
    std::uint64_t position() const override { return position_; }
    std::uint64_t size() const override { return bytes_.size(); }

private:
    std::string_view bytes_;
    std::size_t position_ = 0;
};

// A file opened for reading in binary; closed when the source goes.
class FileSource : public ByteSource {
public:
    explicit FileSource(const std::string& path);
    ~FileSource() override;
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;
    bool isOpen() const { return file_ != nullptr; }
    // Why it is not open, naming the file ("... is not a regular file (a named pipe)").
    const std::string& error() const { return error_; }
    bool read(std::uint8_t* out, std::size_t size) override;
    bool seek(std::uint64_t offset) override;
    std::uint64_t position() const override { return position_; }
    std::uint64_t size() const override { return size_; }

private:
    std::FILE* file_ = nullptr;
    std::uint64_t size_ = 0, position_ = 0;
    std::string error_;
};

// The bytes [begin, end) of another source, at their offsets in it: the data ends at `end`. Made
// at `begin`.
class SliceSource : public ByteSource {
public:
    SliceSource(ByteSource& whole, std::uint64_t begin, std::uint64_t end);
    bool read(std::uint8_t* out, std::size_t size) override;
    bool seek(std::uint64_t offset) override;
    std::uint64_t position() const override { return whole_.position(); }
    std::uint64_t size() const override { return end_; }

private:
    ByteSource& whole_;
    std::uint64_t begin_, end_;
};

struct Point {
    int x = 0, y = 0;  // slide pixels, y up from the bottom left corner
    friend bool operator==(const Point&, const Point&) = default;
};

struct Header {
    int width = 0, height = 0;  // high x dot and high y dot: the largest coordinates
    double aspectRatio = 0;     // of the screen the slide was made on, width over height
    int hardwareFill = 0;
    bool highByteFirst = false;  // told by the test number
};

// What a slide draws, record by record. Colours are the slide's colour numbers as stored (0 to
// 255); the colour before the first colour record is 7.
class Visitor {
public:
    virtual ~Visitor() = default;
    virtual void line(Point from, Point to, int colour) = 0;
    // A closed solid polygon of 1 to kMaxFillVertices vertices (not repeated at the end).
    virtual void fill(const Point* vertices, int count, int colour) = 0;
};

// A fill polygon keeps at most this many vertices (the format allows 10); further vertices of
// the same polygon are dropped.
constexpr int kMaxFillVertices = 15;

// The most points a slide may draw: its lines count one each, its fills one a vertex. A slide is
// a picture of one screen; a million lines is far beyond any screen's worth, and what the tools
// make of every line (a drawing, a picture) must stay within the memory of a small machine.
constexpr std::uint64_t kMaxSlidePoints = 1'000'000;

enum class ReadEnd {
    EndRecord,  // the end-of-slide record was reached
    Truncated,  // the data ended first (or the header could not be read)
    TooLarge,   // the slide draws more than kMaxSlidePoints points; the reading stopped there
};

// Reads the header at the source's position; false when the data ends inside it.
bool readHeader(ByteSource& source, Header& header);
// Reads the records after a header and hands them to the visitor. A negative fill y whose low
// byte is 0xF7 closes and fills the polygon collected so far; any other negative y does so
// when vertices have been collected, and otherwise starts a new polygon.
ReadEnd readRecords(ByteSource& source, const Header& header, Visitor& visitor);

// One slide held in memory: what the writer writes and what tools read whole.
struct Item {
    enum class Kind { Line, Fill };
    Kind kind = Kind::Line;
    int colour = 7;
    std::vector<Point> points;  // Line: from and to; Fill: the vertices (3 to 10)
};

struct Slide {
    int width = 0, height = 0;
    double aspectRatio = 1;
    std::vector<Item> items;
};

// Reads a whole slide at the source's position. False, with why, when the header is cut short,
// the data ends before the end-of-slide record or the slide draws too much; `slide` then holds
// what was read.
bool readSlide(ByteSource& source, Slide& slide, std::string* error);

// The bytes of a slide, low byte first. False, with why, when the slide cannot be written as
// it is: a size of 0 or above 32767, a coordinate outside 0 to 32767, a colour outside 0 to 255,
// a fill of fewer than 3 or more than 10 vertices. Lines that continue from the last point are
// written in the short forms.
bool writeSlide(const Slide& slide, std::string& bytes, std::string* error);

// A library's directory entry.
struct Entry {
    std::string name;          // up to the first zero byte of its 32
    std::uint32_t offset = 0;  // from the start of the file
};

// The directory of a library, in file order, without its closing entry. `complete` is false
// when the data ended before an entry with offset 0; `end` is the offset after that entry (where
// the slides may start).
struct Directory {
    std::vector<Entry> entries;
    bool complete = false;
    std::uint64_t end = 0;
};
Directory readDirectory(ByteSource& source);

// Where the slide of a directory entry lies in a library of `size` bytes: from the entry's offset
// up to the next offset another entry gives (or the end of the data). `problem` says why the
// entry has no slide to read: the directory is cut short, the offset points into the library's
// header or directory, or beyond the end of the data, or the name repeats an earlier entry's
// (only the first of a name can be found).
struct Place {
    std::uint64_t begin = 0, end = 0;
    std::string problem;
};
// One place for each entry of the directory, in its order.
std::vector<Place> placeSlides(const Directory& directory, std::uint64_t size);

// The slide names compare without regard to letter case (ASCII letters).
bool sameName(std::string_view a, std::string_view b);

// Finds a slide by name in a library: its place, the source left at its first byte. False, and
// why, when the library has no such slide or the slide's entry has a problem (see Place).
bool locateSlide(ByteSource& source, std::string_view name, Place& place, std::string* why = nullptr);
// The same, for readers that read up to the end record only.
bool findSlide(ByteSource& source, std::string_view name);

// A library of the slides (names and the bytes of each slide). False, with why, when a name is
// empty, longer than kMaxNameLength bytes, has a byte outside the printable ASCII range, or
// repeats another without regard to case, or when the library would exceed 4 GiB.
constexpr std::size_t kMaxNameLength = 31;
bool writeLibrary(const std::vector<std::pair<std::string, std::string>>& slides, std::string& bytes,
                  std::string* error);

// Colour numbers as a slide preview shows them, 0xRRGGBB: 0 to 16 from the fixed table;
// numbers above 16 are shown as 7.
unsigned previewColour(int colour);

}  // namespace mvk::slide
