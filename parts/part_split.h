// How one puzzle's search is dealt out into parts that separate processes,
// on any machines, search on their own: the search's units, each with an
// estimate of its subtree, given out so that the parts' estimated work is as
// even as it can be. Decided from the plan and the number of parts alone.
#pragma once

#include <cstdint>
#include <vector>

#include "packing/packing_search.h"

// The most parts a search may be split into.
constexpr int32_t MAX_PARTS = 10000;
// The walk goes down until there are this many units per part, so that no
// one unit is a large share of a part.
constexpr int32_t UNITS_PER_PART = 32;
// Probes of each unit's subtree: the whole split makes about
// SPLIT_PROBES of them, each unit at least UNIT_PROBES_LEAST.
constexpr int64_t SPLIT_PROBES = 1 << 15;
constexpr int32_t UNIT_PROBES_LEAST = 8;

struct part_split {
    int32_t parts = 0;
    packing_units units;
    std::vector<double> estimate;       // by unit: the estimated nodes of its subtree
    std::vector<int32_t> part_of_unit;  // by unit: its part, 1 to `parts`
    // A checksum of the units and their parts: parts of one puzzle split in
    // another way (by another build of the program) differ in it.
    uint64_t checksum = 0;
};

// Splits the search of `plan` into `parts` parts (1 to MAX_PARTS). The units
// go out largest estimate first, each to the part with the least estimated
// work so far (the lowest-numbered of equals).
part_split split_search(const packing_plan& plan, int32_t parts);

// The units of part `part` (1 to split.parts), ascending.
std::vector<size_t> units_of_part(const part_split& split, int32_t part);
