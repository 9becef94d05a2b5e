// The most constrained column where some cells may stay empty or some class
// has a range of copies: an exact cover whose `+` cells are secondary
// columns (covered at most once, never a dead end for having no live
// placement) and whose classes must still reach their fewest copies.
#include <algorithm>

#include "packing/packing_live.h"
#include "packing/packing_plan.h"

// Only the cells that must be filled are columns: they come first in the
// plan's numbering, and a cell that may stay empty is chosen never, nor
// marked low, nor counted among the empty cells to fill (place_live). A
// class with copies left is a dead end only when fewer live placements are
// left than the copies it still needs to reach its fewest (placements of
// one class that overlap cannot both be made, so that many is only the
// most it could still get); it is a column only when exactly one more copy
// must be placed, no fewer and no more (one copy left and no range): then
// every filling below makes exactly one of its live placements. A class
// with a range is never a column: a filling below may make any number of
// its copies within the range. Nor can the pieces still needed take more
// cells than are empty, nor the pieces left cover fewer than the empty
// cells to fill (or, with max_holes, fewer than all the empty cells but
// that many): a branch where either holds has no filling.
live_column live_choose_with_choice(const packing_plan& plan, const live_state& state, int32_t depth,
                                    const int32_t* remaining, uint64_t* low) {
    const int32_t* counts = state.counts_at(depth);
    live_column best{-1, -1, COVERED_CELL};
    const int32_t must = plan.must_cells;
    if (low != nullptr) {
        for (int32_t cw = 0; cw < state.cell_words; ++cw) {
            uint64_t bits = 0;
            const int32_t end = std::min(must, cw * 64 + 64);
            for (int32_t c = cw * 64; c < end; ++c) {
                bits |= static_cast<uint64_t>(counts[c] <= LOW_COUNT) << (c - cw * 64);
                if (counts[c] < best.count) best = {c, -1, counts[c]};
            }
            low[cw] = bits;
        }
        if (best.count == 0) return best;
    } else {
        for (int32_t c = 0; c < must; ++c) {
            if (counts[c] < best.count) {
                best = {c, -1, counts[c]};
                if (best.count == 0) return best;
            }
        }
    }
    const int32_t* class_counts = counts + plan.cells;
    // The cells the copies still needed take, the most that the copies left
    // could cover (no more of a class than it has live placements), and the
    // cells the pieces placed cover.
    int32_t needed_cells = 0;
    int32_t coverable_cells = 0;
    int32_t placed_cells = 0;
    for (int32_t k = 0; k < plan.classes; ++k) {
        const int32_t left = remaining[k];
        const int32_t size = plan.class_cells[static_cast<size_t>(k)];
        placed_cells += (plan.class_count[static_cast<size_t>(k)] - left) * size;
        if (left == 0) continue;
        coverable_cells += std::min(left, class_counts[k]) * size;
        // Copies still needed: the fewest less those placed.
        const int32_t range =
            plan.class_count[static_cast<size_t>(k)] - plan.class_fewest[static_cast<size_t>(k)];
        const int32_t needed = left - range;
        if (needed <= 0) continue;
        if (class_counts[k] < needed) return {-1, k, 0};
        needed_cells += needed * size;
        if (left == 1 && range == 0 && class_counts[k] < best.count) best = {-1, k, class_counts[k]};
    }
    // The empty cells to fill must all be covered; of every empty cell, the
    // copies still needed take some, and with max_holes all but that many.
    const int32_t empty_to_fill = counts[plan.cells + plan.classes];
    const int32_t empty = plan.cells - placed_cells;
    const int32_t to_cover =
        plan.max_holes >= 0 ? std::max(empty_to_fill, empty - plan.max_holes) : empty_to_fill;
    if (needed_cells > empty || coverable_cells < to_cover) return {-1, -1, 0};
    return best;
}
