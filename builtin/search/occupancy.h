// The board's 125 inner cells as bits, in scan order, for the search loop.
#pragma once

#include <array>
#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "builtin/pieces/catalogue.h"
#include "builtin/pieces/orientations.h"
#include "geometry/board.h"
#include "geometry/index.h"
#include "geometry/piece_record.h"

// A window: cells as bits in scan order, counted from some cell (an anchor,
// or the loop's cursor). Bit i of `near` stands for the inner cell i scan
// places on, bit i of `far` for the one 64 + i places on. The loop's window
// of covered cells reads the cells past the last as covered; the cells of a
// placement, relative to its anchor, have those bits clear.
struct window {
    uint64_t near;  // offsets 0-63
    uint64_t far;   // offsets 64-127
};

// From the first cell, bits 125-127 belong to no cell: they count as covered.
constexpr uint64_t SPARE_BITS = ~uint64_t{0} << (SCAN_CELLS - 64);

// The shapes as bits, in the masks of shapes with free pieces or with an
// orientation that fits.
constexpr uint32_t shape_bit(int32_t shape) { return uint32_t{1} << shape; }
constexpr uint32_t ALL_SHAPES = (uint32_t{1} << SHAPE_COUNT) - 1;

// The number of orientations of each shape (checked against the orientation
// table).
constexpr std::array<int32_t, SHAPE_COUNT> SHAPE_ORIENTATIONS = {3, 6, 1};
// Where each shape's orientations start in a cell's row of placements.
constexpr std::array<int32_t, SHAPE_COUNT> SHAPE_FIRST_SLOT = {0, 3, 9};
constexpr int32_t PLACEMENT_SLOTS = 10;
static_assert(SHAPE_FIRST_SLOT[SHAPE_UNIT] + SHAPE_ORIENTATIONS[SHAPE_UNIT] == PLACEMENT_SLOTS);

// The shape whose orientations a placement slot holds.
constexpr int32_t shape_of_slot(int32_t slot) {
    if (slot < SHAPE_FIRST_SLOT[SHAPE_SLAB]) return SHAPE_BLOCK;
    if (slot < SHAPE_FIRST_SLOT[SHAPE_UNIT]) return SHAPE_SLAB;
    return SHAPE_UNIT;
}

// Relative to its anchor a piece covers scan offsets dx + 5 dy + 25 dz. Only
// the slabs standing along z (orientations 3 and 4 of their row) reach 64 or
// more cells past the anchor; the table builder checks this.
constexpr std::array<bool, PLACEMENT_SLOTS> WIDE_SLOT = {false, false, false, false, false,
                                                         false, true,  true,  false, false};

using cell_placements = std::array<window, PLACEMENT_SLOTS>;

// The 2 x 2 x 2 cube at an anchor, relative to it: every block orientation
// covers it (the table builder checks this).
constexpr uint64_t make_block_core() {
    uint64_t core = 0;
    for (int32_t dz = 0; dz < 2; ++dz) {
        for (int32_t dy = 0; dy < 2; ++dy) {
            for (int32_t dx = 0; dx < 2; ++dx) core |= uint64_t{1} << scan_offset({dx, dy, dz});
        }
    }
    return core;
}
constexpr uint64_t BLOCK_CORE = make_block_core();

// The loop tests the orientations two at a time, one in each 64-bit half of
// a vector register: blocks as slots (0, 1) and (2, none), slabs as (3, 4),
// (5, 8) and (6, 7), so that one pair holds both wide slots.
constexpr int32_t SLOT_PAIRS = 5;
constexpr int32_t NO_SLOT = -1;
constexpr std::array<std::array<int32_t, 2>, SLOT_PAIRS> PAIR_SLOTS = {
    {{0, 1}, {2, NO_SLOT}, {3, 4}, {5, 8}, {6, 7}}};
constexpr std::array<int32_t, SHAPE_COUNT + 1> SHAPE_FIRST_PAIR = {0, 2, 5, 5};
constexpr std::array<bool, SLOT_PAIRS> WIDE_PAIR = {false, false, false, false, true};

// The pairs of blocks and slabs hold each orientation of their shape once,
// and a pair is wide when one of its slots is.
constexpr bool pairs_hold_the_shapes() {
    for (int32_t shape = SHAPE_BLOCK; shape <= SHAPE_SLAB; ++shape) {
        const int32_t first = at(SHAPE_FIRST_SLOT, shape);
        const int32_t end = first + at(SHAPE_ORIENTATIONS, shape);
        uint32_t held = 0;
        for (int32_t p = at(SHAPE_FIRST_PAIR, shape); p < at(SHAPE_FIRST_PAIR, shape + 1); ++p) {
            bool wide = false;
            for (const int32_t slot : at(PAIR_SLOTS, p)) {
                if (slot == NO_SLOT) continue;
                if (slot < first || slot >= end || (held >> slot & 1U) != 0) return false;
                held |= uint32_t{1} << slot;
                wide = wide || at(WIDE_SLOT, slot);
            }
            if (wide != at(WIDE_PAIR, p)) return false;
        }
        if (held != ((uint32_t{1} << end) - (uint32_t{1} << first))) return false;
    }
    return true;
}
static_assert(pairs_hold_the_shapes());

