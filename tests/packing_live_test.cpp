// The live search's update: lowering the counts of the dying placements by
// spans of eight counts (where the processor can) gives exactly the live
// sets and counts that lowering them one by one gives, at every depth of
// random paths: pieces of 5 cells, of 3 and 4, a tray given as a piece, and
// a class with a range of copies.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <optional>
#include <vector>

#include "app/puzzle_search.h"
#include "bench/packing_samples.h"
#include "formats/puzzle_file.h"
#include "packing/packing_live.h"
#include "packing/packing_plan.h"

namespace {

// A tray of 3x3x2 given as a piece (14 cells, more than the padded
// placements take: its cells are read from the plan's lists) and two
// dominoes for its well.
puzzle_definition tray_as_a_piece() {
    const char* text = R"(box = [3, 3, 2]
[[piece]]
name = "T"
shape = """
###
###
###

###
#..
#..
"""
[[piece]]
name = "d"
count = 2
shape = "##"
)";
    puzzle_file_error error;
    const std::optional<puzzle_definition> puzzle = parse_puzzle_text(text, "tray", error);
    EXPECT_TRUE(puzzle.has_value()) << error.what;
    return puzzle.value_or(puzzle_definition{});
}

// Solid pentominoes in 2x5x6 with 1 or 2 copies of W: a class with a range.
puzzle_definition pentominoes_with_a_range() {
    puzzle_definition p = pentominoes(6, 5, 2);
    for (puzzle_piece& piece : p.pieces) {
        if (piece.name == 'W') {
            piece.count = 1;
            piece.optional_copies = 1;
        }
    }
    return p;
}

void expect_same_updates(const puzzle_definition& puzzle) {
    std::vector<packing_piece_facts> facts;
    packing_options options;
    options.branching = packing_branching::most_constrained;
    const packing_plan_ptr plan = prepare_puzzle_search(puzzle, facts, options);
    ASSERT_GT(plan->live_depth, 0);
    live_state one;
    live_state spans;
    live_prepare(*plan, one);
    live_prepare(*plan, spans);
    uint64_t random = 0x9e3779b97f4a7c15ULL;
    int64_t compared = 0;
    for (int32_t path = 0; path < 200; ++path) {
        live_reset(*plan, one);
        live_reset(*plan, spans);
        std::vector<int32_t> remaining = plan->class_count;
        for (int32_t depth = 0; depth < plan->pieces; ++depth) {
            const live_column column =
                plan->has_choice ? live_choose_with_choice(*plan, one, depth, remaining.data(), nullptr)
                                 : live_choose(*plan, one, depth, remaining.data());
            if (column.count <= 0) break;
            random ^= random << 13;
            random ^= random >> 7;
            random ^= random << 17;
            int32_t pick = static_cast<int32_t>(random % static_cast<uint64_t>(column.count));
            const uint64_t* row = live_row(*plan, column);
            const uint64_t* live = one.live_at(depth);
            int32_t p = -1;
            for (int32_t w = 0; w < one.words && p < 0; ++w) {
                for (uint64_t bits = live[w] & row[w]; bits != 0 && p < 0; bits &= bits - 1) {
                    if (pick-- == 0) p = w * 64 + std::countr_zero(bits);
                }
            }
            ASSERT_GE(p, 0);
            const int32_t k = plan->placement_class[static_cast<size_t>(p)];
            const bool class_done = --remaining[static_cast<size_t>(k)] == 0;
            live_place_by(*plan, one, depth, p, class_done, live_lowering::one_by_one);
            live_place_by(*plan, spans, depth, p, class_done, live_lowering::by_spans);
            const int32_t counted = plan->cells + plan->classes + 1;
            ASSERT_EQ(std::vector<int32_t>(one.counts_at(depth + 1), one.counts_at(depth + 1) + counted),
                      std::vector<int32_t>(spans.counts_at(depth + 1), spans.counts_at(depth + 1) + counted));
            ASSERT_EQ(
                std::vector<uint64_t>(one.live_at(depth + 1), one.live_at(depth + 1) + one.words),
                std::vector<uint64_t>(spans.live_at(depth + 1), spans.live_at(depth + 1) + spans.words));
            ++compared;
        }
    }
    EXPECT_GE(compared, 200);
}

TEST(PackingLive, CountsLoweredBySpansAreThoseLoweredOneByOne) {
    if (!live_lowers_by_spans()) GTEST_SKIP() << "this processor has no vector bit counts";
    const std::vector<std::pair<const char*, puzzle_definition>> cases = {
        {"solid pentominoes 3x4x5", pentominoes(3, 4, 5)},
        {"Conway's puzzle (pieces of 3 and 4 cells)", conway_puzzle()},
        {"Soma cube", soma_cube(false)},
        {"a tray given as a piece", tray_as_a_piece()},
        {"solid pentominoes with a range of W", pentominoes_with_a_range()},
    };
    for (const auto& [name, puzzle] : cases) {
        SCOPED_TRACE(name);
        expect_same_updates(puzzle);
    }
}

}  // namespace
