#include "packing/packing_spare.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <vector>

#include "packing/packing_searcher.h"

namespace packing_internal {

namespace {

// Whether spare placement p meets a covered cell.
bool meets_covered(const searcher& s, int32_t p) {
    const packing_plan& plan = *s.plan;
    const size_t width = static_cast<size_t>(plan.window);
    const size_t base = static_cast<size_t>(
        plan.cell_list[static_cast<size_t>(plan.cell_list_start[static_cast<size_t>(p)])] / 64);
    const uint64_t* mask = plan.masks.data() + static_cast<size_t>(p) * width;
    uint64_t clash = 0;
    for (size_t j = 0; j < width; ++j) clash |= s.occupancy[base + j] & mask[j];
    return clash != 0;
}

// The spare placements after spare placement q that fit once it is added,
// into `child` (the words of those after it; no node below reads others):
// those of `fits` that share no cell with it, and none of its class when
// it is the class's last copy.
void mark_child(const packing_plan& plan, const uint64_t* fits, size_t q, bool class_done, uint64_t* child) {
    const size_t words = static_cast<size_t>(plan.spare_words);
    const size_t from = (q + 1) / 64;
    const uint64_t* meets = plan.spare_conflicts.data() + q * words;
    for (size_t w = from; w < words; ++w) child[w] = fits[w] & ~meets[w];
    if (class_done) {
        const int32_t p = plan.spare_first + static_cast<int32_t>(q);
        const uint64_t* own = plan.spare_class_bits.data() +
                              static_cast<size_t>(plan.placement_class[static_cast<size_t>(p)]) * words;
        for (size_t w = from; w < words; ++w) child[w] &= ~own[w];
    }
}

// The filling as it stands, when within the classes' ranges and the holes
// allowed (searcher::filling_within), and each set of the spare placements
// that fit (bits of `fits`, this node's) from spare placement `from` on
// added to it, in their order.
void add_spare(searcher& s, int32_t depth, size_t from, const uint64_t* fits) {
    if (s.abandoned) return;
    const packing_plan& plan = *s.plan;
    if (s.filling_within(depth)) s.count(depth);
    const size_t words = static_cast<size_t>(plan.spare_words);
    const size_t width = static_cast<size_t>(plan.window);
    uint64_t* child = s.spare_fitting.data() + static_cast<size_t>(depth + 1) * words;
    for (size_t w = from / 64; w < words; ++w) {
        uint64_t bits = fits[w];
        if (w == from / 64) bits &= ~uint64_t{0} << (from % 64);
        for (; bits != 0; bits &= bits - 1) {
            const size_t q = w * 64 + static_cast<size_t>(std::countr_zero(bits));
            const int32_t p = plan.spare_first + static_cast<int32_t>(q);
            const size_t k = static_cast<size_t>(plan.placement_class[static_cast<size_t>(p)]);
            mark_child(plan, fits, q, s.remaining[k] == 1, child);
            const size_t base = static_cast<size_t>(
                plan.cell_list[static_cast<size_t>(plan.cell_list_start[static_cast<size_t>(p)])] / 64);
            const uint64_t* mask = plan.masks.data() + static_cast<size_t>(p) * width;
            for (size_t j = 0; j < width; ++j) s.occupancy[base + j] |= mask[j];
            --s.remaining[k];
            s.chosen[static_cast<size_t>(depth)] = p;
            ++s.nodes;
            if ((s.nodes & (PROGRESS_NODES - 1)) == 0) s.now_and_then();
            add_spare(s, depth + 1, q + 1, child);
            ++s.remaining[k];
            for (size_t j = 0; j < width; ++j) s.occupancy[base + j] &= ~mask[j];
        }
    }
}

}  // namespace

void list_spare_rows(packing_plan& plan) {
    plan.spare_words = 0;
    plan.spare_first = plan.first[static_cast<size_t>(plan.must_cells * plan.classes)];
    const int32_t end = plan.first[static_cast<size_t>(plan.cells * plan.classes)];
    const int32_t count = end - plan.spare_first;
    if (count == 0 || count > SPARE_BITS_PLACEMENTS) return;
    plan.spare_words = (count + 63) / 64;
    const size_t words = static_cast<size_t>(plan.spare_words);
    const size_t optional = static_cast<size_t>(plan.cells - plan.must_cells);
    // By cell that may stay empty, the spare placements covering it (a
    // spare placement lies wholly on such cells).
    std::vector<uint64_t> covering(optional * words, 0);
    plan.spare_class_bits.assign(static_cast<size_t>(plan.classes) * words, 0);
    for (int32_t q = 0; q < count; ++q) {
        const size_t p = static_cast<size_t>(plan.spare_first + q);
        const uint64_t bit = uint64_t{1} << (q % 64);
        const size_t word = static_cast<size_t>(q / 64);
        plan.spare_class_bits[static_cast<size_t>(plan.placement_class[p]) * words + word] |= bit;
        for (int32_t i = plan.cell_list_start[p]; i < plan.cell_list_start[p + 1]; ++i) {
            const size_t c = static_cast<size_t>(plan.cell_list[static_cast<size_t>(i)] - plan.must_cells);
            covering[c * words + word] |= bit;
        }
    }
    plan.spare_conflicts.assign(static_cast<size_t>(count) * words, 0);
    for (int32_t q = 0; q < count; ++q) {
        const size_t p = static_cast<size_t>(plan.spare_first + q);
        uint64_t* meets = plan.spare_conflicts.data() + static_cast<size_t>(q) * words;
        for (int32_t i = plan.cell_list_start[p]; i < plan.cell_list_start[p + 1]; ++i) {
            const size_t c = static_cast<size_t>(plan.cell_list[static_cast<size_t>(i)] - plan.must_cells);
            for (size_t w = 0; w < words; ++w) meets[w] |= covering[c * words + w];
        }
    }
}

void finish_on_bits(searcher& s, int32_t depth) {
    const packing_plan& plan = *s.plan;
    const int32_t count = plan.first[static_cast<size_t>(plan.cells * plan.classes)] - plan.spare_first;
    uint64_t* fits =
        s.spare_fitting.data() + static_cast<size_t>(depth) * static_cast<size_t>(plan.spare_words);
    std::fill(fits, fits + plan.spare_words, 0);
    for (int32_t q = 0; q < count; ++q) {
        const int32_t p = plan.spare_first + q;
        if (s.remaining[static_cast<size_t>(plan.placement_class[static_cast<size_t>(p)])] != 0 &&
            !meets_covered(s, p))
            fits[q / 64] |= uint64_t{1} << (q % 64);
    }
    add_spare(s, depth, 0, fits);
}

}  // namespace packing_internal
