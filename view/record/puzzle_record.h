// The record of a puzzle run: its box, its pieces and its solutions, each
// solution checked against the pieces before anything draws it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "geometry/piece_record.h"
#include "process/solutions_record.h"
#include "view/record/grid_cells.h"
#include "view/record/line_source.h"
#include "view/record/read_error.h"

// The banner of a puzzle run's record begins so, then the puzzle's name.
constexpr std::string_view PUZZLE_BANNER = PUZZLE_BANNER_START;

// The largest box: its bounding cuboid holds at most this many cells.
constexpr int32_t BOX_MAX_CELLS = 4096;
// On the grids other than cubes the cuboid of stored positions may be
// larger, since many positions are no cells: at most this many, and at most
// GRID_BOX_MAX_SIDE along any axis; the box still has at most BOX_MAX_CELLS cells.
constexpr int32_t GRID_BOX_MAX_POSITIONS = 262144;
constexpr int32_t GRID_BOX_MAX_SIDE = 1024;

// The character a picture draws a hole of a shaped box with.
constexpr char HOLE_CHAR = '.';
// A cell of the box that may stay empty, and does.
constexpr char EMPTY_CHAR = '+';

struct puzzle_entry {
    char name = '?';
    int32_t copies = 0;           // the most copies
    int32_t fewest_copies = 0;    // the fewest: `copies` unless the record gives a range
    std::vector<cube_pos> cells;  // 0-based, as the record lists them
    // The entry's cells after each of the 24 rotations, moved to the origin,
    // as sorted keys: what any copy of it in a filling must match (on the
    // cube grid; on the others the cells are compared in space).
    std::vector<std::vector<int64_t>> rotations;
};

struct puzzle_header {
    std::string name;
    grid_kind grid = grid_kind::cubes;  // from the record's "Grid" line; cubes without one
    cube_pos size = {0, 0, 0};          // the box's bounding cuboid along x, y, z
    int32_t box_cells = 0;              // cells of the box itself, holes left out
    int32_t optional_cells = 0;         // of those, the cells that may stay empty
    int32_t max_holes = -1;             // at most so many of them stay empty, or -1 for no limit
    int32_t rotations = 0;              // that map the box onto itself
    bool mirror_as_one = false;
    std::vector<puzzle_entry> entries;        // in the record's order
    std::array<int8_t, 128> entry_of_char{};  // entry index + 1 of a name, 0 for none
};

// One copy of a piece in a filling: its entry and its cells, ascending.
struct placed_copy {
    int32_t entry;
    std::vector<int32_t> cells;  // x + X * (y + Y * z), 0-based
};

// What a run with --disassemble found of a solution.
enum class apart_verdict : uint8_t { not_asked, comes_apart, locked, not_analysed };

// One move of a recorded disassembly: copies that go `distance` cells along
// one axis, or out for good.
struct recorded_move {
    std::vector<int32_t> copies;  // indices into puzzle_solution::copies, ascending
    int32_t axis = 0;             // 0 x, 1 y, 2 z; on prisms also 3 u, 4 v
    int32_t sign = 1;             // +1 or -1
    int32_t distance = 0;         // cells (on prisms edges), at least 1; 0 for a removal
    bool removal = false;
    cube_pos step = {1, 0, 0};  // one step along +axis in stored positions (on prisms an edge's length)
};

// The names of the axes in a move's words: x, y, z, and the prisms' u and v.
constexpr std::string_view MOVE_AXIS_NAMES = "xyzuv";

// Where a removal takes `moving` cells (stored positions, each with its
// copy's offset) along `step` times `sign`: the steps that leave a step's
// gap between them and every cell of `still` (1 when there is none).
int32_t steps_beyond(const std::vector<cube_pos>& moving, const std::vector<cube_pos>& still,
                     const cube_pos& step, int32_t sign);

struct puzzle_solution {
    int32_t run_number = 0;
    int32_t solution_number = 0;
    int64_t header_line = 0;
    std::vector<int32_t> copy_at;      // per cell of the bounding cuboid: copy index, or -1 for a hole
    std::vector<placed_copy> copies;   // ascending by first cell
    std::vector<int32_t> empty_cells;  // cells that may stay empty and do, ascending
    std::vector<std::string> lines;    // the picture as written, y = Y first
    apart_verdict apart = apart_verdict::not_asked;
    std::string level;                 // with comes_apart: "1.2"
    std::vector<recorded_move> moves;  // with comes_apart: the disassembly, in the order made
};

bool is_puzzle_banner(std::string_view line);

// The entry named `c`, or -1 when no entry has that name.
int32_t entry_named(const puzzle_header& header, char c);

// The other copies of `solution` that touch copy `copy` face to face, each
// once, ascending.
std::vector<int32_t> touching_copies(const puzzle_header& header, const puzzle_solution& solution,
                                     int32_t copy);

// The cells of the bounding cuboid.
constexpr int32_t cuboid_cells(const cube_pos& size) { return size.x * size.y * size.z; }

// Length of every picture line of a box of this size.
constexpr int32_t puzzle_picture_width(const cube_pos& size) { return size.z * (2 * size.x + 3) - 1; }

// Column (from 0) of the character of cell (x, y, z), 0-based, in its picture line.
constexpr int32_t puzzle_picture_column(const cube_pos& size, int32_t x, int32_t z) {
    return (size.z - 1 - z) * (2 * size.x + 3) + 2 * x + 1;
}

// Reads the box line, the piece lines and the empty line after them, the
// banner (`banner`, its line number in `source`) already read. true, or
// false with `error` set.
bool read_puzzle_header(line_source& source, std::string_view banner, puzzle_header& header,
                        read_error& error);

// Reads and checks the picture and the placements of solution `solution`,
// whose "Solution N" line was read last. `holes` is the box's holes as the
// record's first solution drew them (empty before it), filled by that one.
bool read_puzzle_filling(line_source& source, const puzzle_header& header, std::vector<bool>& holes,
                         puzzle_solution& solution, read_error& error);
