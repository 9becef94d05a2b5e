/*
 * Decides whether the filling now on the board is new, by turning the shared board through the
 * rotation sweep and comparing each state with the stored solutions. Cells are compared by class
 * base, so exchanging identical pieces makes no difference. A new filling is stored as it was
 * found and counted in run_stats, whose solutions counter also gives the next free slot. The store
 * must be reserved before any of this runs.
 */
#include "builtin/dedupe/duplicates.h"

#include <cstdio>

#include "builtin/dedupe/solution_store.h"
#include "builtin/pieces/catalogue.h"
#include "builtin/pieces/rotation_sweep.h"
#include "builtin/run_state/board_state.h"
#include "builtin/run_state/run_stats.h"
#include "geometry/index.h"

namespace {

// Subtracting from far mirrors a coordinate. For the inner range 1 to INNER_SIDE to map onto
// itself, BOARD_SIDE must be INNER_SIDE + 2.
cube_pos rotated_cell(const cube_pos& c, int32_t axis) {
    constexpr int32_t far = BOARD_SIDE - 1;
    switch (axis) {
        case 0: return {c.x, c.z, far - c.y};
        case 1: return {far - c.z, c.y, c.x};
        case 2: return {c.y, far - c.x, c.z};
        default: return c;
    }
}

// Compares the board, in its current turn, with every stored solution.
bool matches_a_stored_solution() {
    const int32_t in_use = stored_solution_count();
    for (int32_t entry = 0; entry < in_use; ++entry) {
        if (!board_differs(at(solution_store(), entry))) return true;
    }
    return false;
}

bool store_full_notice_printed = false;

}  // namespace

void rotate_board(int32_t axis) {
    // Starting from a copy keeps the cells outside the inner cube, and reading from board while
    // writing to turned means no cell is overwritten before it has been moved.
    board_cells turned = board;
    for (int32_t x = 1; x <= INNER_SIDE; ++x) {
        for (int32_t y = 1; y <= INNER_SIDE; ++y) {
            for (int32_t z = 1; z <= INNER_SIDE; ++z) {
                const cube_pos from{x, y, z};
                at(turned, cell_index(rotated_cell(from, axis))) = at(board, cell_index(from));
            }
        }
    }
    board = turned;
}

// Negative codes are not piece numbers and pass through unchanged; piece 9 becomes 6.
int32_t class_reduced(int32_t cell_code) { return cell_code >= 0 ? class_base(cell_code) : cell_code; }

bool board_differs(const board_cells& stored) {
    for (size_t i = 0; i < board.size(); ++i) {
        if (class_reduced(board[i]) != class_reduced(stored[i])) return true;
    }
    return false;
}

int32_t record_if_unique() {
    // The sweep turns the board in place, so this copy restores it whatever turn the sweep ends
    // in.
    const board_cells as_found = board;
    // The sweep's states include each of the cube's 24 rotations.
    const bool unique = sweep_rotations(
        nullptr, [](void*, int32_t) { return !matches_a_stored_solution(); },
        [](void*, int32_t axis) { rotate_board(axis); });
    board = as_found;
    if (!unique) return 0;
    if (run_stats.solutions < SOLUTION_STORE_CAPACITY) {
        at(solution_store(), run_stats.solutions) = as_found;
    } else if (!store_full_notice_printed) {
        // No room: the solution is still counted and reported, but later
        // fillings are no longer compared with it.
        std::printf("Solution store full at %d solutions; later solutions are not checked against new ones\n",
                    SOLUTION_STORE_CAPACITY);
        store_full_notice_printed = true;
    }
    // Raised only after the store above, which uses the old count as its index.
    ++run_stats.solutions;
    return 1;
}
