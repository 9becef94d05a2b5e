// The five-line picture of a board and the report printed for a new solution.
#pragma once

#include <cstdint>
#include <cstdio>

// A cell code c (-2 to 16) is drawn as picture_charset[c + 2]: blanks for
// empty and wall cells, 1-9 and A-H for the piece numbers 0-16.
constexpr char picture_charset[] = "  123456789ABCDEFGHIJK";
constexpr int32_t PICTURE_CHARSET_OFFSET = 2;
static_assert(sizeof(picture_charset) == 23, "22 characters and the terminator");

constexpr char picture_char(int32_t cell_code) { return picture_charset[cell_code + PICTURE_CHARSET_OFFSET]; }

// Each picture line: five z blocks of six two-character cells, four blanks between.
constexpr int32_t PICTURE_LINE_LENGTH = 64;

// Sets last_solution_ms, then draws the board (y = 5 at the top, z = 5 on the
// left), headed by "Solution N" when `header` is non-zero; flushes `out`.
void print_solution_picture(std::FILE* out = nullptr, int32_t header = 0);

// The picture without header, the piece order and orientations, the counters,
// the run time and the interval rate.
void print_solution_report(std::FILE* out = nullptr);
