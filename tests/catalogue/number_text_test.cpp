// The number entry check and the three-decimal format every dimension text goes through.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <vector>

#include "catalogue/number_text.h"
#include "tests/support/scripted_front_end.h"

namespace {

// Each case pins one exact text. Whole values lose the point, and -0.0001 keeps its sign as "-0".
// 1.0005 and 0.0005 sit just below and just above their halfway points in binary, so one rounds
// down to "1" and the other up to "0.001". 1e22 prints all 23 digits with no exponent.
TEST(FormatNumber, ThreeDecimalsWithoutTrailingZerosOrPoint) {
    struct Case {
        double value;
        std::string text;
    } cases[] = {
        {25.0, "25"},
        {12.5, "12.5"},
        {0.125, "0.125"},
        {3, "3"},
        {100, "100"},
        {10.0, "10"},
        {0, "0"},
        {-1.5, "-1.5"},
        {-0.0001, "-0"},
        {2.0000001, "2"},
        {9.525, "9.525"},
        {6.35, "6.35"},
        {1.0005, "1"},
        {0.0005, "0.001"},
        {1234567.25, "1234567.25"},
        {1e22, "1" + std::string(22, '0')},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatNumber(c.value), c.text) << c.value;
}

// The three decimals round as printf's "%0.3f" does, halfway cases, huge values and values that
// are not numbers included.
TEST(FormatNumber, RoundsAsPrintfDoesEverywhere) {
    // Builds the expected text from snprintf's "%0.3f" and then strips the trailing zeros and
    // point. For example, "12.500" becomes "12.5" and "100.000" becomes "100.", then "100". The
    // point stops the loop, so the zeros of the whole part survive.
    auto printfForm = [](double value) {
        // 512 bytes holds the longest case: DBL_MAX in %f is 309 digits, plus a sign and ".000".
        std::string text(512, '\0');
        // Cutting the string to snprintf's returned length drops the unused nulls.
        text.resize(static_cast<std::size_t>(std::snprintf(text.data(), text.size(), "%0.3f", value)));
        while (!text.empty() && text.back() == '0')
            text.pop_back();
        if (!text.empty() && text.back() == '.')
            text.pop_back();
        return text;
    };
    std::vector<double> values = {std::numeric_limits<double>::max(),
                                  -std::numeric_limits<double>::max(),
                                  std::numeric_limits<double>::denorm_min(),
                                  std::numeric_limits<double>::infinity(),
                                  -std::numeric_limits<double>::infinity(),
                                  0.0005,
                                  0.0015,
                                  0.0025,
                                  2.5e-4,
                                  1e300};
    // The fixed seed draws the same values on every run, so a failure can be repeated.
    std::mt19937_64 random(949);
    for (int i = 0; i < 20000; ++i) {
        // This gives a whole number from -1000000 to 1000000, so the value spans -1000.000 to
        // 1000.000.
        const int thousandths = static_cast<int>(random() % 2000001) - 1000000;
        values.push_back(thousandths / 1000.0 + 0.0005);  // at or next to a halfway case
        // Shifting right by 11 leaves 53 random bits, a full double mantissa. It is scaled by a
        // power of two from -80 to 39.
        values.push_back(
            std::ldexp(static_cast<double>(random() >> 11), static_cast<int>(random() % 120) - 80));
    }
    for (double value : values)
        ASSERT_EQ(FormatNumber(value), printfForm(value)) << value;
    // NaN must match whatever spelling printf gives it.
    EXPECT_EQ(FormatNumber(std::nan("")), printfForm(std::nan("")));
}

// An empty text and a lone "." pass. A second point gives the bad-number message. Any other
// character, including a sign, an exponent, a space or a comma, gives the not-text message.
TEST(CheckNumberText, AcceptsDigitsAndOnePointOtherwiseTellsWhy) {
    constexpr const char* kNotText = "문자열은 삽입할 수 없습니다.";
    constexpr const char* kBadNumber = "잘못된 수입니다.";
    struct Case {
        const char* text;
        int result;
        const char* message;  // null: no message box
    } cases[] = {
        {"12.5", 1, nullptr},     {"", 1, nullptr},      {"007", 1, nullptr},  {".", 1, nullptr},
        {"1.2.3", 0, kBadNumber}, {"..", 0, kBadNumber}, {"12a", 0, kNotText}, {"-3", 0, kNotText},
        {"1e3", 0, kNotText},     {" 1", 0, kNotText},   {"1,5", 0, kNotText}, {"+1", 0, kNotText},
    };
    for (const Case& c : cases) {
        // A fresh front end for each case means boxes() holds only the boxes from this one call.
        mvk::test::ScriptedFrontEnd fe;
        EXPECT_EQ(CheckNumberText(c.text), c.result) << c.text;
        if (!c.message) {
            EXPECT_TRUE(fe.boxes().empty()) << c.text;
            continue;
        }
        ASSERT_EQ(fe.boxes().size(), 1u) << c.text;
        EXPECT_EQ(fe.boxes()[0].text, c.message) << c.text;
        // In Windows message-box styles, the low four bits choose the buttons, and 0 there means
        // OK.
        EXPECT_EQ(fe.boxes()[0].style & 0xF, 0u) << "OK button only";
    }
}

}  // namespace
