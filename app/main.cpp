// pellatro: solves the built-in 5x5x5 packing puzzle, or the puzzle of a
// puzzle file, by exhaustive search.
#include <cerrno>
#include <new>
#include <string>

#include "app/command_line.h"
#include "app/driver.h"
#include "app/merge_run.h"
#include "app/puzzle_run.h"
#include "app/run_shell.h"
#include "process/exit_status.h"
#include "process/memory_spare.h"
#include "process/standard_streams.h"

namespace {

int run_command(int argc, char** argv) {
    const bool output_open = secure_standard_descriptors();
    const command_line_t command = parse_command_line(argc, argv);
    switch (command.action) {
        case command_action::usage_error: return EXIT_USAGE;
        case command_action::help: print_usage(); return output_status(PROGRAM_NAME, stdout, stderr);
        case command_action::version: print_version(); return output_status(PROGRAM_NAME, stdout, stderr);
        case command_action::run: break;
    }
    // A run whose console is closed is refused before its record is begun.
    if (!output_open) {
        report_output_failure(PROGRAM_NAME, EBADF, stderr);
        return EXIT_STANDARD_OUTPUT;
    }
    ignore_file_size_signal();
    if (command.merge) {
        return run_merge_program({command.part_files, command.solutions_path, command.quiet});
    }
    if (command.puzzle_path != nullptr) {
        // A part's record goes to a part file of its own unless one is named.
        const std::string part_file =
            "pellatro-part-" + std::to_string(command.part) + "-of-" + std::to_string(command.parts) + ".txt";
        const char* record =
            command.parts > 0 && !command.solutions_given ? part_file.c_str() : command.solutions_path;
        return run_puzzle_program({command.puzzle_path, record, command.jobs, command.quiet, command.problem,
                                   command.convert_path, command.part, command.parts, command.disassemble,
                                   command.apart_only, command.disassembly_memory_mib});
    }
    return run_program(command.jobs, command.solutions_path);
}

}  // namespace

int main(int argc, char** argv) {
    if (!keep_memory_for_failure()) {
        report_out_of_memory();
        return EXIT_OUT_OF_MEMORY;
    }
    try {
        return run_command(argc, argv);
    } catch (const std::bad_alloc&) {
        std::fflush(stdout);
        report_out_of_memory();
        return EXIT_OUT_OF_MEMORY;
    }
}
