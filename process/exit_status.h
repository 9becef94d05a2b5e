// The exit statuses of both programs and the stop on a failed consistency
// check.
#pragma once

// Exit statuses. Each failure is also one line on standard error.
constexpr int EXIT_OK = 0;
// The solutions file cannot be opened or written (pellatro), or read and
// drawn (pellatro-view).
constexpr int EXIT_SOLUTIONS_FILE = 1;
// A page of pellatro-view cannot be written.
constexpr int EXIT_PAGE = 1;
// A puzzle file of pellatro cannot be read or is not a good puzzle.
constexpr int EXIT_PUZZLE_FILE = 1;
// Standard output cannot be written.
constexpr int EXIT_STANDARD_OUTPUT = 1;
// Memory cannot be had.
constexpr int EXIT_OUT_OF_MEMORY = 1;
// The command line is not understood.
constexpr int EXIT_USAGE = 2;
// A consistency check of pellatro failed.
constexpr int EXIT_INCONSISTENT = 3;

// Flushes the console and ends the program with EXIT_INCONSISTENT.
[[noreturn]] void stop_program_abnormally();
