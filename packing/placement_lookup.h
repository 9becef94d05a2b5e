// The placements of one class found by their cells and colours, for the
// images of placements under the box's symmetries, which preparing a plan
// looks up for every symmetry and placement: a table of the placements'
// numbers by a hash of their cells, each hit checked against the placement
// itself, so that no key is copied or allocated.
#pragma once

#include <cstdint>
#include <vector>

namespace packing_internal {

struct listed_placement;

struct placement_lookup {
    // Open addressing: a power of two of slots, each a placement's number
    // among its class's (-1: empty) and its hash.
    std::vector<int32_t> slot_local;
    std::vector<uint32_t> slot_hash;
    int32_t used = 0;
};

// Adds placement `local` of `list` unless a placement of the same cells and
// colours is there already (the first one stays).
void add_placement(placement_lookup& lookup, const std::vector<listed_placement>& list, int32_t local);

// The number of the placement of `list` with these cells and colours
// (empty: none kept), or -1.
int32_t find_placement(const placement_lookup& lookup, const std::vector<listed_placement>& list,
                       const std::vector<int32_t>& cells, const std::vector<uint8_t>& colours);

}  // namespace packing_internal
