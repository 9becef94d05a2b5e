// The general packing search's plan as the program makes it: with the
// symmetry check of dedupe/, so that run_packing_search reports each class
// of fillings once.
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
