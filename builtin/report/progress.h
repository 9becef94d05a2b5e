// The progress report, printed at every multiple of PROGRESS_INTERVAL
// permutations, and the lines it shares with the solution report.
#pragma once

#include <cstdint>
#include <cstdio>

// The piece order and orientations, the counters, the run time and the
// interval rate, on `out` or the console when it is null; flushes `out`.
void print_progress_report(std::FILE* out = nullptr);

// Writes "<label>" and "%02d " for each of the 17 values + 1.
void print_depth_values(std::FILE* out, const char* label, const int32_t* values);

// The counters line, then the run time and the interval rate (which moves
// the rate sample on), each ended by a newline.
void print_counters_and_rate(std::FILE* out);
