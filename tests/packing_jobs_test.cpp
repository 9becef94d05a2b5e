// The general search on several threads against one: the same solutions in
// the same order with the same pictures, the same counts and nodes; and its
// progress reports; and an exception of the solution handler.
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "app/puzzle_search.h"
#include "bench/packing_samples.h"
#include "tests/allocation_faults.h"
#include "tests/packing_support.h"
#include "threads/unit_threads.h"

namespace {

void expect_same_run(const packing_run& many, const packing_run& one) {
    EXPECT_EQ(many.result.solutions, one.result.solutions);
    EXPECT_EQ(many.result.fillings, one.result.fillings);
    EXPECT_EQ(many.result.nodes, one.result.nodes);
    ASSERT_EQ(many.solutions.size(), one.solutions.size());
    for (size_t i = 0; i < one.solutions.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "solution " << i + 1);
        EXPECT_EQ(many.solutions[i].number, one.solutions[i].number);
        EXPECT_EQ(many.solutions[i].fillings, one.solutions[i].fillings);
        EXPECT_EQ(many.solutions[i].entry_of_cell, one.solutions[i].entry_of_cell);
        EXPECT_EQ(many.solutions[i].copy_of_cell, one.solutions[i].copy_of_cell);
    }
}

TEST(PackingJobs, SameRunOnAnyNumberOfThreads) {
    for (const packing_branching branching :
         {packing_branching::by_estimate, packing_branching::most_constrained}) {
        for (const puzzle_definition& puzzle :
             {pentominoes(4, 15), soma_cube(true), slothouber_graatsma(), built_in_puzzle()}) {
            SCOPED_TRACE(testing::Message()
                         << puzzle.name
                         << (branching == packing_branching::most_constrained ? ", most constrained column"
                                                                              : ""));
            const packing_run one = run_solver(puzzle, 1, branching);
            ASSERT_GT(one.result.solutions, 0);
            for (int32_t jobs : {2, 3, 7}) {
                SCOPED_TRACE(testing::Message() << jobs << " jobs");
                expect_same_run(run_solver(puzzle, jobs, branching), one);
            }
        }
    }
}

// Progress: on one thread or several, counts that only grow and stay within
// the run's, a fraction between 0 and 1 that only grows.
TEST(PackingJobs, ProgressGrowsWithinTheRun) {
    const puzzle_definition puzzle = pentominoes(5, 12);
    for (int32_t jobs : {1, 3}) {
        SCOPED_TRACE(testing::Message() << jobs << " jobs");
        const packing_run run = run_solver(puzzle, jobs);
        ASSERT_GT(run.result.nodes, 2 * (int64_t{1} << 20));
        ASSERT_FALSE(run.progress.empty());
        packing_progress last{0, 0, 0.0};
        for (const packing_progress& p : run.progress) {
            EXPECT_GE(p.nodes, last.nodes);
            EXPECT_GE(p.solutions, last.solutions);
            EXPECT_GE(p.fraction_done, last.fraction_done);
            EXPECT_LE(p.fraction_done, 1.0);
            EXPECT_LE(p.nodes, run.result.nodes);
            EXPECT_LE(p.solutions, run.result.solutions);
            last = p;
        }
    }
}

// A solution handler that throws on several threads: the exception reaches
// the caller with the workers stopped and joined (not std::terminate), and
// the next run is whole.
TEST(PackingJobs, AnExceptionOfTheCallerStopsTheWorkers) {
    const puzzle_definition puzzle = pentominoes(4, 15);
    std::vector<packing_piece_facts> facts;
    const packing_plan_ptr plan = prepare_puzzle_search(puzzle, facts);
    struct thrower {
        int64_t seen = 0;
        static void on_solution(void* context, const packing_solution&) {
            if (++static_cast<thrower*>(context)->seen == 5) throw std::runtime_error("handler failed");
        }
    };
    for (int32_t jobs : {1, 3}) {
        SCOPED_TRACE(testing::Message() << jobs << " jobs");
        thrower handler;
        const packing_events events{&handler, thrower::on_solution, nullptr};
        EXPECT_THROW(run_packing_search(*plan, jobs, events), std::runtime_error);
        EXPECT_EQ(handler.seen, 5);
    }
    const packing_run one = run_solver(puzzle, 1);
    expect_same_run(run_solver(puzzle, 3), one);
}

// Workers that cannot have memory for their solutions' chunks give their
// units up; this thread searches them again, handing on only what the
// workers did not hand over: the same run as on one thread.
TEST(PackingJobs, WorkersOutOfMemoryLeaveTheirUnitsToTheCaller) {
    if (usable_processors() < 2) GTEST_SKIP() << "one processor: no workers";
    const puzzle_definition puzzle = pentominoes(4, 15);
    const packing_run one = run_enumeration(puzzle, 1);
    constexpr size_t CHUNK_BYTES = 8192 * sizeof(int64_t);
    for (const int64_t spared : {0, 3, 40}) {
        SCOPED_TRACE(testing::Message() << spared << " chunks had");
        fail_allocations_of(CHUNK_BYTES, spared);
        const packing_run many = run_enumeration(puzzle, 4);
        const int64_t failures = disarm_allocation_faults();
        expect_same_run(many, one);
        EXPECT_GT(failures, 0) << "no worker was refused its memory";
    }
}

}  // namespace
