/*
 * Runs the built-in puzzle from start to summary and keeps the console and the record file in
 * step. run_program reserves the solution store, opens the record, lets start_up print the listing
 * and start the clock, and then hands the search two callbacks through program_events. The
 * callbacks and print_summary share the global run_stats and time_marks, so the summary is right
 * only after start_up and a finished search.
 */
#include "app/driver.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <new>

#include "app/run_shell.h"
#include "builtin/dedupe/duplicates.h"
#include "builtin/dedupe/solution_store.h"
#include "builtin/pieces/catalogue.h"
#include "builtin/pieces/orientations.h"
#include "builtin/report/picture.h"
#include "builtin/report/progress.h"
#include "builtin/report/run_rates.h"
#include "builtin/run_state/board_state.h"
#include "builtin/run_state/run_stats.h"
#include "builtin/run_state/search_state.h"
#include "builtin/search/parallel_search.h"
#include "builtin/search/search_loop.h"
#include "process/exit_status.h"
#include "process/quoting.h"
#include "process/standard_streams.h"
#include "report/run_clock.h"

// Only the duplicates are counted here; the solution number is read from run_stats as it stands
// after record_if_unique. A duplicate leaves no trace in the file until the summary gives the
// total.
void announce_full_board(solutions_file_t& file) {
    if (record_if_unique() == 1) {
        // The file first: once the console shows the solution, the file holds it.
        print_solution_picture(file.stream, picture_header::solution_line);
        flush_solutions_file(file);
        // print_summary measures the time to the last unique solution up to this mark, so
        // duplicates do not move it.
        time_marks.last_solution_ms = run_clock();
        std::printf("\nSolution %d\n", run_stats.solutions);
        print_solution_report();
        std::fflush(stdout);
    } else {
        ++run_stats.duplicates;
        std::printf("Discarded duplicate rotated/piece-exchanged solution %d\n", run_stats.duplicates);
    }
}

namespace {

void report_progress(void* /*context*/) { print_progress_report(); }

// The cast is valid only because program_events passes the address of a solutions_file_t as the
// context.
void report_full_board(void* context) { announce_full_board(*static_cast<solutions_file_t*>(context)); }

}  // namespace

// The events hold a pointer to the file, not a copy, so the file has to outlive the search.
search_events program_events(solutions_file_t& file) { return {report_progress, report_full_board, &file}; }

void start_up(solutions_file_t& file) {
    write_record(file, RECORD_BANNER, true);
    print_piece_list(file.stream);
    print_piece_list();
    init_solver_tables();
    for (int32_t e = 0; e < PIECE_COUNT; ++e) {
        const int32_t n = generate_orientations(e);
        print_to_both(file, "Piece %2d has %d unique rotational orientations\n", e + 1, n);
    }
    print_to_both(file, "\n");
    verify_orientation_table();
    init_board();
    scan_cursor = {0, 0, 0};
    // Set last, so that the listing and the table building do not count as run time.
    time_marks.search_start_ms = run_clock();
}

void print_summary(solutions_file_t& file) {
    time_marks.now_ms = run_clock();
    print_to_both(file,
                  "\nAll permutations exhausted, %d unique solutions found, %d duplicate "
                  "rotations/piece-exchanges discarded\n",
                  run_stats.solutions, run_stats.duplicates);
    print_to_both(file,
                  "Total permutations = %" PRId64 ", tiles attempted = %" PRId64
                  ", tiles succeeded = %" PRId64 "\n",
                  run_stats.permutations, run_stats.tiles_attempted, run_stats.tiles_succeeded);
    const int32_t average = average_rate();
    duration_buffer run_time{};
    format_duration(time_marks.search_start_ms, time_marks.now_ms, run_time);
    // The console gets two lines and the file a single one with a comma, which is why
    // print_to_both is not used here.
    std::printf("Total run time = %s\n", run_time.data());
    std::fprintf(file.stream, "Total run time = %s, ", run_time.data());
    duration_buffer to_last{};
    format_duration(time_marks.search_start_ms, time_marks.last_solution_ms, to_last);
    std::printf("total time to find last unique solution = %s\n", to_last.data());
    std::fprintf(file.stream, "Total time to find last unique solution = %s\n", to_last.data());
    print_to_both(file, "Average piece order permutation rate = %d / second\n", average);
}

int run_program(int32_t jobs, const char* solutions_path) {
    // The store first: a run that cannot have it has not begun its record.
    if (!reserve_solution_store()) {
        report_out_of_memory();
        return EXIT_OUT_OF_MEMORY;
    }
    solutions_file_t file;
    if (!open_record_file(file, solutions_path)) return EXIT_SOLUTIONS_FILE;
    try {
        start_up(file);
        // One job searches on the calling thread; both ways get the same events.
        if (jobs > 1) {
            run_search_in_parallel(program_events(file), jobs);
        } else {
            run_search(program_events(file));
        }
    } catch (const std::bad_alloc&) {
        // The search's own tables: the record goes, and the run ends here.
        return end_run_out_of_memory(file);
    }
    // Reached only when the search has ended normally, as running out of memory returns above.
    print_summary(file);
    return finish_run(file, solutions_path);
}
