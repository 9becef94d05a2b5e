// The search: the first empty cell in scan order is covered by each placement
// that starts there and fits, of each class with copies left, depth first;
// near the root, at the plan's live depths, the most constrained column
// instead (packing/packing_live.h), or the cell with the fewest placements.
// The top levels are walked first into units (the placements of the first
// few depths); units are searched in order on this thread, or taken by
// worker threads one at a time while this thread hands their solutions on in
// search order.
#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

#include "packing/packing_live.h"
#include "packing/packing_plan.h"
#include "threads/unit_threads.h"

namespace {

// Progress is offered every this many nodes (a power of two).
constexpr int64_t PROGRESS_NODES = int64_t{1} << 20;
// The walk goes deeper until it has at least this many units per thread.
constexpr int32_t UNITS_PER_THREAD = 64;
constexpr int32_t UNITS_ALONE = 64;

// Solutions a worker found, before this thread describes and numbers them:
// for each, the fillings it stands for, the number of its placements, and
// its placements.
using solution_list = std::vector<int64_t>;

// A worker hands its solutions to this thread in chunks of this many values
// (64 KiB), and at once while this thread waits for its unit.
constexpr size_t CHUNK_VALUES = 8192;
// Solutions that wait for this thread, in chunks handed over and not yet
// handed on, take at most about this much memory: a worker whose unit this
// thread has not reached yet pauses when more waits, so that memory stays
// bounded however slowly this thread writes them out.
constexpr size_t WAITING_BYTES = size_t{32} << 20;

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
    live_state live;                             // at the live depths
    std::vector<int32_t>* unit_store = nullptr;  // each unit: its depth, then its placements
    // Where solutions go: straight on (numbered here), or, on a worker, in
    // chunks to the calling thread.
    shared_run* run = nullptr;
    size_t slot = 0;      // the worker's unit, by its place among the units searched
    solution_list chunk;  // the worker's solutions not yet handed over
    int64_t chunk_solutions = 0;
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

