// The check that a parsed picture is a real filling: every piece once, its
// cells forming exactly the box of its shape, and an order to build it in.
#pragma once

#include <cstdint>

#include "view/solutions_reader.h"

// true when every piece 0-16 covers a whole box of its shape, in any
// orientation, and the pieces can be built up from the bottom one by one;
// false with `error` set for the first piece that does not fit.
bool check_piece_boxes(const solution_picture& solution, read_error& error);
