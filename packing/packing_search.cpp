// The search: the first empty cell in scan order is covered by each placement
// that starts there and fits, of each class with copies left, depth first;
// near the root, at the plan's live depths, the most constrained column
// instead (packing/packing_live.h), or the cell with the fewest placements.
// The top levels are walked into units (the placements of the first few
// depths) for the workers (packing_workers.cpp) and the estimates
// (packing_estimate.cpp).
#include <algorithm>
#include <bit>
#include <cstddef>

#include "packing/packing_big_piece.h"
#include "packing/packing_live.h"
#include "packing/packing_plan.h"
#include "packing/packing_searcher.h"
#include "packing/packing_spare.h"

namespace packing_internal {

namespace {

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

// The step every branch of the search takes: placement p of class k placed
// (its mask `mask` over the words from `at`: W of them, or `width` when W is
// 0), the search gone on below it (`below`), and p taken back.
template <int32_t W, typename Below>
[[gnu::always_inline]] inline void place_and_search_below(searcher& s, int32_t depth, int32_t p, int32_t k,
                                                          uint64_t* at, const uint64_t* mask, int32_t width,
                                                          Below below) {
    const int32_t words = W > 0 ? W : width;
    for (int32_t j = 0; j < words; ++j) at[j] |= mask[j];
    --s.remaining[static_cast<size_t>(k)];
    s.chosen[static_cast<size_t>(depth)] = p;
    ++s.nodes;
    if ((s.nodes & (PROGRESS_NODES - 1)) == 0) s.now_and_then();
    below();
    ++s.remaining[static_cast<size_t>(k)];
    for (int32_t j = 0; j < words; ++j) at[j] &= ~mask[j];
}

}  // namespace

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

// Each class within its range and no more cells than max_holes empty.
bool searcher::filling_within(int32_t depth) const {
    bool within = true;
    for (int32_t k = 0; k < plan->classes && within; ++k) {
        within = plan->class_count[static_cast<size_t>(k)] - remaining[static_cast<size_t>(k)] >=
                 plan->class_fewest[static_cast<size_t>(k)];
    }
    if (within && plan->max_holes >= 0) {
        int32_t covered = 0;
        for (int32_t d = 0; d < depth; ++d) {
            const size_t p = static_cast<size_t>(chosen[static_cast<size_t>(d)]);
            covered += plan->cell_list_start[p + 1] - plan->cell_list_start[p];
        }
        within = plan->cells - covered <= plan->max_holes;
    }
    return within;
}

// Every cell that must be filled is covered: the filling as it stands, when
// each class is within its range and no more cells than max_holes stay
// empty, and each set of spare placements after
// `from` (in their order, so that each set comes once) added to it.
void searcher::finish(int32_t depth, int32_t from) {
    // With the spare placements as bits, from the first of them on.
    if (plan->spare_words > 0) {
        finish_on_bits(*this, depth);
        return;
    }
    if (abandoned) return;
    if (filling_within(depth)) count(depth);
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
        place_and_search_below<0>(*this, depth, p, static_cast<int32_t>(k), occupancy.data() + base, mask,
                                  static_cast<int32_t>(width), [&] { finish(depth + 1, p + 1); });
    }
}