    void reset() {
        std::fill(occupancy.begin(), occupancy.end(), 0);
        const int32_t used = plan->cells % 64;
        if (used != 0) occupancy[static_cast<size_t>(plan->words - 1)] = ~uint64_t{0} << used;
        for (int32_t k = 0; k < plan->classes; ++k) {
            remaining[static_cast<size_t>(k)] = plan->class_count[static_cast<size_t>(k)];
        }
        if (plan->live_depth > 0) live_reset(*plan, live);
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
        told.prepare(p);
        if (p.live_depth > 0) live_prepare(p, live);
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
    void count(int32_t depth);
    void keep(int64_t share, int32_t depth);
    void hand_over(bool last);
    void now_and_then();
    void keep_unit(int32_t depth) {
        unit_store->push_back(depth);
        unit_store->insert(unit_store->end(), chosen.begin(), chosen.begin() + depth);
    }
    void offer_progress() {
        if (events == nullptr || events->on_progress == nullptr) return;
        events->on_progress(events->context, {progress_base + nodes, *solutions_handed, fraction_base});
    }
};

// Which images of the filling the search also finds: all of them when no
// symmetry is broken, else those whose restricted class or cell gets one of
// the placements the search tries there. Needs piece_of_cell filled.
uint64_t searched_images(const searcher& s, int32_t depth) {
    const packing_plan& plan = *s.plan;
    if (plan.restricted_class < 0 && plan.restricted_cell < 0) {
        return plan.symmetry_count >= 64 ? ~uint64_t{0} : (uint64_t{1} << plan.symmetry_count) - 1;
    }
    uint64_t mask = 0;
    for (int32_t g = 0; g < plan.symmetry_count; ++g) {
        const int32_t probe = plan.probe[static_cast<size_t>(g)];
        int32_t p = -1;
        if (plan.restricted_cell >= 0) {
            p = s.chosen[static_cast<size_t>(s.piece_of_cell[static_cast<size_t>(probe)])];
        } else {
            for (int32_t d = 0; d < depth && p < 0 && probe >= 0; ++d) {
                const int32_t q = s.chosen[static_cast<size_t>(d)];
                if (plan.placement_class[static_cast<size_t>(q)] == probe) p = q;
            }
            // Without a copy of that class the image is no filling (a
            // reflection that does not act on this one).
            if (p < 0) continue;
        }
        const int32_t id =
            plan.class_offset[static_cast<size_t>(plan.placement_class[static_cast<size_t>(p)])] +
            plan.placement_local[static_cast<size_t>(p)];
        const auto& searched = plan.searched_placements[static_cast<size_t>(g)];
        if (std::binary_search(searched.begin(), searched.end(), id)) mask |= uint64_t{1} << g;
    }
    return mask;
}

// How many of a class's `placed` copies each of its entries is given, into
// share: first each entry its fewest, then the rest to the entries in file
// order, each up to its most.
void share_copies(const packing_plan& plan, int32_t k, int32_t placed, std::vector<int32_t>& share) {
    const std::vector<int32_t>& entries = plan.class_entries[static_cast<size_t>(k)];
    int32_t left = placed - plan.class_fewest[static_cast<size_t>(k)];
    for (int32_t e : entries) {
        const int32_t fewest = plan.entry_fewest[static_cast<size_t>(e)];
        const int32_t more = std::min(left, plan.entry_count[static_cast<size_t>(e)] - fewest);
        share[static_cast<size_t>(e)] = fewest + more;
        left -= more;
    }
}

// The solution's pictures, into b.solution: per cell of the bounding cuboid
// its entry and its copy. Copies are numbered by their first cell in the
// cuboid's order; a class's copies go to its entries in file order, each
// entry its share, in that order. Allocates nothing once `b` is prepared.
void describe(const packing_plan& plan, const int32_t* placements, int32_t pieces, int64_t fillings,
              describe_buffers& b) {
    b.solution.fillings = fillings;
    std::copy(plan.empty_picture.begin(), plan.empty_picture.end(), b.solution.entry_of_cell.begin());
    std::fill(b.solution.copy_of_cell.begin(), b.solution.copy_of_cell.end(), -1);
    b.first_of_piece.clear();
    for (int32_t d = 0; d < pieces; ++d) {
        const int32_t p = placements[d];
        int32_t least = INT32_MAX;
        for (int32_t i = plan.cell_list_start[static_cast<size_t>(p)];
             i < plan.cell_list_start[static_cast<size_t>(p) + 1]; ++i) {
            least = std::min(least,
                             plan.puzzle_index[static_cast<size_t>(plan.cell_list[static_cast<size_t>(i)])]);
        }
        b.first_of_piece.push_back({least, d});
    }
    std::sort(b.first_of_piece.begin(), b.first_of_piece.end());
    if (plan.has_choice) {
        std::fill(b.taken.begin(), b.taken.end(), 0);
        for (int32_t d = 0; d < pieces; ++d)
            ++b.taken[static_cast<size_t>(plan.placement_class[static_cast<size_t>(placements[d])])];
        for (int32_t k = 0; k < plan.classes; ++k)
            share_copies(plan, k, b.taken[static_cast<size_t>(k)], b.share);
    } else {
        std::copy(plan.entry_count.begin(), plan.entry_count.end(), b.share.begin());
    }
    std::fill(b.taken.begin(), b.taken.end(), 0);
    for (size_t copy = 0; copy < b.first_of_piece.size(); ++copy) {
        const int32_t p = placements[b.first_of_piece[copy].second];
        const int32_t k = plan.placement_class[static_cast<size_t>(p)];
        // The class's n-th copy goes to the entry whose shares cover n.
        int32_t n = b.taken[static_cast<size_t>(k)]++;
        int32_t entry = -1;
        for (int32_t e : plan.class_entries[static_cast<size_t>(k)]) {
            entry = e;
            if (n < b.share[static_cast<size_t>(e)]) break;
            n -= b.share[static_cast<size_t>(e)];
        }
        for (int32_t i = plan.cell_list_start[static_cast<size_t>(p)];
             i < plan.cell_list_start[static_cast<size_t>(p) + 1]; ++i) {
            const size_t index = static_cast<size_t>(
                plan.puzzle_index[static_cast<size_t>(plan.cell_list[static_cast<size_t>(i)])]);
            b.solution.entry_of_cell[index] = entry;
            b.solution.copy_of_cell[index] = static_cast<int32_t>(copy);
        }
    }
}

// Numbers a described solution and hands it on.
void hand_on(describe_buffers& b, int64_t& handed, const packing_events& events) {
    b.solution.number = ++handed;
    if (events.on_solution != nullptr) events.on_solution(events.context, b.solution);
}

void searcher::complete(int32_t depth) {
    if (unit_store != nullptr) {
        keep_unit(depth);
        return;
    }
    if (plan->has_choice) {
        finish(depth, plan->first[static_cast<size_t>(plan->must_cells * plan->classes)]);
        return;
    }
    count(depth);
}

// Every cell that must be filled is covered: the filling as it stands, when
// each class is within its range, and each set of spare placements after
// `from` (in their order, so that each set comes once) added to it.
void searcher::finish(int32_t depth, int32_t from) {
    if (abandoned) return;
    bool within = true;
    for (int32_t k = 0; k < plan->classes && within; ++k) {
        within = plan->class_count[static_cast<size_t>(k)] - remaining[static_cast<size_t>(k)] >=
                 plan->class_fewest[static_cast<size_t>(k)];
    }
    if (within) count(depth);
    const int32_t end = plan->first[static_cast<size_t>(plan->cells * plan->classes)];
    const size_t width = static_cast<size_t>(plan->window);
    for (int32_t p = from; p < end; ++p) {
        const size_t k = static_cast<size_t>(plan->placement_class[static_cast<size_t>(p)]);
        if (remaining[k] == 0) continue;
        const size_t base = static_cast<size_t>(
            plan->cell_list[static_cast<size_t>(plan->cell_list_start[static_cast<size_t>(p)])] / 64);
        const uint64_t* mask = plan->masks.data() + static_cast<size_t>(p) * width;
        uint64_t clash = 0;
        for (size_t j = 0; j < width; ++j) clash |= occupancy[base + j] & mask[j];
        if (clash != 0) continue;
        for (size_t j = 0; j < width; ++j) occupancy[base + j] |= mask[j];
        --remaining[k];
        chosen[static_cast<size_t>(depth)] = p;
        ++nodes;
        finish(depth + 1, p + 1);
        ++remaining[k];
        for (size_t j = 0; j < width; ++j) occupancy[base + j] &= ~mask[j];
    }
}

// A filling found: its share of its class (0 when another filling stands
// for the class), handed on or kept.
void searcher::count(int32_t depth) {
    if (abandoned) return;
    int64_t share = 1;
    if (plan->check != nullptr) {
        // Cells that may stay empty belong to no piece.
        if (plan->has_choice) {
            std::fill(class_of_cell.begin(), class_of_cell.end(), -1);
            std::fill(piece_of_cell.begin(), piece_of_cell.end(), -1);
        }
        for (int32_t d = 0; d < depth; ++d) {
            const int32_t p = chosen[static_cast<size_t>(d)];
            const int32_t k = plan->placement_class[static_cast<size_t>(p)];
            for (int32_t i = plan->cell_list_start[static_cast<size_t>(p)];
                 i < plan->cell_list_start[static_cast<size_t>(p) + 1]; ++i) {
                const size_t c = static_cast<size_t>(plan->cell_list[static_cast<size_t>(i)]);
                class_of_cell[c] = k;
                piece_of_cell[c] = d;
                if (!plan->cell_colour_list.empty())
                    colour_of_cell[c] = plan->cell_colour_list[static_cast<size_t>(i)];
            }
        }
        const filling_cells filling{plan->cells, depth, class_of_cell.data(), piece_of_cell.data(),
                                    plan->cell_colour_list.empty() ? nullptr : colour_of_cell.data()};
        share = plan->check(filling, plan->symmetries(), searched_images(*this, depth), scratch.data());
        if (share == 0) return;
    }
    fillings += share;
    if (run != nullptr) {
        keep(share, depth);
        return;
    }
    if (skip > 0) {
        --skip;
        return;
    }
    describe(*plan, chosen.data(), depth, share, told);
    told.solution.unit = unit;
    hand_on(told, *solutions_handed, *events);
}

template <int32_t W>
void descend(searcher& s, int32_t depth, int32_t word);

// Whether placement p, whose mask starts at its first cell's word, meets
// a covered cell.
template <int32_t W>
bool clashes(const searcher& s, int32_t p) {
    const packing_plan& plan = *s.plan;
    const uint64_t* mask = plan.masks.data() + static_cast<ptrdiff_t>(p) * W;
    const uint64_t* at =
        s.occupancy.data() +
        plan.cell_list[static_cast<size_t>(plan.cell_list_start[static_cast<size_t>(p)])] / 64;
    uint64_t clash = 0;
    for (int32_t j = 0; j < W; ++j) clash |= at[j] & mask[j];
    return clash != 0;
}

// Covers the empty cell with the fewest fitting placements (of classes with
// copies left) by each of them in turn; none at all ends the branch. `word`
// is the first word with an empty cell, which no placement here changes.
template <int32_t W>
[[gnu::noinline]] void choose_cell(searcher& s, int32_t depth, int32_t word) {
    const packing_plan& plan = *s.plan;
    const int32_t* cover = plan.cover_list.data();
    int32_t best_cell = -1;
    int32_t best_count = INT32_MAX;
    // Only the cells that must be filled are chosen.
    const int32_t must_words = (plan.must_cells + 63) / 64;
    const int32_t last_used = plan.must_cells % 64;
    for (int32_t w = word; w < must_words && best_count > 0; ++w) {
        uint64_t empty = ~s.occupancy[static_cast<size_t>(w)];
        if (w == must_words - 1 && last_used != 0) empty &= (uint64_t{1} << last_used) - 1;
        for (; empty != 0 && best_count > 0; empty &= empty - 1) {
            const int32_t c = w * 64 + std::countr_zero(empty);
            int32_t count = 0;
            const int32_t end = plan.cover_start[static_cast<size_t>(c) + 1];
            for (int32_t i = plan.cover_start[static_cast<size_t>(c)]; i < end && count < best_count; ++i) {
                const int32_t p = cover[i];
                if (s.remaining[static_cast<size_t>(plan.placement_class[static_cast<size_t>(p)])] != 0 &&
                    !clashes<W>(s, p))
                    ++count;
            }
            if (count < best_count) {
                best_count = count;
                best_cell = c;
            }
        }
    }
    if (best_count == 0) return;
    const int32_t end = plan.cover_start[static_cast<size_t>(best_cell) + 1];
    for (int32_t i = plan.cover_start[static_cast<size_t>(best_cell)]; i < end; ++i) {
        const int32_t p = cover[i];
        const int32_t k = plan.placement_class[static_cast<size_t>(p)];
        if (s.remaining[static_cast<size_t>(k)] == 0 || clashes<W>(s, p)) continue;
        const uint64_t* mask = plan.masks.data() + static_cast<ptrdiff_t>(p) * W;
        uint64_t* at = s.occupancy.data() +
                       plan.cell_list[static_cast<size_t>(plan.cell_list_start[static_cast<size_t>(p)])] / 64;
        for (int32_t j = 0; j < W; ++j) at[j] |= mask[j];
        --s.remaining[static_cast<size_t>(k)];
        s.chosen[static_cast<size_t>(depth)] = p;
        ++s.nodes;
        if ((s.nodes & (PROGRESS_NODES - 1)) == 0) s.now_and_then();
        descend<W>(s, depth + 1, word);
        ++s.remaining[static_cast<size_t>(k)];
        for (int32_t j = 0; j < W; ++j) at[j] &= ~mask[j];
    }
}

template <int32_t W>
void descend(searcher& s, int32_t depth, int32_t word) {
    uint64_t* occupancy = s.occupancy.data();
    while (occupancy[word] == ~uint64_t{0}) ++word;
    const int32_t cell = word * 64 + std::countr_one(occupancy[word]);
    const packing_plan& plan = *s.plan;
    if (cell >= plan.must_cells) {
        s.complete(depth);
        return;
    }
    if (depth < s.top_depth) {
        if (s.abandoned) return;
        if (depth == s.stop_depth) {
            s.keep_unit(depth);
            return;
        }
        if (depth < plan.choice_depth) {
            choose_cell<W>(s, depth, word);
            return;
        }
    }
    uint64_t* window = occupancy + word;
    const uint64_t* masks = plan.masks.data();
    // Tries placement p of class k at this depth.
    auto try_placement = [&](int32_t p, int32_t k) {
        const uint64_t* mask = masks + static_cast<ptrdiff_t>(p) * W;
        uint64_t clash = 0;
        for (int32_t j = 0; j < W; ++j) clash |= window[j] & mask[j];
        if (clash != 0) return;
        for (int32_t j = 0; j < W; ++j) window[j] |= mask[j];
        --s.remaining[static_cast<size_t>(k)];
        s.chosen[static_cast<size_t>(depth)] = p;
        ++s.nodes;
        if ((s.nodes & (PROGRESS_NODES - 1)) == 0) s.now_and_then();
        descend<W>(s, depth + 1, word);
        ++s.remaining[static_cast<size_t>(k)];
        for (int32_t j = 0; j < W; ++j) window[j] &= ~mask[j];
    };
    if (plan.pattern_bits == 0) {
        const int32_t* first = plan.first.data() + static_cast<ptrdiff_t>(cell) * plan.classes;
        for (int32_t k = 0; k < plan.classes; ++k) {
            if (s.remaining[static_cast<size_t>(k)] == 0) continue;
            for (int32_t p = first[k]; p < first[k + 1]; ++p) try_placement(p, k);
        }
        return;
    }
    // The covered cells just after this one pick the placements worth testing.
    const int32_t bit = cell & 63;
    const uint64_t next = occupancy[word + 1];
    const uint64_t after = bit == 63 ? next : (occupancy[word] >> (bit + 1)) | (next << (63 - bit));
    uint64_t pattern = 0;
    for (int32_t j = 0; j < plan.pattern_bits; ++j) {
        pattern |= ((after >> (plan.pattern_offset[static_cast<size_t>(j)] - 1)) & 1) << j;
    }
    const size_t list = (static_cast<size_t>(cell) << plan.pattern_bits) + pattern;
    const int32_t end = plan.pattern_start[list + 1];
    for (int32_t i = plan.pattern_start[list]; i < end; ++i) {
        const int32_t k = plan.pattern_class[static_cast<size_t>(i)];
        if (s.remaining[static_cast<size_t>(k)] != 0)
            try_placement(plan.pattern_placement[static_cast<size_t>(i)], k);
    }
}

// At the live depths: covers the most constrained column (an empty cell or
// a class of one copy left) by each of its live placements in turn, in the
// order of their numbers; a column with none ends the branch. Below them
// the first empty cell, as ever.
template <int32_t W>
void descend_live(searcher& s, int32_t depth) {
    const packing_plan& plan = *s.plan;
    live_state& live = s.live;
    if (live.counts_at(depth)[plan.cells + plan.classes] == 0) {
        s.complete(depth);
        return;
    }
    if (depth == s.stop_depth) {
        s.keep_unit(depth);
        return;
    }
    if (depth >= plan.live_depth) {
        descend<W>(s, depth, 0);
        return;
    }
    const live_column column = live_choose(plan, live, depth, s.remaining.data());
    if (column.count == 0) return;
    const uint64_t* row = live_row(plan, column);
    const uint64_t* now = live.live_at(depth);
    for (int32_t w = 0; w < live.words; ++w) {
        for (uint64_t bits = now[w] & row[w]; bits != 0; bits &= bits - 1) {
            const int32_t p = w * 64 + std::countr_zero(bits);
            const int32_t k = plan.placement_class[static_cast<size_t>(p)];
            const uint64_t* mask = plan.masks.data() + static_cast<ptrdiff_t>(p) * W;
            uint64_t* at =
                s.occupancy.data() +
                plan.cell_list[static_cast<size_t>(plan.cell_list_start[static_cast<size_t>(p)])] / 64;
            --s.remaining[static_cast<size_t>(k)];
            live_place(plan, live, depth, p, s.remaining[static_cast<size_t>(k)] == 0);
            for (int32_t j = 0; j < W; ++j) at[j] |= mask[j];
            s.chosen[static_cast<size_t>(depth)] = p;
            ++s.nodes;
            if ((s.nodes & (PROGRESS_NODES - 1)) == 0) s.now_and_then();
            descend_live<W>(s, depth + 1);
            for (int32_t j = 0; j < W; ++j) at[j] &= ~mask[j];
            ++s.remaining[static_cast<size_t>(k)];
        }
    }
}

template <int32_t W>
void search_from_width(searcher& s, int32_t depth) {
    if (s.plan->live_depth > 0) {
        descend_live<W>(s, depth);
    } else {
        descend<W>(s, depth, 0);
    }
}

void search_from(searcher& s, int32_t depth) {
    switch (s.plan->window) {
        case mask_window::w1: search_from_width<1>(s, depth); break;
        case mask_window::w2: search_from_width<2>(s, depth); break;
        case mask_window::w4: search_from_width<4>(s, depth); break;
        case mask_window::w8: search_from_width<8>(s, depth); break;
        case mask_window::w16: search_from_width<16>(s, depth); break;
        case mask_window::w32: search_from_width<32>(s, depth); break;
        case mask_window::w64: search_from_width<64>(s, depth); break;
    }
}

packing_units walk_units(const packing_plan& plan, int32_t wanted) {
    packing_units units;
    searcher s;
    s.prepare(plan);
    for (int32_t depth = 1;; ++depth) {
        units.store.clear();
        s.reset();
        s.nodes = 0;
        s.set_stop(depth);
        s.unit_store = &units.store;
        search_from(s, 0);
        units.walk_nodes = s.nodes;
        units.start.clear();
        bool deeper = false;  // some unit stopped short of a complete filling
        for (size_t i = 0; i < units.store.size(); i += static_cast<size_t>(units.store[i]) + 1) {
            units.start.push_back(i);
            if (units.store[i] == depth) deeper = true;
        }
        if (static_cast<int32_t>(units.start.size()) >= wanted || !deeper || depth >= plan.pieces)
            return units;
    }
}

// Makes the placements of unit u on a fresh board; returns its depth.
int32_t enter_unit(searcher& s, const packing_units& units, size_t u) {
    s.reset();
    const size_t at_unit = units.start[u];
    const int32_t depth = units.store[at_unit];
    for (int32_t d = 0; d < depth; ++d) {
        const int32_t p = units.store[at_unit + 1 + static_cast<size_t>(d)];
        s.chosen[static_cast<size_t>(d)] = p;
        s.place(p);
        if (s.plan->live_depth > 0) {
            const int32_t k = s.plan->placement_class[static_cast<size_t>(p)];
            live_place(*s.plan, s.live, d, p, s.remaining[static_cast<size_t>(k)] == 0);
        }
    }
    return depth;
}

// Searches one unit from its placements on.
void search_unit(searcher& s, const packing_units& units, size_t u) {
    s.unit = static_cast<int64_t>(u);
    search_from(s, enter_unit(s, units, u));
}

// One random path below unit u, branching as the search does: each node's
// children are found by the walk one level down. Returns the path's sum of
// products of branching counts, an unbiased estimate of the subtree's nodes.
double probe_below(searcher& s, const packing_units& units, size_t u, uint64_t& state,
                   std::vector<int32_t>& children) {
    int32_t depth = enter_unit(s, units, u);
    double weight = 1.0;
    double total = 0.0;
    for (;;) {
        children.clear();
        s.unit_store = &children;
        s.set_stop(depth + 1);
        search_from(s, depth);
        // Each child is its depth and its depth + 1 placements; a complete
        // filling at this depth is kept as one shorter entry, with no child.
        const size_t entry = static_cast<size_t>(depth) + 2;
        const size_t count = children.size() % entry == 0 ? children.size() / entry : 0;
        if (count == 0) break;
        weight *= static_cast<double>(count);
        total += weight;
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        const int32_t p = children[(state % count) * entry + entry - 1];
        s.chosen[static_cast<size_t>(depth)] = p;
        s.place(p);
        ++depth;
    }
    s.unit_store = nullptr;
    s.set_stop(-1);
    return total;
}

// What a unit's worker has handed this thread.
enum class unit_state { searching, done, failed };

struct unit_outcome {
    std::vector<solution_list> chunks;  // handed over, not yet handed on
    int64_t solutions_kept = 0;         // solutions in every chunk handed over
    int64_t nodes = 0;                  // once done
    int64_t fillings = 0;
    unit_state state = unit_state::searching;
};

// The units, their outcomes, and who waits for whom, by slot (the place of
// a unit among those searched). This thread hands on the solutions of slot
// `head`, and of no other, in search order; the workers take slots in turn
// from `queue`. Under `lock`: the outcomes,
// `waiting_bytes` and the writes of `head`.
struct shared_run {
    const packing_units* units = nullptr;
    const std::vector<size_t>* selection = nullptr;  // the units searched, by slot
    std::vector<std::unique_ptr<searcher>> workers;
    std::vector<unit_outcome> outcomes;
    unit_queue queue;
    std::mutex lock;
    std::condition_variable for_caller;   // a chunk handed over, or a unit ended
    std::condition_variable for_workers;  // the head moved on, less waits, or the run stops
    std::atomic<size_t> head{0};
    size_t waiting_bytes = 0;
    std::atomic<bool> stopping{false};
};

// A worker's solution, kept in its chunk; a full chunk, or any solution of
// the unit this thread waits for, is handed over. Memory that cannot be had
// fails the unit, which this thread then searches again itself.
void searcher::keep(int64_t share, int32_t depth) {
    const size_t needed = 2 + static_cast<size_t>(depth);
    try {
        if (chunk.capacity() == 0) chunk.reserve(std::max(CHUNK_VALUES, needed));
        if (chunk.size() + needed > chunk.capacity()) {
            hand_over(false);
            if (abandoned) return;
            chunk.reserve(std::max(CHUNK_VALUES, needed));
        }
    } catch (const std::bad_alloc&) {
        abandon();
        return;
    }
    chunk.push_back(share);
    chunk.push_back(depth);
    chunk.insert(chunk.end(), chosen.begin(), chosen.begin() + depth);
    ++chunk_solutions;
    if (run->head.load(std::memory_order_relaxed) == slot) hand_over(false);
}

// Hands the chunk over; then, unless the unit is over, pauses while this
// thread is on an earlier unit and more than WAITING_BYTES wait.
void searcher::hand_over(bool last) {
    std::unique_lock<std::mutex> hold(run->lock);
    unit_outcome& out = run->outcomes[slot];
    if (!chunk.empty()) {
        try {
            out.chunks.push_back(std::move(chunk));
        } catch (const std::bad_alloc&) {
            abandon();
            return;
        }
        out.solutions_kept += chunk_solutions;
        run->waiting_bytes += out.chunks.back().capacity() * sizeof(int64_t);
        chunk = solution_list();
        chunk_solutions = 0;
        run->for_caller.notify_one();
    }
    if (last) return;
    run->for_workers.wait(hold, [this] {
        return run->head.load(std::memory_order_relaxed) == slot || run->waiting_bytes <= WAITING_BYTES ||
               run->stopping.load(std::memory_order_relaxed);
    });
    if (run->stopping.load(std::memory_order_relaxed)) abandon();
}

// Every PROGRESS_NODES nodes: progress on this thread; a worker gives its
// unit up when the run stops.
void searcher::now_and_then() {
    if (run == nullptr) {
        offer_progress();
    } else if (run->stopping.load(std::memory_order_relaxed)) {
        abandon();
    }
}

// A worker: it takes units until none is left, the run stops, or memory
// runs out; then it frees its memory and this thread searches what is left.
void work_units(void* context, int32_t helper) noexcept {
    shared_run& run = *static_cast<shared_run*>(context);
    searcher& s = *run.workers[static_cast<size_t>(helper)];
    for (;;) {
        const int64_t u = run.queue.take();
        if (u < 0) return;
        s.slot = static_cast<size_t>(u);
        s.nodes = 0;
        s.fillings = 0;
        s.abandoned = false;
        s.set_stop(-1);
        search_unit(s, *run.units, (*run.selection)[s.slot]);
        if (!s.abandoned) s.hand_over(true);
        std::lock_guard<std::mutex> hold(run.lock);
        unit_outcome& out = run.outcomes[s.slot];
        out.nodes = s.nodes;
        out.fillings = s.fillings;
        out.state = s.abandoned ? unit_state::failed : unit_state::done;
        run.for_caller.notify_one();
        if (s.abandoned) {
            s.chunk = solution_list();
            return;
        }
    }
}

void stop_workers(void* context) {
    shared_run& run = *static_cast<shared_run*>(context);
    run.queue.close();
    std::lock_guard<std::mutex> hold(run.lock);
    run.stopping.store(true, std::memory_order_relaxed);
    run.for_workers.notify_all();
}

// Hands on the solutions of a list of chunks, in order.
void hand_on_chunks(const packing_plan& plan, const std::vector<solution_list>& chunks, int64_t unit,
                    std::vector<int32_t>& placements, describe_buffers& told, int64_t& handed,
                    const packing_events& events) {
    for (const solution_list& found : chunks) {
        for (size_t i = 0; i < found.size(); i += 2 + static_cast<size_t>(found[i + 1])) {
            const int32_t depth = static_cast<int32_t>(found[i + 1]);
            for (int32_t d = 0; d < depth; ++d) {
                placements[static_cast<size_t>(d)] =
                    static_cast<int32_t>(found[i + 2 + static_cast<size_t>(d)]);
            }
            describe(plan, placements.data(), depth, found[i], told);
            told.solution.unit = unit;
            hand_on(told, handed, events);
        }
    }
}

// The units on this thread alone, in order.
void search_units_alone(searcher& s, const packing_units& units, const std::vector<size_t>& selection,
                        packing_result& result) {
    const size_t unit_count = selection.size();
    for (size_t u = 0; u < unit_count; ++u) {
        s.progress_base = result.nodes;
        s.fraction_base = static_cast<double>(u) / static_cast<double>(unit_count);
        search_unit(s, units, selection[u]);
    }
    result.nodes += s.nodes;
    result.fillings = s.fillings;
}

// The units on the workers, their solutions handed on here in search order.
// A unit nobody has taken when this thread comes to it, and one whose
// worker ran out of memory, this thread searches itself, handing on the
// solutions the worker did not hand over.
void search_units_on_workers(shared_run& run, searcher& own, const packing_plan& plan,
                             const packing_events& events, packing_result& result) {
    const packing_units& units = *run.units;
    const std::vector<size_t>& selection = *run.selection;
    const size_t unit_count = selection.size();
    describe_buffers told;
    told.prepare(plan);
    std::vector<int32_t> placements(static_cast<size_t>(plan.pieces));
    std::vector<solution_list> taken;
    int64_t& handed = *own.solutions_handed;
    int64_t reported = result.nodes;
    auto offer_progress = [&](size_t units_done) {
        if (events.on_progress == nullptr || result.nodes - reported < PROGRESS_NODES) return;
        reported = result.nodes;
        events.on_progress(
            events.context,
            {result.nodes, handed, static_cast<double>(units_done) / static_cast<double>(unit_count)});
    };
    for (size_t u = 0; u < unit_count; ++u) {
        {
            std::lock_guard<std::mutex> hold(run.lock);
            run.head.store(u, std::memory_order_relaxed);
        }
        run.for_workers.notify_all();
        unit_outcome& out = run.outcomes[u];
        for (;;) {
            if (run.queue.claim(static_cast<int64_t>(u))) {
                out.state = unit_state::failed;  // searched here from its start
                break;
            }
            std::unique_lock<std::mutex> hold(run.lock);
            if (out.chunks.empty() && out.state == unit_state::searching) {
                run.for_caller.wait_for(hold, std::chrono::milliseconds(100));
            }
            taken.swap(out.chunks);
            for (const solution_list& chunk : taken) run.waiting_bytes -= chunk.capacity() * sizeof(int64_t);
            const unit_state state = out.state;
            hold.unlock();
            if (!taken.empty()) run.for_workers.notify_all();
            hand_on_chunks(plan, taken, static_cast<int64_t>(selection[u]), placements, told, handed, events);
            taken.clear();
            if (state != unit_state::searching) break;
            offer_progress(u);
        }
        if (out.state == unit_state::done) {
            result.nodes += out.nodes;
            result.fillings += out.fillings;
        } else {
            own.skip = out.solutions_kept;
            own.progress_base = result.nodes;
            own.fraction_base = static_cast<double>(u) / static_cast<double>(unit_count);
            own.nodes = 0;
            own.fillings = 0;
            search_unit(own, units, selection[u]);
            result.nodes += own.nodes;
            result.fillings += own.fillings;
        }
        offer_progress(u + 1);
    }
}

}  // namespace

