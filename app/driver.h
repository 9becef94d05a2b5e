// The program: start-up listing, the backtracking search, the summary.
#pragma once

#include <cstdint>

#include "app/solutions_file.h"
#include "builtin/search/search_loop.h"
#include "process/solutions_record.h"

// Start-up: banner, piece list, orientation table, board, cursor, search
// start time; on the console and in the file.
void start_up(solutions_file_t& file);

// A full board: a new solution is reported on the console and appended to
// the file, and its time noted as the last solution's; a duplicate is
// counted and announced on the console.
void announce_full_board(solutions_file_t& file);

// The search's events as the program handles them: the progress report on
// the console at a checkpoint, announce_full_board for a full board.
search_events program_events(solutions_file_t& file);

// The summary on the console and in the file.
void print_summary(solutions_file_t& file);

// The whole run, its record appended to `solutions_path`, the search on
// `jobs` threads (1: this one alone); returns the exit status. A run that
// cannot get its memory says "out of memory" and leaves no record.
int run_program(int32_t jobs = 1, const char* solutions_path = SOLUTIONS_FILE_NAME);
