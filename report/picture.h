// The five-line picture of a board and the report printed for a new solution.
#pragma once

#include <cstdint>
#include <cstdio>

#include "model/picture_charset.h"

// Draws the board (y = 5 at the top, z = 5 on the left), headed by
// "Solution N" when `header` is non-zero; flushes `out`. Reads no clock.
void print_solution_picture(std::FILE* out = nullptr, int32_t header = 0);

// The picture without header, the piece order and orientations, the counters,
// the run time and the interval rate.
void print_solution_report(std::FILE* out = nullptr);
