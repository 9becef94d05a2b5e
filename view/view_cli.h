// The command line of pellatro-view and the run it asks for.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

struct view_options {
    std::string output_dir;  // empty: the working directory
    int32_t all_runs = 0;
    std::string input;
};

// What the command line asks for.
constexpr int32_t ARGS_RUN = 0;
constexpr int32_t ARGS_HELP = 1;
constexpr int32_t ARGS_VERSION = 2;
constexpr int32_t ARGS_BAD = 3;  // `error` says why

int32_t parse_view_args(int argc, const char* const* argv, view_options& options, std::string& error);

void print_view_help(std::FILE* out);
void print_view_version(std::FILE* out);

// Reads and checks the whole input, then writes one page per chosen solution
// and names each on `out`; errors go to `err` as one line. The exit status.
int run_viewer(const view_options& options, std::FILE* out, std::FILE* err);

// The whole program: arguments in, exit status out. `output_open` is false
// when standard output was closed at start: a run is then refused before it
// reads or writes anything, as pellatro refuses one.
int view_main(int argc, const char* const* argv, std::FILE* out, std::FILE* err, bool output_open = true);