double estimate_search_size(const packing_plan& plan, int32_t probes, const uint8_t* left_out) {
    searcher s;
    s.prepare(plan);
    const size_t width = static_cast<size_t>(plan.window);
    std::vector<int32_t> fitting;
    uint64_t state = 0x9e3779b97f4a7c15ULL;  // xorshift64
    double total = 0.0;
    for (int32_t probe = 0; probe < probes; ++probe) {
        s.reset();
        double weight = 1.0;
        int32_t word = 0;
        for (;;) {
            while (s.occupancy[static_cast<size_t>(word)] == ~uint64_t{0}) ++word;
            const int32_t cell = word * 64 + std::countr_one(s.occupancy[static_cast<size_t>(word)]);
            if (cell >= plan.must_cells) break;
            fitting.clear();
            const int32_t* first = plan.first.data() + static_cast<ptrdiff_t>(cell) * plan.classes;
            for (int32_t k = 0; k < plan.classes; ++k) {
                if (s.remaining[static_cast<size_t>(k)] == 0) continue;
                for (int32_t p = first[k]; p < first[k + 1]; ++p) {
                    if (left_out != nullptr && left_out[p] != 0) continue;
                    uint64_t clash = 0;
                    for (size_t j = 0; j < width; ++j) {
                        clash |= s.occupancy[static_cast<size_t>(word) + j] &
                                 plan.masks[static_cast<size_t>(p) * width + j];
                    }
                    if (clash == 0) fitting.push_back(p);
                }
            }
            if (fitting.empty()) break;
            weight *= static_cast<double>(fitting.size());
            total += weight;
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            s.place(fitting[static_cast<size_t>(state % fitting.size())]);
        }
    }
    return total / static_cast<double>(probes);
}

