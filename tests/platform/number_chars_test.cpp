// Numbers as text read and write the same in every locale: the C runtime's rules (what the
// catalogue, the settings and the dialogs were written for) with the point always the point.
#include "platform/win/number_chars.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

#include "tests/support/locale.h"

namespace {

const char* const kTexts[] = {
    "0",    "12.5",   " 12.5",   "+3",    "-0",      "-2.75e2", "1e-3",  ".5",     "5.",    "0.1234567",
    "12,5", "1.2.3",  "abc",     "",      "  ",      "-",       "+-1",   "--1",    "1e",    "1e+",
    "3x",   "7 8",    "1e400",   "-1e400", "1e-400", "inf",     "-nan",  "2147483648", "-9223372036854775809",
    "99999999999999999999", "\t42\n",
};

// The oracle: the C runtime itself, in the C locale this test starts in.
TEST(NumberChars, ReadsAsTheCRuntimeDoesInTheCLocale) {
    ASSERT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
    for (const char* text : kTexts) {
        char* end = nullptr;
        const double expected = std::strtod(text, &end);
        std::size_t used = 99;
        const double got = mvk::leadingReal(text, &used);
        if (std::isnan(expected))
            EXPECT_TRUE(std::isnan(got)) << text;
        else
            EXPECT_EQ(got, expected) << '"' << text << '"';
        EXPECT_EQ(used, static_cast<std::size_t>(end - text)) << '"' << text << '"';

        const long long expectedInt = std::strtoll(text, &end, 10);
        EXPECT_EQ(mvk::leadingInteger(text, &used), expectedInt) << '"' << text << '"';
        EXPECT_EQ(used, static_cast<std::size_t>(end - text)) << '"' << text << '"';
    }
}

TEST(NumberChars, WholeTextsAreNumbersOrNothing) {
    struct Case {
        const char* text;
        std::optional<double> real;
        std::optional<long long> integer;
    } cases[] = {
        {"12.5", 12.5, std::nullopt},   {" -3 ", -3.0, -3},        {"+7", 7.0, 7},
        {"1e3", 1000.0, std::nullopt},  {"12,5", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt}, {"1 2", std::nullopt, std::nullopt},
        {"inf", std::nullopt, std::nullopt}, {"nan", std::nullopt, std::nullopt},
        {"1e400", std::nullopt, std::nullopt}, {"+-1", std::nullopt, std::nullopt},
        {"9223372036854775808", 9223372036854775808.0, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(mvk::readReal(c.text), c.real) << '"' << c.text << '"';
        EXPECT_EQ(mvk::readInteger(c.text), c.integer) << '"' << c.text << '"';
    }
}

TEST(NumberChars, WritesAsPrintfDoesInTheCLocale) {
    const double values[] = {0.0,    -0.0,   0.5,   2.5,    0.125,   1.0005, 12.345678, -3.14159265, 1e-7,
                             123456789.0, 1e21, 0.1 + 0.2, 5e-324, std::numeric_limits<double>::max()};
    char buffer[512];
    for (double v : values) {
        for (int decimals : {0, 3, 4, 6}) {
            std::snprintf(buffer, sizeof buffer, "%.*f", decimals, v);
            EXPECT_EQ(mvk::fixedText(v, decimals), buffer) << v << " " << decimals;
        }
        std::snprintf(buffer, sizeof buffer, "%g", v);
        EXPECT_EQ(mvk::generalText(v), buffer) << v;
        EXPECT_EQ(mvk::readReal(mvk::shortestText(v)), v) << v;
    }
}

// Under a decimal-comma locale the C runtime reads "1.5" as 1 and prints 2.5 as "2,5"; these do
// not, so everything read and written through them is the same as in the C locale.
TEST(NumberChars, TheLocaleChangesNothing) {
    ASSERT_TRUE(mvk::test::makeLocaleAvailable("de_DE.UTF-8"))
        << "the locale de_DE.UTF-8 cannot be made (tools/deps.sh installs the locales package)";
    mvk::test::ProcessLocale german("de_DE.UTF-8");
    ASSERT_TRUE(german.active());
    ASSERT_EQ(std::strtod("1.5", nullptr), 1.0) << "the locale did not take effect: the test would prove nothing";
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.1f", 2.5);
    ASSERT_STREQ(buffer, "2,5");

    std::size_t used = 0;
    EXPECT_EQ(mvk::leadingReal("10.5,20.25", &used), 10.5);
    EXPECT_EQ(used, 4u);
    EXPECT_EQ(mvk::readReal("12.5"), 12.5);
    EXPECT_EQ(mvk::readReal("12,5"), std::nullopt);
    EXPECT_EQ(mvk::fixedText(2.5, 4), "2.5000");
    EXPECT_EQ(mvk::generalText(0.25), "0.25");
    EXPECT_EQ(mvk::shortestText(0.1), "0.1");
}

}  // namespace
