// The units of the split search go to the helper threads in search order
// through a ring of slots; this thread walks the split points into the ring
// ahead of the helpers, folds the counted units in search order and runs
// again, with their events, those that have any. Only this thread hands out
// events or touches the shared tables and counters.
#include "search/parallel_search.h"

#include <array>
#include <atomic>
#include <cstdio>
#include <memory>
#include <system_error>
#include <thread>
#include <vector>

#include "model/index.h"
#include "model/process.h"
#include "model/run_stats.h"

namespace {

// Units between the oldest not yet folded and the newest walked, about 3 MB
// of slots: the fold waits in search order for each unit, and a helper that
// the system holds back for a while on a busy machine must not leave the
// others without units meanwhile.
constexpr int32_t UNITS_IN_FLIGHT = 4096;

// The helpers hear of new units in batches, so that a wake-up is not paid
// for each unit.
constexpr int32_t UNITS_PER_NOTICE = 64;

struct unit_slot {
    split_point start;
    unit_counts counts;
};

struct parallel_run {
    // Filled as the walk reaches them: the slots are not cleared first.
    std::array<unit_slot, UNITS_IN_FLIGHT> slots;
    // By slot: 1 + the unit whose counts are in it, 0 before the first.
    std::array<std::atomic<int32_t>, UNITS_IN_FLIGHT> counted;
    // Twice the units the helpers may take, plus 1 once the walk is over.
    // Unit 0, the first, has no split point: this thread runs it.
    std::atomic<int32_t> available;
    std::atomic<int32_t> next_unit;  // the next unit for a helper to count
    // This thread's own.
    int32_t walked;  // units whose start is in a slot, unit 0 included
    int32_t folded;
    unit_counts at_fold;  // the counters at the start of unit `folded`
    const search_events* events;
    int32_t split_depth;
};

int32_t slot_index(int32_t unit) { return unit % UNITS_IN_FLIGHT; }

// A helper: counts units in search order until the walk is over.
void count_units(parallel_run& run) {
    for (;;) {
        const int32_t unit = run.next_unit.fetch_add(1, std::memory_order_relaxed);
        int32_t available = run.available.load(std::memory_order_acquire);
        while (available / 2 <= unit) {
            if (available % 2 == 1) return;
            run.available.wait(available, std::memory_order_acquire);
            available = run.available.load(std::memory_order_acquire);
        }
        unit_slot& slot = at(run.slots, slot_index(unit));
        slot.counts = count_unit(slot.start);
        std::atomic<int32_t>& counted = at(run.counted, slot_index(unit));
        counted.store(unit + 1, std::memory_order_release);
        counted.notify_all();
    }
}

// Lets the helpers take every unit walked so far; `over` once the walk is.
void announce(parallel_run& run, bool over) {
    run.available.store(2 * run.walked + static_cast<int32_t>(over), std::memory_order_release);
    run.available.notify_all();
}

bool is_counted(const parallel_run& run, int32_t unit) {
    return at(run.counted, slot_index(unit)).load(std::memory_order_acquire) == unit + 1;
}

bool same_counters(const unit_counts& a, const unit_counts& b) {
    return a.permutations == b.permutations && a.attempted == b.attempted && a.succeeded == b.succeeded;
}

// Folds the next unit in search order, waiting until it is counted.
void fold_next(parallel_run& run) {
    const int32_t unit = run.folded;
    unit_counts at_end{};
    if (unit == 0) {
        at_end = run_first_unit(run.split_depth, *run.events);
    } else {
        std::atomic<int32_t>& counted = at(run.counted, slot_index(unit));
        for (int32_t seen = counted.load(std::memory_order_acquire); seen != unit + 1;
             seen = counted.load(std::memory_order_acquire))
            counted.wait(seen, std::memory_order_acquire);
        const unit_slot& slot = at(run.slots, slot_index(unit));
        const folded_unit folded = fold_unit(run.at_fold, slot.counts);
        at_end = folded.at_end;
        if (folded.run_again) {
            const unit_counts again = run_unit(slot.start, run.at_fold, *run.events);
            if (!same_counters(again, at_end)) {
                std::printf("unit %d of the split search counts differently when run again\n", unit);
                stop_program_abnormally();
            }
        }
    }
    run.at_fold = at_end;
    ++run.folded;
}

void take_split_point(const split_point& point, void* context) {
    parallel_run& run = *static_cast<parallel_run*>(context);
    const int32_t unit = run.walked;
    // The slot is free once the unit it held is folded: the helpers get
    // what is walked before this thread waits, and then it folds all that
    // is counted.
    if (unit - run.folded == UNITS_IN_FLIGHT) {
        announce(run, false);
        fold_next(run);
        while (run.folded < run.walked && is_counted(run, run.folded)) fold_next(run);
    }
    at(run.slots, slot_index(unit)).start = point;
    run.walked = unit + 1;
    if (run.walked % UNITS_PER_NOTICE == 0) announce(run, false);
}

}  // namespace

folded_unit fold_unit(const unit_counts& at_start, const unit_counts& added) {
    const unit_counts at_end{at_start.permutations + added.permutations, at_start.attempted + added.attempted,
                             at_start.succeeded + added.succeeded, 0, added.ends_search};
    const bool reaches_multiple =
        at_end.permutations / PROGRESS_INTERVAL != at_start.permutations / PROGRESS_INTERVAL;
    return {at_end, reaches_multiple || added.full_boards != 0 || added.ends_search};
}

void run_search_in_parallel(const search_events& events, int32_t jobs, int32_t split_depth) {
    if (jobs < 2 || split_depth < 1 || split_depth > MAX_SPLIT_DEPTH) {
        run_search(events);
        return;
    }
    // Reserved once, before the search; the slots are written as the walk
    // reaches them.
    const auto run = std::make_unique_for_overwrite<parallel_run>();
    for (std::atomic<int32_t>& counted : run->counted) counted.store(0, std::memory_order_relaxed);
    run->available.store(2, std::memory_order_relaxed);
    run->next_unit.store(1, std::memory_order_relaxed);
    run->walked = 1;
    run->folded = 0;
    run->at_fold = {run_stats.permutations, run_stats.tiles_attempted, run_stats.tiles_succeeded, 0, false};
    run->events = &events;
    run->split_depth = split_depth;
    prepare_split_search();

    std::vector<std::thread> helpers;
    helpers.reserve(static_cast<size_t>(jobs));
    try {
        for (int32_t i = 0; i < jobs; ++i) helpers.emplace_back(count_units, std::ref(*run));
    } catch (const std::system_error&) {
        // Fewer threads do the same work; with none, this one does it all.
        if (helpers.empty()) {
            run_search(events);
            return;
        }
    }

    walk_split_points(split_depth, take_split_point, run.get());
    announce(*run, true);
    while (run->folded < run->walked) fold_next(*run);
    for (std::thread& helper : helpers) helper.join();
}
