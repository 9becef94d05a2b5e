/*
 * Keeps, for each depth of a placement search, the set of placements that can still be made and
 * how many of them cover each cell and belong to each class. live_prepare sizes the arrays and
 * fills depth 0; live_place then derives depth + 1 from depth without touching depth, so a caller
 * backs up simply by reusing the shallower depth. live_choose and live_first_empty read the counts
 * to pick a column, live_row gives that column's placements, and live_kills_low_cell tests a
 * placement before the update is paid for. The two ways of lowering counts must give the same
 * numbers, since the choice of column rests on them. estimate_live_search runs the same steps
 * along random paths to predict the cost of a search.
 */
#include "packing/packing_live.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "packing/packing_plan.h"

void live_prepare(const packing_plan& plan, live_state& state) {
    // The stride must hold both the plain layout and the class counts rounded up to whole spans:
    // with 64 cells and 13 classes that is max(79, 80) + 8 = 88 counts per depth.
    state.words = plan.live_words;
    // Room past the counts for the last span of eight.
    state.stride = std::max(plan.cells + plan.classes + 2, plan.cells + 8 * ((plan.classes + 7) / 8)) + 8;
    // One depth more than there are pieces, because placing the last piece at depth pieces - 1
    // still writes depth pieces.
    state.live.assign(static_cast<size_t>(state.words) * static_cast<size_t>(plan.pieces + 1), 0);
    state.mask_words = (state.words + 63) / 64;
    state.nonzero.assign(static_cast<size_t>(state.mask_words) * static_cast<size_t>(plan.pieces + 1), 0);
    state.counts.assign(static_cast<size_t>(state.stride) * static_cast<size_t>(plan.pieces + 1), 0);
    state.cell_words = (plan.cells + 63) / 64;
    state.low.assign(static_cast<size_t>(state.cell_words) * static_cast<size_t>(plan.pieces + 1), 0);
    live_reset(plan, state);
}

// Rewrites depth 0 alone, since live_place overwrites a deeper depth before it is read. The arrays
// must already have been sized for this plan by live_prepare.
void live_reset(const packing_plan& plan, live_state& state) {
    const size_t placements = plan.placement_class.size();
    uint64_t* live = state.live_at(0);
    std::fill(live, live + state.words, 0);
    // Bits past the last placement stay 0. The loops elsewhere turn set bits straight into
    // placement numbers, so a stray bit would index past the plan's tables.
    for (size_t p = 0; p < placements; ++p) live[p / 64] |= uint64_t{1} << (p % 64);
    uint64_t* nonzero = state.nonzero_at(0);
    std::fill(nonzero, nonzero + state.mask_words, 0);
    for (int32_t w = 0; w < state.words; ++w) {
        if (live[w] != 0) nonzero[w / 64] |= uint64_t{1} << (w % 64);
    }
    std::copy(plan.live_counts.begin(), plan.live_counts.end(), state.counts_at(0));
}

