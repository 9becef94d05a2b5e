// The counts of subtrees already searched, for the search to take instead of
// searching a repeat of one again.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "builtin/run_state/search_state.h"
#include "builtin/search/occupancy.h"
#include "geometry/index.h"
#include "process/checks.h"

// The search below a depth, from the moment it comes down to a cell until
// the order there is exhausted, depends only on the cell, the covered cells
// from it on (those before it are all covered) and how many pieces of each
// shape are free: identical pieces of a class behave alike, and after the
// first settle the order at a depth the search comes down to always starts
// from the pieces left in ascending order. So its settles, attempts and
// successes, and the anchors of its last placements, are the same each time
// it comes back. Which pieces stand where is not the same, so a subtree
// holding a full board or a progress report must be searched: the search
// stores no subtree with a full board and takes none whose settles reach its
// next checkpoint.

// A key is the window at the cell and a tag: the cell's scan index and the
// free counts.
constexpr uint32_t key_tag(int32_t cell, uint32_t free_counts) {
    return static_cast<uint32_t>(cell) | free_counts << 7;
}
static_assert(SCAN_CELLS <= 128);
// No tag has this bit: it marks a slot as empty.
constexpr uint32_t EMPTY_TAG = uint32_t{1} << 31;

// The subtrees below the depths from REUSE_FIRST_DEPTH to REUSE_LAST_DEPTH
// are stored and taken. Deeper ones are too small to pay for the look-up;
// each subtree below depth 1 or 2 comes once.
constexpr int32_t REUSE_FIRST_DEPTH = 3;
constexpr int32_t REUSE_LAST_DEPTH = 8;
// A subtree with fewer attempts saves less than the look-ups cost.
constexpr int64_t MIN_STORED_ATTEMPTS = 128;
// The anchors of a subtree's last placements, from its own depth on, and in
// the last byte how many depths it reached (a subtree below depth 1, a unit
// of the split there, reaches 16).
constexpr int32_t STORED_DEPTHS = 17;
static_assert(DEPTH_COUNT - 1 < STORED_DEPTHS && SCAN_CELLS <= INT8_MAX);
using stored_anchors = std::array<int8_t, STORED_DEPTHS>;

struct subtree_entry {
    uint64_t near;
    uint64_t far;
    uint32_t tag;  // key_tag, or EMPTY_TAG
    uint32_t settles;
    uint32_t attempts;
    uint32_t successes;
};
static_assert(sizeof(subtree_entry) == 32);

// 2 MiB of entries: a larger table takes a few more subtrees, but its cache
// misses cost more time than they save. A table may use fewer slots, the
// first ones: the threads of the parallel search, which share the caches and
// each meet only part of the subtrees, use a sixteenth (192 KiB).
constexpr int32_t SUBTREE_SLOT_BITS = 16;
constexpr uint32_t SUBTREE_SLOTS = uint32_t{1} << SUBTREE_SLOT_BITS;
constexpr int32_t SUBTREE_SLOT_BITS_PER_THREAD = 12;

// A fixed number of slots, in buckets of two that share a cache line. A key
// falls in one bucket, which keeps the larger of the last subtrees stored
// there: a new one takes the slot with fewer attempts. The whole key is
// compared, so a slot either gives the exact counts or nothing. The anchors
// are kept beside, read only when an entry is taken.
// Aligned to a large page of the machine, 2 MiB.
constexpr size_t LARGE_PAGE = size_t{1} << 21;

struct alignas(LARGE_PAGE) subtree_table {
    // The slots in use, less one, with bit 0 clear: the first slot of a
    // bucket is a hash masked with it.
    uint32_t bucket_mask;
    std::array<subtree_entry, SUBTREE_SLOTS> entries;
    std::array<stored_anchors, SUBTREE_SLOTS> anchors;
};

// Empties every slot of the first 2^slot_bits, the table's from now on;
// the others are never touched.
inline void clear_subtree_table(subtree_table& table, int32_t slot_bits) {
    const uint32_t slots = uint32_t{1} << slot_bits;
    PELLATRO_CHECK(slot_bits >= 1 && slots <= SUBTREE_SLOTS);
    table.bucket_mask = (slots - 1) & ~1U;
    for (uint32_t slot = 0; slot < slots; ++slot) at(table.entries, slot) = {0, 0, EMPTY_TAG, 0, 0, 0};
}

// The first slot of a key's bucket.
inline uint32_t subtree_bucket(const subtree_table& table, const window& w, uint32_t tag) {
    const uint64_t mixed = (w.near ^ (w.far << 17 | w.far >> 47) ^ uint64_t{tag} << 40) * 0x9e3779b97f4a7c15U;
    return static_cast<uint32_t>(mixed >> (64 - SUBTREE_SLOT_BITS)) & table.bucket_mask;
}

inline bool holds(const subtree_entry& entry, const window& w, uint32_t tag) {
    return entry.tag == tag && entry.near == w.near && entry.far == w.far;
}

constexpr uint32_t NOT_STORED = ~uint32_t{0};

// The slot holding a key, or NOT_STORED.
inline uint32_t find_subtree(const subtree_table& table, uint32_t bucket, const window& w, uint32_t tag) {
    if (holds(at(table.entries, bucket), w, tag)) return bucket;
    if (holds(at(table.entries, bucket + 1), w, tag)) return bucket + 1;
    return NOT_STORED;
}

// Where a subtree with `attempts` goes in its bucket, or NOT_STORED when both
// slots hold larger ones.
inline uint32_t slot_to_store(const subtree_table& table, uint32_t bucket, uint32_t attempts) {
    const uint32_t smaller =
        at(table.entries, bucket + 1).attempts < at(table.entries, bucket).attempts ? bucket + 1 : bucket;
    return at(table.entries, smaller).attempts <= attempts ? smaller : NOT_STORED;
}
