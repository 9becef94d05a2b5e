#include "tests/reference/piece_order.h"

#include <utility>

#include "model/run_stats.h"
#include "model/search_state.h"
#include "pieces/catalogue.h"
#include "report/progress.h"

namespace {

int32_t& order_at(int32_t depth) { return piece_order[static_cast<size_t>(depth)]; }

}  // namespace

int32_t class_skip_bound(int32_t a) {
    const int32_t last = class_last(a);
    return a == last ? -1 : last;
}

void settle_piece_order(int32_t k) {
    const int32_t a = order_at(k);
    const int32_t bound = class_skip_bound(a);
    if (bound >= 0) {
        int32_t best_depth = -1;
        for (int32_t d = k + 1; d < DEPTH_COUNT; ++d) {
            const int32_t b = order_at(d);
            if (b > a && b <= bound && (best_depth < 0 || b > order_at(best_depth))) best_depth = d;
        }
        if (best_depth >= 0) std::swap(order_at(k), order_at(best_depth));
    }
    for (int32_t i = k + 1; i < LAST_DEPTH; ++i) {
        for (int32_t j = i + 1; j < DEPTH_COUNT; ++j) {
            if (order_at(j) < order_at(i)) std::swap(order_at(i), order_at(j));
        }
    }
    ++run_stats.permutations;
}

int32_t advance_piece_order(int32_t k) {
    if (k == LAST_DEPTH) return 0;
    const int32_t a = order_at(k);
    int32_t next_depth = -1;
    for (int32_t d = k + 1; d < DEPTH_COUNT; ++d) {
        const int32_t b = order_at(d);
        if (b > a && (next_depth < 0 || b < order_at(next_depth))) next_depth = d;
    }
    if (next_depth < 0) return 0;
    std::swap(order_at(k), order_at(next_depth));
    settle_piece_order(k);
    if (run_stats.permutations % PROGRESS_INTERVAL == 0) print_progress_report();
    return 1;
}
