// The straightforward search: find, try, remove, settle and advance one call
// at a time, in the four steps Find, Undo, Next and Full board.
#pragma once

#include "builtin/search/search_loop.h"

// The same contract as run_search: the same events with the same tables,
// counters and output, one operation at a time.
void run_reference_search(const search_events& events);