packing_units walk_packing_units(const packing_plan& plan, int32_t wanted) {
    return walk_units(plan, wanted);
}

std::vector<double> estimate_unit_sizes(const packing_plan& plan, const packing_units& units,
                                        int32_t probes) {
    searcher s;
    s.prepare(plan);
    std::vector<int32_t> children;
    std::vector<double> sizes(units.count(), 0.0);
    for (size_t u = 0; u < units.count(); ++u) {
        // A sequence of its own for each unit (splitmix64 of its number), never 0.
        uint64_t state = (u + 1) * 0x9e3779b97f4a7c15ULL;
        state = (state ^ (state >> 30)) * 0xbf58476d1ce4e5b9ULL;
        state = (state ^ (state >> 27)) * 0x94d049bb133111ebULL;
        state = (state ^ (state >> 31)) | 1;
        double total = 0.0;
        for (int32_t probe = 0; probe < probes; ++probe) total += probe_below(s, units, u, state, children);
        sizes[u] = total / static_cast<double>(std::max(1, probes));
    }
    return sizes;
}

packing_result run_packing_search(const packing_plan& plan, int32_t jobs, const packing_events& events) {
    const int32_t threads = searching_threads(jobs);
    const packing_units units = walk_units(plan, threads == 1 ? UNITS_ALONE : UNITS_PER_THREAD * threads);
    std::vector<size_t> all(units.count());
    for (size_t u = 0; u < all.size(); ++u) all[u] = u;
    packing_result result = run_packing_units(plan, units, all, jobs, events);
    result.nodes += units.walk_nodes;
    return result;
}

