// The breadth-first search of one part of an assembly: over the relative
// positions of its pieces, each position once, for the fewest moves that
// split the part in two. The tables it works in are kept from one search to
// the next, so that after the first searches no table grows again.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "disassembly/assembly.h"

// A piece's translation from where the assembly has it, along x, y and z.
using piece_offset = std::array<int32_t, 3>;
using assembly_offsets = std::array<piece_offset, DISASSEMBLY_MAX_PIECES>;

// The cells of one piece as lines along each axis, at the piece's place in
// the assembly.
struct piece_lines {
    std::array<int32_t, 3> low{};  // its bounding box
    std::array<int32_t, 3> high{};
    // masks[a][u * 16 + v]: bit c is set when the piece has the cell whose
    // coordinate along axis a is c and whose other two coordinates, in axis
    // order, are u and v.
    std::array<std::array<uint16_t, DISASSEMBLY_MAX_SIDE * DISASSEMBLY_MAX_SIDE>, 3> masks{};
};

// How far each piece of a part may go along each direction before it meets
// each other piece, the others ignored; FREE_DISTANCE when it never meets it.
constexpr int16_t FREE_DISTANCE = INT16_MAX;

struct part_blocking {
    std::array<std::array<int16_t, DISASSEMBLY_MAX_PIECES * DISASSEMBLY_MAX_PIECES>, 6> distance{};
    // Bit j of touching[d][i]: piece j stops piece i from moving along d at
    // once; of in_the_way[d][i]: piece j stops it at some distance.
    std::array<std::array<uint64_t, DISASSEMBLY_MAX_PIECES>, 6> touching{};
    std::array<std::array<uint64_t, DISASSEMBLY_MAX_PIECES>, 6> in_the_way{};
};

// How a state of the search was reached: from its parent, by moving the
// pieces of `moved` (bits of the part's pieces, in the part's order).
struct state_link {
    int32_t parent;  // -1 for the start
    int32_t depth;   // moves from the start
    uint64_t moved;
    int16_t distance;
    uint8_t direction;  // a move_direction
};

struct state_slot {
    uint32_t state;       // index of the state
    uint32_t generation;  // the search that wrote the slot; another one's slot is empty
    uint32_t tag;         // the high half of the state's hash: most other states differ in it
};

struct disassembly_tables {
    int32_t max_states = DISASSEMBLY_MAX_STATES;
    std::vector<piece_lines> lines;  // per piece of the assembly
    part_blocking blocking;          // of the state being expanded
    // Per state: the offsets of the part's pieces after its first, relative
    // to the first, three numbers each.
    std::vector<int16_t> keys;
    std::vector<state_link> links;
    std::vector<state_slot> slots;  // open addressing over `keys`, a power of two
    uint32_t generation = 0;
};

// Fills tables.lines from the pieces' cells.
void prepare_piece_lines(const std::vector<assembly_piece>& pieces, disassembly_tables& tables);

enum class part_outcome : uint8_t { separated, locked, state_bound };

struct part_separation {
    part_outcome outcome;
    int32_t moves;     // separated: the moves of the separation, the removal included
    uint64_t removed;  // separated: the pieces removed, bits of the assembly's pieces
};

// Splits `part` (bits of the assembly's pieces, at `offsets`) with the fewest
// moves. When it is separated, `moves` gets those moves, the removal last,
// and `offsets` holds the part's pieces where they stand before the removal.
// A move is recorded with the smaller side moving (the side without the
// part's first piece when both are as large); the removed pieces are that
// side of the removal. Locked: no sequence of moves splits it; state_bound:
// tables.max_states states were kept without finding out.
part_separation separate_part(disassembly_tables& tables, uint64_t part, assembly_offsets& offsets,
                              std::vector<disassembly_move>& moves);

// Fills tables.blocking for the `count` pieces `pieces` (indices of the
// assembly) at `offsets` (one per piece of that list).
void measure_blocking(disassembly_tables& tables, int32_t count, const int32_t* pieces,
                      const piece_offset* offsets);
