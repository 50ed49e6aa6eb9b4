/*
 * Reads and writes the catalogue file. It holds a 32-bit little-endian record count, then for each
 * record a type code followed by that type's values in SeriesValues order, each as a
 * length-prefixed decimal text. The bytes are stored in text mode: reading drops CR before LF and
 * stops at byte 0x1A, and writing turns each LF into CR LF, which is why encoding refuses counts
 * and lengths that contain 0x1A. ParseCatalogue builds records through CreateSeries, links their
 * fastener rows and can refuse unloadable ones. ReadCatalogue maps the outcome to 0, -1 or -2.
 */
#include "catalogue/catalogue_file.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "catalogue/c_number.h"
#include "catalogue/catalogue_check.h"
#include "catalogue/number_text.h"
#include "catalogue/release.h"
#include "platform/ed/editor.h"
#include "platform/win/whole_file.h"

namespace {

// CataloguePath appends this name directly, so the module folder must already end with a
// separator.
constexpr char kCatalogueFileName[] = "MORVEK.DAX";
constexpr char kEndOfFile = 0x1A;

// Lowest byte first: the bytes 02 01 00 00 give 258.
std::uint32_t readLE32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// Negative values are written as their two's-complement bytes through the unsigned cast.
void appendLE32(std::string& out, std::int32_t value) {
    auto v = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// Checks each of the four bytes, so 26 holds 0x1A, and so does 282, which is 0x11A.
bool holdsEndOfFileByte(std::int32_t value) {
    auto v = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i) {
        if (((v >> (8 * i)) & 0xFF) == 0x1A)
            return true;
    }
    return false;
}

// Reads the translated content front to back; every read is checked against what is left.
class Cursor {
public:
    // Keeps only a view, so the string must outlive the cursor. In ParseCatalogue it is a local
    // that lives for the whole parse.
    explicit Cursor(std::string_view bytes) : bytes_(bytes) {}
    bool readInt(std::int32_t& value) {
        // pos_ never passes the size, so the subtraction cannot wrap.
        if (bytes_.size() - pos_ < 4)
            return false;
        value =
            static_cast<std::int32_t>(readLE32(reinterpret_cast<const unsigned char*>(bytes_.data() + pos_)));
        pos_ += 4;
        return true;
    }
    std::size_t left() const { return bytes_.size() - pos_; }
    std::size_t position() const { return pos_; }
    // buffer must hold at least length bytes; the caller bounds length first.
    bool readText(std::size_t length, char* buffer) {
        if (bytes_.size() - pos_ < length)
            return false;
        std::memcpy(buffer, bytes_.data() + pos_, length);
        pos_ += length;
        return true;
    }

private:
    std::string_view bytes_;
    std::size_t pos_ = 0;
};

std::string valueText(const SeriesValue& v, const LCKazSeries& record) {
    double value = v.get(record);
    // Integer values are truncated toward zero through the int cast before they are written.
    return v.isInteger ? std::to_string(static_cast<int>(value)) : FormatNumber(value);
}

}  // namespace

std::string CataloguePath(const std::string& moduleFolder) {
    return moduleFolder + kCatalogueFileName;
}

// A CR is dropped only directly before LF, so a lone CR is kept. Example: "a\r\nb" followed by
// 0x1A and more bytes gives "a\nb".
std::string FromTextMode(std::string_view fileBytes) {
    std::string content;
    content.reserve(fileBytes.size());
    for (std::size_t i = 0; i < fileBytes.size(); ++i) {
        char c = fileBytes[i];
        if (c == kEndOfFile)
            break;
        if (c == '\r' && i + 1 < fileBytes.size() && fileBytes[i + 1] == '\n')
            continue;
        content.push_back(c);
    }
    return content;
}

// Every LF gains a CR, including 0x0A bytes inside the binary integers. Content that already holds
// CR LF becomes CR CR LF, which FromTextMode turns back into CR LF.
std::string ToTextMode(std::string_view content) {
    std::string bytes;
    bytes.reserve(content.size() + content.size() / 16);
    for (char c : content) {
        if (c == '\n')
            bytes.push_back('\r');
        bytes.push_back(c);
    }
    return bytes;
}

