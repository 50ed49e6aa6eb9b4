// The text helpers every layer uses: blanks cut as each reader means them, ASCII letter case
// whatever the locale, UTF-8 taken apart strictly and put together again.
#include "platform/win/text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "tests/support/locale.h"

namespace {

TEST(Text, TrimsTheBlanksOfEachReader) {
    struct Case {
        std::string_view text, blanks, start, end, both;
    } cases[] = {
        {"", mvk::kBlanks, "", "", ""},
        {" \t\r\n\v\f", mvk::kBlanks, "", "", ""},
        {"  a b  ", mvk::kBlanks, "a b  ", "  a b", "a b"},
        {"\tKEY=1\r\n", mvk::kBlanks, "KEY=1\r\n", "\tKEY=1", "KEY=1"},
        // A settings file's blanks: no line feed or form feed, the carriage return of CR LF.
        {"\r name \r", " \t\r", "name \r", "\r name", "name"},
        {"\fname\f", " \t\r", "\fname\f", "\fname\f", "\fname\f"},
        // Korean text and a no-break space (U+00A0) are no blanks, whatever their bytes.
        {" 외경 ", mvk::kBlanks, "외경 ", " 외경", "외경"},
        {"\xC2\xA0x\xC2\xA0", mvk::kBlanks, "\xC2\xA0x\xC2\xA0", "\xC2\xA0x\xC2\xA0", "\xC2\xA0x\xC2\xA0"},
        {std::string_view(" \0 ", 3), mvk::kBlanks, std::string_view("\0 ", 2), std::string_view(" \0", 2),
         std::string_view("\0", 1)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(mvk::trimStart(c.text, c.blanks), c.start) << '"' << c.text << '"';
        EXPECT_EQ(mvk::trimEnd(c.text, c.blanks), c.end) << '"' << c.text << '"';
        EXPECT_EQ(mvk::trim(c.text, c.blanks), c.both) << '"' << c.text << '"';
    }
}

TEST(Text, LetterCaseIsAsciiOnlyInEveryLocale) {
    struct Case {
        std::string_view text, upper, lower;
    } cases[] = {
        {"", "", ""},
        {"Acadiso.lin", "ACADISO.LIN", "acadiso.lin"},
        {"[Data Source] i I", "[DATA SOURCE] I I", "[data source] i i"},
        // UTF-8 and bytes of other code pages stay as they are.
        {"Ä 외경 \xC9", "Ä 외경 \xC9", "Ä 외경 \xC9"},
    };
    auto check = [&](const char* locale) {
        for (const Case& c : cases) {
            EXPECT_EQ(mvk::toUpper(c.text), c.upper) << locale << " " << c.text;
            EXPECT_EQ(mvk::toLower(c.text), c.lower) << locale << " " << c.text;
            EXPECT_TRUE(mvk::equalsNoCase(c.upper, c.lower)) << locale << " " << c.text;
        }
    };
    check("C");
    // Where "I" and "i" are no case pair, and where single bytes above 0x7F are letters.
    for (const char* locale : {"tr_TR.UTF-8", "de_DE.ISO-8859-1"}) {
        if (!mvk::test::makeLocaleAvailable(locale))
            continue;
        mvk::test::ProcessLocale in(locale);
        if (in.active())
            check(locale);
    }
}

TEST(Text, ComparesWithoutLetterCase) {
    struct Case {
        std::string_view a, b;
        bool equal, starts, ends;
    } cases[] = {
        {"Drawing.DXF", "drawing.dxf", true, true, true},
        {"HTTPS://x", "https:", false, true, false},
        {"sheet.pdf", ".PDF", false, false, true},
        {"", "", true, true, true},
        {"pdf", "x.pdf", false, false, false},
        {"외경", "외경", true, true, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(mvk::equalsNoCase(c.a, c.b), c.equal) << c.a << " " << c.b;
        EXPECT_EQ(mvk::startsWithNoCase(c.a, c.b), c.starts) << c.a << " " << c.b;
        EXPECT_EQ(mvk::endsWithNoCase(c.a, c.b), c.ends) << c.a << " " << c.b;
    }
}

TEST(Text, DecodesWellFormedUtf8AndRefusesTheRest) {
    struct Case {
        std::string_view bytes;
        std::optional<char32_t> code;  // the first character; nothing when refused
        std::size_t length;            // the bytes it takes
    } cases[] = {
        {"A", U'A', 1},
        {"\xC3\xA9", U'é', 2},
        {"외", U'외', 3},
        {"\xF0\x9F\x98\x80", U'\U0001F600', 4},  // beyond the BMP: a surrogate pair in UTF-16
        {"\xF4\x8F\xBF\xBF", U'\U0010FFFF', 4},
        {"", std::nullopt, 0},
        {"\x80", std::nullopt, 0},  // a stray continuation byte
        {"\xC3", std::nullopt, 0},  // cut short
        {"\xC3"
         "A",
         std::nullopt, 0},                          // broken: the A is no continuation
        {"\xEC\x99", std::nullopt, 0},              // half of a Korean syllable
        {"\xC0\xAF", std::nullopt, 0},              // an overlong "/"
        {"\xE0\x80\x80", std::nullopt, 0},          // an overlong NUL
        {"\xED\xA0\xBD", std::nullopt, 0},          // a UTF-16 surrogate half
        {"\xF4\x90\x80\x80", std::nullopt, 0},      // beyond U+10FFFF
        {"\xF8\x88\x80\x80\x80", std::nullopt, 0},  // five bytes were never UTF-8
    };
    for (const Case& c : cases) {
        std::size_t pos = 0;
        EXPECT_EQ(mvk::decodeUtf8(c.bytes, pos), c.code) << testing::PrintToString(std::string(c.bytes));
        EXPECT_EQ(pos, c.length) << testing::PrintToString(std::string(c.bytes));
        if (c.code) {
            std::string again;
            ASSERT_TRUE(mvk::appendUtf8(again, *c.code));
            EXPECT_EQ(again, c.bytes);
        }
    }
    std::string out = "x";
    for (char32_t refused : {char32_t{0xD800}, char32_t{0xDFFF}, char32_t{0x110000}})
        EXPECT_FALSE(mvk::appendUtf8(out, refused)) << static_cast<unsigned>(refused);
    EXPECT_EQ(out, "x") << "nothing appended for a refused code point";

    // A whole text read character by character comes back whole.
    const std::string korean = "커플링 HC16C3-6 \xF0\x9F\x98\x80";
    std::string rebuilt;
    std::size_t characters = 0;
    for (std::size_t pos = 0; pos < korean.size(); ++characters) {
        const auto code = mvk::decodeUtf8(korean, pos);
        ASSERT_TRUE(code) << pos;
        mvk::appendUtf8(rebuilt, *code);
    }
    EXPECT_EQ(rebuilt, korean);
    EXPECT_EQ(mvk::utf8Length(korean), characters);
    EXPECT_EQ(characters, 14u);
}

TEST(Text, CutsOnlyBetweenCharacters) {
    const std::string text = "a외b";  // 1 + 3 + 1 bytes
    struct Case {
        std::size_t maxBytes, fit;
    } cases[] = {{0, 0}, {1, 1}, {2, 1}, {3, 1}, {4, 4}, {5, 5}, {99, 5}};
    for (const Case& c : cases)
        EXPECT_EQ(mvk::utf8Fit(text, c.maxBytes), c.fit) << c.maxBytes;
    EXPECT_EQ(mvk::utf8Fit("", 4), 0u);
    EXPECT_EQ(mvk::utf8Length(""), 0u);
    EXPECT_EQ(mvk::utf8Length("a외b"), 3u);
    EXPECT_EQ(mvk::utf8SequenceLength(0x7F), 1);
    EXPECT_EQ(mvk::utf8SequenceLength(0xBF), 0);
    EXPECT_EQ(mvk::utf8SequenceLength(0xF8), 0);
}

}  // namespace
