// The packing search's units searched in order on this thread, or taken by
// worker threads one at a time while this thread hands their solutions on in
// search order.
#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

#include "packing/packing_plan.h"
#include "packing/packing_searcher.h"
#include "threads/unit_threads.h"

namespace packing_internal {

namespace {

// The walk goes deeper until it has at least this many units per thread.
constexpr int32_t UNITS_PER_THREAD = 64;
constexpr int32_t UNITS_ALONE = 64;

// A worker hands its solutions to this thread in chunks of this many values
// (64 KiB), and at once while this thread waits for its unit.
constexpr size_t CHUNK_VALUES = 8192;
// Solutions that wait for this thread, in chunks handed over and not yet
// handed on, take at most about this much memory: a worker whose unit this
// thread has not reached yet pauses when more waits, so that memory stays
// bounded however slowly this thread writes them out.
constexpr size_t WAITING_BYTES = size_t{32} << 20;

}  // namespace

// What a unit's worker has handed this thread.
enum class unit_state { searching, done, failed };

struct unit_outcome {
    std::vector<solution_list> chunks;  // handed over, not yet handed on
    int64_t solutions_kept = 0;         // solutions in every chunk handed over
    int64_t nodes = 0;                  // once done
    int64_t fillings = 0;
    unit_state state = unit_state::searching;
};

// The units, their outcomes, and who waits for whom, by slot (the place of
// a unit among those searched). This thread hands on the solutions of slot
// `head`, and of no other, in search order; the workers take slots in turn
// from `queue`. Under `lock`: the outcomes,
// `waiting_bytes` and the writes of `head`.
struct shared_run {
    const packing_units* units = nullptr;
    const std::vector<size_t>* selection = nullptr;  // the units searched, by slot
    std::vector<std::unique_ptr<searcher>> workers;
    std::vector<unit_outcome> outcomes;
    unit_queue queue;
    std::mutex lock;
    std::condition_variable for_caller;   // a chunk handed over, or a unit ended
    std::condition_variable for_workers;  // the head moved on, less waits, or the run stops
    std::atomic<size_t> head{0};
    size_t waiting_bytes = 0;
    std::atomic<bool> stopping{false};
};

// A worker's solution, kept in its chunk; a full chunk, or any solution of
// the unit this thread waits for, is handed over. Memory that cannot be had
// fails the unit, which this thread then searches again itself.
void searcher::keep(int64_t share, int32_t depth) {
    const size_t needed = 2 + static_cast<size_t>(depth);
    try {
        if (chunk.capacity() == 0) chunk.reserve(std::max(CHUNK_VALUES, needed));
        if (chunk.size() + needed > chunk.capacity()) {
            hand_over(false);
            if (abandoned) return;
            chunk.reserve(std::max(CHUNK_VALUES, needed));
        }
    } catch (const std::bad_alloc&) {
        abandon();
        return;
    }
    chunk.push_back(share);
    chunk.push_back(depth);
    chunk.insert(chunk.end(), chosen.begin(), chosen.begin() + depth);
    ++chunk_solutions;
    if (run->head.load(std::memory_order_relaxed) == slot) hand_over(false);
}

// Hands the chunk over; then, unless the unit is over, pauses while this
// thread is on an earlier unit and more than WAITING_BYTES wait.
void searcher::hand_over(bool last) {
    std::unique_lock<std::mutex> hold(run->lock);
    unit_outcome& out = run->outcomes[slot];
    if (!chunk.empty()) {
        try {
            out.chunks.push_back(std::move(chunk));
        } catch (const std::bad_alloc&) {
            abandon();
            return;
        }
        out.solutions_kept += chunk_solutions;
        run->waiting_bytes += out.chunks.back().capacity() * sizeof(int64_t);
        chunk = solution_list();
        chunk_solutions = 0;
        run->for_caller.notify_one();
    }
    if (last) return;
    run->for_workers.wait(hold, [this] {
        return run->head.load(std::memory_order_relaxed) == slot || run->waiting_bytes <= WAITING_BYTES ||
               run->stopping.load(std::memory_order_relaxed);
    });
    if (run->stopping.load(std::memory_order_relaxed)) abandon();
}

// Every PROGRESS_NODES nodes: progress on this thread; a worker gives its
// unit up when the run stops.
void searcher::now_and_then() {
    if (run == nullptr) {
        offer_progress();
    } else if (run->stopping.load(std::memory_order_relaxed)) {
        abandon();
    }
}

}  // namespace packing_internal

