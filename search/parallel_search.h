// The search on several threads, with the same output as on one.
#pragma once

#include <cstdint>

#include "search/search_loop.h"

// The most threads the search runs on.
constexpr int32_t MAX_JOBS = 1024;

// Split depth of the parallel search: the placements at depth 4 root about
// 10,000 units, the largest under 0.2 % of all tile attempts, so that
// threads taking them in search order share the work evenly.
constexpr int32_t DEFAULT_SPLIT_DEPTH = 5;

// The whole search, as run_search: one of `jobs` threads (2 to MAX_JOBS)
// walks the shallow part of the split at `split_depth` (1 to
// MAX_SPLIT_DEPTH), handing its units to the others and then counting with
// them, and this thread searches the whole taking the units' counts in search
// order, searching itself those with events; so it hands `events` the same
// events in the same order as run_search, all on this thread. For one job or
// another split depth, run_search itself. Leaves what run_search leaves.
void run_search_in_parallel(const search_events& events, int32_t jobs,
                            int32_t split_depth = DEFAULT_SPLIT_DEPTH);
