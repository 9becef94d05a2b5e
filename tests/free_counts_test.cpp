// What the search reads from the free counts of a depth: where the order
// there starts, whether it visits its first class twice, and what passing
// every class costs where nothing fits.
#include "builtin/search/free_counts.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace {

constexpr uint32_t counts(uint32_t blocks, uint32_t slabs, uint32_t units) {
    return blocks * one_of_shape(SHAPE_BLOCK) + slabs * one_of_shape(SHAPE_SLAB) +
           units * one_of_shape(SHAPE_UNIT);
}

struct counts_case {
    const char* what;
    uint32_t counts;
    int32_t total;
    int32_t first_shape;
    bool twice_after_settle;  // never in the start order
};

class FreeCounts : public testing::TestWithParam<counts_case> {};

TEST_P(FreeCounts, TellWhereTheOrderStarts) {
    const counts_case& c = GetParam();
    EXPECT_EQ(free_total(c.counts), c.total);
    EXPECT_EQ(first_free_shape(c.counts), c.first_shape);
    EXPECT_EQ(first_class_twice(c.counts, true), c.twice_after_settle);
    EXPECT_FALSE(first_class_twice(c.counts, false));
}

INSTANTIATE_TEST_SUITE_P(Cases, FreeCounts,
                         testing::Values(counts_case{"every piece", ALL_COUNTS, 17, 0, true},
                                         counts_case{"one block left", counts(1, 4, 2), 7, 0, false},
                                         counts_case{"slabs first", counts(0, 2, 5), 7, 1, true},
                                         counts_case{"one slab, no units", counts(0, 1, 0), 1, 1, false},
                                         counts_case{"blocks and units", counts(3, 0, 1), 4, 0, true},
                                         counts_case{"units only", counts(0, 0, 3), 3, 2, true},
                                         counts_case{"the last unit", counts(0, 0, 1), 1, 2, false},
                                         counts_case{"nothing", 0, 0, SHAPE_COUNT, false}),
                         [](const testing::TestParamInfo<counts_case>& param) {
                             std::string name = param.param.what;
                             for (char& ch : name) {
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             }
                             return name;
                         });

// Passing every class of a depth without unit cubes, one settle per step
// after the first visit and every orientation attempted at each visit.
struct passing_case {
    const char* what;
    uint32_t counts;
    bool settled;
    int64_t settles;
    int64_t attempts;
};

TEST(FreeCounts, PassingEveryClassWhereNothingFits) {
    const passing_case cases[] = {
        {"two blocks, settled: blocks twice", counts(2, 0, 0), true, 1, 6},
        {"two blocks, start order: once", counts(2, 0, 0), false, 0, 3},
        {"one block", counts(1, 0, 0), true, 0, 3},
        {"blocks and slabs: blocks twice, then slabs", counts(3, 2, 0), true, 2, 12},
        {"one block and a slab", counts(1, 1, 0), true, 1, 9},
        {"slabs only, settled", counts(0, 4, 0), true, 1, 12},
        {"one slab", counts(0, 1, 0), true, 0, 6},
    };
    for (const passing_case& c : cases) {
        EXPECT_EQ(passing_settles(c.counts, c.settled), c.settles) << c.what;
        EXPECT_EQ(passing_attempts(c.counts, c.settled), c.attempts) << c.what;
    }
}

}  // namespace