using namespace packing_internal;

namespace {

// A worker: it takes units until none is left, the run stops, or memory
// runs out; then it frees its memory and this thread searches what is left.
void work_units(void* context, int32_t helper) noexcept {
    shared_run& run = *static_cast<shared_run*>(context);
    searcher& s = *run.workers[static_cast<size_t>(helper)];
    for (;;) {
        const int64_t u = run.queue.take();
        if (u < 0) return;
        s.slot = static_cast<size_t>(u);
        s.nodes = 0;
        s.fillings = 0;
        s.abandoned = false;
        s.set_stop(-1);
        search_unit(s, *run.units, (*run.selection)[s.slot]);
        if (!s.abandoned) s.hand_over(true);
        std::lock_guard<std::mutex> hold(run.lock);
        unit_outcome& out = run.outcomes[s.slot];
        out.nodes = s.nodes;
        out.fillings = s.fillings;
        out.state = s.abandoned ? unit_state::failed : unit_state::done;
        run.for_caller.notify_one();
        if (s.abandoned) {
            s.chunk = solution_list();
            return;
        }
    }
}

void stop_workers(void* context) {
    shared_run& run = *static_cast<shared_run*>(context);
    run.queue.close();
    std::lock_guard<std::mutex> hold(run.lock);
    run.stopping.store(true, std::memory_order_relaxed);
    run.for_workers.notify_all();
}

// Hands on the solutions of a list of chunks, in order.
void hand_on_chunks(const packing_plan& plan, const std::vector<solution_list>& chunks, int64_t unit,
                    std::vector<int32_t>& placements, describe_buffers& told, int64_t& handed,
                    const packing_events& events) {
    for (const solution_list& found : chunks) {
        for (size_t i = 0; i < found.size(); i += 2 + static_cast<size_t>(found[i + 1])) {
            const int32_t depth = static_cast<int32_t>(found[i + 1]);
            for (int32_t d = 0; d < depth; ++d) {
                placements[static_cast<size_t>(d)] =
                    static_cast<int32_t>(found[i + 2 + static_cast<size_t>(d)]);
            }
            describe(plan, placements.data(), depth, found[i], told);
            told.solution.unit = unit;
            hand_on(told, handed, events);
        }
    }
}

// The units on this thread alone, in order.
void search_units_alone(searcher& s, const packing_units& units, const std::vector<size_t>& selection,
                        packing_result& result) {
    const size_t unit_count = selection.size();
    for (size_t u = 0; u < unit_count; ++u) {
        s.progress_base = result.nodes;
        s.fraction_base = static_cast<double>(u) / static_cast<double>(unit_count);
        search_unit(s, units, selection[u]);
    }
    result.nodes += s.nodes;
    result.fillings = s.fillings;
}

// The units on the workers, their solutions handed on here in search order.
// A unit nobody has taken when this thread comes to it, and one whose
// worker ran out of memory, this thread searches itself, handing on the
// solutions the worker did not hand over.
void search_units_on_workers(shared_run& run, searcher& own, const packing_plan& plan,
                             const packing_events& events, packing_result& result) {
    const packing_units& units = *run.units;
    const std::vector<size_t>& selection = *run.selection;
    const size_t unit_count = selection.size();
    describe_buffers told;
    told.prepare(plan);
    std::vector<int32_t> placements(static_cast<size_t>(plan.pieces));
    std::vector<solution_list> taken;
    int64_t& handed = *own.solutions_handed;
    int64_t reported = result.nodes;
    auto offer_progress = [&](size_t units_done) {
        if (events.on_progress == nullptr || result.nodes - reported < PROGRESS_NODES) return;
        reported = result.nodes;
        events.on_progress(
            events.context,
            {result.nodes, handed, static_cast<double>(units_done) / static_cast<double>(unit_count)});
    };
    for (size_t u = 0; u < unit_count; ++u) {
        {
            std::lock_guard<std::mutex> hold(run.lock);
            run.head.store(u, std::memory_order_relaxed);
        }
        run.for_workers.notify_all();
        unit_outcome& out = run.outcomes[u];
        for (;;) {
            if (run.queue.claim(static_cast<int64_t>(u))) {
                out.state = unit_state::failed;  // searched here from its start
                break;
            }
            std::unique_lock<std::mutex> hold(run.lock);
            if (out.chunks.empty() && out.state == unit_state::searching) {
                run.for_caller.wait_for(hold, std::chrono::milliseconds(100));
            }
            taken.swap(out.chunks);
            for (const solution_list& chunk : taken) run.waiting_bytes -= chunk.capacity() * sizeof(int64_t);
            const unit_state state = out.state;
            hold.unlock();
            if (!taken.empty()) run.for_workers.notify_all();
            hand_on_chunks(plan, taken, static_cast<int64_t>(selection[u]), placements, told, handed, events);
            taken.clear();
            if (state != unit_state::searching) break;
            offer_progress(u);
        }
        if (out.state == unit_state::done) {
            result.nodes += out.nodes;
            result.fillings += out.fillings;
        } else {
            own.skip = out.solutions_kept;
            own.progress_base = result.nodes;
            own.fraction_base = static_cast<double>(u) / static_cast<double>(unit_count);
            own.nodes = 0;
            own.fillings = 0;
            search_unit(own, units, selection[u]);
            result.nodes += own.nodes;
            result.fillings += own.fillings;
        }
        offer_progress(u + 1);
    }
}

}  // namespace

