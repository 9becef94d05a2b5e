// One puzzle piece in one orientation, and the coordinates it is made of.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// A unit cube of a piece relative to its anchor, or a board cell.
struct cube_pos {
    int32_t x;
    int32_t y;
    int32_t z;

    friend constexpr bool operator==(const cube_pos&, const cube_pos&) = default;
};

// The largest piece has 12 unit cubes; smaller pieces leave entries spare.
constexpr int32_t MAX_CUBES = 12;

// The puzzle has seventeen pieces, numbered 0-16.
constexpr int32_t PIECE_COUNT = 17;

struct piece_record {
    int32_t piece_number;
    int32_t orientation_number;
    int32_t cube_count;
    std::array<cube_pos, MAX_CUBES> cubes;
};
