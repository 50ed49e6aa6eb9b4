// The records the generator tests draw, each as a row of its catalogue source table (ID,
// SERIES, MODEL, then the values in the table's column order) read through the catalogue's own
// source reader, and the fixture that draws one of them.
#pragma once

#include <memory>
#include <vector>

#include "catalogue/kaz_series.h"
#include "generators/generate.h"
#include "tests/support/generation_fixture.h"

namespace mvk::test {

// D 16, L 26, the left reference point 6 from the left end: x0 = -6 in the drawing.
inline constexpr const char* kHC16C =
    "1,HC Series,HC16C,"
    "2,16,26,3,8,6,6,2.6,3,1.5,0.8,3,4,3,2.8,3,0,0,0,8,0,4,4";

// D 20, L 23.5, the left reference point at the left hub's inner face: x0 = -7.5.
inline constexpr const char* kJC20C =
    "1,JC Series,JC20C,"
    "2,20,23.5,4,10,7.5,7.5,2.6,3,0.8,0.8,6.3,7,2.9,6,3.8,0,0,0,8,0,7.5,7.5,6,6,2";

// A 25 mm coupling of style A: both hubs with a 16 mm neck; x0 = -10.9.
inline constexpr const char* kDC25A =
    "1,DC Series,DC25A,"
    "0,25,39.5,5,6.35,10.9,10.9,3,0,1,1,7.4,9.1,3.4,7.4,0,0,0,0,10,0,0,4.8,9,10.5,1.5,3.2,10,0,"
    "3,0,6.3,10.9,16,7.9,10.3,3,6.4,5.1,2.9,9.4,5,6.35,2.6,6";

// D 16, L 23, the left reference point at the left hub's inner face: x0 = -9.1.
inline constexpr const char* kOC16C =
    "1,OC Series,OC16C,"
    "2,16,23,3,6.35,9.1,9.1,2.6,3,0.8,0.8,6.3,5.1,2.9,4.9,3.7,0,0,0,6,0,9.1,1.8,9.6,9.1,1.5,"
    "9.9,2.5";

// The disk record in one of the styles, with the lengths of the shipped 25 mm sizes.
inline void SetDiskStyle(LCDCSeries& s, int style) {
    s.hubStyle = style;
    const bool neck = style == kStyleA || style == kStyleB || style == kStyleSA || style == kStyleSB;
    s.dim35 = neck ? 10.9 : 0;
    s.dim36 = neck ? 16 : 0;
    const double lengths[] = {39.5, 39, 38.5, 0, 0, 27.5, 27, 26.5, 0};
    s.overallLength = lengths[style];
}

// A generator's fixture: the record of a source row, with the bores of the run.
template <class Series>
class RecordFixture : public GenerationFixture {
protected:
    RecordFixture(int typeCode, const char* row, double boreLeft, double boreRight)
        : record(ReadSourceRow<Series>(typeCode, row)),
          s(*record),
          boreLeft_(boreLeft),
          boreRight_(boreRight) {}
    void SetUp() override {
        GenerationFixture::SetUp();
        s.boreLeft = boreLeft_;
        s.boreRight = boreRight_;
    }
    // What the record's generator draws in the view with the option bits, on a fresh list.
    std::vector<Drawn> generate(int view, int options) {
        global.options = options;
        prepare(s);
        s.entities.clear();
        EXPECT_EQ(GenerateSeries(s, view), Acad::eOk) << frontEnd.output();
        return drawn(s.entities);
    }

    std::unique_ptr<Series> record;
    Series& s;

private:
    double boreLeft_, boreRight_;
};

}  // namespace mvk::test
