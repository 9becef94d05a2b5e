/*
 * Holds the shared counters and marks, starting from their member initialisers.
 */
#include "builtin/run_state/run_stats.h"

run_stats_t run_stats;
time_marks_t time_marks;
