// The check that a parsed picture is a real filling: every piece once, its
// cells forming exactly the box of its shape.
#pragma once

#include <cstdint>

#include "view/record/builtin/solution_picture.h"
#include "view/record/read_error.h"

// true when every piece 0-16 covers a whole box of its shape, in any
// orientation; false with `error` set for the first piece that does not fit.
// Boxes that fill the cube can always be built up from the bottom one by one
// (of the pieces left, one whose bottom layer is lowest may always come next),
// so a filling that passes has an order of steps.
bool check_piece_boxes(const solution_picture& solution, read_error& error);
