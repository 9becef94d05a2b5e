#include "app/puzzle_search.h"

#include "dedupe/filling_symmetry.h"

packing_plan_ptr prepare_puzzle_search(const puzzle_definition& puzzle,
                                       std::vector<packing_piece_facts>& facts, void* context,
                                       void (*on_preparing)(void* context, const packing_preparing& where)) {
    packing_options options;
    options.check = filling_class_share;
    options.context = context;
    options.on_preparing = on_preparing;
    return prepare_packing(puzzle, facts, options);
}
