// What the search loop reads from the free counts when it comes down to a
// depth: the shapes with free pieces, and the plan column of the piece the
// order puts first, after a settle and in the start order.
#include "search/free_counts.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace {

constexpr uint32_t counts(uint32_t blocks, uint32_t slabs, uint32_t units) {
    return blocks * one_of_shape(0) + slabs * one_of_shape(1) + units * one_of_shape(2);
}

struct counts_case {
    const char* what;
    uint32_t counts;
    uint32_t free_shapes;
    int32_t after_settle;    // the smallest free piece, with a member above it when there are two
    int32_t in_start_order;  // the largest free piece of the first class
};

class FreeCounts : public testing::TestWithParam<counts_case> {};

TEST_P(FreeCounts, TellTheFirstPiece) {
    const counts_case& c = GetParam();
    for (const counts_table* table : {&COUNTS_AFTER_SETTLE, &COUNTS_IN_START_ORDER}) {
        const counts_facts& facts = (*table)[c.counts];
        EXPECT_EQ(facts.free_shapes, c.free_shapes);
        EXPECT_EQ(facts.first_plan - facts.first_plan % PLAN_ROW,
                  plan_row(c.free_shapes, c.free_shapes & 4U));
    }
    EXPECT_EQ(COUNTS_AFTER_SETTLE[c.counts].first_plan % PLAN_ROW, c.after_settle);
    EXPECT_EQ(COUNTS_IN_START_ORDER[c.counts].first_plan % PLAN_ROW, c.in_start_order);
    EXPECT_EQ(COUNTS_AFTER_SETTLE[c.counts].first_shape, c.after_settle / 2);
    EXPECT_EQ(COUNTS_IN_START_ORDER[c.counts].first_shape, c.in_start_order / 2);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FreeCounts,
    testing::Values(counts_case{"every piece", ALL_COUNTS, 7, plan_column(0, 1), plan_column(0, 0)},
                    counts_case{"one block left", counts(1, 4, 2), 7, plan_column(0, 0), plan_column(0, 0)},
                    counts_case{"slabs first", counts(0, 2, 5), 6, plan_column(1, 1), plan_column(1, 0)},
                    counts_case{"one slab, no units", counts(0, 1, 0), 2, plan_column(1, 0),
                                plan_column(1, 0)},
                    counts_case{"blocks and units", counts(3, 0, 1), 5, plan_column(0, 1), plan_column(0, 0)},
                    counts_case{"units only", counts(0, 0, 3), 4, plan_column(2, 1), plan_column(2, 0)},
                    counts_case{"the last unit", counts(0, 0, 1), 4, plan_column(2, 0), plan_column(2, 0)}),
    [](const testing::TestParamInfo<counts_case>& param) {
        std::string name = param.param.what;
        for (char& ch : name) {
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        }
        return name;
    });

TEST(FreeCounts, PlacingAPieceTakesOneOfItsShape) {
    for (int32_t slot = 0; slot < SHAPE_COUNT * 2; ++slot) {
        const uint32_t left = ALL_COUNTS - PLACED_COUNTS[static_cast<size_t>(slot)];
        for (int32_t shape = 0; shape < SHAPE_COUNT; ++shape) {
            EXPECT_EQ(count_of_shape(left, shape),
                      count_of_shape(ALL_COUNTS, shape) - (shape == slot / 2 ? 1U : 0U))
                << "slot " << slot << ", shape " << shape;
        }
    }
}

}  // namespace