namespace {

// p's cells covered: their counts COVERED_CELL, and fewer cells to fill.
// Only the cells to fill are counted as they are covered (those that may
// stay empty, after them, are no columns).
inline void cover_cells(const packing_plan& plan, int32_t* counts, int32_t p) {
    int32_t covered = 0;
    // Must run after the dying placements have lowered the counts: p is among them, and lowering a
    // cell already set to COVERED_CELL would spoil the marker. Cells covered at earlier depths
    // keep theirs because no live placement covers them any more.
    for (int32_t i = plan.cell_list_start[static_cast<size_t>(p)];
         i < plan.cell_list_start[static_cast<size_t>(p) + 1]; ++i) {
        const int32_t c = plan.cell_list[static_cast<size_t>(i)];
        if (c >= plan.must_cells) continue;
        counts[c] = COVERED_CELL;
        ++covered;
    }
    counts[plan.cells + plan.classes] -= covered;
}

// live_place for placements of `STRIDE` cells (padded; -1: live_piece_cells
// of them; 0: any number, read from cell_list), on any processor: each
// placement that dies lowers its class's count and its cells' one by one.
template <int32_t STRIDE>
void place_live(const packing_plan& plan, live_state& state, int32_t depth, int32_t p, bool class_done) {
    const int32_t words = state.words;
    const uint64_t* live = state.live_at(depth);
    uint64_t* next = state.live_at(depth + 1);
    int32_t* counts = state.counts_at(depth + 1);
    // The counts are copied whole and then lowered in place, so the parent depth stays intact for
    // its other children.
    std::memcpy(counts, state.counts_at(depth), sizeof(int32_t) * static_cast<size_t>(state.stride));
    int32_t* class_counts = counts + plan.cells;
    const int32_t stride = STRIDE > 0 ? STRIDE : plan.live_piece_cells;
    const int16_t* cells = plan.live_cells.data();
    const int32_t* cell_list = plan.cell_list.data();
    const int32_t* cell_start = plan.cell_list_start.data();
    const int32_t* classes = plan.placement_class.data();
    const uint64_t* conflicts = plan.live_conflicts.data() + static_cast<ptrdiff_t>(p) * words;
    const uint64_t* class_row = plan.class_placements.data() + static_cast<ptrdiff_t>(classes[p]) * words;
    // All ones when the class has no copy left, which kills the rest of its placements; otherwise
    // 0, so that only placements overlapping p die.
    const uint64_t class_mask = class_done ? ~uint64_t{0} : 0;
    // Only the words with live placements are passed over; the others stay 0.
    std::memset(next, 0, sizeof(uint64_t) * static_cast<size_t>(words));
    const uint64_t* nonzero = state.nonzero_at(depth);
    uint64_t* next_nonzero = state.nonzero_at(depth + 1);
    for (int32_t m = 0; m < state.mask_words; ++m) {
        uint64_t kept = 0;
        // Each step clears the lowest set bit, so only words that are not 0 are visited.
        for (uint64_t words_left = nonzero[m]; words_left != 0; words_left &= words_left - 1) {
            const int32_t w = m * 64 + std::countr_zero(words_left);
            // Masking with live makes a placement leave the counts only once, at the depth where
            // it dies. With live 1011 and conflicts 0110, dead is 0010 and 1001 lives on.
            uint64_t dead = (conflicts[w] | (class_row[w] & class_mask)) & live[w];
            next[w] = live[w] & ~dead;
            // Marks the word for the next depth only if something survived in it; a missing mark
            // would hide live placements from every deeper update.
            kept |= static_cast<uint64_t>(next[w] != 0) << (w % 64);
            for (; dead != 0; dead &= dead - 1) {
                const int32_t q = w * 64 + std::countr_zero(dead);
                --class_counts[classes[q]];
                if constexpr (STRIDE == 0) {
                    // The bound read once: a count lowered might, for all the compiler knows, be it.
                    const int32_t end = cell_start[q + 1];
                    for (int32_t i = cell_start[q]; i < end; ++i) --counts[cell_list[i]];
                } else {
                    const int16_t* q_cells = cells + static_cast<ptrdiff_t>(q) * stride;
                    // Padding entries point at the spare count, so a four-cell placement in a
                    // stride of five lowers its four cells and the spare, with no test for its
                    // length.
                    for (int32_t i = 0; i < stride; ++i) --counts[q_cells[i]];
                }
            }
        }
        next_nonzero[m] = kept;
    }
    cover_cells(plan, counts, p);
}

#if defined(__x86_64__)
// live_place where the processor counts the bits of eight words in one
// instruction: each word's dying placements lower their counts eight
// counts a step (live_span_mask), each by how many of them cover it.
// Measured on a 4x4x4 box of 13 pieces, 133 placements die in an update,
// some 6 of them a word: a word's spans take some 6 steps where one by one
// takes 36 (their cells and classes), with no store waiting on another.
[[gnu::target("popcnt,avx2,avx512f,avx512vpopcntdq")]] void place_live_by_spans(const packing_plan& plan,
                                                                                live_state& state,
                                                                                int32_t depth, int32_t p,
                                                                                bool class_done) {
    const int32_t words = state.words;
    const uint64_t* live = state.live_at(depth);
    uint64_t* next = state.live_at(depth + 1);
    int32_t* counts = state.counts_at(depth + 1);
    // As in place_live, the child starts as a copy of its parent's counts. The two functions must
    // find the same dead placements and differ only in how the counts are lowered.
    std::memcpy(counts, state.counts_at(depth), sizeof(int32_t) * static_cast<size_t>(state.stride));
    int32_t* class_counts = counts + plan.cells;
    const uint64_t* conflicts = plan.live_conflicts.data() + static_cast<ptrdiff_t>(p) * words;
    const uint64_t* class_row = plan.class_placements.data() +
                                static_cast<ptrdiff_t>(plan.placement_class[static_cast<size_t>(p)]) * words;
    const uint64_t class_mask = class_done ? ~uint64_t{0} : 0;
    const int32_t* span_first = plan.live_span_first.data();
    const int32_t* span_vectors = plan.live_span_vectors.data();
    const int32_t* span_offset = plan.live_span_offset.data();
    const uint64_t* span_mask = plan.live_span_mask.data();
    // A span of eight counts lowered by the dying placements that cover each.
    auto lower = [](int32_t * at, const uint64_t* masks, __m512i dying)
        __attribute__((target("popcnt,avx2,avx512f,avx512vpopcntdq"), always_inline)) {
        // Each 64-bit lane keeps the dying placements that cover one count, and its number of bits
        // is what that count loses: dying 0110 against mask 0100 takes off 1. A lane with no bits
        // in common, as for a cell already covered, leaves its count unchanged.
        const __m512i both = _mm512_and_si512(_mm512_loadu_si512(masks), dying);
        const __m256i fewer = _mm512_maskz_cvtepi64_epi32(0xff, _mm512_popcnt_epi64(both));
        __m256i* counts_at = reinterpret_cast<__m256i*>(at);
        // Unaligned load and store, since a span may start at any cell.
        _mm256_storeu_si256(counts_at, _mm256_sub_epi32(_mm256_loadu_si256(counts_at), fewer));
    };
    std::memset(next, 0, sizeof(uint64_t) * static_cast<size_t>(words));
    const uint64_t* nonzero = state.nonzero_at(depth);
    uint64_t* next_nonzero = state.nonzero_at(depth + 1);
    for (int32_t m = 0; m < state.mask_words; ++m) {
        uint64_t kept = 0;
        for (uint64_t words_left = nonzero[m]; words_left != 0; words_left &= words_left - 1) {
            const int32_t w = m * 64 + std::countr_zero(words_left);
            const uint64_t dead = (conflicts[w] | (class_row[w] & class_mask)) & live[w];
            next[w] = live[w] & ~dead;
            kept |= static_cast<uint64_t>(next[w] != 0) << (w % 64);
            if (dead == 0) continue;
            const __m512i dying = _mm512_set1_epi64(static_cast<long long>(dead));
            // The masks of the word's cell spans are followed directly by those of its class
            // spans, so this pointer runs on through both loops while the count pointer is moved
            // to the classes in between.
            const uint64_t* masks = span_mask + span_offset[w];
            int32_t* at = counts + span_first[w];
            for (int32_t v = span_vectors[w]; v > 0; --v, at += 8, masks += 8) lower(at, masks, dying);
            at = class_counts;
            for (int32_t v = plan.live_class_vectors; v > 0; --v, at += 8, masks += 8)
                lower(at, masks, dying);
        }
        next_nonzero[m] = kept;
    }
    cover_cells(plan, counts, p);
}

// Settled once during static initialisation, hence the explicit call that detects the processor
// first. The features tested are those in the target attribute of place_live_by_spans, and the two
// lists must stay in step.
const bool counts_by_spans = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("popcnt") != 0 && __builtin_cpu_supports("avx2") != 0 &&
           __builtin_cpu_supports("avx512f") != 0 && __builtin_cpu_supports("avx512vpopcntdq") != 0;
}();
#endif

}  // namespace

