// The search on several threads, with the same output as on one.
#pragma once

#include <cstdint>

#include "search/search_loop.h"

// The most threads the search runs on.
constexpr int32_t MAX_JOBS = 1024;

// Split depth of the parallel search: the placements at depth 4 root about
// 10,000 subtrees, the largest under 0.2 % of all tile attempts, so that
// threads taking them in search order share the work evenly.
constexpr int32_t DEFAULT_SPLIT_DEPTH = 5;

// A unit folded into the counters: where they stand at its end, and whether
// it must be run again knowing its start counters, because a report or a
// full board falls in it or it ends the search.
struct folded_unit {
    unit_counts at_end;
    bool run_again;
};

// Folds the counts a unit adds into the counters at its start. A report can
// fall at a settle that brings the permutations to a multiple of
// PROGRESS_INTERVAL; the unit's settles bring them from `at_start` + 1 to
// `at_start` + its settles.
folded_unit fold_unit(const unit_counts& at_start, const unit_counts& added);

// The whole search, as run_search: `jobs` threads (2 to MAX_JOBS) count the
// units of the split at `split_depth` (1 to MAX_SPLIT_DEPTH), and this thread
// folds their counts in search order and runs again the units that have
// events, handing `events` the same events in the same order as run_search,
// all on this thread. For one job or another split depth, run_search itself.
// Leaves what run_search leaves, but for the anchors of depths at or below
// the split depth, which belong to no output.
void run_search_in_parallel(const search_events& events, int32_t jobs,
                            int32_t split_depth = DEFAULT_SPLIT_DEPTH);
