#include "report/run_clock.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>

namespace {

// Taken during static initialisation, before the program prints anything.
const std::chrono::system_clock::time_point program_start = std::chrono::system_clock::now();

int32_t wall_clock_reading() {
    const auto elapsed = std::chrono::system_clock::now() - program_start;
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
    return static_cast<int32_t>(static_cast<uint32_t>(ms));
}

clock_reader current_reader = wall_clock_reading;

// Readings wrap; the span is their difference modulo 2^32.
int32_t span_between(int32_t begin_ms, int32_t end_ms) {
    return static_cast<int32_t>(static_cast<uint32_t>(end_ms) - static_cast<uint32_t>(begin_ms));
}

// A rate is printed as a 32-bit number. One beyond it (a fast stretch of the
// search between two close reports, or a short whole search) is shown as the
// largest such number rather than wrapped into a wrong, often negative, one.
int32_t saturated_rate(int64_t rate) {
    if (rate > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (rate < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(rate);
}

}  // namespace

int32_t run_clock() { return current_reader(); }

void set_run_clock(clock_reader reader) { current_reader = reader != nullptr ? reader : wall_clock_reading; }

int32_t whole_seconds(int32_t span_ms) { return static_cast<int32_t>(static_cast<double>(span_ms) * 0.001); }

void format_duration(int32_t begin_ms, int32_t end_ms, duration_buffer& text) {
    const auto seconds = static_cast<uint32_t>(whole_seconds(span_between(begin_ms, end_ms)));
    std::snprintf(text.data(), text.size(), "%02u:%02u:%02u", seconds / 3600U, (seconds % 3600U) / 60U,
                  seconds % 60U);
}

int32_t rate_between(int64_t permutations, int64_t sample_permutations, int32_t now_ms, int32_t sample_ms) {
    const auto delta_permutations = static_cast<double>(permutations - sample_permutations);
    const double delta_seconds = static_cast<double>(span_between(sample_ms, now_ms)) * 0.001;
    const double rate = delta_permutations / delta_seconds;
    // Two samples on the same reading give an infinite or undefined quotient,
    // which no integer can hold.
    constexpr double INT64_LIMIT = 9.2233720368547758e18;
    if (!std::isfinite(rate) || std::fabs(rate) >= INT64_LIMIT) return 0;
    return saturated_rate(static_cast<int64_t>(rate));
}

int32_t average_rate_over(int64_t permutations, int32_t start_ms, int32_t end_ms) {
    const int32_t span = span_between(start_ms, end_ms);
    const int32_t seconds = whole_seconds(span);
    if (seconds == 0) {
        const int64_t elapsed_ms = span > 1 ? span : 1;
        return saturated_rate(permutations * 1000 / elapsed_ms);
    }
    const auto divisor = static_cast<int64_t>(static_cast<uint32_t>(seconds));
    return saturated_rate(permutations / divisor);
}
