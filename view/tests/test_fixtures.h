// Solutions-file texts for the viewer's tests, built from a real run record.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

using picture_lines = std::array<std::string, 5>;

// The filling of the example picture, lines y = 5 first.
picture_lines example_picture();

// Lines of the run record in tests/data/one-run.txt before its "Solution 1" line.
constexpr int32_t PRELUDE_LINES = 39;

// One run record as pellatro writes it, with these pictures as Solution 1, 2, ...
std::string run_text(const std::vector<picture_lines>& pictures);

// Line number of the header of solution k (from 1) in a run record starting at `first_line`.
constexpr int32_t header_line_of(int32_t first_line, int32_t k) {
    return first_line + PRELUDE_LINES + 6 * (k - 1);
}

// Lines in a run record with `solutions` pictures.
int32_t run_line_count(int32_t solutions);

// The picture with the character of cell (x, y, z) replaced.
picture_lines with_cell(picture_lines lines, int32_t x, int32_t y, int32_t z, char c);

// The picture with two piece characters exchanged everywhere: another valid filling.
picture_lines with_pieces_swapped(picture_lines lines, char a, char b);

// The column (from 0) of the character of cell (x, y, z) in a picture line.
constexpr int32_t cell_column(int32_t x, int32_t z) { return 13 * (5 - z) + 2 * x - 1; }

std::string read_test_file(const std::string& name);
std::string test_data_path(const std::string& name);

// The prelude alone: a run record cut off before its first solution.
std::string run_prelude_text();
