// The units of the split search go from the walking thread to the counting
// ones in search order through a ring of slots; this thread searches the
// whole and takes their counts from the ring in the same order, which frees
// the slots for the walk. Only this thread hands out events or touches the
// shared tables and counters.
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

namespace {

// Units between the oldest not yet taken and the newest walked: the search
// waits in search order for each unit, and a thread that the system holds
// back for a while on a busy machine must not leave the others without
// units meanwhile.
constexpr int32_t UNITS_IN_FLIGHT = 4096;

// The counting threads hear of new units in batches, so that a wake-up is
// not paid for each unit.
constexpr int32_t UNITS_PER_NOTICE = 64;

struct unit_slot {
    split_unit unit;
    unit_counts counts;
};

// How the threads start: once all are there, or not at all.
enum : int32_t { WAIT_FOR_START = 0, START = 1, DO_NOT_START = 2 };

struct parallel_run {
    // Filled as the walk reaches them: the slots are not cleared first.
    std::array<unit_slot, UNITS_IN_FLIGHT> slots;
    // By slot: 1 + the unit whose counts are in it, 0 before the first.
    std::array<std::atomic<int32_t>, UNITS_IN_FLIGHT> counted;
    std::atomic<int32_t> start;
    // Twice the units walked, plus 1 once the walk is over.
    std::atomic<int32_t> available;
    std::atomic<int32_t> next_unit;  // the next unit for a thread to count
    std::atomic<int32_t> taken;      // units whose counts this thread has taken: their slots are free
    int32_t walked;                  // the walking thread's own
    int32_t split_depth;
};

int32_t slot_index(int32_t unit) { return unit % UNITS_IN_FLIGHT; }

// Lets the counting threads take every unit walked so far; `over` once the
// walk is.
void announce(parallel_run& run, bool over) {
    run.available.store(2 * run.walked + static_cast<int32_t>(over), std::memory_order_release);
    run.available.notify_all();
}

// The walk puts each unit in the ring, waiting while the ring is full.
void put_unit(const split_unit& unit, void* context) {
    parallel_run& run = *static_cast<parallel_run*>(context);
    for (int32_t taken = run.taken.load(std::memory_order_acquire); run.walked - taken == UNITS_IN_FLIGHT;
         taken = run.taken.load(std::memory_order_acquire)) {
        announce(run, false);
        run.taken.wait(taken, std::memory_order_acquire);
    }
    at(run.slots, slot_index(run.walked)).unit = unit;
    ++run.walked;
    if (run.walked % UNITS_PER_NOTICE == 0) announce(run, false);
}

// Counts units in search order until the walk is over and every unit is
// taken by some thread.
void count_units(parallel_run& run, unit_counter& counter) {
    for (;;) {
        const int32_t unit = run.next_unit.fetch_add(1, std::memory_order_relaxed);
        int32_t available = run.available.load(std::memory_order_acquire);
        while (available / 2 <= unit) {
            if (available % 2 == 1) return;
            run.available.wait(available, std::memory_order_acquire);
            available = run.available.load(std::memory_order_acquire);
        }
        unit_slot& slot = at(run.slots, slot_index(unit));
        slot.counts = count_unit(counter, slot.unit);
        std::atomic<int32_t>& counted = at(run.counted, slot_index(unit));
        counted.store(unit + 1, std::memory_order_release);
        counted.notify_all();
    }
}

// A thread of the search: it makes its own counter (its tables are written
// by the thread that uses them, and all threads make theirs at once), then
// the first walks before it counts.
void help(parallel_run& run, bool walks) {
    const unit_counter_ptr counter = make_unit_counter();
    for (int32_t start = run.start.load(std::memory_order_acquire); start != START;
         start = run.start.load(std::memory_order_acquire)) {
        if (start == DO_NOT_START) return;
        run.start.wait(start, std::memory_order_acquire);
    }
    if (walks) {
        walk_units(run.split_depth, put_unit, &run);
        announce(run, true);
    }
    count_units(run, *counter);
}

// The search takes the counts of its next unit, waiting until they are
// there, and frees its slot.
unit_counts take_unit(int32_t cell, uint32_t free_counts, void* context) {
    parallel_run& run = *static_cast<parallel_run*>(context);
    const int32_t unit = run.taken.load(std::memory_order_relaxed);
    std::atomic<int32_t>& counted = at(run.counted, slot_index(unit));
    for (int32_t seen = counted.load(std::memory_order_acquire); seen != unit + 1;
         seen = counted.load(std::memory_order_acquire))
        counted.wait(seen, std::memory_order_acquire);
    const unit_slot& slot = at(run.slots, slot_index(unit));
    if (slot.unit.cell != cell || slot.unit.free_counts != free_counts) {
        std::printf("unit %d of the split search is not the one the search comes to\n", unit);
        stop_program_abnormally();
    }
    const unit_counts counts = slot.counts;
    run.taken.store(unit + 1, std::memory_order_release);
    run.taken.notify_all();
    return counts;
}

void set_start(parallel_run& run, int32_t start) {
    run.start.store(start, std::memory_order_release);
    run.start.notify_all();
}

}  // namespace

void run_search_in_parallel(const search_events& events, int32_t jobs, int32_t split_depth) {
    if (jobs < 2 || split_depth < 1 || split_depth > MAX_SPLIT_DEPTH) {
        run_search(events);
        return;
    }
    // Reserved once, before the search; the slots are written as the walk
    // reaches them.
    const auto run = std::make_unique_for_overwrite<parallel_run>();
    for (std::atomic<int32_t>& counted : run->counted) counted.store(0, std::memory_order_relaxed);
    run->start.store(WAIT_FOR_START, std::memory_order_relaxed);
    run->available.store(0, std::memory_order_relaxed);
    run->next_unit.store(0, std::memory_order_relaxed);
    run->taken.store(0, std::memory_order_relaxed);
    run->walked = 0;
    run->split_depth = split_depth;
    // Each thread counts with a table of its own, about 3 MB: more threads
    // than the machine runs at once would only share its cores.
    const auto cores = static_cast<int32_t>(std::thread::hardware_concurrency());
    const int32_t threads = cores >= 2 && cores < jobs ? cores : jobs;
    std::vector<std::thread> helpers;
    helpers.reserve(static_cast<size_t>(threads));
    try {
        for (int32_t i = 0; i < threads; ++i) helpers.emplace_back(help, std::ref(*run), i == 0);
    } catch (const std::system_error&) {
        // Fewer threads do the same work; the walking one needs another that
        // counts while it waits for room in the ring, or this one does it all.
    }
    if (helpers.size() < 2) {
        set_start(*run, DO_NOT_START);
        for (std::thread& helper : helpers) helper.join();
        run_search(events);
        return;
    }
    set_start(*run, START);
    run_search_with_units(events, split_depth, take_unit, run.get());
    for (std::thread& helper : helpers) helper.join();
}
