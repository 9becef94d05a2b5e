// The free pieces as the search loop keeps them: how many of each shape, in
// one word. The plan columns of the depths tell which pieces they are.
#pragma once

#include <array>
#include <cstdint>

#include "model/index.h"
#include "search/occupancy.h"
#include "search/step_plans.h"

// Three bits a shape, blocks lowest.
constexpr int32_t COUNT_BITS = 3;
constexpr uint32_t one_of_shape(int32_t shape) { return uint32_t{1} << (COUNT_BITS * shape); }
constexpr uint32_t count_of_shape(uint32_t counts, int32_t shape) {
    return counts >> (COUNT_BITS * shape) & ((uint32_t{1} << COUNT_BITS) - 1);
}

// The counts of a set of pieces, given as bits by piece number.
constexpr uint32_t counts_of(uint32_t pieces) {
    uint32_t counts = 0;
    for (int32_t p = 0; p < PIECE_COUNT; ++p) {
        if ((pieces >> p & 1U) != 0) counts += one_of_shape(shape_of(p));
    }
    return counts;
}
constexpr uint32_t ALL_COUNTS = counts_of((uint32_t{1} << PIECE_COUNT) - 1);
static_assert(count_of_shape(ALL_COUNTS, 0) == 6 && count_of_shape(ALL_COUNTS, 1) == 6 &&
              count_of_shape(ALL_COUNTS, 2) == 5);

// What the loop reads from the free counts when it comes down to a depth.
struct counts_facts {
    uint8_t free_shapes;  // the shapes with free pieces, as bits
    uint8_t first_shape;  // the shape of the piece the order puts first
    // The step plan of that piece where, of the shapes with free pieces, only
    // units fit: its case's row in STEP_PLANS plus its plan column.
    uint16_t first_plan;
};
constexpr int32_t COUNT_CASES = 1 << (COUNT_BITS * SHAPE_COUNT);
using counts_table = std::array<counts_facts, COUNT_CASES>;

// The piece the order puts first at a depth is a member of the first class
// with free members. After a settle the order below it is ascending, so it
// is the smallest of them, with another member above it when there are two
// (`after_settle`). Before the first settle the start order stands, which
// puts the largest first.
constexpr counts_table make_counts_facts(bool after_settle) {
    counts_table facts{};
    for (uint32_t counts = 0; counts < COUNT_CASES; ++counts) {
        uint32_t free_shapes = 0;
        int32_t first = SHAPE_COUNT;
        for (int32_t shape = SHAPE_COUNT - 1; shape >= 0; --shape) {
            if (count_of_shape(counts, shape) == 0) continue;
            free_shapes |= shape_bit(shape);
            first = shape;
        }
        const uint32_t same_above = after_settle && first < SHAPE_COUNT && count_of_shape(counts, first) >= 2;
        const int32_t first_column = first == SHAPE_COUNT ? 0 : plan_column(first, same_above);
        facts[counts] = {
            static_cast<uint8_t>(free_shapes),
            static_cast<uint8_t>(column_shape(static_cast<uint32_t>(first_column))),
            static_cast<uint16_t>(plan_row(free_shapes, free_shapes & shape_bit(SHAPE_UNIT)) + first_column)};
    }
    return facts;
}
constexpr counts_table COUNTS_AFTER_SETTLE = make_counts_facts(true);
constexpr counts_table COUNTS_IN_START_ORDER = make_counts_facts(false);

// The count to take off when the piece of a plan column goes down.
constexpr std::array<uint32_t, PLAN_ROW> make_placed_counts() {
    std::array<uint32_t, PLAN_ROW> placed{};
    for (uint32_t column = 0; column < SHAPE_COUNT * 2; ++column)
        at(placed, column) = one_of_shape(column_shape(column));
    return placed;
}
constexpr std::array<uint32_t, PLAN_ROW> PLACED_COUNTS = make_placed_counts();
