// The picture of a filled puzzle box and the list of where each piece lies,
// as a puzzle run prints them on the console and in its record.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "geometry/piece_record.h"

// The one picture of a box's cells, the built-in run's cube and any puzzle's
// box alike: one line per y level, y = Y first; on each line the z layers
// side by side, z = Z first; a layer is " c" for each x from 1 to X, then two
// blanks, and one more blank parts two layers. `cell_char` gives the
// character of each cell of the bounding cuboid (0-based x, y, z).
using picture_cell_char = char (*)(const void* context, const cube_pos& cell);
void print_box_picture(std::FILE* out, const cube_pos& size, picture_cell_char cell_char,
                       const void* context);
// The same picture appended to `out`.
void append_box_picture(std::string& out, const cube_pos& size, picture_cell_char cell_char,
                        const void* context);

// A puzzle's box: `entry_of_cell` names the entry covering each cell of the
// bounding cuboid (x fastest, then y, then z), -1 for a hole, drawn '.',
// -2 for a cell that may stay empty and does, drawn '+';
// `names` holds each entry's name.
void print_puzzle_picture(std::FILE* out, const cube_pos& size, const std::vector<int32_t>& entry_of_cell,
                          const std::vector<char>& names);
void append_puzzle_picture(std::string& out, const cube_pos& size, const std::vector<int32_t>& entry_of_cell,
                           const std::vector<char>& names);

// The room print_placements sorts the cells in, kept from one solution to
// the next.
struct placement_scratch {
    std::vector<int32_t> first_slot;  // per copy: where its cells start in `cells`
    std::vector<int32_t> cells;       // the cells, copy after copy
    std::vector<int32_t> order;       // the copies in order of their first cell
};

// "Placed" and, for every copy, " C:i,j,..." with its cells' indices in
// ascending order, the copies in ascending order of their first cell; then a
// line end. `copy_of_cell` numbers the copies 0, 1, ... over the filling,
// -1 where no copy lies.
void print_placements(std::FILE* out, const std::vector<int32_t>& entry_of_cell,
                      const std::vector<int32_t>& copy_of_cell, const std::vector<char>& names,
                      placement_scratch& scratch);
void append_placements(std::string& out, const std::vector<int32_t>& entry_of_cell,
                       const std::vector<int32_t>& copy_of_cell, const std::vector<char>& names,
                       placement_scratch& scratch);
