// The run's millisecond clock, its time marks, durations and rates.
#pragma once

#include <array>
#include <cstdint>

// Longest text: seven digits of hours, two colons, two two-digit fields.
constexpr int32_t DURATION_TEXT_SIZE = 16;
using duration_buffer = std::array<char, DURATION_TEXT_SIZE>;

// Milliseconds of wall time since program start, low 32 bits.
int32_t run_clock();

// Tests replace the clock with a reader of their own; null restores the real one.
using clock_reader = int32_t (*)();
void set_run_clock(clock_reader reader);

// Whole seconds of a span of milliseconds, truncated toward zero.
int32_t whole_seconds(int32_t span_ms);

// Writes the span from `begin_ms` to `end_ms` as HH:MM:SS into `text`.
void format_duration(int32_t begin_ms, int32_t end_ms, duration_buffer& text);

// Permutations per second between two samples; 0 for a zero interval.
int32_t rate_between(int64_t permutations, int64_t sample_permutations, int32_t now_ms, int32_t sample_ms);

// Permutations per second over a search from `start_ms` to `end_ms`. From one
// whole second on it divides by the whole seconds; a shorter search divides by
// its milliseconds, so that a fast run still gets a true rate.
int32_t average_rate_over(int64_t permutations, int32_t start_ms, int32_t end_ms);
