/*
 * Steps the shared piece_order array in place, by exchanges alone, so it keeps the same numbers
 * throughout. An advance brings up the smallest larger number from the deeper depths; settling may
 * then trade it for the largest deeper number of its class, sorts what lies deeper and raises
 * run_stats.permutations. Only an advance tests that counter for the checkpoint, and it must do so
 * after settling has raised it.
 */
#include "tests/reference/piece_order.h"

#include <utility>

#include "builtin/pieces/catalogue.h"
#include "builtin/run_state/run_stats.h"
#include "builtin/run_state/search_state.h"
#include "geometry/index.h"

int32_t class_skip_bound(int32_t a) {
    const int32_t last = class_last(a);
    return a == last ? -1 : last;
}

void settle_piece_order(int32_t k) {
    const int32_t a = at(piece_order, k);
    const int32_t bound = class_skip_bound(a);
    if (bound >= 0) {
        int32_t best_depth = -1;
        for (int32_t d = k + 1; d < DEPTH_COUNT; ++d) {
            const int32_t b = at(piece_order, d);
            // The bound itself may already sit at a shallower depth, so the largest class member
            // still deeper is taken instead.
            if (b > a && b <= bound && (best_depth < 0 || b > at(piece_order, best_depth))) best_depth = d;
        }
        if (best_depth >= 0) std::swap(at(piece_order, k), at(piece_order, best_depth));
    }
    for (int32_t i = k + 1; i < LAST_DEPTH; ++i) {
        for (int32_t j = i + 1; j < DEPTH_COUNT; ++j) {
            if (at(piece_order, j) < at(piece_order, i)) std::swap(at(piece_order, i), at(piece_order, j));
        }
    }
    ++run_stats.permutations;
}

int32_t advance_piece_order(int32_t k, const search_events& events) {
    if (k == LAST_DEPTH) return 0;
    const int32_t a = at(piece_order, k);
    int32_t next_depth = -1;
    for (int32_t d = k + 1; d < DEPTH_COUNT; ++d) {
        const int32_t b = at(piece_order, d);
        if (b > a && (next_depth < 0 || b < at(piece_order, next_depth))) next_depth = d;
    }
    if (next_depth < 0) return 0;
    std::swap(at(piece_order, k), at(piece_order, next_depth));
    settle_piece_order(k);
    if (run_stats.permutations % PROGRESS_INTERVAL == 0) events.progress_checkpoint(events.context);
    return 1;
}
