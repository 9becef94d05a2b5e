// The checks both puzzle readers make of what they read.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "geometry/puzzle.h"

// One line of printable characters: no control character of ASCII or of
// Unicode's C1 block (which UTF-8 writes as 0xC2 0x80-0x9F).
bool printable_line(std::string_view name);
// A piece's name: one of 1-9, A-Z, a-z.
bool piece_name_character(char c);
// Whether every cell (inside the cuboid `size`) can be reached from the
// first through shared faces.
bool connected_face_to_face(const std::vector<cube_pos>& cells, const cube_pos& size);
// Whether some number of copies within the pieces' ranges can match the
// box: the fewest cells they take no more than the box's cells, the most no
// fewer than the cells that must be filled. Otherwise the fault is in `what`.
bool pieces_match_box(const puzzle_definition& puzzle, std::string& what);
