// The progress line of a puzzle run: one line on a terminal, rewritten in
// place about once a second and cleared at the end, so that nothing of it
// stays on the screen or reaches a file.
#pragma once

#include <cstdint>
#include <cstdio>

// How often the line is rewritten.
constexpr int32_t PROGRESS_LINE_INTERVAL_MS = 1000;

struct progress_line {
    std::FILE* out = nullptr;  // the terminal; null when there is none, and nothing is written
    int32_t start_ms = 0;      // when the run began
    int32_t written_ms = 0;    // when the line was last written (start_ms before the first time)
    int32_t shown = 0;         // characters on the line now
};

// Where the search stands.
struct progress_figures {
    int64_t nodes;
    int64_t solutions;
    double fraction_done;  // 0 to 1
};

// Rewrites the line with `figures` ("nodes N, solutions S, HH:MM:SS, P.P% done")
// when PROGRESS_LINE_INTERVAL_MS have passed since it was last written.
void update_progress_line(progress_line& line, int32_t now_ms, const progress_figures& figures);

// Where preparing a puzzle's search has got to: part `done` (from 0) of
// `total` of `step`.
struct preparing_figures {
    const char* step;
    int32_t done;
    int32_t total;
};

// Before the search: rewrites the line with "preparing the search: STEP,
// HH:MM:SS" (", D of T" after STEP when the step has parts), on the same
// rule, so that a start-up of more than a second shows what it is doing.
void update_preparing_line(progress_line& line, int32_t now_ms, const preparing_figures& figures);

// Blanks the line and puts the cursor back at its start, before other output
// shows on the terminal and at the end of the run.
void clear_progress_line(progress_line& line);
