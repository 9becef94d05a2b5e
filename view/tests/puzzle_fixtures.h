// Records of puzzle runs for the viewer's tests, written from a filling
// drawn as text: each layer a block of rows, each character a copy of a
// piece (a letter of its own per copy) or '.' for a hole of the box.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "geometry/piece_record.h"

struct fixture_copy {
    char copy;   // as the layers draw it
    char piece;  // the name of its piece in the record
};

struct fixture_filling {
    std::string name;                  // of the puzzle
    cube_pos size;                     // x, y, z
    std::vector<std::string> layers;   // z = 0 first; each Y rows of X characters, y = Y - 1 first
    std::vector<fixture_copy> copies;  // pieces in the order of their first copy here
};

// A flat 4x3x1 box: two T tetrominoes and an L.
fixture_filling flat_filling();
// A 4x4x4 cube of sixteen rods, in two crossing layers of eight, one rod halved.
fixture_filling cube_filling();
// A 3x3x2 box with a hole in the middle of its top layer.
fixture_filling shaped_filling();
// A 2x2x2 cube of two tetracubes that hook into one another: after either,
// the other cannot come down from above.
fixture_filling interlocked_filling();
// A 3x1x3 box with two holes on its right: its domino hangs over one of them,
// under the arm of its L, so nothing can rest wholly; lowering the L before
// the domino (as its lower cells suggest) would shut the domino out.
fixture_filling overhang_filling();
// A 3x3x3 cube: one piece of 26 cells around a unit cube at its centre, which
// no straight move takes in or out.
fixture_filling cage_filling();

// The cells (0-based, x + X (y + Y z)) of copy `copy` in `f`.
std::vector<int32_t> fixture_cells(const fixture_filling& f, char copy);

// The record a puzzle run writes: banner, box line, piece lines, an empty
// line, then `fillings` as Solution 1, 2, ... (all of one box and one set of
// pieces, the first naming the pieces' shapes), and the summary unless
// `summary` is false.
std::string puzzle_record(const std::vector<fixture_filling>& fillings, bool summary = true);

// The picture lines and the "Placed" line of one filling, as a record has them.
std::vector<std::string> puzzle_solution_lines(const fixture_filling& f);
