// The tag sink of the DXF output: group codes and values in the ASCII form, texts converted
// to the drawing's code page, buffered in blocks and handed to a sink (a file being written, or
// a string for tests).
//
// The writer is the one place where values become tags, so it is also where a value that would
// break the file is refused: a line break or control character in a name, a name that breaks
// the symbol-name rules, a number that is not finite. A refused value does not reach the output
// as written; the writer remembers the first refusal (what and where) and the caller abandons
// the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace mvk::dxf {

// Where the blocks of text go. write returns false (and says why) when the bytes cannot be
// stored; the writer then stops writing.
class Sink {
public:
    virtual ~Sink() = default;
    virtual bool write(const char* data, std::size_t size, std::string& error) = 0;
};

class StringSink : public Sink {
public:
    explicit StringSink(std::string& out) : out_(out) {}
    bool write(const char* data, std::size_t size, std::string&) override {
        out_.append(data, size);
        return true;
    }

private:
    std::string& out_;
};

class Writer {
public:
    static constexpr std::size_t kBlockSize = 64 * 1024;

    explicit Writer(Sink& sink);
    ~Writer();
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    // The code page texts and names are written in (949 unless set; 65001 for UTF-8).
    void setCodePage(int codePage) { codePage_ = codePage; }
    int codePage() const { return codePage_; }
    // The version ($ACADVER) written for: a record written into a drawing of an older version
    // leaves out the codes that version does not have. Empty: this writer's own, which has all.
    void setVersion(std::string_view version) { version_ = version; }
    bool versionHas(std::string_view since) const { return version_.empty() || since <= version_; }
    // Handles in lower-case digits, as a drawing that writes its own so has them (upper case
    // unless set): readers that compare handles as text must find the new ones.
    void setLowerCaseHandles(bool lower) { lowerCaseHandles_ = lower; }

    // Tags already in the file's form (kept records of a drawing that was read), as they are.
    void raw(std::string_view lines) { append(lines.data(), lines.size()); }
    // One tag whose value is already in the file's encoding (a kept value).
    void rawTag(int code, std::string_view value);

    // Fixed keywords and class names of the format (printable ASCII only).
    void str(int code, std::string_view value);
    // The name of a symbol-table record (layer, linetype, block) or a reference to one: written
    // in the code page, refused when it breaks the symbol-name rules. A leading '*' marks the
    // names the format reserves (*Model_Space, *Active) and is allowed only where asked.
    void name(int code, std::string_view utf8, bool reservedAllowed = false);
    // User texts: converted to code page 949; characters it lacks and control characters are
    // written as \U+XXXX, so a text never breaks the line structure.
    void text(int code, std::string_view utf8);
    void integer(int code, long long value);
    void real(int code, double value);
    void angle(int code, double radians);  // written in degrees
    void point(int code, double x, double y, double z);
    void point2(int code, double x, double y);
    void handle(int code, std::uint64_t handle);

    // What the refusals name: the record being written ("LINE 2F").
    void setContext(const char* type, std::uint64_t handle) {
        contextType_ = type;
        contextHandle_ = handle;
    }

    // Hands the rest of the buffer to the sink. False when anything was refused or could not
    // be stored; error() says what.
    bool finish();
    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }

    // The shortest text that reads back as exactly the same double ("-0" as "0.0", integral
    // values with ".0"). Non-finite values have no text: the caller refuses them.
    static std::string formatReal(double value);
    // The same text written at out (room for kRealRoom bytes); returns its end.
    static constexpr std::size_t kRealRoom = 32;  // the longest form is 24 characters, then ".0"
    static char* realText(char* out, double value);
    // Whether a name follows the symbol-name rules: 1 to 255 bytes and the characters that
    // symbolNameCharacterProblem accepts.
    static bool validSymbolName(std::string_view name, bool reservedAllowed);
    // What breaks the characters of a symbol name (empty when nothing): it must not be empty or
    // hold control characters or any of <>/\":;?,*|=` (a leading '*' only when reservedAllowed).
    // The byte limit is the caller's, which knows the encoding the name is counted in.
    static std::string symbolNameCharacterProblem(std::string_view name, bool reservedAllowed);

private:
    void code(int c);
    void append(const char* data, std::size_t size);
    void put(char c) {
        if (pos_ == end_)
            flush();
        *pos_++ = c;
    }
    // Room for at least n bytes at pos_ (n no more than the block size).
    char* reserve(std::size_t n) {
        if (static_cast<std::size_t>(end_ - pos_) < n)
            flush();
        return pos_;
    }
    void flush();
    void refuse(int code, const std::string& why);
    void encodedText(std::string_view utf8);

    Sink& sink_;
    std::unique_ptr<char[]> block_;
    char* pos_;
    char* end_;
    std::string error_;
    int codePage_ = 949;
    std::string version_;
    bool lowerCaseHandles_ = false;
    const char* contextType_ = nullptr;
    std::uint64_t contextHandle_ = 0;
};

}  // namespace mvk::dxf
