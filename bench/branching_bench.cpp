// Measures two ways to choose the cell to branch on, over the same plan (the
// same placements, the same symmetry broken): the first empty cell in scan
// order, as the engine does, and the empty cell with the fewest placements
// that still fit. Prints the nodes, the completed fillings and the time of
// each: pellatro_branching_bench NAME.
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <vector>

#include "app/puzzle_search.h"
#include "bench/packing_samples.h"
#include "packing/packing_plan.h"

namespace {

// A depth-first search over the plan's placements that counts nodes and completed fillings. The
// masks and covering lists stay fixed while it runs; occupancy and remaining are changed before
// each recursive call of descend and restored after it, so they must be filled in before the first
// call.
struct fewest_search {
    const packing_plan* plan;
    int32_t words;
    // Word w of placement p is at p * words + w.
    std::vector<uint64_t> full_masks;            // by placement: `words` words
    std::vector<std::vector<int32_t>> covering;  // by cell: placements covering it
    // One bit per cell, set when filled; the spare bits of the last word are set from the start.
    std::vector<uint64_t> occupancy;
    // By placement class: how many more placements of that class may still be used.
    std::vector<int32_t> remaining;
    int64_t nodes = 0;
    int64_t completed = 0;

    bool fits(int32_t p) const {
        if (remaining[static_cast<size_t>(plan->placement_class[static_cast<size_t>(p)])] == 0) return false;
        for (int32_t w = 0; w < words; ++w) {
            if ((occupancy[static_cast<size_t>(w)] & full_masks[static_cast<size_t>(p * words + w)]) != 0)
                return false;
        }
        return true;
    }

    void descend() {
        int32_t best = -1;
        int32_t best_count = INT32_MAX;
        // Stops early once a cell has at most one fitting placement: none is a dead end and one is
        // forced, so looking further gains little. The strict comparison below keeps the first
        // cell in scan order on a tie.
        for (int32_t c = 0; c < plan->cells && best_count > 1; ++c) {
            // Cell 70, for example, is bit 6 of word 1.
            if ((occupancy[static_cast<size_t>(c / 64)] >> (c % 64) & 1) != 0) continue;
            int32_t count = 0;
            for (int32_t p : covering[static_cast<size_t>(c)]) count += fits(p) ? 1 : 0;
            if (count < best_count) {
                best_count = count;
                best = c;
            }
        }
        // Any empty cell would have been chosen, even one with no candidates, so none chosen means
        // that all cells are filled.
        if (best < 0) {
            ++completed;
            return;
        }
        // When nothing fits the chosen cell, this loop places nothing and the call returns, which
        // is the backtracking step.
        for (int32_t p : covering[static_cast<size_t>(best)]) {
            if (!fits(p)) continue;
            for (int32_t w = 0; w < words; ++w)
                occupancy[static_cast<size_t>(w)] |= full_masks[static_cast<size_t>(p * words + w)];
            --remaining[static_cast<size_t>(plan->placement_class[static_cast<size_t>(p)])];
            ++nodes;
            descend();
            ++remaining[static_cast<size_t>(plan->placement_class[static_cast<size_t>(p)])];
            // Clearing the whole mask is exact: fits made sure that none of these bits was set
            // before the placement.
            for (int32_t w = 0; w < words; ++w)
                occupancy[static_cast<size_t>(w)] &= ~full_masks[static_cast<size_t>(p * words + w)];
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    const struct {
        const char* name;
        puzzle_definition puzzle;
    } samples[] = {{"pentominoes-6x10", pentominoes(6, 10)},
                   {"pentominoes-4x15", pentominoes(4, 15)},
                   {"conway", conway_puzzle()},
                   {"built-in", built_in_puzzle()},
                   {"soma", soma_cube(false)},
                   {"pentominoes-2x3x10", pentominoes(2, 3, 10)},
                   {"pentominoes-2x5x6", pentominoes(2, 5, 6)}};
    for (const auto& sample : samples) {
        // Without an argument all samples run; a name that matches none prints nothing.
        if (argc > 1 && std::strcmp(argv[1], sample.name) != 0) continue;
        std::vector<packing_piece_facts> facts;
        packing_plan_ptr plan = prepare_puzzle_search(sample.puzzle, facts);
        auto start = std::chrono::steady_clock::now();
        const packing_result first = run_packing_search(*plan, 1, {});
        const double first_seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

        // The four vectors start empty and are filled below, outside both timed spans, as is the
        // preparation of the plan.
        fewest_search s{plan.get(), plan->words, {}, {}, {}, {}};
        const size_t placements = plan->placement_class.size();
        s.full_masks.assign(placements * static_cast<size_t>(s.words), 0);
        s.covering.resize(static_cast<size_t>(plan->cells));
        for (size_t p = 0; p < placements; ++p) {
            // The cells of placement p are the slice of cell_list from cell_list_start[p] up to,
            // not including, cell_list_start[p + 1].
            for (int32_t i = plan->cell_list_start[p]; i < plan->cell_list_start[p + 1]; ++i) {
                const int32_t c = plan->cell_list[static_cast<size_t>(i)];
                s.full_masks[p * static_cast<size_t>(s.words) + static_cast<size_t>(c / 64)] |= uint64_t{1}
                                                                                                << (c % 64);
                s.covering[static_cast<size_t>(c)].push_back(static_cast<int32_t>(p));
            }
        }
        s.occupancy.assign(static_cast<size_t>(s.words), 0);
        // With 60 cells, bits 60 to 63 start as occupied, since they stand for no cell. A multiple
        // of 64 is left out because a shift by 0 would mark the whole last word as filled.
        if (plan->cells % 64 != 0) s.occupancy.back() = ~uint64_t{0} << (plan->cells % 64);
        s.remaining = plan->class_count;
        start = std::chrono::steady_clock::now();
        s.descend();
        const double fewest_seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("%s: first empty cell %" PRId64 " nodes %.3f s; fewest candidates %" PRId64
                    " nodes, %" PRId64 " fillings completed, %.3f s\n",
                    sample.name, first.nodes, first_seconds, s.nodes, s.completed, fewest_seconds);
    }
    return 0;
}
