// The estimates of a search's size: of the whole search (for choosing its
// plan) and of each unit's subtree (for dealing the units out to the parts
// of a split run), both from random paths that branch as the search does.
#include <algorithm>
#include <bit>
#include <cstddef>

#include "packing/packing_plan.h"
#include "packing/packing_searcher.h"

using namespace packing_internal;

namespace {

// One random path below unit u, branching as the search does: each node's
// children are found by the walk one level down. Returns the path's sum of
// products of branching counts, an unbiased estimate of the subtree's nodes.
double probe_below(searcher& s, const packing_units& units, size_t u, uint64_t& state,
                   std::vector<int32_t>& children) {
    int32_t depth = enter_unit(s, units, u);
    double weight = 1.0;
    double total = 0.0;
    for (;;) {
        children.clear();
        s.unit_store = &children;
        s.set_stop(depth + 1);
        search_from(s, depth);
        // Each child is its depth and its depth + 1 placements; a complete
        // filling at this depth is kept as one shorter entry, with no child.
        const size_t entry = static_cast<size_t>(depth) + 2;
        const size_t count = children.size() % entry == 0 ? children.size() / entry : 0;
        if (count == 0) break;
        weight *= static_cast<double>(count);
        total += weight;
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        // The walk left the live set of its last child at depth + 1: that
        // of the child taken is written again, as entering a unit does.
        make_placement(s, depth, children[(state % count) * entry + entry - 1]);
        ++depth;
    }
    s.unit_store = nullptr;
    s.set_stop(-1);
    return total;
}

}  // namespace

double estimate_search_size(const packing_plan& plan, int32_t probes, const uint8_t* left_out) {
    searcher s;
    s.prepare(plan);
    const size_t width = static_cast<size_t>(plan.window);
    std::vector<int32_t> fitting;
    uint64_t state = 0x9e3779b97f4a7c15ULL;  // xorshift64
    double total = 0.0;
    for (int32_t probe = 0; probe < probes; ++probe) {
        s.reset();
        double weight = 1.0;
        int32_t word = 0;
        for (;;) {
            while (s.occupancy[static_cast<size_t>(word)] == ~uint64_t{0}) ++word;
            const int32_t cell = word * 64 + std::countr_one(s.occupancy[static_cast<size_t>(word)]);
            if (cell >= plan.must_cells) break;
            fitting.clear();
            const int32_t* first = plan.first.data() + static_cast<ptrdiff_t>(cell) * plan.classes;
            for (int32_t k = 0; k < plan.classes; ++k) {
                if (s.remaining[static_cast<size_t>(k)] == 0) continue;
                for (int32_t p = first[k]; p < first[k + 1]; ++p) {
                    if (left_out != nullptr && left_out[p] != 0) continue;
                    uint64_t clash = 0;
                    for (size_t j = 0; j < width; ++j) {
                        clash |= s.occupancy[static_cast<size_t>(word) + j] &
                                 plan.masks[static_cast<size_t>(p) * width + j];
                    }
                    if (clash == 0) fitting.push_back(p);
                }
            }
            if (fitting.empty()) break;
            weight *= static_cast<double>(fitting.size());
            total += weight;
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            s.place(fitting[static_cast<size_t>(state % fitting.size())]);
        }
    }
    return total / static_cast<double>(probes);
}

std::vector<double> estimate_unit_sizes(const packing_plan& plan, const packing_units& units,
                                        int32_t probes) {
    searcher s;
    s.prepare(plan);
    std::vector<int32_t> children;
    std::vector<double> sizes(units.count(), 0.0);
    for (size_t u = 0; u < units.count(); ++u) {
        // A sequence of its own for each unit (splitmix64 of its number), never 0.
        uint64_t state = (u + 1) * 0x9e3779b97f4a7c15ULL;
        state = (state ^ (state >> 30)) * 0xbf58476d1ce4e5b9ULL;
        state = (state ^ (state >> 27)) * 0x94d049bb133111ebULL;
        state = (state ^ (state >> 31)) | 1;
        double total = 0.0;
        for (int32_t probe = 0; probe < probes; ++probe) total += probe_below(s, units, u, state, children);
        sizes[u] = total / static_cast<double>(std::max(1, probes));
    }
    return sizes;
}
