/*
 * Reads and writes slides and slide libraries over a ByteSource, which reads from memory, a file,
 * or a slice of another source. readHeader and readRecords decode a slide and hand each vector and
 * fill to a Visitor; readSlide collects them into a Slide through Collector. writeSlide encodes a
 * Slide low byte first, picking the shortest record form for each line. readDirectory, placeSlides
 * and locateSlide work out from a library's directory where each slide starts and ends, and
 * writeLibrary lays out the header, the directory and the slides.
 */
#include "platform/ui/slide_file.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <set>
#include <unordered_set>

#include "platform/win/text.h"
#include "platform/win/whole_file.h"

namespace mvk::slide {

namespace {

constexpr std::size_t kSlideHeaderSize = 31;
constexpr std::size_t kLibraryHeaderSize = 32;
// A directory entry is 32 name bytes followed by its offset in four bytes; entryOffset reads bytes
// 32 to 35.
constexpr std::size_t kEntrySize = 36;
constexpr std::size_t kEntryNameSize = 32;
constexpr int kTestNumber = 0x1234;
constexpr int kMaxCoordinate = 0x7FFF;  // a vector's first field must not look like a record code
// writeSlide refuses fills with more vertices than this; the reader still keeps up to
// kMaxFillVertices.
constexpr int kMaxFormatFillVertices = 10;

// Fill records mark the start and the end of a polygon with a negative y. The end is written
// with the low byte 0xF7, which every reader takes as "close and fill", older ones included.
constexpr int kFillStartY = -1;
constexpr int kFillEndY = -9;  // 0xFFF7
static_assert((kFillEndY & 0xFF) == 0xF7);

// With bytes 0x12 0x34, high-first gives 0x1234 and low-first gives 0x3412.
int word(const std::uint8_t* b, bool highFirst) {
    return highFirst ? (b[0] << 8) | b[1] : b[0] | (b[1] << 8);
}

// Always low byte first, whatever the test number in a slide header says.
std::uint32_t entryOffset(const std::uint8_t* entry) {
    return static_cast<std::uint32_t>(entry[32]) | (static_cast<std::uint32_t>(entry[33]) << 8) |
           (static_cast<std::uint32_t>(entry[34]) << 16) | (static_cast<std::uint32_t>(entry[35]) << 24);
}

// Two's complement of a 16-bit word: 0xFFF7 gives -9, which is kFillEndY.
int signedWord(int w) {
    return w >= 0x8000 ? w - 0x10000 : w;
}

// Short-vector offsets are signed bytes: 0xFF gives -1 and 0x80 gives -128.
int signedByte(int b) {
    return b >= 0x80 ? b - 0x100 : b;
}

// Turns each record into an Item of the Slide that readSlide fills.
class Collector : public Visitor {
public:
    explicit Collector(Slide& slide) : slide_(slide) {}
    void line(Point from, Point to, int colour) override {
        slide_.items.push_back(Item{Item::Kind::Line, colour, {from, to}});
    }
    // The vertices are copied, because readRecords reuses its polygon buffer for the next fill.
    void fill(const Point* vertices, int count, int colour) override {
        slide_.items.push_back(
            Item{Item::Kind::Fill, colour, std::vector<Point>(vertices, vertices + count)});
    }

private:
    Slide& slide_;
};

// Low byte first, keeping 16 bits: -1 is written FF FF.
void putWord(std::string& out, int value) {
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>((value >> 8) & 0xFF));
}

void putLong(std::string& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// The range of a signed byte, the only offsets the short forms 0xFB and 0xFE can hold.
bool fitsByte(int v) {
    return v >= -128 && v <= 127;
}

// Returns false so that callers can write `return fail(...)`, and locateSlide can chain it after
// `||`.
bool fail(std::string* error, const std::string& why) {
    if (error)
        *error = why;
    return false;
}

}  // namespace

// A short read moves to the end, so the bytes that were there count as consumed, as ByteSource
// requires.
bool MemorySource::read(std::uint8_t* out, std::size_t size) {
    const std::size_t left = bytes_.size() - position_;
    if (size > left) {
        position_ = bytes_.size();
        return false;
    }
    std::memcpy(out, bytes_.data() + position_, size);
    position_ += size;
    return true;
}

// An offset equal to the size is allowed; it is the end of the data.
bool MemorySource::seek(std::uint64_t offset) {
    if (offset > bytes_.size())
        return false;
    position_ = static_cast<std::size_t>(offset);
    return true;
}

// When opening fails, error_ says why and file_ stays null, so isOpen is false and every read and
// seek fails.
FileSource::FileSource(const std::string& path) {
    // Only a regular file: a named pipe or a device in its place would block or never end.
    mvk::InputFile in;
    if (!in.open(path)) {
        error_ = in.error();
        return;
    }
    file_ = ::fdopen(in.fd(), "rb");
    if (!file_) {
        error_ = "cannot read " + path + ": " + std::strerror(errno);
        return;
    }
    // Released only after fdopen succeeded; the descriptor then lives in file_, which the
    // destructor closes.
    in.release();
    // The size is taken once, at open; seek refuses offsets past it.
    size_ = in.size();
}

FileSource::~FileSource() {
    if (file_)
        std::fclose(file_);
}

bool FileSource::read(std::uint8_t* out, std::size_t size) {
    if (!file_)
        return false;
    // position_ advances by what fread delivered, even on a short read.
    const std::size_t got = std::fread(out, 1, size, file_);
    position_ += got;
    return got == size;
}

bool FileSource::seek(std::uint64_t offset) {
    if (!file_ || offset > size_ || std::fseek(file_, static_cast<long>(offset), SEEK_SET) != 0)
        return false;
    position_ = offset;
    return true;
}

// The end is clamped to the whole source's size. The slice has no position of its own: reading
// through it moves the whole source.
SliceSource::SliceSource(ByteSource& whole, std::uint64_t begin, std::uint64_t end)
    : whole_(whole), begin_(begin), end_(std::min(end, whole.size())) {
    whole_.seek(begin_);
}

// With begin 100, end 150, position 148 and a 6-byte read, 6 exceeds the 2 bytes left, so the
// whole source is moved to 150 and the read fails.
bool SliceSource::read(std::uint8_t* out, std::size_t size) {
    const std::uint64_t at = whole_.position();
    if (at > end_ || size > end_ - at) {
        whole_.seek(std::max(at, end_));
        return false;
    }
    return whole_.read(out, size);
}

bool SliceSource::seek(std::uint64_t offset) {
    return offset >= begin_ && offset <= end_ && whole_.seek(offset);
}

// Header fields sit at fixed offsets: width at 19, height at 21, aspect ratio at 23 to 26,
// hardware fill at 27, test number at 29.
bool readHeader(ByteSource& source, Header& header) {
    std::uint8_t b[kSlideHeaderSize];
    if (!source.read(b, sizeof b))
        return false;
    // The test number is written in the byte order of the machine that made the slide: read low
    // byte first it is 0x1234 for the usual order and 0x3412 for the other. Anything else is
    // taken as the usual order.
    header.highByteFirst = word(b + 29, false) == 0x3412;
    const bool hf = header.highByteFirst;
    header.width = word(b + 19, hf);
    header.height = word(b + 21, hf);
    // The aspect ratio is always stored low byte first, as ten millionths.
    const std::uint32_t aspect =
        static_cast<std::uint32_t>(b[23]) | (static_cast<std::uint32_t>(b[24]) << 8) |
        (static_cast<std::uint32_t>(b[25]) << 16) | (static_cast<std::uint32_t>(b[26]) << 24);
    // 13333333 stored gives 1.3333333.
    header.aspectRatio = aspect / 1e7;
    header.hardwareFill = word(b + 27, hf);
    return true;
}

// State carried across records: the last point (from 0,0), the colour (from 7) and the fill
// vertices collected so far. It returns only at the end record, when the data runs out, or once
// past the point limit.
ReadEnd readRecords(ByteSource& source, const Header& header, Visitor& visitor) {
    const bool hf = header.highByteFirst;
    Point last;
    int colour = 7;
    Point polygon[kMaxFillVertices];
    int collected = 0;
    auto closePolygon = [&] {
        if (collected > 0)
            visitor.fill(polygon, collected, colour);
        collected = 0;
    };
    std::uint64_t points = 0;
    // The count grows before the comparison, so the 1,000,001st point is the one that stops the
    // reading.
    auto tooMany = [&](std::uint64_t more) { return (points += more) > kMaxSlidePoints; };
    std::uint8_t b[6];
    for (;;) {
        if (!source.read(b, 2))
            return ReadEnd::Truncated;
        const int field = word(b, hf);
        const int code = field >> 8;
        const int low = field & 0xFF;
        // A vector: the field itself is from.x, and six more bytes give from.y, to.x and to.y. Its
        // start becomes the last point.
        if (code <= 0x7F) {
            if (!source.read(b, 6))
                return ReadEnd::Truncated;
            const Point from{field, word(b, hf)};
            const Point to{word(b + 2, hf), word(b + 4, hf)};
            if (tooMany(1))
                return ReadEnd::TooLarge;
            visitor.line(from, to, colour);
            last = from;
        } else if (code == 0xFB) {
            if (!source.read(b, 3))
                return ReadEnd::Truncated;
            const Point from{last.x + signedByte(low), last.y + signedByte(b[0])};
            const Point to{last.x + signedByte(b[1]), last.y + signedByte(b[2])};
            if (tooMany(1))
                return ReadEnd::TooLarge;
            visitor.line(from, to, colour);
            last = from;
        } else if (code == 0xFC) {
            return ReadEnd::EndRecord;
        } else if (code == 0xFD) {
            if (!source.read(b, 4))
                return ReadEnd::Truncated;
            const int x = word(b, hf);
            const int y = signedWord(word(b + 2, hf));
            if (y >= 0) {
                // Vertices past kMaxFillVertices are dropped, but the polygon is still filled with
                // the ones kept.
                if (collected < kMaxFillVertices)
                    polygon[collected++] = Point{x, y};
            } else if ((y & 0xFF) == 0xF7 || collected > 0) {
                // A polygon's vertices count toward the point limit only when it is closed.
                if (tooMany(static_cast<std::uint64_t>(collected)))
                    return ReadEnd::TooLarge;
                closePolygon();
            } else {
                collected = 0;  // the start of a new polygon
            }
        } else if (code == 0xFE) {
            if (!source.read(b, 1))
                return ReadEnd::Truncated;
            const Point to{last.x + signedByte(low), last.y + signedByte(b[0])};
            if (tooMany(1))
                return ReadEnd::TooLarge;
            visitor.line(last, to, colour);
            last = to;
        } else if (code == 0xFF) {
            colour = low;
        }
        // 0x80 to 0xFA: no record the format defines; two bytes, passed over.
    }
}

// The slide is cleared first, so after a failure it holds only what this reading found.
bool readSlide(ByteSource& source, Slide& slide, std::string* error) {
    slide = Slide{};
    Header header;
    if (!readHeader(source, header))
        return fail(error, "the slide's header is cut short");
    slide.width = header.width;
    slide.height = header.height;
    slide.aspectRatio = header.aspectRatio;
    Collector collector(slide);
    switch (readRecords(source, header, collector)) {
        case ReadEnd::EndRecord:
            return true;
        case ReadEnd::TooLarge:
            return fail(error, "the slide draws more than " + std::to_string(kMaxSlidePoints) + " points");
        case ReadEnd::Truncated:
            break;
    }
    return fail(error, "the slide ends before its end record");
}

bool writeSlide(const Slide& slide, std::string& bytes, std::string* error) {
    if (slide.width < 1 || slide.width > kMaxCoordinate || slide.height < 1 || slide.height > kMaxCoordinate)
        return fail(error, "a slide's width and height must be 1 to 32767");
    if (!std::isfinite(slide.aspectRatio) || slide.aspectRatio <= 0 || slide.aspectRatio > 400)
        return fail(error, "a slide's aspect ratio must be above 0 and at most 400");
    // 17 identification bytes, the type and the level make 19, so width lands at 19 and the test
    // number at 29: the 31 header bytes readHeader reads.
    std::string out(kSlideIdentification);
    out.push_back('V');  // a vector slide
    out.push_back(2);    // the level with a test number
    putWord(out, slide.width);
    putWord(out, slide.height);
    // An aspect ratio of 4/3 is stored as 13333333.
    putLong(out, static_cast<std::uint32_t>(std::lround(slide.aspectRatio * 1e7)));
    putWord(out, 2);  // hardware fill
    putWord(out, kTestNumber);

    // Start from the reader's own state, point (0,0) and colour 7, so the first short form and the
    // first colour record decode the same way.
    Point last;
    int colour = 7;
    auto inRange = [](Point p) {
        return p.x >= 0 && p.x <= kMaxCoordinate && p.y >= 0 && p.y <= kMaxCoordinate;
    };
    // Checks run item by item on a local buffer; `bytes` is assigned only once every item has
    // passed.
    for (const Item& item : slide.items) {
        if (item.colour < 0 || item.colour > 255)
            return fail(error, "a colour number must be 0 to 255");
        for (const Point& p : item.points)
            if (!inRange(p))
                return fail(error, "a slide coordinate must be 0 to 32767");
        if (item.kind == Item::Kind::Line && item.points.size() != 2)
            return fail(error, "a line has two points");
        if (item.kind == Item::Kind::Fill &&
            (item.points.size() < 3 || item.points.size() > static_cast<std::size_t>(kMaxFormatFillVertices)))
            return fail(error, "a fill polygon has 3 to 10 vertices");
        if (item.colour != colour) {
            // The colour byte, then 0xFF: read low byte first, the field is 0xFFcc, with code 0xFF
            // and low byte cc.
            out.push_back(static_cast<char>(item.colour));
            out.push_back(static_cast<char>(0xFF));
            colour = item.colour;
        }
        // Start record (count, -1), one record per vertex, then an end record (0, 0xFFF7). Fills
        // leave the last point as it was.
        if (item.kind == Item::Kind::Fill) {
            putWord(out, 0xFD00);
            putWord(out, static_cast<int>(item.points.size()));
            putWord(out, kFillStartY & 0xFFFF);
            for (const Point& p : item.points) {
                putWord(out, 0xFD00);
                putWord(out, p.x);
                putWord(out, p.y);
            }
            putWord(out, 0xFD00);
            putWord(out, 0);
            putWord(out, kFillEndY & 0xFFFF);
            continue;
        }
        Point a = item.points[0], b = item.points[1];
        // A line that goes on from the last point takes three bytes; the far end becomes the
        // last point, so that a chain of lines is written in this form throughout.
        if (b == last)
            std::swap(a, b);
        // Bytes dx, 0xFE, dy. With last (10,10) and b (13,8) they are 03 FE FE.
        if (a == last && fitsByte(b.x - a.x) && fitsByte(b.y - a.y)) {
            out.push_back(static_cast<char>((b.x - a.x) & 0xFF));
            out.push_back(static_cast<char>(0xFE));
            out.push_back(static_cast<char>((b.y - a.y) & 0xFF));
            last = b;
            continue;
        }
        // Other records make their first point the last point: the second end is written first,
        // since the next line of a chain starts there.
        std::swap(a, b);
        // Bytes dx and 0xFB, then dy of the start and both offsets of the end, all relative to the
        // same last point, as the reader decodes them.
        if (fitsByte(a.x - last.x) && fitsByte(a.y - last.y) && fitsByte(b.x - last.x) &&
            fitsByte(b.y - last.y)) {
            out.push_back(static_cast<char>((a.x - last.x) & 0xFF));
            out.push_back(static_cast<char>(0xFB));
            out.push_back(static_cast<char>((a.y - last.y) & 0xFF));
            out.push_back(static_cast<char>((b.x - last.x) & 0xFF));
            out.push_back(static_cast<char>((b.y - last.y) & 0xFF));
        } else {
            putWord(out, a.x);
            putWord(out, a.y);
            putWord(out, b.x);
            putWord(out, b.y);
        }
        // The reader makes the start of both forms the last point.
        last = a;
    }
    // Written 00 FC, which is code 0xFC, the end record.
    putWord(out, 0xFC00);
    bytes = std::move(out);
    return true;
}

// If the seek fails, the directory comes back empty and incomplete. Reading stops at the first
// zero offset or when the data runs out.
Directory readDirectory(ByteSource& source) {
    Directory directory;
    if (!source.seek(kLibraryHeaderSize))
        return directory;
    std::uint8_t b[kEntrySize];
    while (source.read(b, sizeof b)) {
        const std::uint32_t offset = entryOffset(b);
        if (offset == 0) {
            directory.complete = true;
            directory.end = source.position();
            break;
        }
        const auto* name = reinterpret_cast<const char*>(b);
        // A name with no zero byte keeps all 32 bytes.
        directory.entries.push_back(Entry{std::string(name, ::strnlen(name, kEntryNameSize)), offset});
    }
    return directory;
}

namespace {

// Why an entry's offset leads to no slide; empty when it leads to one.
std::string offsetProblem(bool complete, std::uint64_t directoryEnd, std::uint64_t offset,
                          std::uint64_t size) {
    // Checked in this order. With one entry, the directory ends at 32 + 2 × 36 = 104, so offset 50
    // points into it.
    if (!complete)
        return "the library ends inside its directory";
    if (offset < directoryEnd)
        return "its offset " + std::to_string(offset) +
               " points into the library's header or directory, not to a slide";
    if (offset >= size)
        return "its offset " + std::to_string(offset) + " lies beyond the end of the file";
    return {};
}

}  // namespace

// Offsets 104, 300 and 200 in 400 bytes give places 104 to 200, 300 to 400 and 200 to 300. Entries
// with the same offset get the same place, since upper_bound passes over equal starts.
std::vector<Place> placeSlides(const Directory& directory, std::uint64_t size) {
    std::vector<Place> places(directory.entries.size());
    // The starts of the slides, in file order: each slide ends where the next one starts.
    std::vector<std::uint64_t> starts;
    // Only offsets with no problem bound other slides; an entry whose name repeats still bounds
    // them.
    for (const Entry& entry : directory.entries)
        if (offsetProblem(directory.complete, directory.end, entry.offset, size).empty())
            starts.push_back(entry.offset);
    std::sort(starts.begin(), starts.end());
    std::unordered_set<std::string> names;
    for (std::size_t i = 0; i < places.size(); ++i) {
        const Entry& entry = directory.entries[i];
        Place& place = places[i];
        const bool repeated = !names.insert(toLower(entry.name)).second;
        place.problem = offsetProblem(directory.complete, directory.end, entry.offset, size);
        if (place.problem.empty() && repeated)
            place.problem = "its name repeats the name of an earlier slide, which is the one found by it";
        if (!place.problem.empty())
            continue;
        place.begin = entry.offset;
        const auto next = std::upper_bound(starts.begin(), starts.end(), entry.offset);
        place.end = next == starts.end() ? size : *next;
    }
    return places;
}

bool sameName(std::string_view a, std::string_view b) {
    return equalsNoCase(a, b);
}

bool locateSlide(ByteSource& source, std::string_view name, Place& place, std::string* why) {
    // The whole directory is read, as placeSlides reads it: whether the offset lies after the
    // directory, and where the next slide starts, is told by the entries after the one found. A
    // preview does this on every repaint, so the entries are read as they come, names compared in
    // place; only the offsets are kept.
    if (!source.seek(kLibraryHeaderSize))
        return fail(why, "the library ends inside its directory");
    // Every offset is kept, bad ones too. Those before the directory's end lie below the found
    // offset, and those at or past the size fail the `< place.end` test, so the end comes out as
    // placeSlides computes it.
    std::vector<std::uint32_t> offsets;
    bool found = false, complete = false;
    std::uint32_t offset = 0;
    std::uint8_t b[kEntrySize];
    while (source.read(b, sizeof b)) {
        const std::uint32_t at = entryOffset(b);
        if (at == 0) {
            complete = true;
            break;
        }
        offsets.push_back(at);
        const auto* entry = reinterpret_cast<const char*>(b);
        // Only the first entry of a name is taken, matching what placeSlides reports about
        // repeated names.
        if (!found && sameName(std::string_view(entry, ::strnlen(entry, kEntryNameSize)), name)) {
            found = true;
            offset = at;
        }
    }
    if (!found)
        return fail(why,
                    complete ? "there is no slide of that name" : "the library ends inside its directory");
    const std::uint64_t size = source.size();
    // After a complete directory, the position is just past its closing entry. For an incomplete
    // one, offsetProblem reports that first.
    if (std::string problem = offsetProblem(complete, source.position(), offset, size); !problem.empty())
        return fail(why, problem);
    place = Place{offset, size, {}};
    for (std::uint32_t at : offsets)
        if (at > offset && at < place.end)
            place.end = at;
    return source.seek(offset) || fail(why, "the slide cannot be read");
}

// Keeps neither the place nor the reason.
bool findSlide(ByteSource& source, std::string_view name) {
    Place place;
    return locateSlide(source, name, place);
}

bool writeLibrary(const std::vector<std::pair<std::string, std::string>>& slides, std::string& bytes,
                  std::string* error) {
    std::vector<std::string> seen;
    // All names are checked before anything is written; the check for repeats compares every pair.
    for (const auto& [name, data] : slides) {
        if (name.empty() || name.size() > kMaxNameLength)
            return fail(error, "the slide name \"" + name + "\" must be 1 to 31 bytes long");
        for (char c : name)
            if (static_cast<unsigned char>(c) < 0x21 || static_cast<unsigned char>(c) > 0x7E)
                return fail(error, "the slide name \"" + name +
                                       "\" may hold printable ASCII characters only, no blanks");
        for (const std::string& other : seen)
            if (sameName(other, name))
                return fail(error,
                            "the slide name \"" + name + "\" is given twice (letter case does not count)");
        seen.push_back(name);
    }
    // The +1 counts the closing entry. Two slides of 100 and 50 bytes get offsets 140 and 240, for
    // 290 bytes in all.
    const std::uint64_t directoryEnd = kLibraryHeaderSize + kEntrySize * (slides.size() + 1);
    std::uint64_t total = directoryEnd;
    for (const auto& slide : slides)
        total += slide.second.size();
    // This keeps every offset within its four-byte field.
    if (total > 0xFFFFFFFFu)
        return fail(error, "the library would be larger than 4 GiB");
    std::string out(kLibraryIdentification);
    // The identification is 28 bytes, padded with zeros to the 32-byte header.
    out.resize(kLibraryHeaderSize, '\0');
    std::uint64_t offset = directoryEnd;
    for (const auto& [name, data] : slides) {
        std::string entry = name;
        entry.resize(kEntryNameSize, '\0');
        out += entry;
        putLong(out, static_cast<std::uint32_t>(offset));
        offset += data.size();
    }
    // The closing entry: 36 zero bytes, so offset 0.
    out.append(kEntrySize, '\0');
    for (const auto& slide : slides)
        out += slide.second;
    bytes = std::move(out);
    return true;
}

unsigned previewColour(int colour) {
    static constexpr unsigned kColours[17] = {
        0x000000, 0xFF0000, 0xFFFF00, 0x00FF00, 0x00FFFF, 0x0000FF, 0xFF00FF, 0xFFFFFF, 0x808080,
        0xC0C0C0, 0xFF0000, 0xFF7F7F, 0xA50000, 0xA55252, 0x7F0000, 0x7F3F3F, 0x4C0000,
    };
    // Numbers outside the table fall back to entry 7, negative ones included.
    return colour >= 0 && colour <= 16 ? kColours[colour] : kColours[7];
}

}  // namespace mvk::slide
