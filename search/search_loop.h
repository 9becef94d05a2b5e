// The backtracking search itself: the program's hot loop.
#pragma once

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
