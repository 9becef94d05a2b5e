/*
 * Prints the search's current state as text: the per-depth tables first, then the counters, run
 * time and rate. The last two steps also update the shared time marks, so printing a report
 * changes what the next rate covers.
 */
#include "builtin/report/progress.h"

#include <cinttypes>

#include "builtin/report/run_rates.h"
#include "builtin/run_state/run_stats.h"
#include "builtin/run_state/search_state.h"
#include "report/run_clock.h"

void print_depth_values(std::FILE* out, const char* label, const int32_t* values) {
    std::fputs(label, out);
    // Stored numbers count from 0 and print from 1: piece 0 shows as "01", and an orientation
    // choice of -1, none tried yet, as "00".
    for (int32_t depth = 0; depth < DEPTH_COUNT; ++depth) std::fprintf(out, "%02d ", values[depth] + 1);
}

void print_counters_and_rate(std::FILE* out) {
    std::fprintf(out,
                 "permutations = %" PRId64 ", tiles attempted = %" PRId64 ", tiles succeeded = %" PRId64
                 ", solutions = %d, duplicates = %d\n",
                 run_stats.permutations, run_stats.tiles_attempted, run_stats.tiles_succeeded,
                 run_stats.solutions, run_stats.duplicates);
    // Kept in the shared marks because average_rate() later measures up to this reading.
    time_marks.now_ms = run_clock();
    duration_buffer run_time{};
    format_duration(time_marks.search_start_ms, time_marks.now_ms, run_time);
    const int32_t rate = interval_rate();
    std::fprintf(out, "Total run time = %s, permutation rate = %d / second\n", run_time.data(), rate);
}

void print_progress_report(std::FILE* out) {
    if (out == nullptr) out = stdout;
    print_depth_values(out, "permutation: ", piece_order.data());
    std::fputs("\n", out);
    print_depth_values(out, "orientation: ", orientation_choice.data());
    std::fputs("\n", out);
    print_counters_and_rate(out);
    std::fflush(out);
}