CatalogueResult ParseCatalogue(std::string_view fileBytes, const ZTKazGlobal& global, SeriesList& out,
                               const std::string& fileName, RecordRules rules) {
    const std::string content = FromTextMode(fileBytes);
    Cursor in(content);
    auto invalid = [&](const std::string& what) {
        return CatalogueResult{CatalogueResult::Status::Invalid, fileName + ": " + what, {}};
    };

    std::int32_t count = 0;
    // A negative count skips the loop, and the trailing-bytes test then decides; the message
    // clamps the count to 0.
    if (!in.readInt(count))
        return invalid("the file ends before the record count");
    SeriesList records;
    // One byte more than the largest text, for the terminator.
    char buffer[kMaxCatalogueValueBytes + 1];
    for (std::int32_t i = 0; i < count; ++i) {
        // The texts naming the place are built only for a message: this loop runs for every
        // value of the catalogue at every start-up.
        auto where = [&] { return "record " + std::to_string(i + 1) + " of " + std::to_string(count); };
        std::int32_t type = 0;
        if (!in.readInt(type))
            return invalid(where() + ": the file ends before its type code");
        std::unique_ptr<LCKazSeries> record = CreateSeries(type);
        if (!record)
            return invalid(where() + ": type code " + std::to_string(type) + " is not 0 to 3");
        std::span<const SeriesValue> values = SeriesValues(type);
        for (std::size_t k = 0; k < values.size(); ++k) {
            auto value = [&] {
                return where() + " (" + SeriesTypePrefix(type) + "), value " + std::to_string(k + 1) + " (" +
                       values[k].name + ")";
            };
            std::int32_t length = 0;
            if (!in.readInt(length))
                return invalid(value() + ": the file ends before its length");
            // Bounding the length before readText keeps the copy inside buffer.
            if (length < 0 || static_cast<std::uint32_t>(length) > kMaxCatalogueValueBytes) {
                return invalid(value() + ": length " + std::to_string(length) + " is not 0 to " +
                               std::to_string(kMaxCatalogueValueBytes));
            }
            if (!in.readText(static_cast<std::size_t>(length), buffer)) {
                return invalid(value() + ": the file ends inside its text");
            }
            // Terminated so the number parsers stop here; text after the number is ignored.
            buffer[length] = '\0';
            values[k].set(*record, values[k].isInteger ? AsciiToInt(buffer) : AsciiToDouble(buffer));
        }
        // Each row is null when the tables lack the size; for clamp styles the refusal below then
        // rejects the record.
        record->bolt = global.FindBolt(record->clampBoltSize);
        record->boring = global.FindBoring(record->clampBoltSize);
        record->tap = global.FindTap(record->setScrewSize);
        records.push_back(std::move(record));
    }
    // Extra bytes after the counted records mean the file is not a catalogue, even if every record
    // parsed.
    if (in.left() != 0) {
        return invalid("the " + std::to_string(std::max(count, 0)) + " records of its count end at byte " +
                       std::to_string(in.position()) + ", but " + std::to_string(in.left()) +
                       " more bytes follow; it is not a catalogue file");
    }
    CatalogueResult result;
    if (rules == RecordRules::Refuse) {
        for (std::string& line : RefuseUnloadableRecords(records, global))
            result.refused.push_back(fileName + ": " + line + "; the record is left out");
    }
    // Every invalid return comes before this line, so out changes only for a file that parsed
    // whole.
    for (auto& r : records)
        out.push_back(std::move(r));
    return result;
}

std::size_t EncodedRecordBytes(const LCKazSeries& record) {
    // Each 0x0A byte of a 4-byte integer is stored as two bytes.
    auto intBytes = [](std::int32_t value) {
        std::size_t n = 4;
        auto v = static_cast<std::uint32_t>(value);
        for (int i = 0; i < 4; ++i)
            n += ((v >> (8 * i)) & 0xFF) == 0x0A;
        return n;
    };
    std::size_t n = intBytes(record.typeCode);
    for (const SeriesValue& v : SeriesValues(record.typeCode)) {
        const std::string text = valueText(v, record);
        n += intBytes(static_cast<std::int32_t>(text.size())) + text.size();
    }
    return n;
}

