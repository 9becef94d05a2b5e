// The search on several threads, with the same output as on one.
#pragma once

#include <cstdint>

#include "builtin/search/search_loop.h"

// Split depth of the parallel search: the placements at depth 4 root about
// 10,000 units, the largest under 0.2 % of all tile attempts, so that
// threads taking them in search order share the work evenly.
constexpr int32_t DEFAULT_SPLIT_DEPTH = 5;

// The whole search, as run_search, on searching_threads(jobs) threads, this
// one included. This thread first walks the shallow part of the split at
// `split_depth` (1 to MAX_SPLIT_DEPTH) into a list of units; the other
// threads count units taken from the list in turn; this thread searches the
// whole taking the units' counts in search order (counting units itself
// while one it waits for is not done), and searches itself those with
// events. So it hands `events` the same events in the same order as
// run_search, all on this thread. When memory or threads run short, the
// search runs on fewer threads, the plain run at worst, with the same
// events. For one thread or another split depth, run_search itself. Leaves
// what run_search leaves.
void run_search_in_parallel(const search_events& events, int32_t jobs,
                            int32_t split_depth = DEFAULT_SPLIT_DEPTH);
