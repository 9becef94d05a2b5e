/*
 * Passes each packing solution through the disassembly analysis and gives it, with the result, to
 * a callback in the order the solutions came in. start_disassembly comes first, then
 * analyse_solution for each solution, then finish_disassembly, without which the last solutions
 * are not reported. With helpers, a solution is copied into a ring of slots and announced as a
 * job; a helper writes the result into the slot, and the calling thread reports the oldest job and
 * frees its slot. Without helpers, the calling thread analyses each solution as it comes. The
 * remaining functions prepare the analysis's input and turn its result into text.
 */
#include "app/puzzle_disassembly.h"

#include <algorithm>
#include <array>
#include <bit>
#include <new>

#include "grid/grid_moves.h"
#include "grid/grid_shapes.h"

namespace {

// Solutions waiting per thread of analysis: enough to keep every thread busy
// while the one that hands them on prints, few enough to keep memory flat.
constexpr int32_t SLOTS_PER_THREAD = 4;

// Indexed by a move's direction in moves_line, so the order here must be that of the direction's
// values.
constexpr std::array<const char*, ALL_MOVE_DIRECTIONS> DIRECTION_TEXT{"+x", "-x", "+y", "-y", "+z",
                                                                      "-z", "+u", "-u", "+v", "-v"};

// The analysis of one solution on the puzzle's grid.
disassembly_result analyse_on_grid(const disassembly_pipeline& pipeline, const packing_solution& solution,
                                   disassembly_tables& tables) {
    const grid_kind grid = pipeline.puzzle->grid;
    if (!grid_has_moves(grid)) {
        disassembly_result result;
        result.verdict = disassembly_verdict::not_analysed;
        result.reason = not_analysed_reason::no_moves_on_grid;
        return result;
    }
    return analyse_with_groups(grid, assembly_of(*pipeline.puzzle, pipeline.kind_of_entry, solution),
                               pipeline.kinds, tables);
}

// With 16 slots, solution 18 lies in slot 2, where solution 2 was. That is sound only while no
// more jobs are outstanding than there are slots, which analyse_solution ensures by waiting for
// room. The ring must not be empty here: the remainder would divide by zero.
disassembly_slot& slot_of(disassembly_pipeline& p, int64_t solution) {
    return p.slots[static_cast<size_t>(solution % static_cast<int64_t>(p.slots.size()))];
}

// A helper: it analyses the solutions it takes until none is left or its
// memory runs out; then it frees its tables and stops, leaving that
// solution to the calling thread.
void analyse_taken(void* context, int32_t helper) noexcept {
    disassembly_pipeline& p = *static_cast<disassembly_pipeline*>(context);
    disassembly_tables& tables = *p.helper_tables[static_cast<size_t>(helper)];
    for (;;) {
        const int64_t job = p.handover.take();
        if (job < 0) return;
        disassembly_slot& slot = slot_of(p, job);
        // The function is noexcept, so running out of memory has to be caught here or it would end
        // the program.
        try {
            slot.result = analyse_on_grid(p, slot.solution, tables);
        } catch (const std::bad_alloc&) {
            // The swap leaves the helper new tables under the same limit; the old ones are
            // destroyed with `none` when this block is left.
            disassembly_tables none;
            none.memory_limit = tables.memory_limit;
            std::swap(tables, none);
            // A failed job makes hand_on_next analyse the solution itself, so it is neither lost
            // nor reported out of turn.
            p.handover.end(job, job_state::failed);
            return;
        }
        // Ended only after the result is written: from here on the calling thread may read the
        // slot, and the helper must not touch it.
        p.handover.end(job, job_state::done);
    }
}

void stop_helpers(void* context) { static_cast<disassembly_pipeline*>(context)->handover.stop(); }

// Analyses the solution of `slot` on this thread. When memory runs out with
// helpers still there, they stop and free their tables, and it tries again
// alone; running out then is running out on one thread.
void analyse_here(disassembly_pipeline& p, disassembly_slot& slot) {
    try {
        slot.result = analyse_on_grid(p, slot.solution, p.own_tables);
        return;
    } catch (const std::bad_alloc&) {
        // Without helpers there is no more memory to win back, so the exception goes on to the
        // caller, which ends the run.
        if (p.helpers.count() == 0) throw;
    }
    // The join must come before the clearing, since a running helper holds a reference to its
    // tables.
    p.helpers.join();
    p.helper_tables.clear();
    slot.result = analyse_on_grid(p, slot.solution, p.own_tables);
}

// Hands on the next solution when its analysis is done, analysing it here
// when its helper ran out of memory; with `wait`, waits for it, or analyses
// it here when no helper has taken it. False when none is due.
bool hand_on_next(disassembly_pipeline& p, bool wait) {
    // The oldest job not yet handed on. With 5 handed on and 8 as the next job, 5, 6 and 7 are
    // outstanding, and 5 holds back 6 even if 6 is done: this keeps the search order.
    const int64_t job = p.handed_on;
    if (job == p.handover.next_job()) return false;
    disassembly_slot& slot = slot_of(p, job);
    // Stays `failed` when the claim below succeeds, so a job no helper has taken goes straight to
    // analyse_here. Without `wait` no claim is tried, and the collect only looks.
    job_state state = job_state::failed;  // analysed here
    if (!wait || !p.handover.claim(job)) {
        // Nothing is passed in chunks here: the result travels in the slot.
        std::vector<result_chunk> none;
        state = p.handover.collect(job, none, wait ? -1 : 0);
        if (state != job_state::done && state != job_state::failed) return false;
    }
    if (state == job_state::failed) analyse_here(p, slot);
    // The callback gets references into the slot, so it must run before the pass, which makes room
    // for another solution to overwrite it.
    p.events.on_analysed(p.events.context, slot.solution, slot.result);
    p.handover.pass(job);
    ++p.handed_on;
    return true;
}

}  // namespace

