// The packing search's searcher, shared by its three files: the search
// itself (packing_search.cpp), the workers and the ordered hand-over of their
// solutions (packing_workers.cpp) and the size estimates (packing_estimate.cpp).
// Not part of the interface (packing/packing_search.h).
#pragma once

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "packing/packing_live.h"
#include "packing/packing_plan.h"

namespace packing_internal {

// Progress is offered every this many nodes (a power of two).
constexpr int64_t PROGRESS_NODES = int64_t{1} << 20;

// Solutions a worker found, before this thread describes and numbers them:
// for each, the fillings it stands for, the number of its placements, and
// its placements.
using solution_list = std::vector<int64_t>;

struct shared_run;

// What describing a solution needs besides the plan, sized once.
struct describe_buffers {
    std::vector<std::pair<int32_t, int32_t>> first_of_piece;  // (first cell in the cuboid's order, depth)
    std::vector<int32_t> taken;                               // copies given out so far, by class
    std::vector<int32_t> share;                               // by entry: the copies it is given
    packing_solution solution;

    void prepare(const packing_plan& plan) {
        first_of_piece.reserve(static_cast<size_t>(plan.pieces));
        taken.assign(static_cast<size_t>(plan.classes), 0);
        share.assign(plan.entry_count.size(), 0);
        const size_t bounding = static_cast<size_t>(plan.size.x * plan.size.y * plan.size.z);
        solution.entry_of_cell.assign(bounding, -1);
        solution.copy_of_cell.assign(bounding, -1);
    }
};

struct searcher;
// The searcher's buffers for a plan's big piece, and its way back from a
// big piece's plan of the cells left to the whole plan (packing_big_piece.cpp).
void prepare_big_piece(searcher& s);
void leave_big_piece(searcher& s);

// One searcher's state: the board's occupancy and the copies left, with the
// buffers of the symmetry check; all sized before the search starts.
struct searcher {
    const packing_plan* plan = nullptr;
    std::vector<uint64_t> occupancy;  // words, then one empty word that ends the scan, then spare words
    std::vector<int32_t> remaining;
    std::vector<int32_t> chosen;
    std::vector<int32_t> class_of_cell;
    std::vector<int32_t> colour_of_cell;
    std::vector<int32_t> piece_of_cell;
    std::vector<int32_t> scratch;
    int64_t nodes = 0;
    int64_t fillings = 0;
    // The walk: stop at this depth (or at a complete filling) and keep the
    // placements so far as a unit; -1 searches to the end.
    int32_t stop_depth = -1;
    // Above this depth a node may be the walk's stop or a fewest-placements
    // choice: one test for both on the search's other nodes.
    int32_t top_depth = 0;
    void set_stop(int32_t depth) {
        stop_depth = depth;
        top_depth = std::max(plan->choice_depth, depth + 1);
    }
    live_state live;  // at the live depths
    // While a big piece's plan of the cells left is searched (`plan`), the
    // whole puzzle's plan, with its board and live state kept here, and
    // room for a filling's placements in its numbering.
    const packing_plan* outer_plan = nullptr;
    std::vector<uint64_t> outer_occupancy;
    live_state outer_live;
    std::vector<int32_t> outer_chosen;
    std::vector<int32_t>* unit_store = nullptr;  // each unit: its depth, then its placements
    // Where solutions go: straight on (numbered here), or, on a worker, in
    // chunks to the calling thread.
    shared_run* run = nullptr;
    size_t slot = 0;      // the worker's unit, by its place among the units searched
    solution_list chunk;  // the worker's solutions not yet handed over
    // The unit is given up (memory ran out or the run stops): every node
    // above returns at once, top_depth sending each through that test.
    bool abandoned = false;
    void abandon() {
        abandoned = true;
        top_depth = INT32_MAX;
    }
    describe_buffers told;
    const packing_events* events = nullptr;
    int64_t* solutions_handed = nullptr;
    int64_t unit = 0;  // the unit being searched, for the solutions handed on
    // Solutions to count but not hand on, on this thread: those of a unit
    // that a worker handed over before it ran out of memory.
    int64_t skip = 0;
    // Progress, only on the calling thread.
    int64_t progress_base = 0;
    double fraction_base = 0.0;
    double fraction_unit = 0.0;
    // At the fewest-placements choices, by depth: the placements that fit,
    // as bits (plan.cover_bits). A node made at depth `fitting_ready` by
    // such a choice finds its own there, made from its parent's.
    std::vector<uint64_t> fitting;
    int32_t fitting_ready = -1;
    // Once the cells that must be filled are covered, by depth: the spare
    // placements that fit, as bits (packing/packing_spare.h).
    std::vector<uint64_t> spare_fitting;

