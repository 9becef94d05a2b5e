// The run's counters, printed by the reports and the summary.
#pragma once

#include <cstdint>

struct run_stats_t {
    int64_t permutations = 1;  // one piece order stands before the first settle
    int64_t tiles_attempted = 0;
    int64_t tiles_succeeded = 0;
    int32_t solutions = 0;
    int32_t duplicates = 0;
};

extern run_stats_t run_stats;
