// Two catalogues compared field by field.
#pragma once

#include <gtest/gtest.h>

#include "catalogue/kaz_global.h"

namespace mvk::test {

// Every value of every record, in order.
inline void ExpectSameCatalogue(const SeriesList& actual, const SeriesList& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        ASSERT_EQ(actual[i]->typeCode, expected[i]->typeCode) << "record " << i + 1;
        for (const SeriesValue& v : SeriesValues(expected[i]->typeCode)) {
            EXPECT_EQ(v.get(*actual[i]), v.get(*expected[i])) << "record " << i + 1 << " " << v.name;
        }
    }
}

}  // namespace mvk::test
