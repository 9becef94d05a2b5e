// The straightforward search: find, try, remove, settle and advance one call
// at a time, in the four steps Find, Undo, Next and Full board.
#pragma once

#include "app/solutions_file.h"

void run_reference_search(solutions_file_t& file);
