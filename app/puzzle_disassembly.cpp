#include "app/puzzle_disassembly.h"

#include <algorithm>
#include <array>
#include <bit>
#include <new>
#include <system_error>

#include "grid/grid_moves.h"
#include "grid/grid_shapes.h"
#include "threads/unit_threads.h"

namespace {

// Solutions waiting per thread of analysis: enough to keep every thread busy
// while the one that hands them on prints, few enough to keep memory flat.
constexpr int32_t SLOTS_PER_THREAD = 4;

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

void analyse_in(const disassembly_pipeline& pipeline, disassembly_tables& tables, disassembly_slot& slot) {
    try {
        slot.result = analyse_on_grid(pipeline, slot.solution, tables);
    } catch (const std::bad_alloc&) {
        slot.out_of_memory = true;
    }
}

// Hands on the next solution when its analysis is done; with `wait`, waits
// for it. Called with the lock held, which it lets go while handing on.
bool hand_on_next(disassembly_pipeline& p, std::unique_lock<std::mutex>& hold, bool wait) {
    if (p.handed_on == p.handed_in) return false;
    disassembly_slot& slot = p.slots[static_cast<size_t>(p.handed_on % static_cast<int64_t>(p.slots.size()))];
    if (wait) p.work_done.wait(hold, [&] { return slot.done; });
    if (!slot.done) return false;
    hold.unlock();
    if (slot.out_of_memory) throw std::bad_alloc();
    p.events.on_analysed(p.events.context, slot.solution, slot.result);
    hold.lock();
    slot.done = false;
    ++p.handed_on;
    return true;
}

void work(disassembly_pipeline& p, disassembly_tables& tables) {
    std::unique_lock<std::mutex> hold(p.lock);
    for (;;) {
        p.work_ready.wait(hold, [&] { return p.stopping || p.taken < p.handed_in; });
        if (p.taken == p.handed_in) return;  // stopping, nothing left
        disassembly_slot& slot =
            p.slots[static_cast<size_t>(p.taken++ % static_cast<int64_t>(p.slots.size()))];
        hold.unlock();
        analyse_in(p, tables, slot);
        hold.lock();
        slot.done = true;
        p.work_done.notify_all();
    }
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
        for (size_t p = 0; p < given.size(); ++p) given[p].group = ways[w][p];
        disassembly_result result = analyse(given);
        if (result.verdict == disassembly_verdict::not_analysed &&
            unknown.reason == not_analysed_reason::none) {
            unknown = result;
        }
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
    return "Not analysed: a search of its moves needed more memory than --disassembly-memory allows\n";
}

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

void start_disassembly(disassembly_pipeline& pipeline, const puzzle_definition& puzzle, int32_t jobs,
                       int64_t memory_bytes, const analysed_solution_events& events) {
    pipeline.puzzle = &puzzle;
    pipeline.own_tables.memory_limit = memory_bytes;
    pipeline.events = events;
    shapes_of_entries(puzzle, pipeline.kind_of_entry, pipeline.kinds);
    const int32_t threads = searching_threads(jobs);
    if (threads <= 1) return;
    pipeline.slots.resize(static_cast<size_t>(SLOTS_PER_THREAD * threads));
    for (int32_t t = 0; t < threads; ++t) {
        try {
            pipeline.worker_tables.push_back(std::make_unique<disassembly_tables>());
            disassembly_tables* tables = pipeline.worker_tables.back().get();
            tables->memory_limit = memory_bytes;
            pipeline.workers.emplace_back([&pipeline, tables] { work(pipeline, *tables); });
        } catch (const std::bad_alloc&) {
            break;
        } catch (const std::system_error&) {
            break;
        }
    }
}

void analyse_solution(disassembly_pipeline& pipeline, const packing_solution& solution) {
    if (pipeline.workers.empty()) {
        pipeline.events.on_analysed(pipeline.events.context, solution,
                                    analyse_on_grid(pipeline, solution, pipeline.own_tables));
        return;
    }
    std::unique_lock<std::mutex> hold(pipeline.lock);
    const auto size = static_cast<int64_t>(pipeline.slots.size());
    while (pipeline.handed_in - pipeline.handed_on == size) hand_on_next(pipeline, hold, true);
    disassembly_slot& slot = pipeline.slots[static_cast<size_t>(pipeline.handed_in % size)];
    slot.solution = solution;
    slot.done = false;
    slot.out_of_memory = false;
    ++pipeline.handed_in;
    pipeline.work_ready.notify_one();
    while (hand_on_next(pipeline, hold, false)) {
    }
}

void finish_disassembly(disassembly_pipeline& pipeline) {
    if (pipeline.workers.empty()) return;
    {
        std::unique_lock<std::mutex> hold(pipeline.lock);
        while (hand_on_next(pipeline, hold, true)) {
        }
        pipeline.stopping = true;
    }
    pipeline.work_ready.notify_all();
    for (std::thread& worker : pipeline.workers) worker.join();
    pipeline.workers.clear();
}

disassembly_pipeline::~disassembly_pipeline() {
    if (workers.empty()) return;
    {
        const std::lock_guard<std::mutex> hold(lock);
        stopping = true;
        handed_in = taken;
    }
    work_ready.notify_all();
    for (std::thread& worker : workers) worker.join();
}
