// The names the copies of a filling go by on its page: a piece that may have
// more than one copy numbers them from 1 in the order of the record's copies
// (by their first cell), "L1" to "L12"; a piece of one copy keeps its name.
#pragma once

#include <string>
#include <vector>

#include "view/record/puzzle_record.h"

// One label per copy of `solution`, in the order of its copies.
std::vector<std::string> copy_labels(const puzzle_header& header, const puzzle_solution& solution);

// How many copies of each entry `solution` uses, in the record's order of entries.
std::vector<int32_t> copies_used(const puzzle_header& header, const puzzle_solution& solution);
