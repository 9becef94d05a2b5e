// The search as a loop over the board operations one at a time: the
// reference that the program's own search loop is checked against.
#include "tests/reference/reference_search.h"

#include "builtin/pieces/orientations.h"
#include "builtin/run_state/search_state.h"
#include "geometry/index.h"
#include "tests/reference/piece_order.h"
#include "tests/reference/placement.h"

namespace {

// Step code handed from Next to Undo: the piece order at depth + 1 is exhausted.
constexpr int32_t ORDER_EXHAUSTED = -2;

const piece_record& placement_record(int32_t depth) {
    return at(at(orientation_table, at(piece_order, depth)), at(orientation_choice, depth));
}

}  // namespace

void run_reference_search(const search_events& events) {
    enum class step { find, undo, next, full_board };
    step current = step::find;
    int32_t depth = -1;
    int32_t code = 0;
    for (;;) {
        switch (current) {
            case step::find:
                // 1. Find: the first empty cell, or a full board, or a dead cell.
                code = find_next_empty_cell(scan_cursor);
                current = step::undo;
                break;

            case step::undo:
                // 2. Undo: take back the piece of this depth unless a cell was found.
                if (code != CELL_FOUND) {
                    scan_cursor = at(anchor_positions, depth);
                    remove_piece(placement_record(depth), scan_cursor);
                    if (code == ORDER_EXHAUSTED) settle_piece_order(depth);
                    --depth;
                }
                current = step::next;
                break;

            case step::next: {
                // 3. Next: the next orientation of the piece at depth + 1, or the
                // next piece there, or back up when the order there is exhausted.
                const int32_t k = depth + 1;
                int32_t& choice = at(orientation_choice, k);
                ++choice;
                if (choice == at(orientation_count, at(piece_order, k))) {
                    choice = -1;
                    if (advance_piece_order(k, events) == 1) break;
                    if (depth == -1) return;
                    code = ORDER_EXHAUSTED;
                    current = step::undo;
                    break;
                }
                if (try_place_piece(placement_record(k), scan_cursor) == 0) break;
                depth = k;
                at(anchor_positions, depth) = scan_cursor;
                current = depth == LAST_DEPTH ? step::full_board : step::find;
                break;
            }

            case step::full_board:
                // 4. Full board: a new solution or a duplicate; then search on.
                events.full_board(events.context);
                current = step::find;
                break;
        }
    }
}
