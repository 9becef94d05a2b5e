// An assembly to take apart, and what its analysis finds: whether it comes
// apart, its level, and the moves that do it. Plain data shared by the
// disassembly layer and its callers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "geometry/piece_record.h"

// The cells of an assembly lie in a box of at most this many cells a side.
constexpr int32_t DISASSEMBLY_MAX_SIDE = 16;

// The memory one analysis may use for its searches unless told otherwise.
constexpr int64_t DISASSEMBLY_DEFAULT_MEMORY_MIB = 512;

struct assembly_piece {
    std::vector<cube_pos> cells;  // in the box: 0 to DISASSEMBLY_MAX_SIDE - 1 on each axis
    int32_t group = 0;            // 0: in no group; pieces of one group are never taken apart
    int32_t kind = -1;            // its shape, for group_choices; -1: none given
};

// The directions of a move, +x first; direction d and d ^ 1 are opposite.
// Cubes move along the first six; prisms along x, z and the triangles' two
// other edge directions, u and v (grid/grid_moves.h, whose axes these follow).
enum class move_direction : uint8_t {
    plus_x,
    minus_x,
    plus_y,
    minus_y,
    plus_z,
    minus_z,
    plus_u,
    minus_u,
    plus_v,
    minus_v
};
// The cube's directions, and those of every grid.
constexpr int32_t MOVE_DIRECTIONS = 6;
constexpr int32_t ALL_MOVE_DIRECTIONS = 10;

constexpr move_direction opposite(move_direction d) {
    return static_cast<move_direction>(static_cast<uint8_t>(d) ^ 1U);
}

// The axis of a direction: 0 for x, 1 for y, 2 for z, 3 for u, 4 for v.
constexpr int32_t axis_of(move_direction d) { return static_cast<int32_t>(d) / 2; }

// +1 or -1 along the axis.
constexpr int32_t sign_of(move_direction d) { return (static_cast<int32_t>(d) & 1) == 0 ? 1 : -1; }

// One move: the pieces of `pieces` go `distance` cells along `direction`, the
// other pieces of their subassembly held still; a removal takes them out for
// good, splitting the subassembly in two.
struct disassembly_move {
    std::vector<int32_t> pieces;  // indices of the assembly's pieces, ascending
    move_direction direction = move_direction::plus_x;
    int32_t distance = 0;  // cells, at least 1; 0 for a removal
    bool removal = false;
};

enum class disassembly_verdict : uint8_t {
    comes_apart,
    locked,        // does not come apart: some subassembly can be taken no further
    not_analysed,  // a search ran out of its memory, or too many pieces stood fast
};

// Why an assembly was not analysed.
enum class not_analysed_reason : uint8_t {
    none,
    too_many_pieces,  // more than SEARCH_MAX_PIECES pieces that no removal splits where they stand
    memory_bound,     // a search needed more than its memory
    too_many_group_choices,
    no_moves_on_grid,  // a grid on which no moves are defined (spheres, rhombic, tetra-octa)
};

struct disassembly_result {
    disassembly_verdict verdict = disassembly_verdict::not_analysed;
    not_analysed_reason reason = not_analysed_reason::none;
    // With comes_apart: the level as designers write it ("98.2.4.2"), "0"
    // when the assembly needs no move at all (one piece, or one group).
    std::string level;
    // With comes_apart: every move in the order made: those of the first
    // separation, its removal last, then the moves of the side whose level
    // the level string names first, then those of the other side, each side
    // in the same order.
    std::vector<disassembly_move> moves;
};
