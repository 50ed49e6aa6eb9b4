// The tag level of DXF input, the counterpart of dxf_writer: an ASCII DXF text cut into group
// codes and values, bounded and checked line by line. It knows nothing of sections or objects;
// the drawing reader (dxf_in) builds on it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace mvk::dxf {

struct Tag {
    int code = 0;
    std::string_view value;  // the value line as the file has it, without its line break
    std::size_t line = 0;    // the line of the group code, counted from 1
    // Where the tag's two lines are in the text: [begin, end), end after the value's line break.
    std::size_t begin = 0, end = 0;
    // Whether those lines are exactly what the writer writes for the tag (the code right-aligned
    // in three places, each line ending in a bare '\n'), so that they can be copied as they are.
    bool plain = false;
};

class TagReader {
public:
    // The longest line taken: values of the format stay far below it (strings are at most a
    // few thousand bytes); a longer line means the file is not DXF or is damaged.
    static constexpr std::size_t kMaxLine = 64 * 1024;

    explicit TagReader(std::string_view text);

    // The next tag; false at the end of the text or when the text breaks the format (error()
    // then says where and why).
    bool next(Tag& tag);
    const std::string& error() const { return error_; }
    bool failed() const { return !error_.empty(); }
    // The line the reader stopped at (for messages of the caller).
    std::size_t line() const { return line_; }
    // What of the text the reader has not read yet.
    std::string_view rest() const { return pos_ < text_.size() ? text_.substr(pos_) : std::string_view(); }

    // Whether the text is binary DXF (its sentinel opens the file).
    static bool isBinary(std::string_view text);

private:
    // The next line without its line break; plain: it ends in a bare '\n'.
    bool nextLine(std::string_view& out, bool& plain);
    bool fail(std::size_t line, const std::string& why);

    std::string_view text_;
    std::size_t pos_ = 0;
    std::size_t line_ = 0;
    std::string error_;
};

// A binary DXF file as the ASCII DXF text of the same tags (reals in their shortest round-trip
// form, binary chunks in hexadecimal, texts as their bytes): nothing, and why with the byte
// offset, when the data breaks the format or its text would be longer than maxText.
bool binaryToText(std::string_view data, std::string& text, std::string& error,
                  std::size_t maxText = ~std::size_t{0});

// The group code as the writer puts it on its line: right-aligned in three places.
inline bool plainCodeLine(std::string_view line, int code) {
    char digits[8];
    int n = 0;
    for (int c = code; n == 0 || c > 0; c /= 10)
        digits[n++] = static_cast<char>('0' + c % 10);
    const std::size_t width = n < 3 ? 3 : static_cast<std::size_t>(n);
    if (line.size() != width)
        return false;
    for (std::size_t i = 0; i < width; ++i) {
        const std::size_t fromRight = width - 1 - i;
        const char want = fromRight < static_cast<std::size_t>(n) ? digits[fromRight] : ' ';
        if (line[i] != want)
            return false;
    }
    return true;
}

// A group code's value as a number; false when the text is not one (blanks around it allowed,
// as writers pad them).
bool parseInteger(std::string_view text, long long& value);
bool parseReal(std::string_view text, double& value);
// A handle (hexadecimal, 1 to 16 digits); false otherwise.
bool parseHandle(std::string_view text, unsigned long long& value);

}  // namespace mvk::dxf
