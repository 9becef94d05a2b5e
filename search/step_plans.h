// The steps of the piece order at one depth, worked out at once for every
// case, so that the search loop can pass the classes whose shape fits nowhere
// at a cell in one go while counting every settle and attempt.
#pragma once

#include <array>
#include <cstdint>

#include "model/index.h"
#include "search/occupancy.h"

// When piece a at a depth has tried all its orientations, the order visits,
// in ascending order, each class that has free members above a, each time at
// its largest such member (the class skip). Classes whose shape fits nowhere
// at the cell are passed, each one settle and all its orientations' attempts.
// A case is known by the shapes among the free pieces, the shapes that fit,
// a's shape and whether a's class has a free member above a.
struct step_plan {
    uint8_t settles;   // permutations counted on the way
    uint8_t attempts;  // the tiles a and the passed classes attempt
    uint8_t target;    // the shape of the piece reached, or SHAPE_COUNT
    uint8_t unused;
};

// The plans of one case: by a's shape and whether its class has a member
// above it.
constexpr int32_t PLAN_ROW = 8;
constexpr int32_t plan_slot(int32_t shape, uint32_t same_above) {
    return shape * 2 + static_cast<int32_t>(same_above);
}
constexpr int32_t plan_row(uint32_t free_shapes, uint32_t fitting_shapes) {
    return static_cast<int32_t>(free_shapes << SHAPE_COUNT | fitting_shapes) * PLAN_ROW;
}
constexpr int32_t PLAN_ENTRIES = plan_row(7, 7) + PLAN_ROW;

constexpr std::array<step_plan, PLAN_ENTRIES> make_step_plans() {
    std::array<step_plan, PLAN_ENTRIES> plans{};
    for (uint32_t free_shapes = 0; free_shapes < 8; ++free_shapes) {
        for (uint32_t fitting_shapes = 0; fitting_shapes < 8; ++fitting_shapes) {
            for (int32_t shape = 0; shape < SHAPE_COUNT; ++shape) {
                for (uint32_t same_above = 0; same_above < 2; ++same_above) {
                    const uint32_t higher = free_shapes & (~uint32_t{0} << (shape + 1)) & 7U;
                    const uint32_t visits = higher | same_above << shape;
                    int32_t target = 0;
                    while (target < SHAPE_COUNT && ((visits & fitting_shapes) >> target & 1U) == 0) ++target;
                    int32_t settles = target < SHAPE_COUNT ? 1 : 0;
                    int32_t attempts = at(SHAPE_ORIENTATIONS, shape);
                    for (int32_t passed = 0; passed < target; ++passed) {
                        if ((visits >> passed & 1U) == 0) continue;
                        ++settles;
                        attempts += at(SHAPE_ORIENTATIONS, passed);
                    }
                    at(plans, plan_row(free_shapes, fitting_shapes) + plan_slot(shape, same_above)) = {
                        static_cast<uint8_t>(settles), static_cast<uint8_t>(attempts),
                        static_cast<uint8_t>(target), 0};
                }
            }
        }
    }
    return plans;
}
constexpr std::array<step_plan, PLAN_ENTRIES> STEP_PLANS = make_step_plans();
