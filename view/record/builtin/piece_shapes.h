// What the viewer knows about a piece from its picture character: its number,
// the name of its shape and the box its cells must fill.
#pragma once

#include <array>
#include <cstdint>

#include "builtin/pieces/catalogue.h"
#include "geometry/picture_charset.h"

constexpr int32_t NOT_A_PIECE = -1;

// The piece number drawn as `c` in a picture, or NOT_A_PIECE. Blanks and the
// unused letters I-K of the charset name no piece.
constexpr int32_t piece_from_char(char c) {
    for (int32_t p = 0; p < PIECE_COUNT; ++p) {
        if (picture_char(p) == c) return p;
    }
    return NOT_A_PIECE;
}

// The shapes' names, by the catalogue's shape numbers, for messages and the legend.
constexpr std::array<const char*, SHAPE_COUNT> shape_name = {"2x2x3 block", "2x1x4 slab", "unit cube"};
static_assert(SHAPE_BLOCK == 0 && SHAPE_SLAB == 1 && SHAPE_UNIT == 2, "shape_name follows the shape numbers");

struct shape_box {
    std::array<int32_t, 3> edges;  // edge lengths, smallest first
    int32_t cells;
};

// The box a piece fills, measured on its catalogue entry; turning a piece
// leaves the sorted edge lengths as they are.
shape_box piece_box(int32_t piece_number);
