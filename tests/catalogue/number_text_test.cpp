// The number entry check and the three-decimal format every dimension text goes through.
#include <gtest/gtest.h>

#include <cmath>

#include "catalogue/number_text.h"
#include "tests/support/scripted_front_end.h"

namespace {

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
        mvk::test::ScriptedFrontEnd fe;
        EXPECT_EQ(CheckNumberText(c.text), c.result) << c.text;
        if (!c.message) {
            EXPECT_TRUE(fe.boxes().empty()) << c.text;
            continue;
        }
        ASSERT_EQ(fe.boxes().size(), 1u) << c.text;
        EXPECT_EQ(fe.boxes()[0].text, c.message) << c.text;
        EXPECT_EQ(fe.boxes()[0].style & 0xF, 0u) << "OK button only";
    }
}

}  // namespace
