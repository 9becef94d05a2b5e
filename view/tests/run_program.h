// Running a program for a test: arguments, working folder, captured output.
#pragma once

#include <string>
#include <vector>

#include <cstddef>

struct program_result {
    int status = -1;  // exit status, or -1 when it did not exit normally
    int signal = 0;   // the signal that ended it, 0 when it exited
    std::string out;
    std::string err;
};

// Where standard output goes and what the program may use.
struct run_setup {
    std::string cwd;                  // empty: the current folder
    std::string stdout_path;          // empty: captured into `out`; else opened for writing, e.g. "/dev/full"
    std::string stderr_path;          // empty: a file of its own; else this one, read into `err` at the end
    bool stdout_reader_gone = false;  // a pipe whose reading end is closed
    bool stdout_closed = false;       // no descriptor 1 at all
    int umask_bits = -1;              // -1: inherited
    size_t address_space = 0;         // RLIMIT_AS in bytes; 0: unlimited
};

// Runs `program` with `args` in folder `cwd` (empty: the current one), stdin closed.
program_result run_program(const std::string& program, const std::vector<std::string>& args,
                           const std::string& cwd = "");
program_result run_program(const std::string& program, const std::vector<std::string>& args,
                           const run_setup& setup);

// A new empty folder under the system temporary folder, removed with remove_tree.
std::string make_temp_dir(const char* prefix);
void remove_tree(const std::string& path);

// Names of the entries of a folder, sorted, without "." and "..".
std::vector<std::string> list_dir(const std::string& path);

void write_text_file(const std::string& path, const std::string& text);
std::string read_text_file(const std::string& path);