packing_result run_packing_units(const packing_plan& plan, const packing_units& units,
                                 const std::vector<size_t>& selection, int32_t jobs,
                                 const packing_events& events) {
    const int32_t threads = searching_threads(jobs);
    const size_t unit_count = selection.size();
    int64_t handed = 0;
    packing_result result{0, 0, 0};
    searcher own;
    own.prepare(plan);
    own.events = &events;
    own.solutions_handed = &handed;

    // Workers, as many as threads and memory allow, each with its buffers
    // made here; none at all is the plain run.
    shared_run run;
    run.units = &units;
    run.selection = &selection;
    helper_threads pool(stop_workers, &run);
    if (threads > 1 && unit_count > 1) {
        const int32_t wanted = std::min<int32_t>(threads, static_cast<int32_t>(unit_count));
        try {
            run.outcomes.resize(unit_count);
            run.workers.reserve(static_cast<size_t>(wanted));
            while (static_cast<int32_t>(run.workers.size()) < wanted) {
                auto worker = std::make_unique<searcher>();
                worker->prepare(plan);
                worker->run = &run;
                run.workers.push_back(std::move(worker));
            }
        } catch (const std::bad_alloc&) {
            // Fewer workers do the same work.
        }
        run.queue.open(static_cast<int64_t>(unit_count));
        pool.start(static_cast<int32_t>(run.workers.size()), work_units, &run);
    }
    if (pool.count() == 0) {
        search_units_alone(own, units, selection, result);
    } else {
        search_units_on_workers(run, own, plan, events, result);
        pool.join();
    }
    result.solutions = handed;
    return result;
}