// A filling found: its share of its class (0 when another filling stands
// for the class), handed on or kept.
void searcher::count(int32_t depth) {
    if (abandoned) return;
    if (plan->outer != nullptr) {
        // A filling of a big piece's plan of the cells left: counted,
        // checked and described on the whole plan, in its numbering.
        const packing_plan* inner = plan;
        outer_chosen[0] = chosen[0];
        for (int32_t d = 1; d < depth; ++d) {
            outer_chosen[static_cast<size_t>(d)] =
                inner->outer_placement[static_cast<size_t>(chosen[static_cast<size_t>(d)])];
        }
        plan = inner->outer;
        chosen.swap(outer_chosen);
        count(depth);
        chosen.swap(outer_chosen);
        plan = inner;
        return;
    }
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

namespace {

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
// The fitting placements of cell c (of classes with copies left), counted
// up to `enough`: one by one along its cover list, or as bits of the
// placements that fit (`fits`, this node's).
template <int32_t W>
int32_t fitting_count(const searcher& s, const uint64_t* fits, int32_t c, int32_t enough) {
    const packing_plan& plan = *s.plan;
    int32_t count = 0;
    if (fits != nullptr) {
        const size_t from = static_cast<size_t>(plan.cover_word_start[static_cast<size_t>(c)]);
        const size_t to = from + static_cast<size_t>(plan.cover_word_count[static_cast<size_t>(c)]);
        const uint64_t* row =
            plan.cover_bits.data() + static_cast<size_t>(c) * static_cast<size_t>(plan.cover_words);
        for (size_t w = from; w < to && count < enough; ++w) count += std::popcount(row[w] & fits[w]);
        return count;
    }
    const int32_t* cover = plan.cover_list.data();
    const int32_t end = plan.cover_start[static_cast<size_t>(c) + 1];
    for (int32_t i = plan.cover_start[static_cast<size_t>(c)]; i < end && count < enough; ++i) {
        const int32_t p = cover[i];
        if (s.remaining[static_cast<size_t>(plan.placement_class[static_cast<size_t>(p)])] != 0 &&
            !clashes<W>(s, p))
            ++count;
    }
    return count;
}

// The placements that fit, into `fits`: those of classes with copies left
// that meet no covered cell. Every placement starting before word `word`
// meets one (all cells there are covered).
template <int32_t W>
void mark_fitting(const searcher& s, int32_t word, uint64_t* fits) {
    const packing_plan& plan = *s.plan;
    std::fill(fits, fits + plan.cover_words, 0);
    const int32_t placements = static_cast<int32_t>(plan.placement_class.size());
    const int32_t first_cell = std::min(word * 64, plan.cells);
    for (int32_t p = plan.first[static_cast<size_t>(first_cell * plan.classes)]; p < placements; ++p) {
        if (s.remaining[static_cast<size_t>(plan.placement_class[static_cast<size_t>(p)])] != 0 &&
            !clashes<W>(s, p))
            fits[static_cast<size_t>(p) / 64] |= uint64_t{1} << (p % 64);
    }
}

// The placements that fit once placement p is made, into `child`: those
// of `fits` that share no cell with it, and none of its class when its
// last copy is placed.
void mark_child_fitting(const packing_plan& plan, const uint64_t* fits, int32_t p, bool class_done,
                        uint64_t* child) {
    const size_t words = static_cast<size_t>(plan.cover_words);
    std::copy(fits, fits + words, child);
    for (int32_t i = plan.cell_list_start[static_cast<size_t>(p)];
         i < plan.cell_list_start[static_cast<size_t>(p) + 1]; ++i) {
        const size_t c = static_cast<size_t>(plan.cell_list[static_cast<size_t>(i)]);
        const size_t from = static_cast<size_t>(plan.cover_word_start[c]);
        const size_t to = from + static_cast<size_t>(plan.cover_word_count[c]);
        const uint64_t* row = plan.cover_bits.data() + c * words;
        for (size_t w = from; w < to; ++w) child[w] &= ~row[w];
    }
    if (class_done) {
        const uint64_t* own = plan.class_cover_bits.data() +
                              static_cast<size_t>(plan.placement_class[static_cast<size_t>(p)]) * words;
        for (size_t w = 0; w < words; ++w) child[w] &= ~own[w];
    }
}

template <int32_t W>
[[gnu::noinline]] void choose_cell(searcher& s, int32_t depth, int32_t word) {
    const packing_plan& plan = *s.plan;
    const int32_t* cover = plan.cover_list.data();
    int32_t best_cell = -1;
    int32_t best_count = INT32_MAX;
    // This node's fitting placements as bits: made from its parent's where
    // its parent made them, else afresh.
    uint64_t* fits = nullptr;
    if (plan.cover_words > 0) {
        fits = s.fitting.data() + static_cast<size_t>(depth) * static_cast<size_t>(plan.cover_words);
        if (s.fitting_ready != depth) mark_fitting<W>(s, word, fits);
        s.fitting_ready = -1;
    }
    // Only the cells that must be filled are chosen.
    const int32_t must_words = (plan.must_cells + 63) / 64;
    const int32_t last_used = plan.must_cells % 64;
    for (int32_t w = word; w < must_words && best_count > 0; ++w) {
        uint64_t empty = ~s.occupancy[static_cast<size_t>(w)];
        if (w == must_words - 1 && last_used != 0) empty &= (uint64_t{1} << last_used) - 1;
        for (; empty != 0 && best_count > 0; empty &= empty - 1) {
            const int32_t c = w * 64 + std::countr_zero(empty);
            const int32_t count = fitting_count<W>(s, fits, c, best_count);
            if (count < best_count) {
                best_count = count;
                best_cell = c;
            }
        }
    }
    if (best_count == 0) return;
    // The children that choose a cell too get their fitting placements here.
    const bool child_chooses = fits != nullptr && depth + 1 < plan.choice_depth;
    uint64_t* child = child_chooses ? fits + plan.cover_words : nullptr;
    const int32_t end = plan.cover_start[static_cast<size_t>(best_cell) + 1];
    for (int32_t i = plan.cover_start[static_cast<size_t>(best_cell)]; i < end; ++i) {
        const int32_t p = cover[i];
        const int32_t k = plan.placement_class[static_cast<size_t>(p)];
        if (fits != nullptr) {
            if ((fits[static_cast<size_t>(p) / 64] >> (p % 64) & 1) == 0) continue;
        } else if (s.remaining[static_cast<size_t>(k)] == 0 || clashes<W>(s, p)) {
            continue;
        }
        if (child_chooses) {
            mark_child_fitting(plan, fits, p, s.remaining[static_cast<size_t>(k)] == 1, child);
            s.fitting_ready = depth + 1;
        }
        const uint64_t* mask = plan.masks.data() + static_cast<ptrdiff_t>(p) * W;
        uint64_t* at = s.occupancy.data() +
                       plan.cell_list[static_cast<size_t>(plan.cell_list_start[static_cast<size_t>(p)])] / 64;
        place_and_search_below<W>(s, depth, p, k, at, mask, W, [&] { descend<W>(s, depth + 1, word); });
    }
    s.fitting_ready = -1;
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
        place_and_search_below<W>(s, depth, p, k, window, mask, W, [&] { descend<W>(s, depth + 1, word); });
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
// the first empty cell, as ever: the last live depth's children are made
// on the board alone, since nothing below reads their live sets. Most
// children end their branch at once, a cell next to them left with no live
// placement: a child is first checked against the empty cells next to it
// that have few (live_kills_low_cell), and one that fails is a node as
// before, with no update and nothing below it.
template <int32_t W>
void descend_live(searcher& s, int32_t depth) {
    const packing_plan& plan = *s.plan;
    if (depth >= plan.live_depth) {
        descend<W>(s, depth, 0);
        return;
    }
    live_state& live = s.live;
    if (live.counts_at(depth)[plan.cells + plan.classes] == 0) {
        s.complete(depth);
        return;
    }
    if (depth == s.stop_depth) {
        s.keep_unit(depth);
        return;
    }
    // A child at the last live depth needs no live set; one at the walk's
    // stop is kept as a unit as it is, dead or not.
    const bool child_live = depth + 1 < plan.live_depth;
    const bool stop_short = child_live && depth + 1 != s.stop_depth;
    uint64_t* low = live.low_at(depth);
    const live_column column =
        plan.has_choice
            ? live_choose_with_choice(plan, live, depth, s.remaining.data(), stop_short ? low : nullptr)
            : live_choose(plan, live, depth, s.remaining.data(), stop_short ? low : nullptr);
    if (column.count == 0) return;
    const uint64_t* row = live_row(plan, column);
    const uint64_t* now = live.live_at(depth);
    const uint64_t* nonzero = live.nonzero_at(depth);
    // A cell's placements lie in a few words.
    const uint64_t* row_words =
        column.cell >= 0 ? plan.live_cell_words.data() + static_cast<ptrdiff_t>(column.cell) * live.mask_words
                         : nullptr;
    for (int32_t m = 0; m < live.mask_words; ++m) {
        const uint64_t searched = nonzero[m] & (row_words != nullptr ? row_words[m] : ~uint64_t{0});
        for (uint64_t words_left = searched; words_left != 0; words_left &= words_left - 1) {
            const int32_t w = m * 64 + std::countr_zero(words_left);
            for (uint64_t bits = now[w] & row[w]; bits != 0; bits &= bits - 1) {
                const int32_t p = w * 64 + std::countr_zero(bits);
                const int32_t k = plan.placement_class[static_cast<size_t>(p)];
                --s.remaining[static_cast<size_t>(k)];
                const bool class_done = s.remaining[static_cast<size_t>(k)] == 0;
                bool alive = true;
                if (stop_short) {
                    alive = !live_kills_low_cell(plan, live, depth, low, p, class_done);
                    if (alive) live_place(plan, live, depth, p, class_done);
                } else if (child_live) {
                    live_place(plan, live, depth, p, class_done);
                }
                s.chosen[static_cast<size_t>(depth)] = p;
                ++s.nodes;
                if ((s.nodes & (PROGRESS_NODES - 1)) == 0) s.now_and_then();
                if (alive) {
                    const uint64_t* mask = plan.masks.data() + static_cast<ptrdiff_t>(p) * W;
                    uint64_t* at =
                        s.occupancy.data() +
                        plan.cell_list[static_cast<size_t>(plan.cell_list_start[static_cast<size_t>(p)])] /
                            64;
                    for (int32_t j = 0; j < W; ++j) at[j] |= mask[j];
                    descend_live<W>(s, depth + 1);
                    for (int32_t j = 0; j < W; ++j) at[j] &= ~mask[j];
                }
                ++s.remaining[static_cast<size_t>(k)];
            }
        }
    }
}

}  // namespace

template <int32_t W>
void search_from_width(searcher& s, int32_t depth) {
    if (s.plan->live_depth > 0) {
        descend_live<W>(s, depth);
    } else {
        descend<W>(s, depth, 0);
    }
}

void search_from(searcher& s, int32_t depth) {
    if (depth == 0 && !s.plan->big_plans.empty()) {
        search_big_piece(s);
        return;
    }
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
    for (int32_t d = 0; d < depth; ++d)
        make_placement(s, d, units.store[at_unit + 1 + static_cast<size_t>(d)]);
    return depth;
}

void make_placement(searcher& s, int32_t depth, int32_t p) {
    if (depth == 0 && !s.plan->big_plans.empty()) {
        enter_big_piece(s, p);
        return;
    }
    if (s.plan->outer != nullptr) p = inner_placement(*s.plan, p);
    s.chosen[static_cast<size_t>(depth)] = p;
    s.place(p);
    if (depth + 1 < s.plan->live_depth) {
        const int32_t k = s.plan->placement_class[static_cast<size_t>(p)];
        live_place(*s.plan, s.live, depth, p, s.remaining[static_cast<size_t>(k)] == 0);
    }
}

// Searches one unit from its placements on.
void search_unit(searcher& s, const packing_units& units, size_t u) {
    s.unit = static_cast<int64_t>(u);
    search_from(s, enter_unit(s, units, u));
}

}  // namespace packing_internal

using namespace packing_internal;

packing_units walk_packing_units(const packing_plan& plan, int32_t wanted) {
    return walk_units(plan, wanted);
}
