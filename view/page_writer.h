// Writing a page so that a reader never sees half of it.
#pragma once

#include <cstdint>
#include <string>

// Writes `content` to a temporary name beside `path`, then renames it onto
// `path`. 1 done; 0 with `error` set and no file left behind.
int32_t write_file_atomically(const std::string& path, const std::string& content, std::string& error);

// `dir` joined with `name`; `name` alone when `dir` is empty.
std::string join_path(const std::string& dir, const std::string& name);

// The page name of a solution: "pellatro-solution-N.html", or
// "pellatro-run-R-solution-N.html" when pages of several runs are written.
std::string page_name(int32_t run_number, int32_t solution_number, int32_t with_run);
