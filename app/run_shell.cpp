/*
 * Takes a run's record file from opening to exit status. Either finish_run or
 * end_run_out_of_memory comes last, since both close the file: the first keeps the record, the
 * second discards it.
 */
#include "app/run_shell.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "process/exit_status.h"
#include "process/quoting.h"
#include "process/standard_streams.h"

bool open_record_file(solutions_file_t& file, const char* path, record_opener open) {
    if (open(file, path)) return true;
    std::fprintf(stderr, "pellatro: cannot open %s: %s\n", quoted_name(path).c_str(), std::strerror(errno));
    return false;
}

bool same_file(const char* a, const char* b) {
    struct stat first {};
    struct stat second {};
    // A path that stat cannot reach, such as a record file not yet created, counts as a different
    // file.
    if (stat(a, &first) != 0 || stat(b, &second) != 0) return false;
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

bool record_is_input(const char* record_path, const char* input, const char* what) {
    if (!same_file(record_path, input)) return false;
    std::fprintf(stderr, "pellatro: cannot append the record to %s: it is %s\n",
                 quoted_name(record_path).c_str(), what);
    return true;
}

void report_out_of_memory() { std::fputs("pellatro: out of memory\n", stderr); }

int end_run_out_of_memory(solutions_file_t& file) {
    discard_solutions_record(file);
    // Flushed before the message, so that console text already printed comes out ahead of it.
    std::fflush(stdout);
    report_out_of_memory();
    return EXIT_OUT_OF_MEMORY;
}

int finish_run(solutions_file_t& file, const char* path) {
    const int console_error = finish_output(stdout);
    const int error = close_solutions_file(file);
    if (error != 0) {
        std::fprintf(stderr, "pellatro: cannot write %s: %s\n", quoted_name(path).c_str(),
                     std::strerror(error));
    }
    if (console_error != 0) report_output_failure(PROGRAM_NAME, console_error, stderr);
    // Both failures have been reported by now; when both occurred, the file's decides the status.
    if (error != 0) return EXIT_SOLUTIONS_FILE;
    return console_error != 0 ? EXIT_STANDARD_OUTPUT : EXIT_OK;
}
