// The search on several threads against the search on one: the same
// console output and file record, clock figures aside, and the same state.
#include <gtest/gtest.h>
#include <sched.h>

#include <algorithm>
#include <filesystem>
#include <thread>
#include <vector>

#include "app/driver.h"
#include "builtin/dedupe/solution_store.h"
#include "builtin/run_state/run_stats.h"
#include "builtin/run_state/search_state.h"
#include "builtin/search/parallel_search.h"
#include "builtin/search/search_loop.h"
#include "geometry/board.h"
#include "tests/test_support.h"
#include "threads/unit_threads.h"

namespace {

// Split at depth 1, each unit holds the subtree of one placement at depth 0,
// three of them a full board; at depth 5, the program's own split; at depth
// 7, the deepest, with over 100,000 units, several of them with a report.
TEST(ParallelSearch, SameOutputAndStateAsOneThread) {
    const search_outcome one = run_with(run_search);
    for (const auto& [jobs, split] : {std::pair{2, 1}, {3, DEFAULT_SPLIT_DEPTH}, {7, 7}}) {
        SCOPED_TRACE(testing::Message() << jobs << " jobs, split at depth " << split);
        const search_outcome many =
            run_with([&](const search_events& events) { run_search_in_parallel(events, jobs, split); });
        expect_same_outcome(many, one);
    }
}

// Counted alone, one after the other on this thread, the units add up with
// the shallow part to the whole search; and so they do taken one by one by
// the search itself, which searches none of them with events but those with
// a checkpoint or a full board.
struct counted_units {
    std::vector<split_unit> units;
    std::vector<unit_counts> counts;
    size_t taken = 0;
};

TEST(ParallelSearch, UnitsAddUpToTheWholeSearch) {
    reset_program_state();
    counted_units counted;
    const shallow_part shallow = walk_units(
        7,
        [](const split_unit& unit, void* context) {
            static_cast<counted_units*>(context)->units.push_back(unit);
        },
        &counted);
    ASSERT_GT(counted.units.size(), 100000U);
    EXPECT_EQ(static_cast<size_t>(shallow.units), counted.units.size());
    const unit_counter_ptr counter = make_unit_counter();
    prepare_unit_counter(*counter);
    // The counters start where start-up leaves them.
    shallow_part total = shallow;
    total.permutations += run_stats.permutations;
    total.attempted += run_stats.tiles_attempted;
    total.succeeded += run_stats.tiles_succeeded;
    int32_t full_boards = 0;
    for (const split_unit& unit : counted.units) {
        counted.counts.push_back(count_unit(*counter, unit));
        total.permutations += counted.counts.back().permutations;
        total.attempted += counted.counts.back().attempted;
        total.succeeded += counted.counts.back().succeeded;
        full_boards += counted.counts.back().full_boards;
    }
    EXPECT_EQ(total.permutations, 44324893);
    EXPECT_EQ(total.attempted, 141989181);
    EXPECT_EQ(total.succeeded, 16406148);
    EXPECT_EQ(full_boards, 3);  // the solution and its two duplicates

    const search_outcome one = run_with(run_search);
    const search_outcome taking = run_with([&](const search_events& events) {
        run_search_with_units(
            events, *make_whole_search_table(), 7,
            [](int32_t cell, uint32_t free_counts, void* context) {
                counted_units& c = *static_cast<counted_units*>(context);
                const split_unit& unit = c.units.at(c.taken);
                EXPECT_EQ(unit.cell, cell);
                EXPECT_EQ(unit.free_counts, free_counts);
                return c.counts.at(c.taken++);
            },
            &counted);
    });
    EXPECT_EQ(counted.taken, counted.units.size());
    EXPECT_EQ(without_timings(taking.console), without_timings(one.console));
    EXPECT_EQ(without_timings(taking.file), without_timings(one.file));
    EXPECT_EQ(taking.anchors, one.anchors);
    EXPECT_EQ(taking.stats.tiles_attempted, one.stats.tiles_attempted);
}

struct needs_case {
    int64_t start;    // permutations at the unit's start
    int64_t settles;  // the unit's settles
    int32_t boards;   // its full boards
    bool needs_events;
};

// A report can fall at any settle of a unit, its first and its last
// included, but not at the settle before it; a full board needs the events.
TEST(ParallelSearch, UnitsWithACheckpointOrAFullBoardAreSearched) {
    const needs_case cases[] = {
        {999999, 1, 0, true},         // the unit's first settle reaches the multiple
        {999999, 0, 0, false},        // no settle at all
        {999990, 10, 0, true},        // its last settle reaches it
        {999990, 9, 0, false},        // one short
        {1000000, 5, 0, false},       // a settle before it reached it
        {1000000, 999999, 0, false},  // up to the last settle before the next
        {1000000, 1000000, 0, true},  // the next multiple at the last settle
        {1000001, 2999999, 0, true},  // several multiples
        {1234567, 10, 1, true},       // a full board
        {44324000, 893, 0, false},    // a plain unit late in the search
    };
    for (const needs_case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " + " << c.settles);
        const int64_t to_checkpoint = (c.start / PROGRESS_INTERVAL + 1) * PROGRESS_INTERVAL - c.start;
        const unit_counts unit{c.settles, 7, 5, c.boards, {}};
        EXPECT_EQ(unit_needs_events(to_checkpoint, unit), c.needs_events);
    }
    // Before the first settle, that settle is the checkpoint.
    EXPECT_TRUE(unit_needs_events(1, unit_counts{1, 3, 1, 0, {}}));
    EXPECT_FALSE(unit_needs_events(1, unit_counts{0, 3, 1, 0, {}}));
}

