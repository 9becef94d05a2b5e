// The estimate of a search's size with placements skipped, as the plan uses
// it to compare ways of breaking the symmetry without building each plan.
#include <gtest/gtest.h>

#include <set>

#include "bench/packing_samples.h"
#include "packing/packing_plan.h"

namespace {

// Any check at all makes the plan break the symmetry.
int64_t every_filling(const filling_cells&, const filling_group&, uint64_t, int32_t*) { return 1; }

TEST(PackingEstimate, SkippingPlacementsEstimatesThePlanWithoutThem) {
    for (const puzzle_definition& puzzle : {soma_cube(false), pentominoes(3, 4, 5)}) {
        std::vector<packing_piece_facts> facts;
        const packing_plan_ptr all = prepare_packing(puzzle, facts);
        packing_options options;
        options.check = every_filling;
        const packing_plan_ptr restricted = prepare_packing(puzzle, facts, options);
        ASSERT_GE(restricted->restricted_class, 0);
        std::set<std::pair<int32_t, int32_t>> kept;
        for (size_t p = 0; p < restricted->placement_class.size(); ++p)
            kept.insert({restricted->placement_class[p], restricted->placement_local[p]});
        std::vector<uint8_t> left_out(all->placement_class.size());
        for (size_t p = 0; p < left_out.size(); ++p)
            left_out[p] = kept.count({all->placement_class[p], all->placement_local[p]}) == 0;
        ASSERT_LT(kept.size(), left_out.size());
        const double whole = estimate_search_size(*all, 500);
        const double without = estimate_search_size(*all, 500, left_out.data());
        EXPECT_EQ(without, estimate_search_size(*restricted, 500));
        EXPECT_LT(without, whole);
    }
}

}  // namespace
