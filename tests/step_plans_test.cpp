// The step plans against the rules of the piece order, case by case: which
// class the order stops at, how many settles it counts on the way and how
// many tiles the passed pieces attempt.
#include "search/step_plans.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr uint32_t BLOCKS = 1, SLABS = 2, UNITS = 4;
constexpr int32_t BLOCK = 0, SLAB = 1, UNIT = 2, NONE = SHAPE_COUNT;

struct plan_case {
    const char* what;
    uint32_t free_shapes;
    uint32_t fitting_shapes;
    int32_t shape;        // the shape of the piece that has tried everything
    uint32_t same_above;  // a free member of its class stands above it
    int32_t target;
    int32_t settles;
    int32_t attempts;
};

class StepPlans : public testing::TestWithParam<plan_case> {};

TEST_P(StepPlans, FollowTheOrder) {
    const plan_case& c = GetParam();
    const step_plan& plan = STEP_PLANS[static_cast<size_t>(plan_row(c.free_shapes, c.fitting_shapes) +
                                                           plan_column(c.shape, c.same_above))];
    EXPECT_EQ(plan.target, c.target);
    EXPECT_EQ(plan.settles, c.settles);
    EXPECT_EQ(plan.attempts, c.attempts);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StepPlans,
    testing::Values(
        // The smallest block with another block above it: the class skip comes
        // back to the blocks, at their largest member.
        plan_case{"block again", BLOCKS | SLABS | UNITS, BLOCKS | SLABS | UNITS, BLOCK, 1, BLOCK, 1, 3},
        // The largest block goes on to the slabs.
        plan_case{"on to slabs", BLOCKS | SLABS | UNITS, BLOCKS | SLABS | UNITS, BLOCK, 0, SLAB, 1, 3},
        // Slabs fit nowhere: passed with one settle and six attempts.
        plan_case{"slabs passed", BLOCKS | SLABS | UNITS, BLOCKS | UNITS, BLOCK, 0, UNIT, 2, 9},
        // Nothing above fits: every free class is passed, then the order there
        // is exhausted.
        plan_case{"all passed", BLOCKS | SLABS | UNITS, 0, BLOCK, 1, NONE, 3, 13},
        // No slab is free: the order goes straight to the unit cubes.
        plan_case{"no slab free", BLOCKS | UNITS, BLOCKS | UNITS, BLOCK, 0, UNIT, 1, 3},
        // The last unit cube: nothing stands above it.
        plan_case{"last unit", UNITS, UNITS, UNIT, 0, NONE, 0, 1},
        // A slab with another slab above it that fits nowhere here.
        plan_case{"slab again, nothing fits", SLABS, 0, SLAB, 1, NONE, 1, 12}),
    [](const testing::TestParamInfo<plan_case>& param) {
        std::string name = param.param.what;
        for (char& ch : name)
            if (ch == ' ' || ch == ',') ch = '_';
        return name;
    });

}  // namespace
