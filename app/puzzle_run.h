// A puzzle run: the puzzle file read and checked, the general packing
// search, its console output, its progress line and its record in the
// solutions file.
#pragma once

#include <cstdint>
#include <string>

// What a puzzle run is asked to do.
struct puzzle_run_request {
    const char* puzzle_path;     // the puzzle file
    const char* solutions_path;  // the solutions file the record is appended to
    int32_t jobs;                // threads of the search
    bool quiet;                  // the console shows the summary only
    const char* problem;         // a BurrTools file's problem, nullptr for the first
    const char* convert_path;    // nullptr, or where to write the puzzle instead of searching
    // A part of the search split into `parts` (0: the whole search); its
    // record replaces what the file at `solutions_path` held.
    int32_t part = 0;
    int32_t parts = 0;
    bool disassemble = false;              // each solution analysed: does it come apart, at what level
    bool apart_only = false;               // with disassemble: the solutions that do not come apart left out
    int32_t disassembly_memory_mib = 512;  // with disassemble: the memory each analysis may use
};

// The whole run; returns the exit status. A bad puzzle file is one line on
// standard error and status 1, before the solutions file is opened. With
// `convert_path` the puzzle is written there and nothing else is done.
int run_puzzle_program(const puzzle_run_request& request);

// The lines a puzzle run writes that the merge of its parts writes as well:
// the console's line for a piece that fits nowhere, and the summary.
std::string no_fit_line(char name);
std::string summary_lines(int64_t solutions, int64_t fillings, int64_t nodes, const char* run_time);
