// The backtracking search itself: the program's hot loop.
#pragma once

#include <array>
#include <cstdint>

#include "model/search_state.h"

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

// The same search cut into units of work, for several threads. Given a split
// depth s (1 to MAX_SPLIT_DEPTH), the search is cut each time it comes back up
// from depth s to depth s - 1, just after the settle there: a split point.
// The first unit runs from the start of the search to the first split point,
// each later one from a split point to the next, the last to the end of the
// search. Every step of the search (attempt, placement, settle, report,
// full board) falls in exactly one unit, and the units follow one another in
// search order.

// The deepest split depth, and the room for the loop's state of one depth.
constexpr int32_t MAX_SPLIT_DEPTH = LAST_DEPTH;
constexpr int32_t DEPTH_STATE_WORDS = 6;

// The search at a split point: the loop's states of depths 0 to s - 1,
// which are all it needs to go on from there. Only the loop reads them.
struct split_point {
    int32_t split_depth;
    std::array<std::array<uint64_t, DEPTH_STATE_WORDS>, MAX_SPLIT_DEPTH> depths;
};

// What a unit adds to the counters, or, run with its counters known, where
// they stand at its end. Tile attempts are counted as the loop counts them:
// when a piece has tried all its orientations at a depth.
struct unit_counts {
    int64_t permutations;
    int64_t attempted;
    int64_t succeeded;
    int32_t full_boards;  // counted only by count_unit
    bool ends_search;     // the unit is the last
};

// Builds the search's tables: before any of the calls below, on one thread.
void prepare_split_search();

// Calls `reached` with each split point in search order, passing over every
// subtree below the split depth; returns how many there were. Hands out no
// events and writes no shared table or counter.
using split_point_sink = void (*)(const split_point& point, void* context);
int64_t walk_split_points(int32_t split_depth, split_point_sink reached, void* context);

// Counts the unit that starts at `start`: reads only the search's tables,
// so any number of threads may count units at once.
unit_counts count_unit(const split_point& start);

// Run the first unit, or the unit that starts at `start` with the counters
// `at_start` as the search holds them there, exactly as the whole search
// runs them: every checkpoint and full board handed to `events`, and at the
// end of the search the shared tables and counters as run_search leaves
// them. Return the counters at the unit's end.
unit_counts run_first_unit(int32_t split_depth, const search_events& events);
unit_counts run_unit(const split_point& start, const unit_counts& at_start, const search_events& events);