// The processors of this process's affinity mask, in order.
std::vector<size_t> processors_in_mask() {
    cpu_set_t mask;
    CPU_ZERO(&mask);
    std::vector<size_t> processors;
    if (sched_getaffinity(0, sizeof(mask), &mask) != 0) return processors;
    for (size_t cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &mask)) processors.push_back(cpu);
    }
    return processors;
}

// Restricts this thread, and the threads it starts, to the first `count`
// processors of `processors`, and gives back the whole mask when it goes.
class affinity_restriction {
  public:
    affinity_restriction(const std::vector<size_t>& processors, size_t count) {
        CPU_ZERO(&whole_);
        for (const size_t cpu : processors) CPU_SET(cpu, &whole_);
        cpu_set_t part;
        CPU_ZERO(&part);
        for (size_t i = 0; i < count; ++i) CPU_SET(processors.at(i), &part);
        EXPECT_EQ(sched_setaffinity(0, sizeof(part), &part), 0);
    }
    ~affinity_restriction() { sched_setaffinity(0, sizeof(whole_), &whole_); }
    affinity_restriction(const affinity_restriction&) = delete;
    affinity_restriction& operator=(const affinity_restriction&) = delete;

  private:
    cpu_set_t whole_;
};

int32_t threads_of_this_process() {
    const std::filesystem::directory_iterator tasks("/proc/self/task");
    return static_cast<int32_t>(std::distance(begin(tasks), end(tasks)));
}

// The program's events, and at every progress report the threads this
// process runs, of which the most are kept.
struct thread_watch {
    const search_events* program;
    int32_t most_threads;
};

search_events watching(thread_watch& watch) {
    return {[](void* context) {
                thread_watch& w = *static_cast<thread_watch*>(context);
                w.most_threads = std::max(w.most_threads, threads_of_this_process());
                w.program->progress_checkpoint(w.program->context);
            },
            [](void* context) {
                const thread_watch& w = *static_cast<thread_watch*>(context);
                w.program->full_board(w.program->context);
            },
            &watch};
}

struct cap_case {
    size_t processors;  // in the affinity mask
    int32_t jobs;
    int32_t threads;  // that search, this one included
};

// No more threads search than the processors the process may use, the main
// one counted; on one processor it is the plain run. The output is the
// same whatever the number.
TEST(ParallelSearch, NoMoreThreadsThanUsableProcessors) {
    const std::vector<size_t> processors = processors_in_mask();
    ASSERT_FALSE(processors.empty());
    EXPECT_EQ(usable_processors(), static_cast<int32_t>(processors.size()));
    const search_outcome one = run_with(run_search);
    // A sanitizer starts a thread of its own with the first thread started:
    // the search's threads are those beyond the ones before it.
    std::thread([] {}).join();
    const cap_case cases[] = {
        {1, 6, 1}, {1, MAX_JOBS, 1}, {2, 6, 2}, {3, 2, 2}, {3, 3, 3}, {4, 1, 1},
    };
    for (const cap_case& c : cases) {
        if (c.processors > processors.size()) continue;
        SCOPED_TRACE(testing::Message() << c.jobs << " jobs on " << c.processors << " processors");
        const affinity_restriction restricted(processors, c.processors);
        EXPECT_EQ(usable_processors(), static_cast<int32_t>(c.processors));
        EXPECT_EQ(searching_threads(c.jobs), c.threads);
        const int32_t before = threads_of_this_process();
        thread_watch watch{nullptr, 0};
        const search_outcome many = run_with([&](const search_events& events) {
            watch.program = &events;
            run_search_in_parallel(watching(watch), c.jobs);
        });
        // At most: on a busy machine the helpers may all be done before a
        // report falls.
        EXPECT_LE(watch.most_threads - before + 1, c.threads);
        EXPECT_GE(watch.most_threads, before);
        expect_same_outcome(many, one);
    }
}

}  // namespace
