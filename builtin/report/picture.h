// The five-line picture of a board and the report printed for a new solution.
#pragma once

#include <cstdint>
#include <cstdio>

#include "geometry/picture_charset.h"

// What goes above a picture.
enum class picture_header {
    none,
    solution_line,  // "Solution N", N the solutions counter
};

// Draws the board (y = 5 at the top, z = 5 on the left) under `header`;
// flushes `out`. Reads no clock.
void print_solution_picture(std::FILE* out = nullptr, picture_header header = picture_header::none);

// The picture without header, the piece order and orientations, the counters,
// the run time and the interval rate.
void print_solution_report(std::FILE* out = nullptr);