CatalogueResult ReadCatalogueFile(const std::string& path, const ZTKazGlobal& global, SeriesList& out,
                                  RecordRules rules) {
    // Reading is capped at kMaxCatalogueFileBytes; a larger file is reported as TooLarge.
    mvk::WholeFile file = mvk::readWholeFile(path, kMaxCatalogueFileBytes);
    switch (file.status) {
        case mvk::WholeFile::Status::Read:
            return ParseCatalogue(file.bytes, global, out, path, rules);
        case mvk::WholeFile::Status::Missing:
            return {CatalogueResult::Status::Missing, file.error, {}};
        case mvk::WholeFile::Status::TooLarge:
            return {CatalogueResult::Status::Invalid, file.error + "; it is not a catalogue file", {}};
        default:
            // There, but not a file that can be read (a folder, a named pipe, no permission):
            // told with its path and reason, not as a missing catalogue, and nothing is imported
            // over it.
            return {CatalogueResult::Status::Invalid, file.error, {}};
    }
}

bool EncodeCatalogue(const SeriesList& records, std::string& fileBytes, std::string& error) {
    std::string content;
    const auto count = static_cast<std::int32_t>(records.size());
    if (records.size() > 0x7FFFFFFF) {
        error = "too many records for a catalogue file";
        return false;
    }
    // Example: 26 records would put 0x1A in the count, and readers would stop there.
    if (holdsEndOfFileByte(count)) {
        error = "a catalogue of " + std::to_string(count) +
                " records cannot be stored: its record count holds the byte 0x1A, which ends the file "
                "for every reader; add or remove a record";
        return false;
    }
    appendLE32(content, count);
    for (std::size_t i = 0; i < records.size(); ++i) {
        const LCKazSeries& r = *records[i];
        appendLE32(content, r.typeCode);
        std::span<const SeriesValue> values = SeriesValues(r.typeCode);
        for (std::size_t k = 0; k < values.size(); ++k) {
            std::string text = valueText(values[k], r);
            const std::string where = "record " + std::to_string(i + 1) + " (" + r.GetSpecCode() +
                                      "), value " + std::to_string(k + 1) + " (" + values[k].name + ")";
            if (text.size() > kMaxCatalogueValueBytes) {
                error =
                    where + ": its text is longer than " + std::to_string(kMaxCatalogueValueBytes) + " bytes";
                return false;
            }
            const auto length = static_cast<std::int32_t>(text.size());
            if (holdsEndOfFileByte(length)) {
                error = where + ": a text of " + std::to_string(length) +
                        " bytes cannot be stored: its length holds the byte 0x1A, which ends the file for "
                        "every reader";
                return false;
            }
            appendLE32(content, length);
            content += text;
        }
    }
    // The conversion to text mode comes last, so FromTextMode on the written bytes restores
    // content exactly.
    fileBytes = ToTextMode(content);
    return true;
}

bool WriteCatalogueFile(const std::string& path, const SeriesList& records, std::string& error) {
    std::string bytes;
    if (!EncodeCatalogue(records, bytes, error)) {
        error = path + ": not written: " + error;
        return false;
    }
    return mvk::writeWholeFile(path, bytes, &error);
}

// Records are appended to global.seriesList, not replacing it. problem receives the result's
// message in every case, including success.
int ReadCatalogue(ZTKazGlobal& global, std::string* problem, std::vector<std::string>* refused) {
    CatalogueResult r = ReadCatalogueFile(CataloguePath(global.moduleFolder), global, global.seriesList);
    if (problem)
        *problem = r.message;
    if (refused)
        *refused = std::move(r.refused);
    // Read gives 0, Missing gives -1, and any other status gives -2.
    switch (r.status) {
        case CatalogueResult::Status::Read:
            return 0;
        case CatalogueResult::Status::Missing:
            return -1;
        default:
            return -2;
    }
}

bool WriteCatalogue(ZTKazGlobal& global) {
    std::string error;
    if (!WriteCatalogueFile(CataloguePath(global.moduleFolder), global.seriesList, error)) {
        // The error already names the path and the reason from WriteCatalogueFile.
        ZTPrintf("\nERROR : %s", error.c_str());
        return false;
    }
    return true;
}
