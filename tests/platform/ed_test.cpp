// Command-line prompts: keyword matching, points, angles and how bad answers are re-asked.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/ed/editor.h"
#include "platform/ed/input.h"
#include "tests/support/scripted_front_end.h"

namespace {

// In "Setting eXit" the capitals S and X, or the whole word in any case, select a keyword, with
// blanks around the answer ignored. A lone "E" (not a capital) or the prefix "Set" matches
// nothing; the result is the keyword's index in the list.
TEST(KeywordList, MatchesCapitalsOrFullWordInAnyCase) {
    mvk::KeywordList list("Setting eXit");
    struct Case {
        const char* answer;
        int expected;  // -1: no match
    } cases[] = {{"S", 0},    {"s", 0},  {"setting", 0}, {"SETTING", 0}, {"X", 1},
                 {"exit", 1}, {"E", -1}, {"Set", -1},    {"", -1},       {"  x ", 1}};
    for (const auto& c : cases) {
        auto m = list.match(c.answer);
        if (c.expected < 0) {
            EXPECT_FALSE(m.has_value()) << c.answer;
        } else {
            ASSERT_TRUE(m.has_value()) << c.answer;
            EXPECT_EQ(*m, static_cast<std::size_t>(c.expected)) << c.answer;
        }
    }
}

// Two coordinates leave z at 0. The "@" form adds the numbers to base, so "@1,1" from (10,20,0)
// gives (11,21).
TEST(ParsePoint, AcceptsTwoOrThreeCoordinatesAndRelativeForm) {
    mvk::Point3 base{10, 20, 0};
    auto p = mvk::parsePoint("1.5, -2", nullptr);
    ASSERT_TRUE(p);
    EXPECT_DOUBLE_EQ(p->x, 1.5);
    EXPECT_DOUBLE_EQ(p->y, -2);
    EXPECT_DOUBLE_EQ(p->z, 0);
    auto q = mvk::parsePoint("1,2,3", nullptr);
    ASSERT_TRUE(q);
    EXPECT_DOUBLE_EQ(q->z, 3);
    auto r = mvk::parsePoint("@1,1", &base);
    ASSERT_TRUE(r);
    EXPECT_DOUBLE_EQ(r->x, 11);
    EXPECT_DOUBLE_EQ(r->y, 21);
    // Refused: a wrong number of coordinates, an empty field, ';' as separator, NaN or an
    // overflowing number, and "@" when there is no base point.
    for (const char* bad : {"1", "1,2,3,4", "a,b", "1,,2", "@1,1", "1;2", "nan,1", "1e999,0"}) {
        EXPECT_FALSE(mvk::parsePoint(bad, nullptr)) << bad;
    }
}

TEST(Prompts, PointKeywordEnterAndCancel) {
    // Each scripted answer is used by one prompt in turn; "<CANCEL>" stands for the user
    // cancelling.
    mvk::test::ScriptedFrontEnd fe({"oops", "3,4", "x", "", "<CANCEL>"});
    ads_point pt;
    acedInitGet(0, "Setting eXit");
    // "oops" is neither a point nor a keyword, so "Invalid point" is printed and the prompt asks
    // again, taking "3,4".
    EXPECT_EQ(acedGetPoint(nullptr, "\nPoint: ", pt), RTNORM);
    EXPECT_DOUBLE_EQ(pt[0], 3);
    EXPECT_DOUBLE_EQ(pt[1], 4);
    EXPECT_NE(fe.output().find("Invalid point"), std::string::npos);

    acedInitGet(0, "Setting eXit");
    EXPECT_EQ(acedGetPoint(nullptr, "\nPoint: ", pt), RTKWORD);
    char kw[32];
    // The keyword is returned as it is written in the list ("eXit"), not as typed ("x").
    acedGetInput(kw, sizeof kw);
    EXPECT_STREQ(kw, "eXit");

    // The keyword list held for one prompt only: "x" is no longer a keyword, Enter is RTNONE.
    EXPECT_EQ(acedGetPoint(nullptr, "\nPoint: ", pt), RTNONE);
    // "<CANCEL>" gives RTCAN.
    EXPECT_EQ(acedGetPoint(nullptr, "\nPoint: ", pt), RTCAN);
    // Input has ended: every further prompt is cancelled rather than answered with a default.
    EXPECT_EQ(acedGetPoint(nullptr, "\nPoint: ", pt), RTCAN);
}

TEST(Prompts, AngleFromDegreesOrPointAndNoNullFlag) {
    mvk::test::ScriptedFrontEnd fe({"90", "", "abc", "0,5"});
    ads_point base = {0, 0, 0};
    ads_real angle = 0;
    // "90" is read as degrees and returned in radians: pi/2.
    EXPECT_EQ(acedGetAngle(base, "\nAngle: ", &angle), RTNORM);
    EXPECT_NEAR(angle, M_PI / 2, 1e-12);
    // RSG_NONULL holds for this prompt: Enter is refused ("An answer is required"), "abc" is
    // refused, and "0,5" is a point whose direction from base (0,0) is pi/2.
    acedInitGet(RSG_NONULL, nullptr);
    EXPECT_EQ(acedGetAngle(base, "\nAngle: ", &angle), RTNORM);
    EXPECT_NEAR(angle, M_PI / 2, 1e-12);
    EXPECT_NE(fe.output().find("An answer is required"), std::string::npos);
    EXPECT_NE(fe.output().find("Requires a numeric angle"), std::string::npos);
}

TEST(Prompts, AbsurdAnglesAreRefusedWhereTheyAreTyped) {
    // Only the last answer is within plus or minus 1e6 degrees. Each earlier one is refused and
    // asked again, so six prompts are shown.
    mvk::test::ScriptedFrontEnd fe({"1e308", "-1000001", "nan", "inf", "1e400", "1000000"});
    ads_point base = {0, 0, 0};
    ads_real angle = 0;
    EXPECT_EQ(acedGetAngle(base, "\nAngle: ", &angle), RTNORM);
    EXPECT_NEAR(angle, 1e6 * M_PI / 180.0, 1e-6) << "the largest angle taken";
    EXPECT_EQ(fe.prompts().size(), 6u) << fe.output();
    EXPECT_TRUE(std::isfinite(angle));
    for (const char* degrees : {"360", "-720.5", "1e6", "-1e6", " 45 "})
        EXPECT_TRUE(mvk::parseAngleDegrees(degrees)) << degrees;
    for (const char* degrees : {"1e308", "1000000.5", "-1e7", "nan", "inf", "-inf", "1e999", "", "12x"})
        EXPECT_FALSE(mvk::parseAngleDegrees(degrees)) << degrees;
}

// Single-byte controls are shown in caret form (ESC ^[, NUL ^@, BEL ^G, DEL ^?, CR ^M), while
// newline and tab pass. A C1 control encoded in UTF-8 becomes \x9B, a no-break space passes, and a
// lone lead byte at the end is left as it is.
TEST(VisibleText, ControlCharactersNeverReachTheTerminalRaw) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {"plain 텍스트\n\tand tab", "plain 텍스트\n\tand tab"},
        {"\x1b[31mred", "^[[31mred"},
        {std::string("a\0b", 3), "a^@b"},
        {"bell\x07 del\x7f cr\r", "bell^G del^? cr^M"},
        {"c1 \xC2\x9B csi \xC2\xA0 nbsp", "c1 \\x9B csi \xC2\xA0 nbsp"},
        {"\xC2", "\xC2"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(mvk::visibleText(c.in), c.out) << c.in;
}

// Flag 1 lets blanks into the answer, and the 8-byte buffer keeps 7 characters plus the
// terminator: "a long ". With flag 0 the answer ends at the first blank.
TEST(Prompts, StringIsBoundedByTheCallersBuffer) {
    mvk::test::ScriptedFrontEnd fe({"a long answer with blanks", "first second"});
    char small[8];
    EXPECT_EQ(acedGetString(1, "\nText: ", small, sizeof small), RTNORM);
    EXPECT_STREQ(small, "a long ");
    char word[32];
    EXPECT_EQ(acedGetString(0, "\nWord: ", word, sizeof word), RTNORM);
    EXPECT_STREQ(word, "first");
}

}  // namespace
