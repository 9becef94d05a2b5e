#include "packing/placement_lookup.h"

#include <cstddef>
#include <utility>

#include "packing/packing_listing.h"

namespace packing_internal {

namespace {

// FNV-1a over the number of cells and at most 8 of them spread over the
// placement, and its last (a large piece has hundreds; a few tell the
// placements of a class apart well enough; colourings of the same cells
// share a hash and are told apart by the check).
uint32_t cells_hash(const std::vector<int32_t>& cells) {
    uint64_t h = (0xcbf29ce484222325ULL ^ cells.size()) * 0x100000001b3ULL;
    const size_t step = cells.size() / 8 > 0 ? cells.size() / 8 : 1;
    for (size_t i = 0; i < cells.size(); i += step)
        h = (h ^ static_cast<uint32_t>(cells[i])) * 0x100000001b3ULL;
    if (!cells.empty()) h = (h ^ static_cast<uint32_t>(cells.back())) * 0x100000001b3ULL;
    return static_cast<uint32_t>(h ^ (h >> 32));
}

// The slot of the placement with these cells and colours, or the empty slot
// where it would go.
size_t slot_of(const placement_lookup& lookup, const std::vector<listed_placement>& list,
               const std::vector<int32_t>& cells, const std::vector<uint8_t>& colours, uint32_t hash) {
    const size_t mask = lookup.slot_local.size() - 1;
    for (size_t at = hash & mask;; at = (at + 1) & mask) {
        const int32_t local = lookup.slot_local[at];
        if (local < 0) return at;
        if (lookup.slot_hash[at] != hash) continue;
        const listed_placement& p = list[static_cast<size_t>(local)];
        if (p.cells == cells && p.colours == colours) return at;
    }
}

void grow(placement_lookup& lookup) {
    const size_t size = lookup.slot_local.empty() ? 64 : 2 * lookup.slot_local.size();
    std::vector<int32_t> local(size, -1);
    std::vector<uint32_t> hash(size, 0);
    for (size_t i = 0; i < lookup.slot_local.size(); ++i) {
        if (lookup.slot_local[i] < 0) continue;
        size_t at = lookup.slot_hash[i] & (size - 1);
        while (local[at] >= 0) at = (at + 1) & (size - 1);
        local[at] = lookup.slot_local[i];
        hash[at] = lookup.slot_hash[i];
    }
    lookup.slot_local = std::move(local);
    lookup.slot_hash = std::move(hash);
}

}  // namespace

void add_placement(placement_lookup& lookup, const std::vector<listed_placement>& list, int32_t local) {
    // At most half the slots used.
    if (2 * static_cast<size_t>(lookup.used + 1) > lookup.slot_local.size()) grow(lookup);
    const listed_placement& p = list[static_cast<size_t>(local)];
    const uint32_t hash = cells_hash(p.cells);
    const size_t at = slot_of(lookup, list, p.cells, p.colours, hash);
    if (lookup.slot_local[at] >= 0) return;
    lookup.slot_local[at] = local;
    lookup.slot_hash[at] = hash;
    ++lookup.used;
}

int32_t find_placement(const placement_lookup& lookup, const std::vector<listed_placement>& list,
                       const std::vector<int32_t>& cells, const std::vector<uint8_t>& colours) {
    if (lookup.slot_local.empty()) return -1;
    return lookup.slot_local[slot_of(lookup, list, cells, colours, cells_hash(cells))];
}

}  // namespace packing_internal
