// A search split into parts: every unit in exactly one part, the same split
// every time, the parts' searches adding up to the whole one on any number of
// threads, the split's balance on two puzzles; and the checks the merge makes
// of a set of part files.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

#include "app/puzzle_search.h"
#include "bench/packing_samples.h"
#include "parts/part_record.h"
#include "parts/part_split.h"

namespace {

// Keeps the order of the solutions beside the totals, so that two runs can be compared for
// sequence as well as number.
struct part_run {
    packing_result result{};
    std::vector<int64_t> units;  // the unit of each solution, in the order handed on
};

// Solution callback for run_part; context must point to a part_run. It appends without a lock, so
// the search has to hand on one solution at a time, even on several threads.
void keep_unit(void* context, const packing_solution& solution) {
    static_cast<part_run*>(context)->units.push_back(solution.unit);
}

part_run run_part(const packing_plan& plan, const part_split& split, int32_t part, int32_t jobs) {
    part_run run;
    const packing_events events{&run, keep_unit, nullptr};
    run.result = run_packing_units(plan, split.units, units_of_part(split, part), jobs, events);
    return run;
}

TEST(PartSplit, EveryUnitInOnePartTheSameSplitEveryTime) {
    std::vector<packing_piece_facts> facts;
    const packing_plan_ptr plan = prepare_puzzle_search(soma_cube(false), facts);
    for (const int32_t parts : {1, 2, 7, 64}) {
        SCOPED_TRACE(testing::Message() << parts << " parts");
        const part_split split = split_search(*plan, parts);
        EXPECT_GE(split.units.count(), static_cast<size_t>(UNITS_PER_PART * parts));
        // Counts how many parts claim each unit: 0 is a unit left out, 2 a unit searched twice.
        // The count of ones equals the number of units only when each is in exactly one part.
        std::vector<int32_t> seen(split.units.count(), 0);
        for (int32_t k = 1; k <= parts; ++k) {
            const std::vector<size_t> units = units_of_part(split, k);
            EXPECT_FALSE(units.empty()) << "part " << k;
            EXPECT_TRUE(std::is_sorted(units.begin(), units.end()));
            for (const size_t u : units) ++seen[u];
        }
        EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), static_cast<long>(seen.size()));
        const part_split again = split_search(*plan, parts);
        EXPECT_EQ(again.part_of_unit, split.part_of_unit);
        EXPECT_EQ(again.checksum, split.checksum);
    }
    // The checksum differs with the number of parts, even for the same puzzle.
    EXPECT_NE(split_search(*plan, 2).checksum, split_search(*plan, 3).checksum);
}

// The parts' nodes and solutions add up to the whole run's, each part the
// same on one thread or several; the largest part within 3 times the mean.
TEST(PartSplit, PartsAddUpToTheWholeSearchAndAreBalanced) {
    for (const puzzle_definition& puzzle : {pentominoes(6, 10), conway_puzzle()}) {
        SCOPED_TRACE(puzzle.name);
        std::vector<packing_piece_facts> facts;
        const packing_plan_ptr plan = prepare_puzzle_search(puzzle, facts);
        const packing_result whole = run_packing_search(*plan, 1, {});
        constexpr int32_t PARTS = 16;
        const part_split split = split_search(*plan, PARTS);
        // Splitting visits walk_nodes nodes that no part counts. They go in once here; starting
        // from 0 would leave the sum short of the whole run.
        packing_result sum{0, 0, split.units.walk_nodes};
        int64_t largest = 0;
        for (int32_t k = 1; k <= PARTS; ++k) {
            const part_run part = run_part(*plan, split, k, 1);
            sum.solutions += part.result.solutions;
            sum.fillings += part.result.fillings;
            sum.nodes += part.result.nodes;
            largest = std::max(largest, part.result.nodes);
            // Solutions come in unit order; several may share a unit, and is_sorted allows equal
            // neighbours.
            EXPECT_TRUE(std::is_sorted(part.units.begin(), part.units.end()));
            // Part 1 runs again on three threads, which may change neither its totals nor the
            // order in which its solutions are handed on.
            if (k == 1) {
                const part_run threaded = run_part(*plan, split, k, 3);
                EXPECT_EQ(threaded.result.nodes, part.result.nodes);
                EXPECT_EQ(threaded.result.solutions, part.result.solutions);
                EXPECT_EQ(threaded.units, part.units);
            }
        }
        EXPECT_EQ(sum.solutions, whole.solutions);
        EXPECT_EQ(sum.fillings, whole.fillings);
        EXPECT_EQ(sum.nodes, whole.nodes);
        // The walk's nodes are taken out again, since largest covers only nodes counted by a part.
        // With a mean of 1000 the largest part may have up to 3000.
        const double mean = static_cast<double>(sum.nodes - split.units.walk_nodes) / PARTS;
        EXPECT_LE(static_cast<double>(largest), 3.0 * mean) << "largest " << largest << ", mean " << mean;
    }
}

