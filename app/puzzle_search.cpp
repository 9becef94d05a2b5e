/*
 * Prepares a packing plan with filling_class_share as its check, replacing whatever check the
 * caller's options carried.
 */
#include "app/puzzle_search.h"

#include "dedupe/filling_symmetry.h"

packing_plan_ptr prepare_puzzle_search(const puzzle_definition& puzzle,
                                       std::vector<packing_piece_facts>& facts, packing_options options) {
    options.check = filling_class_share;
    return prepare_packing(puzzle, facts, options);
}
