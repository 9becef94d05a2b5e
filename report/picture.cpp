#include "report/picture.h"

#include <cinttypes>

#include "model/board.h"
#include "model/run_stats.h"
#include "model/search_state.h"
#include "report/run_clock.h"
#include "tests/reference/piece_order.h"

void print_solution_picture(std::FILE* out, int32_t header) {
    time_marks.last_solution_ms = run_clock();
    if (out == nullptr) out = stdout;
    if (header != 0) std::fprintf(out, "Solution %d\n", run_stats.solutions);
    for (int32_t y = INNER_SIDE; y >= 1; --y) {
        for (int32_t z = INNER_SIDE; z >= 1; --z) {
            // x = 6 is the wall column: it draws as two blanks.
            for (int32_t x = 1; x <= INNER_SIDE + 1; ++x) {
                std::fprintf(out, " %1c", picture_char(board[static_cast<size_t>(cell_index(x, y, z))]));
            }
            if (z > 1) std::fputs(" ", out);
        }
        std::fputs("\n", out);
    }
    std::fflush(out);
}

void print_solution_report(std::FILE* out) {
    if (out == nullptr) out = stdout;
    print_solution_picture(out, 0);
    print_depth_values(out, "Permutation: ", piece_order.data());
    print_depth_values(out, "\nOrientation: ", orientation_choice.data());
    std::fprintf(out,
                 "\npermutations = %" PRId64 ", tiles attempted = %" PRId64 ", tiles succeeded = %" PRId64
                 ", solutions = %d, duplicates = %d\n",
                 run_stats.permutations, run_stats.tiles_attempted, run_stats.tiles_succeeded,
                 run_stats.solutions, run_stats.duplicates);
    time_marks.now_ms = run_clock();
    format_duration(time_marks.search_start_ms, time_marks.now_ms, duration_text);
    const int32_t rate = interval_rate();
    std::fprintf(out, "Total run time = %s, permutation rate = %d / second\n\n", duration_text.data(), rate);
}