packing_result run_packing_search(const packing_plan& plan, int32_t jobs, const packing_events& events) {
    const int32_t threads = searching_threads(jobs);
    const packing_units units = walk_units(plan, threads == 1 ? UNITS_ALONE : UNITS_PER_THREAD * threads);
    std::vector<size_t> all(units.count());
    for (size_t u = 0; u < all.size(); ++u) all[u] = u;
    packing_result result = run_packing_units(plan, units, all, jobs, events);
    result.nodes += units.walk_nodes;
    return result;
}

packing_result run_packing_units(const packing_plan& plan, const packing_units& units,
                                 const std::vector<size_t>& selection, int32_t jobs,
                                 const packing_events& events) {
    const int32_t threads = searching_threads(jobs);
    const size_t unit_count = selection.size();
    int64_t handed = 0;
    packing_result result{0, 0, 0};
    searcher own;
    own.prepare(plan);
    own.events = &events;
    own.solutions_handed = &handed;

    // Workers, as many as threads and memory allow, each with its buffers
    // made here; none at all is the plain run.
    shared_run run;
    run.units = &units;
    run.selection = &selection;
    helper_threads pool(stop_workers, &run);
    if (threads > 1 && unit_count > 1) {
        const int32_t wanted = std::min<int32_t>(threads, static_cast<int32_t>(unit_count));
        try {
            run.outcomes.resize(unit_count);
            run.workers.reserve(static_cast<size_t>(wanted));
            while (static_cast<int32_t>(run.workers.size()) < wanted) {
                auto worker = std::make_unique<searcher>();
                worker->prepare(plan);
                worker->run = &run;
                run.workers.push_back(std::move(worker));
            }
        } catch (const std::bad_alloc&) {
            // Fewer workers do the same work.
        }
        run.queue.open(static_cast<int64_t>(unit_count));
        pool.start(static_cast<int32_t>(run.workers.size()), work_units, &run);
    }
    if (pool.count() == 0) {
        search_units_alone(own, units, selection, result);
    } else {
        search_units_on_workers(run, own, plan, events, result);
        pool.join();
    }
    result.solutions = handed;
    return result;
}