void shapes_of_entries(const puzzle_definition& puzzle, std::vector<int32_t>& kind_of_entry,
                       std::vector<std::vector<group_table>>& kinds) {
    std::vector<std::vector<cube_pos>> shapes;
    kind_of_entry.clear();
    kinds.clear();
    for (const puzzle_piece& piece : puzzle.pieces) {
        const std::vector<cube_pos> shape = grid_canonical_shape(puzzle.grid, piece.cells);
        const auto found = std::find(shapes.begin(), shapes.end(), shape);
        // For a new shape this is the number of shapes so far, which is the index the push below
        // gives it. Entries with shapes A, B and A turned get kinds 0, 1 and 0, and kinds[0] then
        // holds two tables.
        const auto kind = static_cast<int32_t>(found - shapes.begin());
        if (found == shapes.end()) {
            shapes.push_back(shape);
            kinds.emplace_back();
        }
        kind_of_entry.push_back(kind);
        kinds[static_cast<size_t>(kind)].push_back({piece.group, piece.count, piece.most_copies()});
    }
}

disassembly_result analyse_with_groups(grid_kind grid, const std::vector<assembly_piece>& pieces,
                                       const std::vector<std::vector<group_table>>& kinds,
                                       disassembly_tables& tables) {
    const auto analyse = [&](const std::vector<assembly_piece>& given) {
        return analyse_disassembly(given, tables, grid);
    };
    const std::vector<std::vector<int32_t>> ways =
        group_choices(pieces, kinds, DISASSEMBLY_MAX_GROUP_CHOICES);
    // One way more than the bound is enough to refuse: none of them is analysed then.
    if (ways.size() > DISASSEMBLY_MAX_GROUP_CHOICES) {
        disassembly_result result;
        result.reason = not_analysed_reason::too_many_group_choices;
        return result;
    }
    if (ways.size() == 1) return analyse(pieces);
    std::vector<assembly_piece> given = pieces;
    disassembly_result best;
    disassembly_result unknown;  // the first not analysed, if any
    for (size_t w = 0; w < ways.size(); ++w) {
        // Only the groups differ from one way to the next; ways[w] gives them in the order of the
        // pieces.
        for (size_t p = 0; p < given.size(); ++p) given[p].group = ways[w][p];
        disassembly_result result = analyse(given);
        if (result.verdict == disassembly_verdict::not_analysed &&
            unknown.reason == not_analysed_reason::none) {
            unknown = result;
        }
        // The first result is taken without comparison, as `best` holds nothing real yet. The move
        // comes last because `unknown` may have to copy the result first.
        if (w == 0 || better_disassembly(result, best)) best = std::move(result);
    }
    // Locked in some ways and not known in others: not known.
    if (best.verdict != disassembly_verdict::comes_apart && unknown.reason != not_analysed_reason::none) {
        return unknown;
    }
    return best;
}

std::vector<assembly_piece> assembly_of(const puzzle_definition& puzzle,
                                        const std::vector<int32_t>& kind_of_entry,
                                        const packing_solution& solution) {
    std::vector<assembly_piece> pieces;
    // The place in `pieces` of each copy, -1 until its first cell is met. The size is enough as
    // long as copy numbers stay below the number of cells.
    std::vector<int32_t> place_of_copy(solution.copy_of_cell.size(), -1);
    const cube_pos size = puzzle.size;
    for (size_t cell = 0; cell < solution.copy_of_cell.size(); ++cell) {
        const int32_t copy = solution.copy_of_cell[cell];
        if (copy < 0) continue;
        int32_t& place = place_of_copy[static_cast<size_t>(copy)];
        if (place < 0) {
            place = static_cast<int32_t>(pieces.size());
            const int32_t entry = solution.entry_of_cell[cell];
            pieces.push_back({{},
                              puzzle.pieces[static_cast<size_t>(entry)].group,
                              kind_of_entry[static_cast<size_t>(entry)]});
        }
        // Cells are numbered with x running fastest, then y, then z. In a 3x4x2 box, cell 17 is at
        // x = 17 % 3 = 2, y = 5 % 4 = 1, z = 17 / 12 = 1.
        const auto index = static_cast<int32_t>(cell);
        pieces[static_cast<size_t>(place)].cells.push_back(
            {index % size.x, index / size.x % size.y, index / (size.x * size.y)});
    }
    return pieces;
}

