// The units of the split search are listed before any counting starts;
// every thread takes the next unit to count from the ordered hand-over
// (threads/ordered_handover.h) and ends it there, and this thread takes each
// unit's counts in search order. A thread writes only its own counter and
// the counts of the units it took; this thread alone hands out events or
// touches the shared tables and counters.
#include "builtin/search/parallel_search.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <memory>
#include <new>
#include <vector>

#include "geometry/index.h"
#include "process/exit_status.h"
#include "threads/ordered_handover.h"
#include "threads/unit_threads.h"

namespace {

// A unit of the list: where its search starts, and what it counts.
struct listed_unit {
    split_unit unit;
    unit_counts counts;
};

struct parallel_run {
    std::unique_ptr<listed_unit[]> units;
    int32_t capacity = 0;
    int32_t unit_count = 0;
    ordered_handover handover;  // a job per unit, opened once the walk is over and the list whole
    int32_t taken = 0;          // units whose counts this thread has taken
    unit_counter* own_counter = nullptr;
    std::vector<unit_counter_ptr> counters;  // this thread's first, then one per helper
};

// The walk's units go into the list while it has room; the walk counts them
// all, so that a list too short is made again at the size found.
struct unit_list {
    listed_unit* units;
    int32_t capacity;
    int32_t walked;
};

void list_unit(const split_unit& unit, void* context) {
    unit_list& list = *static_cast<unit_list*>(context);
    if (list.walked < list.capacity) list.units[list.walked].unit = unit;
    ++list.walked;
}

// A list a little longer than the program's split needs, so that one walk
// is enough there.
constexpr int32_t FIRST_LIST_LENGTH = 16384;

bool reserve_list(parallel_run& run, int32_t capacity) {
    run.units.reset(new (std::nothrow) listed_unit[static_cast<size_t>(capacity)]);
    run.capacity = run.units == nullptr ? 0 : capacity;
    return run.units != nullptr;
}

// Lists the units of the split, in the list reserved or a longer one; false
// when there is no memory for that.
bool list_units(parallel_run& run, int32_t split_depth) {
    for (;;) {
        unit_list list{run.units.get(), run.capacity, 0};
        walk_units(split_depth, list_unit, &list);
        run.unit_count = list.walked;
        if (list.walked <= run.capacity) return true;
        if (!reserve_list(run, list.walked)) return false;
    }
}

// Lets the helpers count: the list is whole. False when there is no memory
// for the hand-over.
bool publish_list(parallel_run& run) {
    try {
        run.handover.open(run.unit_count, run.unit_count, 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void count_unit_of(parallel_run& run, unit_counter& counter, int64_t job) {
    listed_unit& listed = run.units[static_cast<size_t>(job)];
    listed.counts = count_unit(counter, listed.unit);
    run.handover.end(job, job_state::done);
}

// Counts the next unit nobody has taken; false when none is left.
bool count_next_unit(parallel_run& run, unit_counter& counter) {
    const int64_t job = run.handover.try_take();
    if (job < 0) return false;
    count_unit_of(run, counter, job);
    return true;
}

// A helper thread: it prepares its counter while this thread walks, then
// counts units until none is left.
void help(void* context, int32_t helper) noexcept {
    parallel_run& run = *static_cast<parallel_run*>(context);
    unit_counter& counter = *run.counters[static_cast<size_t>(helper) + 1];
    prepare_unit_counter(counter);
    for (int64_t job = run.handover.take(); job >= 0; job = run.handover.take())
        count_unit_of(run, counter, job);
}

// The search takes the counts of its next unit; while they are not there
// it counts units nobody has taken, and when none is left it waits.
unit_counts take_unit(int32_t cell, uint32_t free_counts, void* context) {
    parallel_run& run = *static_cast<parallel_run*>(context);
    PELLATRO_CHECK(run.taken < run.unit_count);
    const int64_t job = run.taken;
    std::vector<result_chunk> none;  // units hand over no chunk
    while (run.handover.collect(job, none, 0) != job_state::done) {
        if (!count_next_unit(run, *run.own_counter)) run.handover.collect(job, none, -1);
    }
    const listed_unit& listed = run.units[static_cast<size_t>(job)];
    if (listed.unit.cell != cell || listed.unit.free_counts != free_counts) {
        std::printf("unit %d of the split search is not the one the search comes to\n", run.taken);
        stop_program_abnormally();
    }
    run.handover.pass(job);
    ++run.taken;
    return listed.counts;
}

// Stops the helpers: those still counting stop after their unit, those
// waiting for the list find none.
void stop_helpers(void* context) { static_cast<parallel_run*>(context)->handover.stop(); }

}  // namespace

void run_search_in_parallel(const search_events& events, int32_t jobs, int32_t split_depth) {
    const int32_t threads = searching_threads(jobs);
    if (threads < 2 || split_depth < 1 || split_depth > MAX_SPLIT_DEPTH) {
        run_search(events);
        return;
    }
    // The search's own table first: without it there is no search at all,
    // and run_search would need the same. Then a list for the units, and
    // for each thread a counter of its own, this thread's first, as many as
    // memory allows. The helpers start at once and prepare their counters
    // while this thread walks; a thread that cannot be started leaves its
    // units to the others.
    std::unique_ptr<subtree_table> subtrees = make_whole_search_table();
    parallel_run run;
    helper_threads helpers(stop_helpers, &run);
    try {
        run.counters.reserve(static_cast<size_t>(threads));
        if (reserve_list(run, FIRST_LIST_LENGTH)) {
            while (static_cast<int32_t>(run.counters.size()) < threads)
                run.counters.push_back(make_unit_counter());
        }
    } catch (const std::bad_alloc&) {
        // Fewer threads do the same work.
    }
    // This thread counts units too: it may be the only one.
    helpers.start(static_cast<int32_t>(run.counters.size()) - 1, help, &run);
    const bool listed = helpers.count() > 0 && list_units(run, split_depth) && publish_list(run);
    if (!listed) {
        // The plain run, in the memory these held.
        helpers.join();
        run.counters.clear();
        run.units.reset();
        subtrees.reset();
        run_search(events);
        return;
    }
    run.own_counter = run.counters.front().get();
    prepare_unit_counter(*run.own_counter);
    run_search_with_units(events, *subtrees, split_depth, take_unit, &run);
}