bool live_lowers_by_spans() {
#if defined(__x86_64__)
    return counts_by_spans;
#else
    return false;
#endif
}

void live_place_by(const packing_plan& plan, live_state& state, int32_t depth, int32_t p, bool class_done,
                   live_lowering how) {
#if defined(__x86_64__)
    // A request for spans on a processor without them falls through to the one-by-one update.
    if (how == live_lowering::by_spans && counts_by_spans) {
        place_live_by_spans(plan, state, depth, p, class_done);
        return;
    }
#endif
    // Lengths 4, 5 and 6 get a copy with a constant inner loop; other padded lengths read theirs
    // at run time. 0 means there is no padded table, so the cells come from cell_list.
    switch (plan.live_piece_cells) {
        case 0: place_live<0>(plan, state, depth, p, class_done); break;
        case 4: place_live<4>(plan, state, depth, p, class_done); break;
        case 5: place_live<5>(plan, state, depth, p, class_done); break;
        case 6: place_live<6>(plan, state, depth, p, class_done); break;
        default: place_live<-1>(plan, state, depth, p, class_done); break;
    }
}

void live_place(const packing_plan& plan, live_state& state, int32_t depth, int32_t p, bool class_done) {
    live_place_by(plan, state, depth, p, class_done, live_lowering::by_spans);
}

