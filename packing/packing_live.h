// The live placements of a search near its root: those that meet no piece
// placed and whose class has copies left, as a bitset, with the number of
// them covering each empty cell and the number of each class, kept as
// pieces are placed. The search branches on the most constrained column
// (the empty cell, or the class of one copy left, with the fewest live
// placements); a column with none ends the branch at once.
#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>
#include <vector>

struct packing_plan;

// A covered cell's count: larger than any count, so never the fewest.
constexpr int32_t COVERED_CELL = INT32_MAX;

// A child is checked, before its update, against the empty cells next to
// it that have at most LOW_COUNT live placements.
constexpr int32_t LOW_COUNT = 30;

// The state at each depth: depth d + 1 is written from depth d, so that
// taking a placement back costs nothing.
struct live_state {
    int32_t words = 0;   // of a live set
    int32_t stride = 0;  // counts per depth: cells, classes, the empty cells to fill, a spare
    std::vector<uint64_t> live;
    // By depth, mask_words words: bit w set where word w of the live set is
    // not 0 (the others are 0), so that a live set that few placements are
    // left in is passed over in few steps.
    int32_t mask_words = 0;
    std::vector<uint64_t> nonzero;
    std::vector<int32_t> counts;
    int32_t cell_words = 0;     // of a set of cells
    std::vector<uint64_t> low;  // by depth, cell_words words: the empty cells of few live placements

    uint64_t* live_at(int32_t depth) { return live.data() + static_cast<ptrdiff_t>(depth) * words; }
    const uint64_t* live_at(int32_t depth) const {
        return live.data() + static_cast<ptrdiff_t>(depth) * words;
    }
    uint64_t* nonzero_at(int32_t depth) {
        return nonzero.data() + static_cast<ptrdiff_t>(depth) * mask_words;
    }
    const uint64_t* nonzero_at(int32_t depth) const {
        return nonzero.data() + static_cast<ptrdiff_t>(depth) * mask_words;
    }
    int32_t* counts_at(int32_t depth) { return counts.data() + static_cast<ptrdiff_t>(depth) * stride; }
    const int32_t* counts_at(int32_t depth) const {
        return counts.data() + static_cast<ptrdiff_t>(depth) * stride;
    }
    uint64_t* low_at(int32_t depth) { return low.data() + static_cast<ptrdiff_t>(depth) * cell_words; }
};

// What to branch on: a cell, or else a class; `count` live placements.
struct live_column {
    int32_t cell;
    int32_t klass;
    int32_t count;
};

// Sizes `state` for the plan and sets depth 0: every placement live.
void live_prepare(const packing_plan& plan, live_state& state);
void live_reset(const packing_plan& plan, live_state& state);

// Writes depth + 1 from depth with placement p placed; `class_done` when p
// was its class's last copy.
void live_place(const packing_plan& plan, live_state& state, int32_t depth, int32_t p, bool class_done);

// How live_place lowers the counts of the placements that die: one by one
// (on any processor), or by spans of eight counts where the processor
// counts the bits of eight words at once (live_place's choice wherever it
// can). The counts come out the same either way; live_place_by makes the
// update the given way, where this processor can (live_lowers_by_spans).
enum class live_lowering : bool { one_by_one, by_spans };
bool live_lowers_by_spans();
void live_place_by(const packing_plan& plan, live_state& state, int32_t depth, int32_t p, bool class_done,
                   live_lowering how);

// The most constrained column at `depth` (`remaining`: copies left by
// class): the empty cell with the fewest live placements (the first in scan
// order), unless a class of one copy left has fewer. Count 0 when some
// empty cell or some class with copies left has too few to go on.
// With `low`, the empty cells of at most LOW_COUNT live placements are
// also set there, as bits (cell_words words).
live_column live_choose(const packing_plan& plan, const live_state& state, int32_t depth,
                        const int32_t* remaining, uint64_t* low = nullptr);
// The same where the plan has_choice (packing_live_choice.cpp; live_choose
// is for plans without): only the cells that must be filled are columns,
// and a class is short only of the copies it needs to reach its fewest.
live_column live_choose_with_choice(const packing_plan& plan, const live_state& state, int32_t depth,
                                    const int32_t* remaining, uint64_t* low);

// Whether placing p (`class_done`: its class's last copy) leaves one of the
// low cells next to it with no live placement.
bool live_kills_low_cell(const packing_plan& plan, const live_state& state, int32_t depth,
                         const uint64_t* low, int32_t p, bool class_done);

// The first empty cell to fill in scan order as the column, as the search
// below the live depths branches.
live_column live_first_empty(const packing_plan& plan, const live_state& state, int32_t depth);

// The placements of a column: a row of `words` words.
const uint64_t* live_row(const packing_plan& plan, const live_column& column);

// The expected work of the search when it branches on the most constrained
// column at depths below `live_depth` and on the first empty cell below
// them, from `probes` random paths (a sequence of pseudo-random numbers of
// its own for each `seed`): the nodes of each kind, those of the last live
// depth counted as plain ones since they are made without a live update,
// and the cost (LIVE_NODE_COST per live node, 1 per plain one) with its
// standard error.
struct live_estimate {
    double live_nodes;
    double plain_nodes;
    double cost;
    double cost_error;
};
live_estimate estimate_live_search(const packing_plan& plan, int32_t live_depth, int32_t probes,
                                   uint64_t seed);
