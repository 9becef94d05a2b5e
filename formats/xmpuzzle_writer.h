// Writing a puzzle as a BurrTools file (.xmpuzzle).
#pragma once

#include <string>

#include "geometry/puzzle.h"

// The puzzle as a BurrTools file, gzip-compressed: shape 0 the box, the
// pieces after it in order, one problem. Empty, with the reason in `why`,
// for a puzzle the format cannot say the same of (mirror images counted
// apart where they could count as one).
std::string xmpuzzle_text(const puzzle_definition& puzzle, std::string& why);
