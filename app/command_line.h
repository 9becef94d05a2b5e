// The command line. With no arguments the program runs its search; with
// --puzzle FILE it solves the puzzle of that file; --help and --version print
// on the console and end; anything else is a usage error.
#pragma once

#include <cstdint>

#include "model/process.h"

// Exit status of a usage error.
constexpr int EXIT_USAGE = 2;

// What the command line asks for.
constexpr int32_t COMMAND_RUN = 0;
constexpr int32_t COMMAND_HELP = 1;
constexpr int32_t COMMAND_VERSION = 2;
constexpr int32_t COMMAND_USAGE_ERROR = 3;

// The settings read from the command line; settings for later options join
// the action here.
struct command_line_t {
    int32_t action = COMMAND_RUN;
    int32_t jobs = 1;                                  // threads of the search, 1 to MAX_JOBS
    const char* puzzle_path = nullptr;                 // --puzzle FILE: a puzzle run, else the built-in one
    const char* solutions_path = SOLUTIONS_FILE_NAME;  // --solutions FILE
    bool quiet = false;                                // --quiet: a puzzle run's summary only
};

// Reads N of --jobs N: a decimal number from 1 to MAX_JOBS, digits only.
// False, `jobs` unchanged, for anything else.
bool read_jobs(const char* text, int32_t& jobs);

// Reads the options with getopt_long. Any argument that is not an option the
// program knows, anywhere on the line, is a usage error: one line on standard
// error, and the action COMMAND_USAGE_ERROR. --help goes before --version.
command_line_t parse_command_line(int argc, char** argv);

// The usage text, on the console.
void print_usage();

// "pellatro <version>", on the console.
void print_version();