// The first pass finds only the least count and the low bits, as the vector minimum does not
// remember positions; a second scan then finds the first cell with that count. Classes are
// compared last.
live_column live_choose(const packing_plan& plan, const live_state& state, int32_t depth,
                        const int32_t* remaining, uint64_t* low) {
    const int32_t* counts = state.counts_at(depth);
    const int32_t cells = plan.cells;
    // The fewest of any cell (covered ones count COVERED_CELL), then the
    // first cell in scan order with that many; and the low cells' bits.
    int32_t least = COVERED_CELL;
    int32_t c = 0;
#if defined(__SSE2__)
    // The vector comparison is strictly less, so the bound is one higher to match the scalar test
    // of at most LOW_COUNT.
    const __m128i low_bound = _mm_set1_epi32(LOW_COUNT + 1);
    __m128i fewest = _mm_set1_epi32(COVERED_CELL);
    for (int32_t cw = 0; cw * 64 < cells; ++cw) {
        uint64_t bits = 0;
        // Groups of four stop at the end of each 64-cell word and the scalar loop takes the rest:
        // with 125 cells, the second word goes by fours through cell 123 and leaves cell 124.
        for (; c + 4 <= std::min(cells, cw * 64 + 64); c += 4) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(counts + c));
            const __m128i less = _mm_cmplt_epi32(v, fewest);
            // SSE2 has no minimum for signed 32-bit lanes, so the smaller value is selected
            // through the comparison mask.
            fewest = _mm_or_si128(_mm_and_si128(less, v), _mm_andnot_si128(less, fewest));
            // One bit per lane, moved to the cell's place within the word: cells 68 to 71 become
            // bits 4 to 7 of the second word.
            bits |= static_cast<uint64_t>(_mm_movemask_ps(_mm_castsi128_ps(_mm_cmplt_epi32(v, low_bound))))
                    << (c - cw * 64);
        }
        for (; c < std::min(cells, cw * 64 + 64); ++c) {
            bits |= static_cast<uint64_t>(counts[c] <= LOW_COUNT) << (c - cw * 64);
            least = std::min(least, counts[c]);
        }
        if (low != nullptr) low[cw] = bits;
    }
    alignas(16) int32_t lanes[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), fewest);
    // Joins the four lane minima with whatever the scalar tail found.
    for (const int32_t lane : lanes) least = std::min(least, lane);
#else
    for (int32_t cw = 0; cw * 64 < cells; ++cw) {
        uint64_t bits = 0;
        for (; c < std::min(cells, cw * 64 + 64); ++c) {
            bits |= static_cast<uint64_t>(counts[c] <= LOW_COUNT) << (c - cw * 64);
            least = std::min(least, counts[c]);
        }
        if (low != nullptr) low[cw] = bits;
    }
