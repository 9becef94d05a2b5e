// The standard descriptors and the console's end of run.
#pragma once

// Exit status when the console cannot be written, as for the solutions file.
constexpr int EXIT_STANDARD_OUTPUT = 1;

// Puts standard input and standard error on /dev/null when they are closed,
// so that no file the program opens later can take their numbers; answers
// whether standard output is open. Called first thing in main.
bool secure_standard_descriptors();

// A limit on file size makes a write fail (EFBIG) instead of killing the run
// part-way through a line.
void ignore_file_size_signal();

// Flushes the console. The errno of a write to it that failed during the run
// (EIO when that reason is no longer known), or 0.
int finish_standard_output();

// The one line for a console that cannot be written (EBADF: it is closed).
void report_standard_output_failure(int error);

// finish_standard_output, reported: its exit status, 0 or EXIT_STANDARD_OUTPUT.
int standard_output_status();
