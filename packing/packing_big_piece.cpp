/*
 * Searches a puzzle with one very large piece by fixing that piece first. find_big_class picks the
 * class, and plan_big_piece builds, for each of its placements, a smaller plan of the cells left
 * over. During the search, search_big_piece enters each placement, runs the search from depth 1 on
 * the smaller plan and leaves it again. Entering swaps the searcher's plan, board and live state
 * with its outer_ members, and leaving swaps them back, so the two calls must be paired unless the
 * searcher is reset. prepare_big_piece must have made the room before the first entry.
 */
#include "packing/packing_big_piece.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "packing/packing_live.h"
#include "packing/packing_searcher.h"

namespace packing_internal {

namespace {

// The plan of the cells that placement `big` of `plan` leaves: those cells,
// numbered in the plan's order, and the placements of the other classes
// that lie wholly on them, in the plan's order (by first cell, then class),
// as a plan of the pieces but the big one.
packing_plan_ptr plan_of_cells_left(const packing_plan& plan, int32_t big) {
    packing_plan_ptr made(new packing_plan);
    packing_plan& inner = *made;
    // Becomes the map from old to new cell numbers, -1 under the big piece. With 5 cells and the
    // big piece on 1 and 3 it ends as 0, -1, 1, -1, 2, and inner.cells as 3.
    std::vector<int32_t> inner_cell(static_cast<size_t>(plan.cells), 0);
    for (int32_t i = plan.cell_list_start[static_cast<size_t>(big)];
         i < plan.cell_list_start[static_cast<size_t>(big) + 1]; ++i)
        inner_cell[static_cast<size_t>(plan.cell_list[static_cast<size_t>(i)])] = -1;
    for (int32_t c = 0; c < plan.cells; ++c) {
        if (inner_cell[static_cast<size_t>(c)] < 0) continue;
        inner_cell[static_cast<size_t>(c)] = inner.cells++;
        inner.puzzle_index.push_back(plan.puzzle_index[static_cast<size_t>(c)]);
    }
    // find_big_class takes no plan with cells that may stay empty, so every cell left has to be
    // covered.
    inner.must_cells = inner.cells;
    inner.words = (inner.cells + 63) / 64;
    inner.size = plan.size;
    inner.cell_of_puzzle_index = plan.cell_of_puzzle_index;
    // Entries already negative stay so, and cells under the big piece become -1 too.
    for (int32_t& c : inner.cell_of_puzzle_index) {
        if (c >= 0) c = inner_cell[static_cast<size_t>(c)];
    }
    inner.empty_picture = plan.empty_picture;
    const int32_t klass = plan.big_class;
    inner.classes = plan.classes;
    inner.class_count = plan.class_count;
    inner.class_fewest = plan.class_fewest;
    // The big class keeps its number with no copies left, so class numbers mean the same in both
    // plans and the searcher's remaining counts serve either.
    inner.class_count[static_cast<size_t>(klass)] = 0;
    inner.class_fewest[static_cast<size_t>(klass)] = 0;
    inner.class_entries = plan.class_entries;
    inner.entry_count = plan.entry_count;
    inner.entry_fewest = plan.entry_fewest;
    inner.class_mirror_copies = plan.class_mirror_copies;
    // Without the big piece, as the estimates and the choice of live depth need it; plan_big_piece
    // raises it again afterwards.
    inner.pieces = plan.pieces - 1;

    // The placements, first counted by first cell and class, then written.
    const size_t placements = plan.placement_class.size();
    // One slot more than there are pairs of cell and class. Counts go one slot late, so that the
    // running sum turns them into starts: with 3 classes, front cell 2 and class 1 are counted in
    // slot 8, and their placements end up at first[7] up to first[8].
    inner.first.assign(static_cast<size_t>(inner.cells * inner.classes + 1), 0);
    int32_t span_words = 1;
    for (size_t p = 0; p < placements; ++p) {
        const int32_t k = plan.placement_class[p];
        if (k == klass) continue;
        bool left = true;
        for (int32_t i = plan.cell_list_start[p]; i < plan.cell_list_start[p + 1] && left; ++i)
            left = inner_cell[static_cast<size_t>(plan.cell_list[static_cast<size_t>(i)])] >= 0;
        if (!left) continue;
        // Cells are listed ascending and renumbering keeps their order, so the first and last
        // entries bound the placement. For the same reason placements appended in the plan's order
        // are already sorted by front cell and class, as `first` requires.
        const int32_t front =
            inner_cell[static_cast<size_t>(plan.cell_list[static_cast<size_t>(plan.cell_list_start[p])])];
        const int32_t back = inner_cell[static_cast<size_t>(
            plan.cell_list[static_cast<size_t>(plan.cell_list_start[p + 1] - 1)])];
        // Counts the words touched, not the cells: new cells 60 to 70 lie in words 0 and 1, a span
        // of 2.
        span_words = std::max(span_words, back / 64 - front / 64 + 1);
        ++inner.first[static_cast<size_t>(front * inner.classes + k + 1)];
        inner.outer_placement.push_back(static_cast<int32_t>(p));
        inner.placement_class.push_back(k);
        inner.placement_local.push_back(plan.placement_local[p]);
        inner.cell_list_start.push_back(static_cast<int32_t>(inner.cell_list.size()));
        for (int32_t i = plan.cell_list_start[p]; i < plan.cell_list_start[p + 1]; ++i) {
            inner.cell_list.push_back(
                inner_cell[static_cast<size_t>(plan.cell_list[static_cast<size_t>(i)])]);
            if (!plan.cell_colour_list.empty())
                inner.cell_colour_list.push_back(plan.cell_colour_list[static_cast<size_t>(i)]);
        }
    }
    inner.cell_list_start.push_back(static_cast<int32_t>(inner.cell_list.size()));
    for (size_t i = 1; i < inner.first.size(); ++i) inner.first[i] += inner.first[i - 1];
    // The window grows by doubling, so a widest span of 3 words gets a window of 4.
    inner.window = mask_window::w1;
    while (static_cast<int32_t>(inner.window) < span_words)
        inner.window = static_cast<mask_window>(static_cast<int32_t>(inner.window) * 2);
    const size_t width = static_cast<size_t>(inner.window);
    inner.masks.assign(inner.placement_class.size() * width, 0);
    for (size_t p = 0; p < inner.placement_class.size(); ++p) {
        // A mask starts at the word of the placement's first cell. If that is cell 60, cell 70
        // sets bit 6 of the mask's second word.
        const int32_t base = inner.cell_list[static_cast<size_t>(inner.cell_list_start[p])] / 64;
        for (int32_t i = inner.cell_list_start[p]; i < inner.cell_list_start[p + 1]; ++i) {
            const int32_t c = inner.cell_list[static_cast<size_t>(i)];
            inner.masks[p * width + static_cast<size_t>(c / 64 - base)] |= uint64_t{1} << (c % 64);
        }
    }
    // A plain pointer back to the whole plan, which must therefore stay at its address while this
    // plan is in use.
    inner.outer = &plan;
    sift_plan(inner);
    return made;
}

// An estimate of a plan's plain search: a few paths first, as many as a
// large search deserves where they say it is large (prepare_packing's rule).
double estimate_plain(const packing_plan& plan) {
    const int64_t per_probe = std::max<int64_t>(1, static_cast<int64_t>(plan.placement_class.size()));
    // The more placements a plan has, the dearer a probe, so the fewer are made, though never
    // under 64.
    const int32_t probes =
        static_cast<int32_t>(std::clamp<int64_t>(ESTIMATE_TESTS / per_probe, 64, SIZE_PROBES));
    const double first = estimate_search_size(plan, std::min(probes, FIRST_PROBES));
    // When the full number of probes is no more than FIRST_PROBES, the first estimate has already
    // used them all.
    if (first < SMALL_SEARCH * FIRST_MARGIN || probes <= FIRST_PROBES) return first;
    return estimate_search_size(plan, probes);
}

}  // namespace

int32_t find_big_class(const packing_plan& plan) {
    if (plan.has_choice || plan.cells == 0) return -1;
    std::vector<int32_t> placements(static_cast<size_t>(plan.classes), 0);
    std::vector<int32_t> cells(static_cast<size_t>(plan.classes), 0);
    for (size_t p = 0; p < plan.placement_class.size(); ++p) {
        const size_t k = static_cast<size_t>(plan.placement_class[p]);
        ++placements[k];
        // Each placement overwrites the last, which relies on all placements of a class covering
        // equally many cells.
        cells[k] = plan.cell_list_start[p + 1] - plan.cell_list_start[p];
    }
    int32_t big = -1;
    for (int32_t k = 0; k < plan.classes; ++k) {
        const size_t at = static_cast<size_t>(k);
        // Both the count and the fewest must be 1: a piece that may be left out cannot be placed
        // unconditionally at depth 0.
        if (plan.class_count[at] != 1 || plan.class_fewest[at] != 1) continue;
        if (placements[at] == 0 || placements[at] > BIG_PLACEMENTS) continue;
        if (static_cast<double>(cells[at]) < BIG_SHARE * static_cast<double>(plan.cells)) continue;
        // Strictly greater, so of equally large pieces the lowest class number wins.
        if (big < 0 || cells[at] > cells[static_cast<size_t>(big)]) big = k;
    }
    if (big < 0) return -1;
    // The plans of the cells left hold, in all, the placements that miss
    // each placement of the big piece.
    std::vector<uint8_t> covered(static_cast<size_t>(plan.cells));
    // Every placement is tested against every one of the big piece, which stays affordable because
    // BIG_PLACEMENTS has already bounded the latter.
    int64_t held = 0;
    for (size_t b = 0; b < plan.placement_class.size(); ++b) {
        if (plan.placement_class[b] != big) continue;
        std::fill(covered.begin(), covered.end(), 0);
        for (int32_t i = plan.cell_list_start[b]; i < plan.cell_list_start[b + 1]; ++i)
            covered[static_cast<size_t>(plan.cell_list[static_cast<size_t>(i)])] = 1;
        for (size_t p = 0; p < plan.placement_class.size(); ++p) {
            bool left = plan.placement_class[p] != big;
            for (int32_t i = plan.cell_list_start[p]; i < plan.cell_list_start[p + 1] && left; ++i)
                left = covered[static_cast<size_t>(plan.cell_list[static_cast<size_t>(i)])] == 0;
            held += left ? 1 : 0;
        }
    }
    // A big piece is turned down when its plans together would hold more than BIG_PLAN_PLACEMENTS
    // times the whole plan's placements.
    return held <= BIG_PLAN_PLACEMENTS * static_cast<int64_t>(plan.placement_class.size()) ? big : -1;
}

void plan_big_piece(packing_plan& plan, int32_t klass, const packing_options& options,
                    const preparing_report& report) {
    plan.big_class = klass;
    // Filled in ascending order, which the binary search in enter_big_piece needs; big_plans gets
    // its entries in the same order, so one index serves both.
    for (size_t p = 0; p < plan.placement_class.size(); ++p) {
        if (plan.placement_class[p] == klass) plan.big_placement.push_back(static_cast<int32_t>(p));
    }
    const int32_t count = static_cast<int32_t>(plan.big_placement.size());
    std::vector<double> plain(plan.big_placement.size(), 0.0);
    double total = 0.0;
    for (int32_t i = 0; i < count; ++i) {
        report.step("planning the cells the big piece leaves", i, count);
        plan.big_plans.push_back(plan_of_cells_left(plan, plan.big_placement[static_cast<size_t>(i)]));
        plain[static_cast<size_t>(i)] = estimate_plain(*plan.big_plans.back());
        total += plain[static_cast<size_t>(i)];
    }
    // Live depths as the whole plan would choose them, for each plan of the
    // cells left by its own estimates, where the search is large in all,
    // while their live rows fit in the room of one plan's.
    int64_t room = LIVE_PLACEMENTS * (LIVE_PLACEMENTS / 64);
    for (int32_t i = 0; i < count; ++i) {
        packing_plan& inner = *plan.big_plans[static_cast<size_t>(i)];
        const int64_t placements = static_cast<int64_t>(inner.placement_class.size());
        // One bit per pair of placements, rounded up to whole words: 130 placements take 3 words
        // each, 390 in all. Earlier plans draw on the shared room first, and a later one that no
        // longer fits goes without live depths.
        const int64_t rows = placements * ((placements + 63) / 64);
        const bool live_fits =
            placements <= LIVE_PLACEMENTS && inner.cells <= LIVE_CELLS && inner.pieces > 0 && rows <= room;
        if (live_fits && options.branching == packing_branching::most_constrained) {
            list_plan_live_rows(inner);
            inner.live_depth = inner.pieces;
        } else if (live_fits && total >= SMALL_SEARCH) {
            choose_plan_live_depth(inner, plain[static_cast<size_t>(i)], report);
        }
        if (inner.live_depth > 0) room -= rows;
        // Its depths from here on are the whole search's: the big piece is
        // placed at depth 0.
        inner.pieces = plan.pieces;
        // Shifts the live depths by the big piece's own: 3 live depths of the smaller plan become
        // 4. Zero must stay zero, as it means no live state at all.
        if (inner.live_depth > 0) ++inner.live_depth;
    }
}

void prepare_big_piece(searcher& s) {
    const packing_plan& plan = *s.plan;
    size_t board = 0;
    for (const packing_plan_ptr& inner : plan.big_plans) {
        board = std::max(board, static_cast<size_t>(inner->words + 1 + static_cast<int32_t>(inner->window)));
        // The live state's room grows to the largest plan's.
        if (inner->live_depth > 0) live_prepare(*inner, s.outer_live);
    }
    s.outer_occupancy.assign(board, 0);
    s.outer_chosen.assign(static_cast<size_t>(plan.pieces + 1), -1);
}

void enter_big_piece(searcher& s, int32_t placement) {
    const packing_plan& plan = *s.plan;
    // The result is not compared with `placement`, so the caller must pass a member of
    // big_placement.
    const auto at = std::lower_bound(plan.big_placement.begin(), plan.big_placement.end(), placement);
    const packing_plan& inner = *plan.big_plans[static_cast<size_t>(at - plan.big_placement.begin())];
    --s.remaining[static_cast<size_t>(plan.big_class)];
    s.chosen[0] = placement;
    s.outer_plan = &plan;
    s.plan = &inner;
    // The room was made in prepare_big_piece: nothing is allocated here.
    s.occupancy.swap(s.outer_occupancy);
    s.occupancy.assign(static_cast<size_t>(inner.words + 1 + static_cast<int32_t>(inner.window)), 0);
    // Marks the bits past the last cell as filled so that they never look free: with 70 cells,
    // bits 6 and up of word 1 are set. When `used` is 0 the last word is full of real cells, or
    // there is no word at all, and nothing may be set.
    const int32_t used = inner.cells % 64;
    if (used != 0) s.occupancy[static_cast<size_t>(inner.words - 1)] = ~uint64_t{0} << used;
    if (inner.live_depth > 0) {
        // Sets the whole plan's live state aside; leave_big_piece swaps it back under the same
        // condition on live_depth.
        std::swap(s.live, s.outer_live);
        live_prepare(inner, s.live);
        live_state& live = s.live;
        // The search of this plan starts at depth 1, so the starting set at depth 0 is copied
        // there.
        std::copy(live.live_at(0), live.live_at(0) + live.words, live.live_at(1));
        std::copy(live.nonzero_at(0), live.nonzero_at(0) + live.mask_words, live.nonzero_at(1));
        std::copy(live.counts_at(0), live.counts_at(0) + live.stride, live.counts_at(1));
    }
}

void leave_big_piece(searcher& s) {
    // Taken before s.plan is turned back, since the smaller plan's live_depth decides below
    // whether the live states were swapped.
    const packing_plan& inner = *s.plan;
    s.plan = s.outer_plan;
    s.outer_plan = nullptr;
    s.occupancy.swap(s.outer_occupancy);
    if (inner.live_depth > 0) std::swap(s.live, s.outer_live);
    // Has to follow the restoring of s.plan, because big_class is set on the whole plan.
    ++s.remaining[static_cast<size_t>(s.plan->big_class)];
}

void search_big_piece(searcher& s) {
    const packing_plan& plan = *s.plan;
    for (const int32_t placement : plan.big_placement) {
        // Tested between placements, after leave_big_piece, so an abandoned search also returns
        // with the searcher on the whole plan.
        if (s.abandoned) return;
        enter_big_piece(s, placement);
        ++s.nodes;
        // The mask works as a remainder only while PROGRESS_NODES is a power of two.
        if ((s.nodes & (PROGRESS_NODES - 1)) == 0) s.now_and_then();
        search_from(s, 1);
        leave_big_piece(s);
    }
}

int32_t inner_placement(const packing_plan& inner, int32_t p) {
    // outer_placement ascends, so with 2, 5, 9 in it placement 5 is number 1. A placement that
    // overlaps the big piece is not in the list and would yield its neighbour's number, so callers
    // must pass only ones that were kept.
    const auto at = std::lower_bound(inner.outer_placement.begin(), inner.outer_placement.end(), p);
    return static_cast<int32_t>(at - inner.outer_placement.begin());
}

}  // namespace packing_internal
