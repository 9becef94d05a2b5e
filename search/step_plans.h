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

// Where a plan stands in STEP_PLANS: its case's row, then its column, the
// one drawing of the layout:
//
//   bit    8   7   6 |  5   4   3 |  2   1  |     0
//         free shapes|fitting shps|  shape  | same above
//         unit slab blk unit slab blk (of a)  (a member of a's class above a is free)
//         \______ row: the case ______/ \______ column: the piece ______/
//
// A row holds PLAN_ROW entries; columns 6 and 7 are unused. The loop keeps
// at each depth the index of the plan of the piece that stands there, so
// that replacing the column names the next piece, and adding a shape's bit
// times PLAN_ROW marks it as fitting.
constexpr int32_t PLAN_ROW = 8;
constexpr int32_t PLAN_COLUMN_BITS = 3;
static_assert(PLAN_ROW == 1 << PLAN_COLUMN_BITS);
constexpr int32_t plan_column(int32_t shape, uint32_t same_above) {
    return shape * 2 + static_cast<int32_t>(same_above);
}
constexpr uint32_t SAME_ABOVE_BIT = 1;
constexpr int32_t column_shape(uint32_t column) { return static_cast<int32_t>(column >> 1); }
constexpr bool column_same_above(uint32_t column) { return (column & SAME_ABOVE_BIT) != 0; }
constexpr int32_t plan_row(uint32_t free_shapes, uint32_t fitting_shapes) {
    return static_cast<int32_t>(free_shapes << SHAPE_COUNT | fitting_shapes) * PLAN_ROW;
}
constexpr int32_t PLAN_ENTRIES = plan_row(ALL_SHAPES, ALL_SHAPES) + PLAN_ROW;

constexpr std::array<step_plan, PLAN_ENTRIES> make_step_plans() {
    std::array<step_plan, PLAN_ENTRIES> plans{};
    for (uint32_t free_shapes = 0; free_shapes <= ALL_SHAPES; ++free_shapes) {
        for (uint32_t fitting_shapes = 0; fitting_shapes <= ALL_SHAPES; ++fitting_shapes) {
            for (int32_t shape = 0; shape < SHAPE_COUNT; ++shape) {
                for (uint32_t same_above = 0; same_above < 2; ++same_above) {
                    const uint32_t higher = free_shapes & (~uint32_t{0} << (shape + 1)) & ALL_SHAPES;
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
                    at(plans, plan_row(free_shapes, fitting_shapes) + plan_column(shape, same_above)) = {
                        static_cast<uint8_t>(settles), static_cast<uint8_t>(attempts),
                        static_cast<uint8_t>(target), 0};
                }
            }
        }
    }
    return plans;
}
constexpr std::array<step_plan, PLAN_ENTRIES> STEP_PLANS = make_step_plans();
