// The general packing search as the program runs it: the plan and the search
// of packing/, with the symmetry check of dedupe/ between them, so that each
// class of fillings is reported once.
#pragma once

#include <cstdint>
#include <vector>

#include "packing/packing_search.h"

// `on_preparing`, when given, is called with `context` now and then while
// the plan is prepared, with where it has got to.
packing_plan_ptr prepare_puzzle_search(const puzzle_definition& puzzle,
                                       std::vector<packing_piece_facts>& facts, void* context = nullptr,
                                       void (*on_preparing)(void* context,
                                                            const packing_preparing& where) = nullptr);

packing_result run_puzzle_search(const packing_plan& plan, int32_t jobs, const packing_events& events);
