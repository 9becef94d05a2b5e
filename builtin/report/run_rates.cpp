/*
 * Turns the permutation counter and time marks into rates; interval_rate() reads the clock and
 * moves its sample, while average_rate() only uses marks already stored.
 */
#include "builtin/report/run_rates.h"

#include "builtin/run_state/run_stats.h"
#include "report/run_clock.h"

int32_t interval_rate() {
    const int32_t now = run_clock();
    const int32_t rate = rate_between(run_stats.permutations, time_marks.rate_sample_permutations, now,
                                      time_marks.rate_sample_ms);
    // Count and time must move together, or the next interval would pair mismatched ends.
    time_marks.rate_sample_permutations = run_stats.permutations;
    time_marks.rate_sample_ms = now;
    return rate;
}

int32_t average_rate() {
    return average_rate_over(run_stats.permutations, time_marks.search_start_ms, time_marks.now_ms);
}