// An overlap test's outcome is four bits, one per 32-bit quarter of the
// overlap: bit 2h + q is set when quarter q of half h is clear.
constexpr int32_t CLEAR_QUARTER_CASES = 16;

struct slot_pair {
    alignas(16) std::array<uint64_t, 2> near_cells;  // the near words of the two orientations' cells
    alignas(16) std::array<uint64_t, 2> far_cells;   // and their far words
    // By the outcome of the overlap test: the slots of the orientations whose
    // overlap is all clear, as bits.
    std::array<uint32_t, CLEAR_QUARTER_CASES> fitting;
};

struct placement_tables {
    // The cells each orientation of each shape covers, relative to its
    // anchor, whatever the cell.
    cell_placements relative;
    // The same, two orientations side by side.
    std::array<slot_pair, SLOT_PAIRS> pairs;
    // For every anchor cell: the placements that stay inside the puzzle
    // space, as bits by slot.
    std::array<uint32_t, SCAN_CELLS> inside;
    // The in-cube forward neighbours (x+1, y+1, z+1) of each cell, relative
    // to the cell: when all are covered the cell is dead.
    std::array<uint64_t, SCAN_CELLS> forward;
};

// The window moved on by `advance` cells, 1 to 63. The far word's shift
// copies its top bit, and that cell is past the last one and covered, so
// cells past the window read as covered too.
inline window moved_on_portably(const window& w, int32_t advance) {
    return {w.near >> advance | w.far << (64 - advance),
            static_cast<uint64_t>(static_cast<int64_t>(w.far) >> advance)};
}

// The same, with the near word taking the far word's low bits in one
// double-word shift, which GCC does not find for a shift it knows is below 64.
inline window moved_on(const window& w, int32_t advance) {
#if defined(__x86_64__) && defined(__GNUC__)
    uint64_t near = w.near;
    asm("shrdq %%cl, %1, %0" : "+r"(near) : "r"(w.far), "c"(advance) : "cc");
    return {near, static_cast<uint64_t>(static_cast<int64_t>(w.far) >> advance)};
#else
    return moved_on_portably(w, advance);
#endif
}

// The orientations of `shape` at an anchor that cover no covered cell and
// stay inside the puzzle space, as bits by slot: one orientation at a time.
template <int32_t shape>
inline uint32_t fitting_orientations_one_by_one(const placement_tables& tables, const window& w,
                                                int32_t anchor) {
    uint32_t fitting = 0;
    for (int32_t o = 0; o < SHAPE_ORIENTATIONS[shape]; ++o) {
        const int32_t slot = SHAPE_FIRST_SLOT[shape] + o;
        const window& cells = at(tables.relative, slot);
        const uint64_t overlap =
            at(WIDE_SLOT, slot) ? (w.near & cells.near) | (w.far & cells.far) : w.near & cells.near;
        fitting |= static_cast<uint32_t>(overlap == 0) << slot;
    }
    return fitting & at(tables.inside, anchor);
}

// The same, two orientations at a time, where the machine has the vector
// instructions for it.
template <int32_t shape>
inline uint32_t fitting_orientations(const placement_tables& tables, const window& w, int32_t anchor) {
#if defined(__SSE2__)
    const __m128i near = _mm_set1_epi64x(static_cast<int64_t>(w.near));
    uint32_t fitting = 0;
    for (int32_t p = SHAPE_FIRST_PAIR[shape]; p < SHAPE_FIRST_PAIR[shape + 1]; ++p) {
        const slot_pair& pair = at(tables.pairs, p);
        __m128i overlap =
            _mm_and_si128(near, _mm_load_si128(reinterpret_cast<const __m128i*>(pair.near_cells.data())));
        if (at(WIDE_PAIR, p)) {
            const __m128i far = _mm_set1_epi64x(static_cast<int64_t>(w.far));
            overlap = _mm_or_si128(
                overlap,
                _mm_and_si128(far, _mm_load_si128(reinterpret_cast<const __m128i*>(pair.far_cells.data()))));
        }
        const int32_t clear_quarters =
            _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(overlap, _mm_setzero_si128())));
        fitting |= at(pair.fitting, clear_quarters);
    }
    return fitting & at(tables.inside, anchor);
#else
    return fitting_orientations_one_by_one<shape>(tables, w, anchor);
#endif
}

// Builds the tables from the orientation table (identical pieces share rows);
// stops the program if a shape's orientations are not as expected.
void build_placement_tables(placement_tables& tables);
