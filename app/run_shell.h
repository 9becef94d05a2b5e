// What every run of pellatro that appends a record does around its search:
// the record's file opened, or one line saying why not; the record taken
// back when memory runs out; and the end, standard output and the file
// closed with each failure one line on standard error, and the exit status.
#pragma once

#include "app/solutions_file.h"

// The name that starts every line of the program on standard error.
constexpr const char* PROGRAM_NAME = "pellatro";

// How a run opens its record's file: open_solutions_file or open_part_file.
using record_opener = bool (*)(solutions_file_t& file, const char* path);

// Opens the file at `path` with `open`; false, after the line "pellatro:
// cannot open NAME: REASON", when it cannot.
bool open_record_file(solutions_file_t& file, const char* path, record_opener open = open_solutions_file);

// Whether the files at `a` and `b` are one (one device and inode, through
// links of either kind); false when either cannot be found.
bool same_file(const char* a, const char* b);

// Whether the record's file at `record_path` is the file at `input` (one
// device and inode, through links of either kind), after the line "pellatro:
// cannot append the record to NAME: it is WHAT" when it is: appending would
// spoil the input.
bool record_is_input(const char* record_path, const char* input, const char* what);

// The one line for memory that cannot be had.
void report_out_of_memory();

// For a run that cannot go on for want of memory: its record taken back,
// the console flushed, the line said. Returns EXIT_OUT_OF_MEMORY.
int end_run_out_of_memory(solutions_file_t& file);

// The end of a run whose record is written: standard output flushed, the
// file at `path` closed, each failure reported on one line. The exit
// status: EXIT_OK, or EXIT_SOLUTIONS_FILE, or EXIT_STANDARD_OUTPUT.
int finish_run(solutions_file_t& file, const char* path);
