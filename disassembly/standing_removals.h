// The removals of a subassembly of any number of pieces from where its pieces
// stand, without a search of their moves: for subassemblies too large for one
// (more than SEARCH_MAX_PIECES pieces), such as many loose pieces in a box.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "disassembly/assembly.h"
#include "disassembly/blocking.h"

// For each direction and piece (by its place in the subassembly), the pieces
// in its way along that direction next in some line of cells.
struct standing_blocking {
    std::array<std::vector<std::vector<int32_t>>, MOVE_DIRECTIONS> ahead;
};

// Measures the subassembly of `set` (indices of `pieces`), each piece at
// `offsets` (one per piece of the set).
standing_blocking measure_standing(const std::vector<assembly_piece>& pieces, const std::vector<int32_t>& set,
                                   const std::vector<piece_offset>& offsets);

// Piece `piece` with every piece in its way along `direction`, ascending
// places; `seen` is scratch of one flag per piece of the subassembly.
std::vector<int32_t> standing_closure(const standing_blocking& blocking, move_direction direction,
                                      int32_t piece, std::vector<bool>& seen);