    void reset() {
        if (outer_plan != nullptr) leave_big_piece(*this);
        std::fill(occupancy.begin(), occupancy.end(), 0);
        const int32_t used = plan->cells % 64;
        if (used != 0) occupancy[static_cast<size_t>(plan->words - 1)] = ~uint64_t{0} << used;
        for (int32_t k = 0; k < plan->classes; ++k) {
            remaining[static_cast<size_t>(k)] = plan->class_count[static_cast<size_t>(k)];
        }
        if (plan->live_depth > 0) live_reset(*plan, live);
        fitting_ready = -1;
    }

    void prepare(const packing_plan& p) {
        plan = &p;
        occupancy.assign(static_cast<size_t>(p.words + 1 + static_cast<int32_t>(p.window)), 0);
        remaining.assign(static_cast<size_t>(p.classes), 0);
        chosen.assign(static_cast<size_t>(p.pieces + 1), -1);
        class_of_cell.assign(static_cast<size_t>(p.cells), 0);
        colour_of_cell.assign(static_cast<size_t>(p.cells), 0);
        piece_of_cell.assign(static_cast<size_t>(p.cells), 0);
        scratch.assign(static_cast<size_t>(filling_share_scratch(p.cells, p.pieces, p.classes)), 0);
        fitting.assign(static_cast<size_t>(p.cover_words) * static_cast<size_t>(CHOICE_DEPTH + 1), 0);
        spare_fitting.assign(static_cast<size_t>(p.spare_words) * static_cast<size_t>(p.pieces + 2), 0);
        told.prepare(p);
        if (p.live_depth > 0) live_prepare(p, live);
        if (!p.big_plans.empty()) prepare_big_piece(*this);
        set_stop(-1);
        reset();
    }

    void place(int32_t placement) {
        const size_t width = static_cast<size_t>(plan->window);
        const int32_t base =
            plan->cell_list[static_cast<size_t>(plan->cell_list_start[static_cast<size_t>(placement)])] / 64;
        for (size_t i = 0; i < width; ++i) {
            occupancy[static_cast<size_t>(base) + i] |=
                plan->masks[static_cast<size_t>(placement) * width + i];
        }
        --remaining[static_cast<size_t>(plan->placement_class[static_cast<size_t>(placement)])];
    }

    void complete(int32_t depth);
    void finish(int32_t depth, int32_t from);
    // Whether the filling made at `depth` (every cell that must be filled
    // covered) is within every class's range and the holes allowed.
    bool filling_within(int32_t depth) const;
    void count(int32_t depth);
    void keep(int64_t share, int32_t depth);
    void hand_over(bool last);
    void now_and_then();
    // A unit's placements are kept in the whole plan's numbering.
    void keep_unit(int32_t depth) {
        unit_store->push_back(depth);
        if (plan->outer == nullptr) {
            unit_store->insert(unit_store->end(), chosen.begin(), chosen.begin() + depth);
            return;
        }
        unit_store->push_back(chosen[0]);
        for (int32_t d = 1; d < depth; ++d)
            unit_store->push_back(plan->outer_placement[static_cast<size_t>(chosen[static_cast<size_t>(d)])]);
    }
    void offer_progress() {
        if (events == nullptr || events->on_progress == nullptr) return;
        events->on_progress(events->context, {progress_base + nodes, *solutions_handed, fraction_base});
    }
};

// The solution's pictures from its placements, into b.solution.
void describe(const packing_plan& plan, const int32_t* placements, int32_t pieces, int64_t fillings,
              describe_buffers& b);
// Numbers a described solution and hands it on.
void hand_on(describe_buffers& b, int64_t& handed, const packing_events& events);
// Searches on from `depth`, the placements above it made.
void search_from(searcher& s, int32_t depth);
// The units of at least `wanted` branches (walk_packing_units).
packing_units walk_units(const packing_plan& plan, int32_t wanted);
// Makes placement p (in the whole plan's numbering) at `depth`, the
// placements above it made, as the search does: board, copies, live set.
void make_placement(searcher& s, int32_t depth, int32_t p);
// Makes the placements of unit u on a fresh board; returns its depth.
int32_t enter_unit(searcher& s, const packing_units& units, size_t u);
// Searches one unit from its placements on.
void search_unit(searcher& s, const packing_units& units, size_t u);

}  // namespace packing_internal
