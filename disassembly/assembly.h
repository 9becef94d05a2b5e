// An assembly to take apart, and what its analysis finds: whether it comes
// apart, its level, and the moves that do it. Plain data shared by the
// disassembly layer and its callers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "geometry/piece_record.h"

// The most pieces an assembly may have to be analysed (one bit each in a mask).
constexpr int32_t DISASSEMBLY_MAX_PIECES = 64;
// The most states one breadth-first search keeps: reaching it, the search
// stops and the assembly is reported as not analysed.
constexpr int32_t DISASSEMBLY_MAX_STATES = 1000000;
// The cells of an assembly lie in a box of at most this many cells a side.
constexpr int32_t DISASSEMBLY_MAX_SIDE = 16;

struct assembly_piece {
    std::vector<cube_pos> cells;  // in the box: 0 to DISASSEMBLY_MAX_SIDE - 1 on each axis
    int32_t group = 0;            // 0: in no group; pieces of one group are never taken apart
    int32_t kind = -1;            // its shape, for group_choices; -1: none given
};

// The six directions of a move, +x first; direction d and d ^ 1 are opposite.
enum class move_direction : uint8_t { plus_x, minus_x, plus_y, minus_y, plus_z, minus_z };

constexpr move_direction opposite(move_direction d) {
    return static_cast<move_direction>(static_cast<uint8_t>(d) ^ 1U);
}

// The axis of a direction: 0 for x, 1 for y, 2 for z.
constexpr int32_t axis_of(move_direction d) { return static_cast<int32_t>(d) / 2; }

// +1 or -1 along the axis.
constexpr int32_t sign_of(move_direction d) { return (static_cast<int32_t>(d) & 1) == 0 ? 1 : -1; }

// One move: the pieces of `pieces` go `distance` cells along `direction`, the
// other pieces of their part held still; a removal takes them out for good,
// splitting the part in two.
struct disassembly_move {
    uint64_t pieces = 0;  // bit p: piece p of the assembly
    move_direction direction = move_direction::plus_x;
    int32_t distance = 0;  // cells, at least 1; 0 for a removal
    bool removal = false;
};

enum class disassembly_verdict : uint8_t {
    comes_apart,
    locked,        // does not come apart: some part can be taken no further
    not_analysed,  // a search reached its bound of states, or too many pieces
};

// Why an assembly was not analysed: too many pieces, a search's bound, too
// many ways to give identical pieces their groups, or a grid on which no
// moves are defined (spheres, rhombic, tetra-octa).
enum class not_analysed_reason : uint8_t {
    none,
    too_many_pieces,
    state_bound,
    too_many_group_choices,
    no_moves_on_grid
};

struct disassembly_result {
    disassembly_verdict verdict = disassembly_verdict::not_analysed;
    not_analysed_reason reason = not_analysed_reason::none;
    // With comes_apart: the level as designers write it ("98.2.4.2"), "0"
    // when the assembly needs no move at all (one piece, or one group).
    std::string level;
    // With comes_apart: every move in the order made: those of the first
    // separation, its removal last, then the moves of the part left behind,
    // then those of the removed part, each part in the same order.
    std::vector<disassembly_move> moves;
};
