#include "builtin/report/picture.h"

#include "builtin/report/progress.h"
#include "builtin/run_state/board_state.h"
#include "builtin/run_state/run_stats.h"
#include "builtin/run_state/search_state.h"
#include "geometry/board.h"
#include "geometry/index.h"
#include "report/puzzle_picture.h"

namespace {

// The board's inner cells as the box picture numbers them from 0; the
// picture's two blanks after each layer are where the wall column stands.
char board_char(const void* /*context*/, const cube_pos& cell) {
    return picture_char(at(board, cell_index(cell.x + 1, cell.y + 1, cell.z + 1)));
}

}  // namespace

void print_solution_picture(std::FILE* out, picture_header header) {
    if (out == nullptr) out = stdout;
    if (header == picture_header::solution_line) std::fprintf(out, "Solution %d\n", run_stats.solutions);
    print_box_picture(out, {INNER_SIDE, INNER_SIDE, INNER_SIDE}, board_char, nullptr);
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
