// Isometric drawings of a puzzle's filling, or of part of it, for any box:
// seen from +x, -y, +z after some quarter turns about z, every visible cell
// face filled in its piece's colour and the copies outlined.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "view/drawing/page_layout.h"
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
    bool outline_full = false;  // the full copies outlined, dashed, over whatever hides them
};

// Draws the cells of the copies that `looks` does not hide into `svg`, with
// the top left of the drawing at (0, 0) and `margin` around it: its size.
view_box draw_filling(std::string& svg, const puzzle_header& header, const puzzle_solution& solution,
                      const std::vector<copy_look>& looks, const drawing_request& request, double margin);

// Draws one piece entry on its own, as its record lists its cells.
view_box draw_piece(std::string& svg, const puzzle_entry& entry, int32_t entry_index, double cell,
                    double margin);

// The board cell (0-based) shown at cell `view` of a drawing after `turn`
// quarter turns of a box of size `size`, and the size of the turned box.
cube_pos board_from_view(const cube_pos& size, const cube_pos& view, int32_t turn);
cube_pos turned_size(const cube_pos& size, int32_t turn);
