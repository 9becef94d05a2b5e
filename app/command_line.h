// The command line. With no arguments the program runs its search; with
// --puzzle FILE it solves the puzzle of that file, or with --part K/N one part
// of its search; --merge PART-FILE... merges the parts; --help and --version print
// on the console and end; anything else is a usage error.
#pragma once

#include <cstdint>
#include <vector>

#include "disassembly/assembly.h"
#include "process/solutions_record.h"

// What the command line asks for.
enum class command_action { run, help, version, usage_error };

// The most memory --disassembly-memory may give, in MiB (1 TiB).
constexpr int32_t MAX_DISASSEMBLY_MEMORY_MIB = 1 << 20;

// The settings read from the command line; settings for later options join
// the action here.
struct command_line_t {
    command_action action = command_action::run;
    int32_t jobs = 1;                                  // threads of the search, 1 to MAX_JOBS
    bool jobs_given = false;                           // --jobs was given
    const char* puzzle_path = nullptr;                 // --puzzle FILE: a puzzle run, else the built-in one
    const char* solutions_path = SOLUTIONS_FILE_NAME;  // --solutions FILE
    bool solutions_given = false;                      // --solutions was given
    bool quiet = false;                                // --quiet: a puzzle run's summary only
    bool disassemble = false;                          // --disassemble: does each solution come apart
    bool apart_only = false;                           // --apart-only: only those that come apart
    int32_t disassembly_memory_mib =
        static_cast<int32_t>(DISASSEMBLY_DEFAULT_MEMORY_MIB);  // --disassembly-memory
    bool disassembly_memory_given = false;
    const char* problem = nullptr;       // --problem N: a BurrTools file's problem (number or name)
    const char* convert_path = nullptr;  // --convert OUT: write the puzzle there, search nothing
    int32_t part = 0;                    // --part K/N: part K of N, or 0 for the whole search
    int32_t parts = 0;
    bool merge = false;  // --merge PART-FILE...
    std::vector<const char*> part_files;
};

// Reads K/N of --part K/N: 1 <= K <= N <= MAX_PARTS, digits only. False,
// `part` and `parts` unchanged, for anything else.
bool read_part(const char* text, int32_t& part, int32_t& parts);

// Reads N of --jobs N: a decimal number from 1 to MAX_JOBS, digits only.
// False, `jobs` unchanged, for anything else.
bool read_jobs(const char* text, int32_t& jobs);

// Reads the options with getopt_long. Any argument that is not an option the
// program knows, anywhere on the line, is a usage error: one line on standard
// error, and the action command_action::usage_error. --help goes before --version.
command_line_t parse_command_line(int argc, char** argv);

// The usage text, on the console.
void print_usage();

// "pellatro <version>", on the console.
void print_version();
