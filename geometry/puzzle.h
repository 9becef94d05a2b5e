// A box-packing puzzle as a puzzle file describes it: the box's cells and the
// pieces, with identical copies counted. Plain data, checked by the reader of
// the file before any search sees it.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "geometry/grid_kind.h"
#include "geometry/piece_record.h"

// The largest box the general search takes (16 x 16 x 16), counted over the
// box's bounding cuboid, and the most piece entries a puzzle file may hold:
// one for each name a piece may have (1-9, A-Z and a-z).
constexpr int32_t PUZZLE_MAX_CELLS = 4096;
constexpr int32_t PUZZLE_MAX_ENTRIES = 9 + 26 + 26;

// On grids other than cubes the limit counts cells, and the bounding cuboid
// of stored positions may be larger: most positions are not cells on some
// grids (the rhombic grid stores 125 positions for every 24 cells).
constexpr int32_t PUZZLE_MAX_POSITIONS = 1 << 18;
constexpr int32_t PUZZLE_MAX_SIDE = 1024;

// The longest puzzle name, in bytes: the record's banner line carries it, and
// a reader of the record takes lines far longer than this.
constexpr int32_t PUZZLE_MAX_NAME_BYTES = 1024;

// The longest comment a puzzle keeps, in bytes.
constexpr size_t PUZZLE_MAX_COMMENT_BYTES = size_t{1} << 16;

// The largest group number a piece may be given.
constexpr int32_t PUZZLE_MAX_GROUP = 4096;

struct puzzle_piece {
    char name;                    // one of 1-9, A-Z, a-z; unique in the file
    std::vector<cube_pos> cells;  // 0-based, the smallest x, y and z all 0; connected face to face
    int32_t count;                // identical copies that must be placed
    // Copies beyond `count` that may be placed as well: the number placed is
    // within [count, count + optional_copies]; count + optional_copies >= 1.
    int32_t optional_copies = 0;
    // The group its copies belong to, from 1, or 0 for none: a part of a
    // disassembly whose pieces all share one group needs no taking apart.
    int32_t group = 0;
    // Entries whose shapes are rotations of one another are one kind of
    // piece, their copies interchangeable, unless their kind numbers differ
    // (0 when the file gives none): a BurrTools file's separate entries.
    int32_t kind = 0;
    // The most copies that may be placed in a filling whose mirror image
    // counts as the same solution, or -1 for no such limit: a BurrTools file
    // pairs each copy with a mirror-image copy in the order of its entries,
    // and a copy left without a partner is never mirrored.
    int32_t mirror_copies = -1;
    // The shape's own name where the file gives one longer than `name`.
    std::string title = {};
    // By cell of `cells`, its colour (0 neutral, else 1 .. the puzzle's
    // colours); empty for a piece of neutral cells alone.
    std::vector<uint8_t> colours = {};

    int32_t most_copies() const { return count + optional_copies; }
};

struct puzzle_definition {
    std::string name;                  // shown in the banner and the record
    cube_pos size;                     // the box's bounding cuboid along x, y, z
    std::vector<cube_pos> box_cells;   // 0-based cells inside `size`; every cell of a cuboid box
    bool box_is_shape;                 // the box was drawn as a shape (it may have holes)
    bool mirror;                       // mirror images count as one solution
    std::vector<puzzle_piece> pieces;  // in file order
    // The cells of box_cells that may stay empty (drawn '+'), in box_cells'
    // order; the others must be filled.
    std::vector<cube_pos> optional_cells;
    // At most this many of optional_cells stay empty in a filling, or -1
    // for no limit (a limit of optional_cells.size() or more is none).
    int32_t max_holes = -1;
    // The grid the cells lie on: every position named above is a cell of it
    // (grid/grid_cells.h), and the shapes were moved only by its translations,
    // so a position means what it meant in the puzzle file.
    grid_kind grid = grid_kind::cubes;
    // The designer's words about the puzzle, and the box's own name, kept
    // through a conversion (empty for none).
    std::string comment = {};
    std::string box_title = {};
    // Colour constraints: `colours` colours are defined (0: none, and then
    // any cell may lie anywhere, its colour only telling turns of a shape
    // apart); by cell of box_cells its colour (empty: all neutral); and the
    // pairs (piece colour, box colour) allowed. With colours defined, a
    // piece's cell of colour P may lie on a box cell of colour Q when P or Q
    // is 0 or the pair (P, Q) is allowed.
    int32_t colours = 0;
    std::vector<uint8_t> box_colours = {};
    std::vector<std::pair<int32_t, int32_t>> colour_pairs = {};
};

// Index of cell (x, y, z) of the bounding cuboid: x fastest, then y, then z.
constexpr int32_t puzzle_cell_index(const cube_pos& size, const cube_pos& c) {
    return c.x + size.x * (c.y + size.y * c.z);
}
