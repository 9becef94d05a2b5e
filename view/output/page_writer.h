// Writing a page so that a reader never sees half of it.
#pragma once

#include <cstdint>
#include <string>

// Writes `content` to a new temporary file beside `path`, then renames it onto
// `path`. true done; false with `error` set and no file left behind.
bool write_file_atomically(const std::string& path, const std::string& content, std::string& error);

// A name beside `path` that nobody can guess: `path` + ".tmp-" and sixteen
// random letters and digits. true done; false with errno set when no randomness
// could be had.
bool temporary_name(const std::string& path, std::string& name);

// Creates `name` for writing only when nothing is there, not even a symbolic
// link, and never through one; the mode is 0666 less the umask, as any new
// page gets. The descriptor, or -1 with errno set.
int open_new_file(const std::string& name);

// `dir` joined with `name`; `name` alone when `dir` is empty.
std::string join_path(const std::string& dir, const std::string& name);

// The page name of a solution: "pellatro-solution-N.html", or
// "pellatro-run-R-solution-N.html" when pages of several runs are written.
std::string page_name(int32_t run_number, int32_t solution_number, bool with_run);
