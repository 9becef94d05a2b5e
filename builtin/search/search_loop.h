// The backtracking search itself: the program's hot loop.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "builtin/run_state/search_state.h"
#include "builtin/search/occupancy.h"
#include "builtin/search/subtree_table.h"

// What the search hands to its caller, each event called with `context`.
// Before either, the search publishes the shared tables and counters as the
// one-at-a-time search would hold them (see run_search).
struct search_events {
    // The permutations have reached a multiple of PROGRESS_INTERVAL at a
    // settle that steps the order to a next piece.
    void (*progress_checkpoint)(void* context);
    // The last piece is down: the cell-code board holds the filling and
    // scan_cursor its last anchor. The handler may read the board; the
    // search starts it afresh afterwards.
    void (*full_board)(void* context);
    void* context;
};

// Expects: the orientation table built and verified, piece_order the start
// order, the counters and the board as start-up leaves them.
// Searches from an empty board until the piece order at depth 0 is exhausted,
// handing every checkpoint and full board to `events`. Leaves the counters,
// piece_order, orientation_choice, anchor_positions, scan_cursor and the
// board as the one-operation-at-a-time search (find, try, remove, settle,
// advance) does.
void run_search(const search_events& events);

// What the search does with a subtree it has met before: takes its stored
// counts, or searches it again and stops the program with a message if they
// differ (a check of the table, as slow as no table). Returns how many stored
// subtrees it took or checked.
enum class subtree_use { take, check };
int64_t run_search_using(const search_events& events, subtree_use use);

// The same search cut into units of work, for several threads. Given a split
// depth s (1 to MAX_SPLIT_DEPTH), a unit is the search of depth s, from the
// moment the search comes down to it until the order there is exhausted:
// the subtree of one placement at depth s - 1. The depths above s, with the
// settles that end the units, are the shallow part. The search comes down to
// a dead cell at depth s without a unit: nothing is counted there.
// Each depth down to MAX_SPLIT_DEPTH looks at the split depth when the search
// comes down to it, which the deeper ones, met far more often, do not.
constexpr int32_t MAX_SPLIT_DEPTH = 7;

// What a unit's search needs: the cell it starts at, the covered cells from
// it on, the free counts there, and whether the order has settled once.
struct split_unit {
    window covered;
    uint32_t free_counts;
    int32_t cell;
    bool settled;
};

// What a unit adds to the counters, and the anchors of its last placements
// (see stored_anchors) from depth s on. Tile attempts are counted as the
// loop counts them: when a piece has tried all its orientations at a depth.
struct unit_counts {
    int64_t permutations;
    int64_t attempted;
    int64_t succeeded;
    int32_t full_boards;
    stored_anchors anchors;
};

// Whether the search must search a unit itself, with its events, when the
// settles left to its next checkpoint are `to_checkpoint`: when its settles
// reach that checkpoint (a report may fall due there) or it holds a full
// board. Otherwise its counts are taken as they are.
constexpr bool unit_needs_events(int64_t to_checkpoint, const unit_counts& unit) {
    return unit.permutations >= to_checkpoint || unit.full_boards != 0;
}

// What the shallow part of a split counts, and how many units it meets.
struct shallow_part {
    int64_t permutations;
    int64_t attempted;
    int64_t succeeded;
    int32_t units;
};

// Runs the shallow part of the split at `split_depth`, without events and
// touching nothing shared, calling `reached` with each unit in search order.
// Counts from 0, not from the counters start-up leaves.
using split_unit_sink = void (*)(const split_unit& unit, void* context);
shallow_part walk_units(int32_t split_depth, split_unit_sink reached, void* context);

// A thread's own means of counting units: the search's tables and a table of
// subtrees, about 3 MB, reserved by make_unit_counter and written first by
// prepare_unit_counter, which the thread that counts with it calls (so that
// each thread makes its own at once, in memory near it).
struct unit_counter;
struct unit_counter_deleter {
    void operator()(unit_counter* counter) const;
};
using unit_counter_ptr = std::unique_ptr<unit_counter, unit_counter_deleter>;
unit_counter_ptr make_unit_counter();
void prepare_unit_counter(unit_counter& counter);

// Counts a unit with a prepared counter: reads only the counter's own tables, so any number of
// threads, each with its own counter, may count units at once.
unit_counts count_unit(unit_counter& counter, const split_unit& unit);

// The table of subtrees the whole search takes counts from, about 3 MB,
// empty.
std::unique_ptr<subtree_table> make_whole_search_table();

// The whole search as run_search does it, with `subtrees` (empty) for its
// table and the split at `split_depth`: at each unit it calls `counted`,
// which returns the unit's counts (waiting for them if need be), and takes
// them unless unit_needs_events says it must search the unit itself. Stops
// the program if `counted` gives counts for another unit than the walk's
// (its cell and free counts are passed).
using unit_counts_source = unit_counts (*)(int32_t cell, uint32_t free_counts, void* context);
void run_search_with_units(const search_events& events, subtree_table& subtrees, int32_t split_depth,
                           unit_counts_source counted, void* context);