std::string disassembly_line(const disassembly_result& result) {
    switch (result.verdict) {
        case disassembly_verdict::comes_apart: return "Comes apart, level " + result.level + "\n";
        case disassembly_verdict::locked: return "Does not come apart\n";
        case disassembly_verdict::not_analysed: break;
    }
    if (result.reason == not_analysed_reason::no_moves_on_grid)
        return "Not analysed: no moves on this grid\n";
    if (result.reason == not_analysed_reason::too_many_group_choices) {
        return "Not analysed: more than " + std::to_string(DISASSEMBLY_MAX_GROUP_CHOICES) +
               " ways to give identical pieces their groups\n";
    }
    if (result.reason == not_analysed_reason::too_many_pieces) {
        return "Not analysed: more than " + std::to_string(SEARCH_MAX_PIECES) +
               " pieces that no removal takes apart where they stand\n";
    }
    // Reached for every reason not tested above, so a new reason needs its own test before this
    // line.
    return "Not analysed: a search of its moves needed more memory than --disassembly-memory allows\n";
}

// Copies 0 and 2 moved three cells along +x, then copy 1 removed along +z, give "Moves 1,3+x3
// 2+z*". A removal's distance is not shown.
std::string moves_line(const disassembly_result& result) {
    std::string line = "Moves";
    for (const disassembly_move& move : result.moves) {
        char separator = ' ';
        for (const int32_t piece : move.pieces) {
            line += separator;
            line += std::to_string(piece + 1);
            separator = ',';
        }
        line += DIRECTION_TEXT[static_cast<size_t>(move.direction)];
        line += move.removal ? "*" : std::to_string(move.distance);
    }
    return line + "\n";
}

// `helpers` keeps the address of this object, so the pipeline must stay where it was built; hence
// it cannot be copied.
disassembly_pipeline::disassembly_pipeline() : helpers(stop_helpers, this) {}

void start_disassembly(disassembly_pipeline& pipeline, const puzzle_definition& puzzle, int32_t jobs,
                       int64_t memory_bytes, const analysed_solution_events& events) {
    // Kept as a pointer: the puzzle must outlive the pipeline.
    pipeline.puzzle = &puzzle;
    pipeline.own_tables.memory_limit = memory_bytes;
    pipeline.events = events;
    shapes_of_entries(puzzle, pipeline.kind_of_entry, pipeline.kinds);
    const int32_t threads = searching_threads(jobs);
    // The ring stays empty and the hand-over closed; analyse_solution then never uses either.
    if (threads <= 1) return;
    try {
        pipeline.slots.resize(static_cast<size_t>(SLOTS_PER_THREAD * threads));
        pipeline.handover.open(-1, static_cast<int64_t>(pipeline.slots.size()), 0);
        // One set of tables per helper, and their number decides how many helpers start. If memory
        // runs out at the fifth of eight, four helpers start and share the 32 slots.
        while (static_cast<int32_t>(pipeline.helper_tables.size()) < threads) {
            pipeline.helper_tables.push_back(std::make_unique<disassembly_tables>());
            pipeline.helper_tables.back()->memory_limit = memory_bytes;
        }
    } catch (const std::bad_alloc&) {
        // Fewer helpers do the same work; none without the hand-over.
        if (!pipeline.handover.is_open()) pipeline.helper_tables.clear();
    }
    // Started last, since the helpers read the shapes, slots and tables set up above without
    // further preparation.
    pipeline.helpers.start(static_cast<int32_t>(pipeline.helper_tables.size()), analyse_taken, &pipeline);
}

void analyse_solution(disassembly_pipeline& pipeline, const packing_solution& solution) {
    while (pipeline.helpers.count() > 0 && !pipeline.handover.room()) hand_on_next(pipeline, true);
    // Tested again after the loop, because handing on a solution there may have joined the helpers
    // to free their memory.
    if (pipeline.helpers.count() == 0) {
        // Those handed in before the helpers stopped, then this one, here.
        while (hand_on_next(pipeline, true)) {
        }
        pipeline.events.on_analysed(pipeline.events.context, solution,
                                    analyse_on_grid(pipeline, solution, pipeline.own_tables));
        return;
    }
    // The slot is filled before the job is added, as a helper may take the job at once.
    slot_of(pipeline, pipeline.handover.next_job()).solution = solution;
    pipeline.handover.add_job();
    while (hand_on_next(pipeline, false)) {
    }
}

// Waiting on each job in turn, this also analyses here those no helper has taken. Counts kept by
// the callback are complete only after this returns.
void finish_disassembly(disassembly_pipeline& pipeline) {
    while (hand_on_next(pipeline, true)) {
    }
    pipeline.helpers.join();
}