// Any two results with the same number of parts fit together unless a case changes something: the
// default checksums 7 and 9, the listing and the totals are the same for all.
part_facts facts_of(const char* path, int32_t part, int32_t parts, uint64_t puzzle = 7, uint64_t split = 9) {
    part_facts facts;
    facts.path = path;
    facts.header = {part, parts, puzzle, split};
    facts.listing = "Pellatro Solver, puzzle x\n\n";
    facts.summary.total_units = 100;
    facts.summary.walk_nodes = 5;
    return facts;
}

TEST(PartSet, OneSplitEachPartOnceNoneMissing) {
    struct set_case {
        const char* name;
        std::vector<part_facts> parts;
        std::string message;
    };
    // Both checksums stay at 7 and 9, so only the listing tells that this part belongs to another
    // puzzle.
    part_facts other_listing = facts_of("b", 2, 2);
    other_listing.listing = "Pellatro Solver, puzzle y\n\n";
    // An empty message means the set is accepted. The list of missing parts stops after ten
    // numbers: with only part 5 of 20 given it shows 1 to 4 and 6 to 11, then the total of 19.
    const set_case cases[] = {
        {"Whole", {facts_of("a", 1, 2), facts_of("b", 2, 2)}, ""},
        {"WholeInAnyOrder", {facts_of("c", 3, 3), facts_of("a", 1, 3), facts_of("b", 2, 3)}, ""},
        {"TwoPuzzles",
         {facts_of("a", 1, 2), facts_of("b", 2, 2, 8)},
         "b is a part of another puzzle than a (puzzle file checksum 0000000000000008, not "
         "0000000000000007)"},
        {"TwoCounts", {facts_of("a", 1, 2), facts_of("b", 2, 3)}, "b is part 2 of 3, but a is part 1 of 2"},
        {"TwoSplits",
         {facts_of("a", 1, 2), facts_of("b", 2, 2, 7, 10)},
         "b was split otherwise than a (by another build of pellatro)"},
        {"TwoPuzzlesOfOneFile",
         {facts_of("a", 1, 2), other_listing},
         "b is a part of another puzzle than a (another puzzle of the same file)"},
        {"Twice", {facts_of("a", 1, 2), facts_of("b", 1, 2)}, "part 1 of 2 is given twice: a and b"},
        {"OneMissing", {facts_of("a", 1, 3), facts_of("c", 3, 3)}, "part 2 of 3 is missing"},
        {"SomeMissing", {facts_of("a", 2, 4)}, "parts 1, 3, 4 of 4 are missing"},
        {"ManyMissing",
         {facts_of("a", 5, 20)},
         "parts 1, 2, 3, 4, 6, 7, 8, 9, 10, 11, ... (19 in all) of 20 are missing"},
    };
    for (const set_case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(check_part_set(c.parts.data(), c.parts.size()), c.message);
    }
}

TEST(PartRecord, LongDurationsKeepTheirHours) {
    EXPECT_EQ(format_long_duration(0), "00:00:00");
    // Milliseconds are cut off, not rounded: this is 59 min 59.999 s.
    EXPECT_EQ(format_long_duration(3'599'999), "00:59:59");
    // 400 days are 9600 hours, which are not turned into days, and 61,000 ms add 1 min 1 s. The
    // int64_t factor comes first because 34,560,000,000 does not fit in 32 bits.
    EXPECT_EQ(format_long_duration(int64_t{1000} * 3600 * 24 * 400 + 61'000), "9600:01:01");
}

}  // namespace
