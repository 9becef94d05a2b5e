// Runs of the built program for the end-to-end tests: in a folder, with the
// arguments given, its streams and status kept.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace e2e {

struct run_result {
    std::string out;
    std::string err;
    int status = -1;  // -1 when the program did not exit normally
};

// The exit status of child `pid` once it ends; -1 when it did not exit normally.
int wait_for(pid_t pid);

// Runs the program with `args` in `folder`, standard input from /dev/null;
// standard output into a file, standard error into a file or, with
// `error_on_terminal`, onto a pseudo-terminal whose screen is read back.
run_result run_in(const std::filesystem::path& folder, const std::vector<std::string>& args,
                  bool error_on_terminal = false);

}  // namespace e2e