#endif
    live_column best{-1, -1, COVERED_CELL};
    // When every cell is covered there is no cell to look for, and the scan below would stop at
    // the first covered one.
    if (least != COVERED_CELL) {
        int32_t first = 0;
        while (counts[first] != least) ++first;
        best = {first, -1, least};
        if (least == 0) return best;
    }
    const int32_t* class_counts = counts + plan.cells;
    for (int32_t k = 0; k < plan.classes; ++k) {
        const int32_t left = remaining[k];
        // A finished class has no live placements by design, so its count of 0 must not be read as
        // a dead end.
        if (left == 0) continue;
        // Every copy left has to be placed here, so two copies with one live placement between
        // them end the branch.
        if (class_counts[k] < left) return {-1, k, 0};
        // With one copy left, a filling below uses exactly one of these placements, so the
        // branches do not overlap; with two left, the same filling would be reached from either.
        // The strict comparison lets a cell win a tie.
        if (left == 1 && class_counts[k] < best.count) best = {-1, k, class_counts[k]};
    }
    return best;
}

// Works out the survivors of the update without writing any state. `low` must describe this same
// depth. False is no promise that every cell can still be covered: only low cells beside p are
// tested, and live_choose catches the others by their count of 0.
bool live_kills_low_cell(const packing_plan& plan, const live_state& state, int32_t depth,
                         const uint64_t* low, int32_t p, bool class_done) {
    const size_t words = static_cast<size_t>(plan.live_words);
    const uint64_t* live = state.live_at(depth);
    const uint64_t* nonzero = state.nonzero_at(depth);
    const uint64_t* conflicts = plan.live_conflicts.data() + static_cast<size_t>(p) * words;
    const uint64_t* class_row = plan.class_placements.data() +
                                static_cast<size_t>(plan.placement_class[static_cast<size_t>(p)]) * words;
    const uint64_t class_mask = class_done ? ~uint64_t{0} : 0;
    const uint64_t* next_to =
        plan.live_neighbours.data() + static_cast<size_t>(p) * static_cast<size_t>(state.cell_words);
    for (int32_t cw = 0; cw < state.cell_words; ++cw) {
        for (uint64_t risk = low[cw] & next_to[cw]; risk != 0; risk &= risk - 1) {
            const size_t c = static_cast<size_t>(cw * 64 + std::countr_zero(risk));
            const uint64_t* row = plan.cell_placements.data() + c * words;
            // Intersecting the cell's words with the words still in use skips those that cannot
            // hold a survivor.
            const uint64_t* row_words =
                plan.live_cell_words.data() + c * static_cast<size_t>(state.mask_words);
            uint64_t left = 0;
            for (int32_t m = 0; m < state.mask_words && left == 0; ++m) {
                for (uint64_t both = row_words[m] & nonzero[m]; both != 0 && left == 0; both &= both - 1) {
                    const int32_t w = m * 64 + std::countr_zero(both);
                    // The same rule for dying as in place_live; if they differed, children with
                    // fillings could be thrown away. One survivor is enough, so both loops stop at
                    // it.
                    left = live[w] & row[w] & ~(conflicts[w] | (class_row[w] & class_mask));
                }
            }
            if (left == 0) return true;
        }
    }
    return false;
}

live_column live_first_empty(const packing_plan& plan, const live_state& state, int32_t depth) {
    const int32_t* counts = state.counts_at(depth);
    for (int32_t c = 0; c < plan.must_cells; ++c) {
        // A count of 0 may come back with a cell, which means nothing fits there; cell -1 means
        // that every cell to fill is covered.
        if (counts[c] != COVERED_CELL) return {c, -1, counts[c]};
    }
    return {-1, -1, 0};
}

const uint64_t* live_row(const packing_plan& plan, const live_column& column) {
    // The row holds dead placements too, so callers intersect it with the live set. A column with
    // neither cell nor class, as some results of count 0 are, has no row.
    if (column.cell >= 0)
        return plan.cell_placements.data() + static_cast<ptrdiff_t>(column.cell) * plan.live_words;
    return plan.class_placements.data() + static_cast<ptrdiff_t>(column.klass) * plan.live_words;
}

