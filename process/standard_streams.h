// The standard streams of both programs: the descriptors secured at start
// and standard output checked at the end, with the same answers to the
// same faults (closed, full; a pipe closed by its reader ends either
// program by SIGPIPE, as usual).
#pragma once

#include <cstdio>

// Puts /dev/null on any of the three standard descriptors that is closed,
// so that no file the program opens later can take their numbers: read-only
// on standard output, so that writing to it still fails (EBADF) and is
// reported. Answers whether standard output was open. Called first thing in
// main.
bool secure_standard_descriptors();

// A limit on file size makes a write fail (EFBIG) instead of killing the
// program part-way through a line.
void ignore_file_size_signal();

// Flushes `out`. The errno of a write to it that failed during the run (EIO
// when that reason is no longer known), or 0.
int finish_output(std::FILE* out);

// "PROGRAM: cannot write standard output: REASON" on `err` (EBADF: it is closed).
void report_output_failure(const char* program, int error, std::FILE* err);

// finish_output, reported: the exit status, 0 or EXIT_STANDARD_OUTPUT.
int output_status(const char* program, std::FILE* out, std::FILE* err);
