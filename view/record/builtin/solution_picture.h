// One solution of a built-in run's record: its "Solution N" picture as the
// file has it and the filled cube read from it.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "geometry/board.h"

constexpr int32_t PICTURE_LINES = INNER_SIDE;

struct solution_picture {
    int32_t run_number;                            // 1 for the first run record of the file
    int32_t solution_number;                       // N of its "Solution N" line
    int64_t header_line;                           // line number of that "Solution N" line
    board_cells cells;                             // CELL_WALL on the border, a piece number 0-16 inside
    std::array<std::string, PICTURE_LINES> lines;  // the picture as written, y = 5 first
};
