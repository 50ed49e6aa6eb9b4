// Spec codes read back, and the catalogue record they name.
#include <gtest/gtest.h>

#include <cstdlib>
#include <tuple>

#include "catalogue/draw_options.h"
#include "catalogue/draw_request.h"
#include "catalogue/kaz_global.h"
#include "catalogue/spec_code.h"
#include "tests/support/scripted_front_end.h"
#include "tests/support/shipped_catalogue.h"
#include "tests/support/temp_folder.h"

namespace {

// Each case is parsed and its fields checked. For codes that carry bores, formatting the expected
// parts must give the same text back, so reading and writing agree apart from letter case.
TEST(SpecCode, ReadsWhatFormatSpecCodeWrites) {
    struct Case {
        const char* text;
        int type, style;
        double size, left, right;
        bool bores;
    } cases[] = {
        {"HC16C8-10", kTypeHC, kStyleC, 16, 8, 10, true},
        {"jc30cs6.35-9.525", kTypeJC, kStyleCS, 30, 6.35, 9.525, true},
        {"DC42SA10-12", kTypeDC, kStyleSA, 42, 10, 12, true},
        {"OC20SS5-5", kTypeOC, kStyleSS, 20, 5, 5, true},
        {"HC25S", kTypeHC, kStyleS, 25, 0, 0, false},
        {"DC54SB", kTypeDC, kStyleSB, 54, 0, 0, false},
    };
    for (const auto& c : cases) {
        std::string error;
        auto code = ParseSpecCode(c.text, error);
        // ASSERT stops the test at the first text that fails to parse, because the checks below
        // dereference code.
        ASSERT_TRUE(code) << c.text << ": " << error;
        EXPECT_EQ(code->typeCode, c.type) << c.text;
        EXPECT_EQ(code->hubStyle, c.style) << c.text;
        EXPECT_DOUBLE_EQ(code->size, c.size) << c.text;
        EXPECT_EQ(code->hasBores, c.bores) << c.text;
        // Codes without bores, such as "HC25S", are checked only for hasBores being false. Their
        // bore fields are not compared.
        if (c.bores) {
            EXPECT_DOUBLE_EQ(code->boreLeft, c.left) << c.text;
            EXPECT_DOUBLE_EQ(code->boreRight, c.right) << c.text;
            // The lower-case entry is read but written back in capitals, so only that case expects
            // "JC30CS6.35-9.525". Bores such as 6.35 and 9.525 must come out with no added zeros
            // and no rounding.
            EXPECT_EQ(FormatSpecCode(c.type, c.style, c.size, c.left, c.right),
                      std::string(c.text) == "jc30cs6.35-9.525" ? "JC30CS6.35-9.525" : c.text);
        }
    }
    // The rejected forms are the empty text, an unknown type, a type alone, no size, an unknown
    // style, a bore pair with a number missing, a unit suffix, and extra or doubled dashes. Each
    // must fail with the same message fragment.
    for (const char* bad : {"", "XX16C8-10", "HC", "HCC8-10", "HC16X8-10", "HC16C8", "HC16C8-", "HC16C8-10mm",
                            "HC16C-8-10", "HC16C8--10"}) {
        std::string error;
        EXPECT_FALSE(ParseSpecCode(bad, error)) << bad;
        EXPECT_NE(error.find("is not a spec code"), std::string::npos) << bad;
    }
}

// The shipped catalogue started in a folder of its own.
class ShippedCatalogue : public ::testing::Test {
protected:
    // The catalogue is copied before StartupIn so that startup reads from the test's own folder.
    // Any non-zero startup result stops the test before its body runs.
    void SetUp() override {
        ASSERT_FALSE(mvk::test::copyShippedCatalogue(folder).empty());
        ASSERT_EQ(global.StartupIn(folder.folder()), 0);
    }
    // Members are built in declaration order and destroyed in reverse, so frontEnd exists before
    // the folder and the global state and outlives both.
    mvk::test::ScriptedFrontEnd frontEnd;
    mvk::test::TempFolder folder;
    ZTKazGlobal global;
};

TEST_F(ShippedCatalogue, SaysWhatItOffers) {
    struct Case {
        const char* text;
        // A message is only a fragment of the expected error. For example, "3 to" leaves the upper
        // bound of the range unchecked where it is not the point of the case.
        const char* message;  // nullptr: found
    } cases[] = {
        {"HC16C3-5", nullptr},
        {"HC16C", nullptr},
        {"HC17C3-5", "The catalogue has no HC17C. HC sizes: 16"},
        {"HC16A3-5", "The catalogue has no HC16A. Size 16 comes in the styles C CS S SS."},
        {"HC16C2-5", "The left bore 2 is outside the range of HC16C: 3 to"},
        {"HC16C3-50", "The right bore 50 is outside the range of HC16C: 3 to"},
        // A bore a hair outside the range is shown as typed, never rounded onto the limit.
        {"HC16C6.350000000001-3", "The left bore 6.350000000001 is outside the range of HC16C: 3 to 6.35."},
        {"HC16.0000001C3-3", "The catalogue has no HC16.0000001C."},
    };
    for (const auto& c : cases) {
        std::string error;
        auto code = ParseSpecCode(c.text, error);
        // Every text in the cases is a well-formed code, so parsing must succeed and only
        // FindSpecCode decides whether the catalogue offers it.
        ASSERT_TRUE(code) << c.text;
        LCKazSeries* s = FindSpecCode(global, *code, error);
        if (!c.message) {
            ASSERT_NE(s, nullptr) << c.text << ": " << error;
            // Only the first five characters are compared, because the full code of the found
            // record also carries its bores.
            EXPECT_EQ(s->GetSpecCode().substr(0, 5), "HC16C");
        } else {
            EXPECT_EQ(s, nullptr) << c.text;
            EXPECT_NE(error.find(c.message), std::string::npos) << c.text << ": " << error;
        }
    }
}

// A choice is a value until it is applied: the global state then holds it whole, and reading it
// back gives the same choice.
TEST_F(ShippedCatalogue, HoldsADrawRequestWholeOnceApplied) {
    LCKazSeries* jaw = global.FindSeries(kTypeJC, kStyleCS, 25);
    ASSERT_NE(jaw, nullptr);
    const DrawRequest before = CurrentDrawRequest(global);
    // The fields run: record, left bore, right bore, view, options, angle, base side. This is the
    // order read back in the tuple below.
    DrawRequest chosen{jaw, 8, 10, 2, kOptMirror | kOptBolts, 30, 1};
    EXPECT_EQ(chosen.specCode(), "JC25CS8-10");
    // Both preconditions make the checks after ApplyDrawRequest prove that applying, not building
    // the request, moved the state and wrote the bores.
    EXPECT_NE(before.record, jaw) << "the global state starts elsewhere";
    EXPECT_NE(jaw->boreLeft, 8) << "choosing changes no record";
    ApplyDrawRequest(global, chosen);
    const DrawRequest now = CurrentDrawRequest(global);
    EXPECT_EQ(now.record, jaw);
    // The record's own code now names 8 and 10, so applying the request writes the bores into the
    // record itself.
    EXPECT_EQ(jaw->GetSpecCode(), "JC25CS8-10");
    EXPECT_EQ(std::make_tuple(now.boreLeft, now.boreRight, now.view, now.options, now.angle, now.baseAtRight),
              std::make_tuple(8.0, 10.0, 2, kOptMirror | kOptBolts, 30.0, 1));
    // A default request has no record and yields an empty code.
    EXPECT_EQ(DrawRequest{}.specCode(), "");
}

}  // namespace
