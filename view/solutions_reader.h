// Reads the solutions file: its run records and the filled cube of every
// "Solution N" picture, with every picture checked before anything is used.
// Each run record is judged on its own, so a record cut short by a killed run
// or a full disk spoils only itself.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/board.h"
#include "model/process.h"

constexpr int32_t PICTURE_LINES = INNER_SIDE;

struct solution_picture {
    int32_t run_number;                            // 1 for the first run record of the file
    int32_t solution_number;                       // N of its "Solution N" line
    int64_t header_line;                           // line number of that "Solution N" line
    board_cells cells;                             // CELL_WALL on the border, a piece number 0-16 inside
    std::array<std::string, PICTURE_LINES> lines;  // the picture as written, y = 5 first
};

// What is wrong and where; line 0 stands for the file as a whole.
struct read_error {
    int64_t line = 0;
    std::string what;
};

struct run_record {
    int64_t banner_line;
    size_t banner_offset;    // where its banner starts in the text
    int32_t first_solution;  // index into solutions_file_view::solutions, when they are kept
    int32_t solution_count;  // whole solutions before any damage
    int32_t intact;          // 1, or 0 with `damage` set at its first fault
    read_error damage;
};

struct solutions_file_view {
    std::vector<run_record> runs;
    std::vector<solution_picture> solutions;
};

constexpr const char* RUN_BANNER_PREFIX = RECORD_BANNER_START;

// Splits the text into run records and checks every solution of each:
// 1 with `runs` filled, a damaged record marked as such; 0 with `error` set
// when the text is not a solutions file at all. No solution is kept.
int32_t scan_run_records(std::string_view text, std::vector<run_record>& runs, read_error& error);

// Walks the solutions of one run record, one at a time.
struct solution_reader {
    std::string_view text;  // the whole file
    size_t next;            // offset of the next line
    int64_t line_number;    // of the last line read
    int32_t split;          // 1: the next line is the rest of a line cut at a banner
    int32_t run_number;
    std::vector<int64_t> header_lines;  // of the solutions read so far
};

// Sets `reader` just after the banner of `run`, the `run_number`-th record of `text`.
void start_run_solutions(std::string_view text, const run_record& run, int32_t run_number,
                         solution_reader& reader);

// 1 with `solution` filled with the next solution of the record; 0 when the
// record has no more, with `error.what` empty at its end or set at a fault.
int32_t next_run_solution(solution_reader& reader, solution_picture& solution, read_error& error);

// Parses a whole solutions file and keeps every solution: 1 with `out`
// filled, 0 with `error` set at the first fault of any record.
int32_t parse_solutions_text(std::string_view text, solutions_file_view& out, read_error& error);

// Called once, before waiting, when a run holds the file to write it.
using wait_notice = void (*)(void* context, const std::string& path);

// Reads the file at `path` whole, under a shared lock, so that a run still
// writing its record is waited for: 1 done, 0 with `error` (line 0) set.
int32_t read_file_text(const std::string& path, std::string& text, read_error& error,
                       wait_notice on_wait = nullptr, void* context = nullptr);

// What becomes of each run record.
constexpr int32_t RECORD_SKIP = 0;    // neither drawn nor reported
constexpr int32_t RECORD_DRAW = 1;    // a page for each of its solutions
constexpr int32_t RECORD_REPORT = 2;  // damaged: one line on standard error

// Decides for every record of `runs`, for the newest record alone or for
// every record when `all_runs` is non-zero: 1 with one entry per record in
// `plan`; 0 with `error` set when nothing may be drawn.
int32_t plan_run_records(const std::vector<run_record>& runs, int32_t all_runs, std::vector<int32_t>& plan,
                         read_error& error);

// "FILE:LINE: what", or "FILE: what" for line 0.
std::string format_read_error(const std::string& path, const read_error& error);

// The report line of a damaged record that is left out: the fault, then
// which run is not drawn.
std::string format_damaged_record(const std::string& path, const run_record& run, int32_t run_number);
