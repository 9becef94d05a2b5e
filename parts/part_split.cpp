/*
 * Turns a packing plan into a numbered deal of work. The walk yields the units, probing estimates
 * each one's subtree, and a greedy pass over the estimates fills part_of_unit, which units_of_part
 * later filters for one part. The checksum is taken last, once the deal is complete.
 */
#include "parts/part_split.h"

#include <algorithm>
#include <numeric>

#include "parts/part_checksum.h"

part_split split_search(const packing_plan& plan, int32_t parts) {
    part_split split;
    split.parts = parts;
    split.units = walk_packing_units(plan, UNITS_PER_PART * parts);
    const size_t count = split.units.count();
    // The probe total is shared among the units: 320 units get 32768 / 320 = 102 each, while 10000
    // would get 3 and are raised to 8. The max with 1 avoids a division by zero when the walk
    // gives no units.
    const int64_t spread = SPLIT_PROBES / static_cast<int64_t>(std::max<size_t>(count, 1));
    const auto probes = static_cast<int32_t>(std::max<int64_t>(UNIT_PROBES_LEAST, spread));
    split.estimate = estimate_unit_sizes(plan, split.units, probes);

    // Largest first; equal estimates in unit order, so that the deal is fixed.
    std::vector<size_t> order(count);
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return split.estimate[a] > split.estimate[b]; });
    std::vector<double> load(static_cast<size_t>(parts), 0.0);
    split.part_of_unit.assign(count, 0);
    for (const size_t u : order) {
        // min_element returns the first of equal loads. Estimates 9, 5, 4 over two parts load part
        // 1 to 10, then part 2 to 6 and on to 11.
        const auto lightest = static_cast<size_t>(std::min_element(load.begin(), load.end()) - load.begin());
        // Each unit costs at least its own node, so that empty estimates still spread.
        load[lightest] += split.estimate[u] + 1.0;
        split.part_of_unit[u] = static_cast<int32_t>(lightest) + 1;
    }

    // The estimates stay out of the sum and count only through the deal they led to.
    checksum_state sum;
    add_to_checksum(sum, split.units.store.data(), split.units.store.size() * sizeof(int32_t));
    add_to_checksum(sum, split.part_of_unit.data(), split.part_of_unit.size() * sizeof(int32_t));
    split.checksum = sum.value;
    return split;
}

std::vector<size_t> units_of_part(const part_split& split, int32_t part) {
    std::vector<size_t> units;
    for (size_t u = 0; u < split.part_of_unit.size(); ++u) {
        if (split.part_of_unit[u] == part) units.push_back(u);
    }
    return units;
}
