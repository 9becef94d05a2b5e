// The packing search's units searched in order on this thread, or taken by
// worker threads one at a time while this thread hands their solutions on in
// search order.
#include <algorithm>
#include <cstddef>
#include <memory>
#include <new>

#include "packing/packing_plan.h"
#include "packing/packing_searcher.h"
#include "threads/ordered_handover.h"
#include "threads/unit_threads.h"

namespace packing_internal {

namespace {

// The walk goes deeper until it has at least this many units per thread.
constexpr int32_t UNITS_PER_THREAD = 64;
constexpr int32_t UNITS_ALONE = 64;

// A worker hands its solutions to this thread in chunks of this many values
// (64 KiB), and at once while this thread waits for its unit with none.
constexpr size_t CHUNK_VALUES = 8192;
// Solutions that wait for this thread, in chunks handed over and not yet
// handed on, take about this much memory at most: those of units this
// thread has not reached yet, and those of the unit it is at, each (the
// hand-over's bound), so that memory stays bounded however slowly this
// thread writes them out.
constexpr size_t WAITING_BYTES = size_t{8} << 20;

}  // namespace

// The units, the workers, and what a unit's worker found, by slot (the
// place of a unit among those searched). The hand-over orders the slots:
// this thread hands on the solutions of one slot after another; each
// outcome is written by its worker before its slot ends, and read here
// after.
struct unit_outcome {
    int64_t nodes = 0;  // once done
    int64_t fillings = 0;
};

struct shared_run {
    const packing_units* units = nullptr;
    const std::vector<size_t>* selection = nullptr;  // the units searched, by slot
    std::vector<std::unique_ptr<searcher>> workers;
    std::vector<unit_outcome> outcomes;
    ordered_handover handover;
};

// A worker's solution, kept in its chunk; a full chunk, or the chunk of the
// unit this thread waits for with nothing in hand, is handed over. Memory
// that cannot be had fails the unit, which this thread then searches again
// itself.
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
    if (run->handover.wanted(static_cast<int64_t>(slot))) hand_over(false);
}

// Hands the chunk over; then, unless the unit is over, pauses while beyond
// the hand-over's bound. A stop, or no memory to hand it over, gives the
// unit up.
void searcher::hand_over(bool last) {
    if (!run->handover.hand_over(static_cast<int64_t>(slot), chunk, !last)) abandon();
}

// Every PROGRESS_NODES nodes: progress on this thread; on a worker, the
// solutions kept are handed over when this thread waits for them, and the
// unit is given up when the run stops.
void searcher::now_and_then() {
    if (run == nullptr) {
        offer_progress();
    } else if (run->handover.stopping()) {
        abandon();
    } else if (!chunk.empty() && run->handover.wanted(static_cast<int64_t>(slot))) {
        hand_over(false);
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
        const int64_t u = run.handover.take();
        if (u < 0) return;
        s.slot = static_cast<size_t>(u);
        s.nodes = 0;
        s.fillings = 0;
        s.abandoned = false;
        s.set_stop(-1);
        search_unit(s, *run.units, (*run.selection)[s.slot]);
        if (!s.abandoned) s.hand_over(true);
        unit_outcome& out = run.outcomes[s.slot];
        out.nodes = s.nodes;
        out.fillings = s.fillings;
        run.handover.end(u, s.abandoned ? job_state::failed : job_state::done);
        if (s.abandoned) {
            s.chunk = solution_list();
            return;
        }
    }
}

void stop_workers(void* context) { static_cast<shared_run*>(context)->handover.stop(); }

// Hands on the solutions of a list of chunks, in order; how many.
int64_t hand_on_chunks(const packing_plan& plan, const std::vector<solution_list>& chunks, int64_t unit,
                       std::vector<int32_t>& placements, describe_buffers& told, int64_t& handed,
                       const packing_events& events) {
    int64_t count = 0;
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
            ++count;
        }
    }
    return count;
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
        const auto job = static_cast<int64_t>(u);
        int64_t handed_here = 0;  // of this unit, from its worker's chunks
        job_state state = job_state::waiting;
        for (;;) {
            if (run.handover.claim(job)) {
                state = job_state::failed;  // searched here from its start
                break;
            }
            state = run.handover.collect(job, taken, 100);
            handed_here += hand_on_chunks(plan, taken, static_cast<int64_t>(selection[u]), placements, told,
                                          handed, events);
            taken.clear();
            if (state == job_state::done || state == job_state::failed) break;
            offer_progress(u);
        }
        const unit_outcome& out = run.outcomes[u];
        if (state == job_state::done) {
            result.nodes += out.nodes;
            result.fillings += out.fillings;
        } else {
            own.skip = handed_here;
            own.progress_base = result.nodes;
            own.fraction_base = static_cast<double>(u) / static_cast<double>(unit_count);
            own.nodes = 0;
            own.fillings = 0;
            search_unit(own, units, selection[u]);
            result.nodes += own.nodes;
            result.fillings += own.fillings;
        }
        run.handover.pass(job);
        offer_progress(u + 1);
    }
}

// The whole search as one unit: the root, of no placements.
packing_units root_unit() {
    packing_units units;
    units.store = {0};
    units.start = {0};
    return units;
}

}  // namespace

packing_result run_packing_search(const packing_plan& plan, int32_t jobs, const packing_events& events) {
    const int32_t threads = searching_threads(jobs);
    // On this thread alone the units only mark the progress made, and a
    // search estimated to end before its first progress report is one
    // unit, the root: walking a narrow tree down to UNITS_ALONE units cost
    // it several times its own nodes, one walk per depth.
    const bool one_unit = threads == 1 && plan.estimated_nodes < static_cast<double>(PROGRESS_NODES);
    const packing_units units =
        one_unit ? root_unit() : walk_units(plan, threads == 1 ? UNITS_ALONE : UNITS_PER_THREAD * threads);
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
            run.handover.open(static_cast<int64_t>(unit_count), static_cast<int64_t>(unit_count),
                              WAITING_BYTES);
            run.workers.reserve(static_cast<size_t>(wanted));
            while (static_cast<int32_t>(run.workers.size()) < wanted) {
                auto worker = std::make_unique<searcher>();
                worker->prepare(plan);
                worker->run = &run;
                run.workers.push_back(std::move(worker));
            }
        } catch (const std::bad_alloc&) {
            // Fewer workers do the same work; none without the hand-over.
            if (!run.handover.is_open()) run.workers.clear();
        }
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
