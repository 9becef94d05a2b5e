// The free pieces as the search keeps them: how many of each shape, in one
// word, the template argument of a depth's search. The plan columns of the
// depths tell which pieces they are.
#pragma once

#include <array>
#include <cstdint>

#include "builtin/search/occupancy.h"
#include "geometry/index.h"

// Three bits a shape, blocks lowest.
constexpr int32_t COUNT_BITS = 3;
constexpr uint32_t one_of_shape(int32_t shape) { return uint32_t{1} << (COUNT_BITS * shape); }
constexpr uint32_t count_of_shape(uint32_t counts, int32_t shape) {
    return counts >> (COUNT_BITS * shape) & ((uint32_t{1} << COUNT_BITS) - 1);
}
// Every word of three counts is below this.
constexpr int32_t COUNT_CASES = 1 << (COUNT_BITS * SHAPE_COUNT);

// The counts of a set of pieces, given as bits by piece number.
constexpr uint32_t counts_of(uint32_t pieces) {
    uint32_t counts = 0;
    for (int32_t p = 0; p < PIECE_COUNT; ++p) {
        if ((pieces >> p & 1U) != 0) counts += one_of_shape(shape_of(p));
    }
    return counts;
}
constexpr uint32_t ALL_COUNTS = counts_of((uint32_t{1} << PIECE_COUNT) - 1);
static_assert(count_of_shape(ALL_COUNTS, SHAPE_BLOCK) == 6 && count_of_shape(ALL_COUNTS, SHAPE_SLAB) == 6 &&
              count_of_shape(ALL_COUNTS, SHAPE_UNIT) == 5);

// Whether a word holds counts the search can meet: none above the pieces
// of its shape.
constexpr bool counts_possible(uint32_t counts) {
    for (int32_t shape = 0; shape < SHAPE_COUNT; ++shape) {
        if (count_of_shape(counts, shape) > count_of_shape(ALL_COUNTS, shape)) return false;
    }
    return true;
}

// How many pieces are free, and the shape of the first class with free
// pieces: where the order at a depth starts.
constexpr int32_t free_total(uint32_t counts) {
    return static_cast<int32_t>(count_of_shape(counts, SHAPE_BLOCK) + count_of_shape(counts, SHAPE_SLAB) +
                                count_of_shape(counts, SHAPE_UNIT));
}

constexpr int32_t first_free_shape(uint32_t counts) {
    for (int32_t shape = 0; shape < SHAPE_COUNT; ++shape) {
        if (count_of_shape(counts, shape) != 0) return shape;
    }
    return SHAPE_COUNT;
}

// Whether the order at a depth visits its first class twice when no piece
// of it is class-skipped: after the first settle it starts at the smallest
// free member, and when there are two or more it comes back at the largest.
constexpr bool first_class_twice(uint32_t counts, bool settled) {
    return settled && first_free_shape(counts) < SHAPE_COUNT &&
           count_of_shape(counts, first_free_shape(counts)) >= 2;
}

// At a depth with no unit cube free where no block or slab fits: the settles
// and attempts of passing every class there, the first one or two times,
// then the slabs if the first were blocks.
constexpr int64_t passing_settles(uint32_t counts, bool settled) {
    return (first_class_twice(counts, settled) ? 1 : 0) +
           (first_free_shape(counts) == SHAPE_BLOCK && count_of_shape(counts, SHAPE_SLAB) != 0 ? 1 : 0);
}

constexpr int64_t passing_attempts(uint32_t counts, bool settled) {
    const int32_t first = first_free_shape(counts);
    return (first_class_twice(counts, settled) ? 2 : 1) * at(SHAPE_ORIENTATIONS, first) +
           (first == SHAPE_BLOCK && count_of_shape(counts, SHAPE_SLAB) != 0 ? SHAPE_ORIENTATIONS[SHAPE_SLAB]
                                                                            : 0);
}
