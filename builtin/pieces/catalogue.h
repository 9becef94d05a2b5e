// The seventeen built-in pieces, their labels and the classes of identical pieces.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>

#include "geometry/index.h"
#include "geometry/piece_record.h"

// The three shapes. Identical pieces have consecutive piece numbers and
// form the class of their shape; a class is named by its smallest number (its
// class base) and bounded by its largest. This is the one place the split is
// written.
constexpr int32_t SHAPE_BLOCK = 0;  // 2x2x3 blocks, pieces 0-5
constexpr int32_t SHAPE_SLAB = 1;   // 2x1x4 slabs, pieces 6-11
constexpr int32_t SHAPE_UNIT = 2;   // unit cubes, pieces 12-16
constexpr int32_t SHAPE_COUNT = 3;

constexpr int32_t BLOCK_CLASS_BASE = 0;
constexpr int32_t BLOCK_CLASS_LAST = 5;
constexpr int32_t SLAB_CLASS_BASE = 6;
constexpr int32_t SLAB_CLASS_LAST = 11;
constexpr int32_t UNIT_CLASS_BASE = 12;
constexpr int32_t UNIT_CLASS_LAST = 16;
static_assert(UNIT_CLASS_LAST == PIECE_COUNT - 1, "the classes cover every piece");

constexpr std::array<int32_t, SHAPE_COUNT> SHAPE_CLASS_BASE = {BLOCK_CLASS_BASE, SLAB_CLASS_BASE,
                                                               UNIT_CLASS_BASE};
constexpr std::array<int32_t, SHAPE_COUNT> SHAPE_CLASS_LAST = {BLOCK_CLASS_LAST, SLAB_CLASS_LAST,
                                                               UNIT_CLASS_LAST};

// The shape of a piece number 0-16.
constexpr int32_t shape_of(int32_t piece_number) {
    if (piece_number <= BLOCK_CLASS_LAST) return SHAPE_BLOCK;
    if (piece_number <= SLAB_CLASS_LAST) return SHAPE_SLAB;
    return SHAPE_UNIT;
}

// The class base of a piece number 0-16.
constexpr int32_t class_base(int32_t piece_number) { return at(SHAPE_CLASS_BASE, shape_of(piece_number)); }

// The largest piece number of the class of a piece number 0-16.
constexpr int32_t class_last(int32_t piece_number) { return at(SHAPE_CLASS_LAST, shape_of(piece_number)); }

constexpr int32_t PIECE_LABEL_SIZE = 30;

// Read-only: orientation generation turns copies of the entries.
extern const std::array<piece_record, PIECE_COUNT> piece_catalogue;
extern const std::array<std::array<char, PIECE_LABEL_SIZE>, PIECE_COUNT> piece_labels;

// Catalogue entry `entry` (0-16) as the catalogue holds it.
piece_record initial_catalogue_entry(int32_t entry);

// Writes the piece listing to `out`, or to the console when `out` is null.
void print_piece_list(std::FILE* out = nullptr);
