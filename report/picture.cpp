/*
 * Prints the board and the search's figures from the program's shared run state, which it only
 * reads here; the report draws the picture first, then adds the values by depth and the counters
 * on the same stream.
 */
#include "report/picture.h"

#include "geometry/board.h"
#include "geometry/index.h"
#include "report/progress.h"
#include "run_state/board_state.h"
#include "run_state/run_stats.h"
#include "run_state/search_state.h"

void print_solution_picture(std::FILE* out, picture_header header) {
    if (out == nullptr) out = stdout;
    if (header == picture_header::solution_line) std::fprintf(out, "Solution %d\n", run_stats.solutions);
    for (int32_t y = INNER_SIDE; y >= 1; --y) {
        for (int32_t z = INNER_SIDE; z >= 1; --z) {
            // x = 6 is the wall column: it draws as two blanks.
            for (int32_t x = 1; x <= INNER_SIDE + 1; ++x) {
                std::fprintf(out, " %1c", picture_char(at(board, cell_index(x, y, z))));
            }
            // With the wall column's two blanks this parts layers by three; the last layer, z = 1,
            // ends with two.
            if (z > 1) std::fputs(" ", out);
        }
        std::fputs("\n", out);
    }
    std::fflush(out);
}

void print_solution_report(std::FILE* out) {
    if (out == nullptr) out = stdout;
    print_solution_picture(out, picture_header::none);
    print_depth_values(out, "Permutation: ", piece_order.data());
    print_depth_values(out, "\nOrientation: ", orientation_choice.data());
    std::fputs("\n", out);
    print_counters_and_rate(out);
    std::fputs("\n", out);
}
