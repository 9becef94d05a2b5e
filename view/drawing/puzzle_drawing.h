// Isometric drawings of a puzzle's filling, or of part of it, for any box:
// seen from +x, -y, +z after some quarter turns about z, every visible cell
// face filled in its piece's colour and the copies outlined.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "view/drawing/page_layout.h"
#include "view/drawing/piece_colours.h"
#include "view/record/puzzle_record.h"

// How a copy of a piece is drawn.
enum class copy_look : uint8_t { hidden, faded, full };

struct drawing_request {
    const char* view = "box";   // the data-view of its faces
    int32_t turn = 0;           // quarter turns about z, counter-clockwise seen from above
    double cell = 20.0;         // edge of a cell, in the drawing's units
    double font = 0.0;          // size of the piece names on the faces; 0 for none
    int32_t only_z = -1;        // draw this layer alone (0-based), or -1 for all
    bool faces_marked = true;   // each face a group that says which cell and piece it shows
    int32_t colour_entry = -1;  // every copy in this entry's colour, or -1: each in its own entry's
    int32_t kinds = 1;          // the puzzle's piece entries, for `colour_entry`'s colour
    bool outline_full = false;  // the full copies outlined, dashed, over whatever hides them
    bool box_frame = false;     // the box's edges drawn under the cells
    // With turn 0: cells of the bounding cuboid (0-based indices) whose
    // outline is drawn dashed over everything, where moving pieces stood,
    // and an arrow from `arrow_from` to `arrow_to` (points of the cuboid,
    // a cell filling [x, x + 1] along x) when `arrow` is set.
    const std::vector<int32_t>* ghost = nullptr;
    bool arrow = false;
    std::array<double, 3> arrow_from{};
    std::array<double, 3> arrow_to{};
};

// Draws the cells of the copies that `looks` does not hide into `svg`, with
// the top left of the drawing at (0, 0) and `margin` around it: its size.
view_box draw_filling(std::string& svg, const puzzle_header& header, const puzzle_solution& solution,
                      const std::vector<copy_look>& looks, const drawing_request& request, double margin);

// A box one layer high seen from straight above, x to the right and y up
// the page: every cell a square in its copy's colour, with its piece's name
// on the full copies when `request.font` is set, and the copies outlined.
view_box draw_map(std::string& svg, const puzzle_header& header, const puzzle_solution& solution,
                  const std::vector<copy_look>& looks, const drawing_request& request, double margin);

// The colour of every copy of a filling: its piece's colour, in a shade that
// no touching copy of the same piece has (while COPY_SHADES last).
std::vector<rgb_colour> copy_colours(const puzzle_header& header, const puzzle_solution& solution);

// One piece's cells drawn alone: a one-entry puzzle on `grid` whose box is
// the cells' bounding cuboid, the filling where its one copy covers them,
// and the request of a legend drawing in entry `entry_index`'s colour.
struct piece_alone {
    puzzle_header header;
    puzzle_solution filling;
    drawing_request request;
};
piece_alone piece_alone_in_its_box(grid_kind grid, const std::vector<cube_pos>& cells, char name,
                                   int32_t entry_index, int32_t kinds, double cell);

// Draws one piece entry of a puzzle of `kinds` entries on its own, as its
// record lists its cells, twice side by side: seen from the front right
// above, as every drawing is, and from the opposite corner (back left,
// below), so that no cell stays hidden in both, its cells on `grid`.
view_box draw_piece(std::string& svg, const puzzle_entry& entry, int32_t entry_index, int32_t kinds,
                    double cell, double margin, grid_kind grid = grid_kind::cubes);

// The board cell (0-based) shown at cell `view` of a drawing after `turn`
// quarter turns of a box of size `size`, and the size of the turned box.
cube_pos board_from_view(const cube_pos& size, const cube_pos& view, int32_t turn);
cube_pos turned_size(const cube_pos& size, int32_t turn);