// Each path picks one child at random and weights a node by the product of the branch counts above
// it. Counts 3, 4 and 2 stand for 3 + 12 + 24 nodes; with live_depth 2, the 3 are live and 36
// plain, for a cost of 3 * 8 + 36 = 60.
live_estimate estimate_live_search(const packing_plan& plan, int32_t live_depth, int32_t probes,
                                   uint64_t seed) {
    live_state state;
    live_prepare(plan, state);
    std::vector<int32_t> remaining(static_cast<size_t>(plan.classes));
    // xorshift64 from the seed's splitmix64, never 0.
    uint64_t random = (seed + 1) * 0x9e3779b97f4a7c15ULL;
    random = (random ^ (random >> 30)) * 0xbf58476d1ce4e5b9ULL;
    random = (random ^ (random >> 27)) * 0x94d049bb133111ebULL;
    random = (random ^ (random >> 31)) | 1;
    live_estimate total{0.0, 0.0, 0.0, 0.0};
    double squares = 0.0;
    for (int32_t probe = 0; probe < probes; ++probe) {
        // Only the copies left need resetting between paths, because live_place never writes depth
        // 0.
        std::copy(plan.class_count.begin(), plan.class_count.end(), remaining.begin());
        double weight = 1.0;
        double live_nodes = 0.0;
        double plain_nodes = 0.0;
        for (int32_t depth = 0; depth < plan.pieces; ++depth) {
            // Tested before a column is chosen: with all cells covered, the chooser could return
            // COVERED_CELL as if it were a branch count.
            if (state.counts_at(depth)[plan.cells + plan.classes] == 0) break;
            const live_column column =
                depth >= live_depth ? live_first_empty(plan, state, depth)
                : plan.has_choice   ? live_choose_with_choice(plan, state, depth, remaining.data(), nullptr)
                                    : live_choose(plan, state, depth, remaining.data());
            // A dead end adds no nodes of its own, but those already counted on the way down stay
            // in the sums.
            if (column.count <= 0) break;
            weight *= static_cast<double>(column.count);
            // The last live depth's children are made without a live update.
            (depth + 1 < live_depth ? live_nodes : plain_nodes) += weight;
            random ^= random << 13;
            random ^= random >> 7;
            random ^= random << 17;
            // The count must equal the number of bits in the row's live placements, since the scan
            // below relies on finding the one numbered `pick`.
            int32_t pick = static_cast<int32_t>(random % static_cast<uint64_t>(column.count));
            const uint64_t* row = live_row(plan, column);
            const uint64_t* live = state.live_at(depth);
            int32_t p = -1;
            for (int32_t w = 0; w < state.words && p < 0; ++w) {
                uint64_t bits = live[w] & row[w];
                const int32_t n = std::popcount(bits);
                // Whole words are skipped by their bit counts: with pick 5 and words of 3 and 4
                // bits, the first leaves pick 2, and clearing two bits of the second exposes its
                // third.
                if (pick >= n) {
                    pick -= n;
                    continue;
                }
                for (; pick > 0; --pick) bits &= bits - 1;
                p = w * 64 + std::countr_zero(bits);
            }
            const int32_t k = plan.placement_class[static_cast<size_t>(p)];
            --remaining[static_cast<size_t>(k)];
            // The copy is taken off first, so that the last one reports its class as done. Plain
            // depths are updated too, because the estimate needs their branch counts.
            live_place(plan, state, depth, p, remaining[static_cast<size_t>(k)] == 0);
        }
        total.live_nodes += live_nodes;
        total.plain_nodes += plain_nodes;
        const double cost = live_nodes * LIVE_NODE_COST + plain_nodes;
        total.cost += cost;
        squares += cost * cost;
    }
    // With no probes the divisor is 1, which gives zeros instead of a division by zero.
    const double n = static_cast<double>(std::max(1, probes));
    total.live_nodes /= n;
    total.plain_nodes /= n;
    total.cost /= n;
    // Mean of the squares less the square of the mean, held at 0 because rounding can push it
    // slightly below. Costs of 10 and 14 give 148 - 144 = 4, and a standard error of sqrt(4 / 2),
    // about 1.41.
    const double variance = std::max(0.0, squares / n - total.cost * total.cost);
    total.cost_error = std::sqrt(variance / n);
    return total;
}
