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

#include "geometry/board.h"
#include "process/solutions_record.h"
#include "view/record/builtin/solution_picture.h"
#include "view/record/line_source.h"
#include "view/record/puzzle_record.h"

// The records a file may hold: the built-in run's, and a puzzle run's,
// whose banner goes on with "puzzle " and the puzzle's name.
enum class record_kind : uint8_t { built_in, puzzle };

struct run_record {
    int64_t banner_line = 0;
    uint64_t banner_offset = 0;  // where its banner starts in the input
    int32_t first_solution = 0;  // index into solutions_file_view::solutions, when they are kept
    int32_t solution_count = 0;  // whole solutions before any damage
    bool intact = true;          // else `damage` is set at its first fault
    bool finished = false;       // it ends with the run's summary: the run was not cut short
    read_error damage;
    // Damaged only in that it ends in the fault, within a solution (a run
    // killed while writing one): what comes before the fault is good.
    bool cut_short = false;
    record_kind kind = record_kind::built_in;
    puzzle_header puzzle;  // the box and pieces of a puzzle run's record
};

struct solutions_file_view {
    std::vector<run_record> runs;
    std::vector<solution_picture> solutions;        // of the built-in run's records
    std::vector<puzzle_solution> puzzle_solutions;  // of puzzle runs' records
};

constexpr std::string_view RUN_BANNER_PREFIX = RECORD_BANNER_START;

// Splits the input into run records and checks every solution of each:
// true with `runs` filled, a damaged record marked as such; false with
// `error` set when the input is not a solutions file at all, or cannot be
// read. No solution is kept: the input is read once, front to back.
bool scan_run_records(line_source& source, std::vector<run_record>& runs, read_error& error);
bool scan_run_records(std::string_view text, std::vector<run_record>& runs, read_error& error);

// Walks the solutions of one run record, one at a time.
struct solution_reader {
    line_source lines;
    int32_t run_number = 0;
    std::vector<int64_t> header_lines;  // of the solutions read so far
    std::vector<bool> holes;            // of a puzzle's box, as its first solution drew them
    bool finished = false;              // the run's summary has been read
};

// Sets `reader` just after the banner of `run`, the `run_number`-th record of
// `input`, reading no further than `stop_offset`.
void start_run_solutions(const byte_input& input, uint64_t stop_offset, const run_record& run,
                         int32_t run_number, solution_reader& reader);
void start_run_solutions(std::string_view text, const run_record& run, int32_t run_number,
                         solution_reader& reader);

// true with `solution` filled with the next solution of a built-in run's
// record; false when the record has no more, with `error.what` empty at its
// end or set at a fault.
bool next_run_solution(solution_reader& reader, solution_picture& solution, read_error& error);

// The same for a puzzle run's record, whose header `run.puzzle` has been read.
bool next_puzzle_solution(solution_reader& reader, const puzzle_header& header, puzzle_solution& solution,
                          read_error& error);

// Parses a whole solutions text and keeps every solution: true with `out`
// filled, false with `error` set at the first fault of any record.
bool parse_solutions_text(std::string_view text, solutions_file_view& out, read_error& error);

// Called once, before waiting, when a run holds the file to write it.
using wait_notice = void (*)(void* context, const std::string& path);

// The solutions file opened for reading under a shared lock, so that a run
// still writing its record is waited for. A file that cannot be read twice
// (a pipe, a terminal) is copied aside as it is read, into `spool_fd`.
struct opened_input {
    int fd = -1;
    int spool_fd = -1;
    bool regular = false;
};

// true with `input` open; false with `error` (line 0) set.
bool open_solutions_file(const std::string& path, opened_input& input, read_error& error,
                         wait_notice on_wait = nullptr, void* context = nullptr);

// Lets go of the lock and closes what open_solutions_file opened.
void close_solutions_file(opened_input& input);

// Reads the file at `path` whole, as the viewer reads it: true done, false
// with `error` (line 0) set. For tests of small files.
bool read_file_text(const std::string& path, std::string& text, read_error& error);

// What becomes of each run record.
enum class record_action : uint8_t {
    skip,    // neither drawn nor reported
    draw,    // a page for each of its chosen solutions
    report,  // damaged: one line on standard error
};

// Decides for every record of `runs`, for the newest record alone or for
// every record when `all_runs` is set: true with one entry per record in
// `plan`; false with `error` set when nothing may be drawn. A record cut
// short in a solution is drawn up to that solution. With `pieces_only`, only
// the newest record's pieces are wanted: it may have no solution.
bool plan_run_records(const std::vector<run_record>& runs, bool all_runs, std::vector<record_action>& plan,
                      read_error& error, bool pieces_only = false);

// "FILE:LINE: what", or "FILE: what" for line 0.
std::string format_read_error(const std::string& path, const read_error& error);

// The report line of a damaged record that is left out: the fault, then
// which run is not drawn.
std::string format_damaged_record(const std::string& path, const run_record& run, int32_t run_number);

// The line said of a record cut short that is drawn: the fault, then how far
// the record is drawn.
std::string format_cut_record(const std::string& path, const run_record& run, int32_t run_number);
