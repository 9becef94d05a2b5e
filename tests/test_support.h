// Shared helpers for the tests: a fresh program state and captured output.
#pragma once

#include <array>
#include <cstdio>
#include <functional>
#include <string>

#include "builtin/run_state/run_stats.h"
#include "builtin/run_state/search_state.h"
#include "builtin/search/search_loop.h"
#include "geometry/board.h"

// Everything as at program start: catalogue, counters, time marks, solver
// tables, with the orientation table built and the board initialised.
void reset_program_state();

// Builds the orientation table as start-up does, printing nothing.
void build_orientation_table();

// What `action` writes to standard output.
std::string capture_console(const std::function<void()>& action);

// What `action` writes to a temporary file stream it is given.
std::string capture_stream(const std::function<void(std::FILE*)>& action);

// The example filling as its picture shows it: y = 5 at the top, the z = 5
// block on the left, each line 64 characters with its trailing blanks.
constexpr std::array<const char*, 5> EXAMPLE_LINES{{
    " 9 4 4 7 7    9 4 4 3 3    9 4 4 3 3    9 A A A A    H A A A A  ",
    " 9 4 4 7 7    9 4 4 3 3    9 4 4 3 3    9 G 1 1 1    C C 1 1 1  ",
    " 5 5 5 7 7    5 5 5 3 3    2 2 F 3 3    2 2 1 1 1    C C 1 1 1  ",
    " 5 5 5 7 7    5 5 5 E B    2 2 6 6 B    2 2 6 6 B    C C 6 6 B  ",
    " 8 8 8 8 D    8 8 8 8 B    2 2 6 6 B    2 2 6 6 B    C C 6 6 B  ",
}};

// Writes the example filling into the inner cells of `cells`, each character
// back to its piece number; the wall cells stay as they are.
void write_example_filling(board_cells& cells);

// The 2x2x3 block lying along x, anchored at the origin, in its stored
// nearest-first order: the first orientation of every block.
constexpr std::array<cube_pos, 12> BLOCK_ALONG_X = {{
    {0, 0, 0},
    {1, 0, 0},
    {0, 1, 0},
    {0, 0, 1},
    {1, 1, 0},
    {1, 0, 1},
    {0, 1, 1},
    {1, 1, 1},
    {2, 0, 0},
    {2, 1, 0},
    {2, 0, 1},
    {2, 1, 1},
}};

// A fixed clock for the tests: run_clock() returns `reading` until changed.
void set_fixed_clock(int reading);

// The text with every clock figure (run times, the time to the last
// solution, rates) replaced by #: only those may differ between two runs.
std::string without_timings(const std::string& text);

// What a search leaves: its console output and file record, and the state
// of the counters and tables at its end.
struct search_outcome {
    std::string console;
    std::string file;
    run_stats_t stats;
    std::array<int32_t, DEPTH_COUNT> order;
    std::array<int32_t, DEPTH_COUNT> choices;
    std::array<cube_pos, DEPTH_COUNT> anchors;
    cube_pos cursor;
    board_cells final_board;
    board_cells first_solution;
};

// Runs `search` from a fresh program state with the program's events and a
// temporary solutions file, and returns what it leaves.
search_outcome run_with(const std::function<void(const search_events&)>& search);

// Expects every part of `actual` to equal `expected`'s, the clock figures of
// the console and the file aside.
void expect_same_outcome(const search_outcome& actual, const search_outcome& expected);
