// What the viewer knows about a piece from its picture character: its number,
// its shape family and the box its cells must fill.
#pragma once

#include <array>
#include <cstdint>

#include "model/picture_charset.h"
#include "pieces/catalogue.h"

constexpr int32_t NOT_A_PIECE = -1;

// The piece number drawn as `c` in a picture, or NOT_A_PIECE. Blanks and the
// unused letters I-K of the charset name no piece.
constexpr int32_t piece_from_char(char c) {
    for (int32_t p = 0; p < PIECE_COUNT; ++p) {
        if (picture_char(p) == c) return p;
    }
    return NOT_A_PIECE;
}

// The three shape families, one per class of identical pieces.
constexpr int32_t FAMILY_BLOCK = 0;
constexpr int32_t FAMILY_SLAB = 1;
constexpr int32_t FAMILY_UNIT = 2;
constexpr int32_t FAMILY_COUNT = 3;

constexpr int32_t piece_family(int32_t piece_number) {
    const int32_t base = class_base(piece_number);
    if (base == BLOCK_CLASS_BASE) return FAMILY_BLOCK;
    if (base == SLAB_CLASS_BASE) return FAMILY_SLAB;
    return FAMILY_UNIT;
}

// For messages and the legend.
constexpr std::array<const char*, FAMILY_COUNT> family_name = {"2x2x3 block", "2x1x4 slab", "unit cube"};

struct shape_box {
    std::array<int32_t, 3> edges;  // edge lengths, smallest first
    int32_t cells;
};

// The box a piece fills, measured on its catalogue entry; turning a piece
// leaves the sorted edge lengths as they are.
shape_box piece_box(int32_t piece_number);
