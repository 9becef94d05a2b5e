// The solutions file: one record appended per run, never read.
#pragma once

#include <sys/types.h>

#include <cstdio>
#include <string_view>

#include "parts/part_checksum.h"
#include "process/solutions_record.h"

struct solutions_file_t {
    std::FILE* stream = nullptr;
    int first_error = 0;                // errno of the first failed write or flush, 0 if none
    off_t record_start = -1;            // the size of a regular file before this run's record; -1 otherwise
    checksum_state* content = nullptr;  // where set, write_record adds to it all it writes
};

// Opens the file at `path` for appending only, created when absent, and
// takes the run's lock on it when it is a regular file (a FIFO or a device
// is written without one), starting the record on a line of its own;
// false with errno set on failure, with the file closed again. A file this
// run creates is locked before it appears under its name, so that a viewer
// finds either no file or one it must wait for. A FIFO waits here for its
// reader, as any writer does.
bool open_solutions_file(solutions_file_t& file, const char* path = SOLUTIONS_FILE_NAME);

// Opens the file at `path` as open_solutions_file does, then empties it: a
// part file holds the record of its last run only.
bool open_part_file(solutions_file_t& file, const char* path);

// Flushes the file, remembering the first failure.
void flush_solutions_file(solutions_file_t& file);

// Flushes and closes the file; the errno of the first failure of the run, or 0.
int close_solutions_file(solutions_file_t& file);

// Takes back the part of the record written so far, where the file is a
// regular one, and closes the file: for a run that cannot go on, so that its
// record is whole or absent.
void discard_solutions_record(solutions_file_t& file);

// The one way text goes into the record: `text` written to the file, the
// first failure kept for the end of the run; with `on_console` the same
// goes to the console first.
void write_record(solutions_file_t& file, std::string_view text, bool on_console = false);

// write_record of the formatted text, on the console as well.
[[gnu::format(printf, 2, 3)]] void print_to_both(solutions_file_t& file, const char* format, ...);
