// Reads the solutions file: its run records and the filled cube of every
// "Solution N" picture, with every picture checked before anything is used.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "search/board.h"

constexpr int32_t PICTURE_LINES = INNER_SIDE;

struct solution_picture {
    int32_t run_number;                            // 1 for the first run record of the file
    int32_t solution_number;                       // N of its "Solution N" line
    int32_t header_line;                           // line number of that "Solution N" line
    board_cells cells;                             // CELL_WALL on the border, a piece number 0-16 inside
    std::array<std::string, PICTURE_LINES> lines;  // the picture as written, y = 5 first
};

struct run_record {
    int32_t banner_line;
    int32_t first_solution;  // index into solutions_file_view::solutions
    int32_t solution_count;
};

struct solutions_file_view {
    std::vector<run_record> runs;
    std::vector<solution_picture> solutions;
};

// What is wrong and where; line 0 stands for the file as a whole.
struct read_error {
    int32_t line = 0;
    std::string what;
};

constexpr const char* RUN_BANNER_PREFIX = "Pellatro Solver, ";

// Parses a whole solutions file: 1 with `out` filled, 0 with `error` set at
// the first fault found (`out` is then incomplete and must not be used).
int32_t parse_solutions_text(std::string_view text, solutions_file_view& out, read_error& error);

// Reads the file at `path` whole: 1 done, 0 with `error` (line 0) set.
int32_t read_file_text(const std::string& path, std::string& text, read_error& error);

// The solutions to draw: those of the newest run record, or of every run
// record when `all_runs` is non-zero. 0 with `error` set when there is none.
int32_t select_solutions(const solutions_file_view& file, int32_t all_runs,
                         std::vector<const solution_picture*>& chosen, read_error& error);

// "FILE:LINE: what", or "FILE: what" for line 0.
std::string format_read_error(const std::string& path, const read_error& error);
