// The run's counters and time marks, printed by the reports and the summary.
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

// Permutations between two progress reports.
constexpr int64_t PROGRESS_INTERVAL = 1000000;

// Clock readings are signed 32-bit milliseconds since program start.
struct time_marks_t {
    int32_t search_start_ms = 0;
    int32_t now_ms = 0;
    int32_t last_solution_ms = 0;
    int32_t rate_sample_ms = 0;
    int64_t rate_sample_permutations = 1;  // the permutations counter's start value
};

extern time_marks_t time_marks;
