// The command line of pellatro-view and the run it asks for.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// Solutions `first` to `last` of a record, both counted.
struct solution_range {
    int32_t first;
    int32_t last;
};

struct view_options {
    std::string output_dir;  // empty: the working directory
    bool all_runs = false;
    std::string input;
    std::vector<solution_range> solutions;  // empty: the default choice of pages
    bool no_index = false;                  // no index of a puzzle record's solutions
    std::string stl_dir;                    // non-empty: write the pieces as STL there instead of pages
    double cell_mm = 20.0;                  // edge of a cell in the STL files
    double clearance_mm = 0.0;              // taken off every outer face of a piece to print
    double wall_mm = 2.0;                   // of the tray for the box
};

// What the command line asks for.
enum class args_outcome : uint8_t {
    run,
    help,
    version,
    bad,  // `error` says why
};

args_outcome parse_view_args(int argc, const char* const* argv, view_options& options, std::string& error);

void print_view_help(std::FILE* out);
void print_view_version(std::FILE* out);

// Reads and checks the whole input, then writes one page per chosen solution
// and names each on `out`; errors go to `err` as one line. The exit status.
int run_viewer(const view_options& options, std::FILE* out, std::FILE* err);

// The whole program: arguments in, exit status out. `output_open` is false
// when standard output was closed at start: a run is then refused before it
// reads or writes anything, as pellatro refuses one.
int view_main(int argc, const char* const* argv, std::FILE* out, std::FILE* err, bool output_open = true);
