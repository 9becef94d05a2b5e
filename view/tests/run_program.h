// Running a program for a test: arguments, working folder, captured output.
#pragma once

#include <string>
#include <vector>

struct program_result {
    int status = -1;  // exit status, or -1 when it did not exit normally
    std::string out;
    std::string err;
};

// Runs `program` with `args` in folder `cwd` (empty: the current one), stdin closed.
program_result run_program(const std::string& program, const std::vector<std::string>& args,
                           const std::string& cwd = "");

// A new empty folder under the system temporary folder, removed with remove_tree.
std::string make_temp_dir(const char* prefix);
void remove_tree(const std::string& path);

// Names of the entries of a folder, sorted, without "." and "..".
std::vector<std::string> list_dir(const std::string& path);

void write_text_file(const std::string& path, const std::string& text);
std::string read_text_file(const std::string& path);
