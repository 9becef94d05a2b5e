#include "app/puzzle_search.h"

#include "dedupe/filling_symmetry.h"

namespace {

static_assert(packing_check_scratch(100, 10) == filling_share_scratch(100, 10));

int64_t class_share(const packing_filling& filling, const packing_symmetries& symmetries, uint64_t searched,
                    int32_t* scratch) {
    const filling_cells cells{filling.cells, filling.pieces, filling.class_of_cell, filling.piece_of_cell};
    const filling_group group{symmetries.count, symmetries.cells, symmetries.classes, symmetries.cell_image,
                              symmetries.class_image};
    return filling_class_share(cells, group, searched, scratch);
}

}  // namespace

packing_plan_ptr prepare_puzzle_search(const puzzle_definition& puzzle,
                                       std::vector<packing_piece_facts>& facts, void* context,
                                       void (*on_preparing)(void* context, const packing_preparing& where)) {
    packing_options options;
    options.check = class_share;
    options.context = context;
    options.on_preparing = on_preparing;
    return prepare_packing(puzzle, facts, options);
}

packing_result run_puzzle_search(const packing_plan& plan, int32_t jobs, const packing_events& events) {
    return run_packing_search(plan, jobs, events);
}
