#include "report/progress_line.h"

#include <algorithm>
#include <array>
#include <cinttypes>

#include "report/run_clock.h"

namespace {

// Whether PROGRESS_LINE_INTERVAL_MS have passed since the line was last
// written; if so, the line is taken as written now.
bool line_due(progress_line& line, int32_t now_ms) {
    if (line.out == nullptr) return false;
    // Readings wrap; their difference modulo 2^32 is the time passed.
    const auto since =
        static_cast<int32_t>(static_cast<uint32_t>(now_ms) - static_cast<uint32_t>(line.written_ms));
    if (since < PROGRESS_LINE_INTERVAL_MS) return false;
    line.written_ms = now_ms;
    return true;
}

// Writes `text` of `length` characters over the line.
void rewrite_line(progress_line& line, const char* text, int length) {
    if (length < 0) return;
    // Blanks over what a longer line before left.
    std::fprintf(line.out, "\r%s%*s", text, line.shown > length ? line.shown - length : 0, "");
    line.shown = length;
    std::fflush(line.out);
}

}  // namespace

void update_progress_line(progress_line& line, int32_t now_ms, const progress_figures& figures) {
    if (!line_due(line, now_ms)) return;
    duration_buffer elapsed{};
    format_duration(line.start_ms, now_ms, elapsed);
    double percent = figures.fraction_done * 100.0;
    if (!(percent >= 0.0)) percent = 0.0;  // NaN as well
    if (percent > 100.0) percent = 100.0;
    std::array<char, 160> text{};
    const int length =
        std::snprintf(text.data(), text.size(), "nodes %" PRId64 ", solutions %" PRId64 ", %s, %.1f%% done",
                      figures.nodes, figures.solutions, elapsed.data(), percent);
    rewrite_line(line, text.data(), length);
}

void update_preparing_line(progress_line& line, int32_t now_ms, const preparing_figures& figures) {
    if (!line_due(line, now_ms)) return;
    duration_buffer elapsed{};
    format_duration(line.start_ms, now_ms, elapsed);
    std::array<char, 160> text{};
    const int length = figures.total > 1
                           ? std::snprintf(text.data(), text.size(), "preparing the search: %s, %d of %d, %s",
                                           figures.step, figures.done + 1, figures.total, elapsed.data())
                           : std::snprintf(text.data(), text.size(), "preparing the search: %s, %s",
                                           figures.step, elapsed.data());
    rewrite_line(line, text.data(), std::min<int>(length, static_cast<int>(text.size()) - 1));
}

void clear_progress_line(progress_line& line) {
    if (line.out == nullptr || line.shown == 0) return;
    std::fprintf(line.out, "\r%*s\r", line.shown, "");
    line.shown = 0;
    std::fflush(line.out);
}
