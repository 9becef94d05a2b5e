// The solutions file: one record appended per run, never read.
#pragma once

#include <cstdio>

#include "model/process.h"

struct solutions_file_t {
    std::FILE* stream = nullptr;
    int first_error = 0;  // errno of the first failed write or flush, 0 if none
};

// Opens the file for appending (created when absent) and takes the run's lock
// on it, starting the record on a line of its own; false with errno set on
// failure, with the file closed again.
bool open_solutions_file(solutions_file_t& file, const char* name = SOLUTIONS_FILE_NAME);

// Flushes the file, remembering the first failure.
void flush_solutions_file(solutions_file_t& file);

// Flushes and closes the file; the errno of the first failure of the run, or 0.
int close_solutions_file(solutions_file_t& file);

// Writes one line to the console, then the same to the file.
[[gnu::format(printf, 2, 3)]] void print_to_both(solutions_file_t& file, const char* format, ...);
