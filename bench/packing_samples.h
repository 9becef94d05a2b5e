// Puzzles built in code for the general packing search's tests and its
// benchmark: the well-known ones with published counts, and small helpers
// to make more.
#pragma once

#include <string>
#include <vector>

#include "geometry/puzzle.h"

// Cells drawn as text: '#' a cell, '.' a hole; each line a row along x,
// successive lines along y, an empty line starts the next layer along z.
std::vector<cube_pos> drawn_cells(const std::string& drawing);

std::vector<cube_pos> cuboid_cells(int32_t x, int32_t y, int32_t z);

// A puzzle in a cuboid box, or in a drawn one ('+' a cell that may stay empty).
puzzle_definition cuboid_puzzle(const std::string& name, int32_t x, int32_t y, int32_t z, bool mirror);
puzzle_definition shaped_puzzle(const std::string& name, const std::string& box, bool mirror);

void add_piece(puzzle_definition& puzzle, char name, const std::vector<cube_pos>& cells, int32_t count);
// A piece of fewest to most copies.
void add_ranged_piece(puzzle_definition& puzzle, char name, const std::vector<cube_pos>& cells,
                      int32_t fewest, int32_t most);

puzzle_definition soma_cube(bool mirror);
puzzle_definition slothouber_graatsma();
// The twelve pentominoes in an x by y by z box (one layer unless z is given).
puzzle_definition pentominoes(int32_t x, int32_t y, int32_t z = 1);
// The program's own puzzle: six 2x2x3, six 2x1x4, five 1x1x1 in 5x5x5.
puzzle_definition built_in_puzzle();
// Thirteen 1x2x4, one 2x2x2, one 1x2x2 and three 1x1x3 in 5x5x5.
puzzle_definition conway_puzzle();
