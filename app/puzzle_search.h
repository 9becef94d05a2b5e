// The general packing search's plan as the program makes it: with the
// symmetry check of dedupe/, so that run_packing_search reports each class
// of fillings once.
#pragma once

#include <cstdint>
#include <vector>

#include "packing/packing_search.h"

// `options` as given (progress while preparing, the branching), with the
// symmetry check.
packing_plan_ptr prepare_puzzle_search(const puzzle_definition& puzzle,
                                       std::vector<packing_piece_facts>& facts, packing_options options = {});
