// pellatro: solves the built-in 5x5x5 packing puzzle, or the puzzle of a
// puzzle file, by exhaustive search.
#include <cerrno>

#include "app/command_line.h"
#include "app/driver.h"
#include "app/puzzle_run.h"
#include "app/standard_streams.h"

int main(int argc, char** argv) {
    const bool output_open = secure_standard_descriptors();
    const command_line_t command = parse_command_line(argc, argv);
    switch (command.action) {
        case COMMAND_USAGE_ERROR: return EXIT_USAGE;
        case COMMAND_HELP: print_usage(); return standard_output_status();
        case COMMAND_VERSION: print_version(); return standard_output_status();
        default: break;
    }
    // A run whose console is closed is refused before its record is begun.
    if (!output_open) {
        report_standard_output_failure(EBADF);
        return EXIT_STANDARD_OUTPUT;
    }
    ignore_file_size_signal();
    if (command.puzzle_path != nullptr) {
        return run_puzzle_program({command.puzzle_path, command.solutions_path, command.jobs, command.quiet});
    }
    return run_program(command.jobs, command.solutions_path);
}
