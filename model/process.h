// What both programs share with the world outside: the name of the
// solutions file, the banner that starts each of its records, the exit
// statuses and the stop on a failed consistency check.
#pragma once

#include <string_view>

constexpr const char* SOLUTIONS_FILE_NAME = "PellatroSolutions.txt";

// Every record of the solutions file starts with the banner line; a reader
// knows a record by its start.
constexpr const char* RECORD_BANNER_START = "Pellatro Solver, ";
constexpr const char* RECORD_BANNER = "Pellatro Solver, exhaustive 5x5x5 packing search\n\n";
static_assert(std::string_view(RECORD_BANNER).starts_with(RECORD_BANNER_START));

// What both programs print after their name and version under --version, as
// GNU programs do, and the end of their --help: where bugs go.
constexpr const char* VERSION_NOTICE =
    "Copyright (C) 2026-2027 the pellatro authors.\n"
    "License MIT: <https://opensource.org/licenses/MIT>.\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";
constexpr const char* BUG_REPORT_LINES =
    "Report bugs to: <https://example.org/pellatro/issues>\n"
    "pellatro home page: <https://example.org/pellatro>\n";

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
