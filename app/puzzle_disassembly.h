// The disassembly of a puzzle run's solutions (--disassemble): each solution
// handed to the analysis of disassembly/, on as many threads as the run has,
// and handed on in search order with what was found, with the lines the
// console and the record show of it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "disassembly/disassembly.h"
#include "disassembly/group_choices.h"
#include "geometry/puzzle.h"
#include "packing/packing_search.h"
#include "threads/ordered_handover.h"
#include "threads/unit_threads.h"

// The copies of a solution as the analysis takes them: in the order of
// their first cells, as the record's "Placed" line lists them, each with its
// piece's group.
// Each piece's `kind` is its entry's shape in `kind_of_entry`.
std::vector<assembly_piece> assembly_of(const puzzle_definition& puzzle,
                                        const std::vector<int32_t>& kind_of_entry,
                                        const packing_solution& solution);

// The puzzle's shapes for group_choices: each entry's shape (entries whose
// shapes are rotations of one another share one) and each shape's tables.
void shapes_of_entries(const puzzle_definition& puzzle, std::vector<int32_t>& kind_of_entry,
                       std::vector<std::vector<group_table>>& kinds);

// Analyses a solution's pieces on the grid (one with moves) in every way of
// giving out their groups (group_choices), keeping the best.
disassembly_result analyse_with_groups(grid_kind grid, const std::vector<assembly_piece>& pieces,
                                       const std::vector<std::vector<group_table>>& kinds,
                                       disassembly_tables& tables);

// "Comes apart, level 2.3", "Does not come apart", or the line that says
// why it was not analysed; with its line feed.
std::string disassembly_line(const disassembly_result& result);

// "Moves" and each move: the copies moved (their places in the "Placed"
// line, from 1, joined by commas), the direction (+x, -x, +y, -y, +z, -z; on
// prisms also +u, -u, +v, -v)
// and the distance in cells, or "*" for a removal; with its line feed.
std::string moves_line(const disassembly_result& result);

// Called with each solution and its analysis, in search order, on the thread
// that hands the solutions in.
struct analysed_solution_events {
    void* context = nullptr;
    void (*on_analysed)(void* context, const packing_solution& solution,
                        const disassembly_result& result) = nullptr;
};

// Solutions waiting for their analysis, and the threads that analyse them.
// The hand-over orders the slots: a helper fills a slot's result between
// taking and ending it, the calling thread reads it once it has ended.
struct disassembly_slot {
    packing_solution solution;
    disassembly_result result;
};

struct disassembly_pipeline {
    const puzzle_definition* puzzle = nullptr;
    std::vector<int32_t> kind_of_entry;
    std::vector<std::vector<group_table>> kinds;
    analysed_solution_events events;
    disassembly_tables own_tables;                                   // the analyses on the calling thread
    std::vector<std::unique_ptr<disassembly_tables>> helper_tables;  // by helper
    std::vector<disassembly_slot> slots;                             // a ring: solution n in slot n % size
    ordered_handover handover;                                       // solution n is job n
    int64_t handed_on = 0;                                           // solutions handed on
    // Last, so that it is stopped and joined first: the helpers stop, the
    // solutions none has taken are dropped (a run cut short by running out
    // of memory).
    helper_threads helpers;

    disassembly_pipeline();
    disassembly_pipeline(const disassembly_pipeline&) = delete;
    disassembly_pipeline& operator=(const disassembly_pipeline&) = delete;
};

// Starts `jobs` threads of analysis, no more than the processors the process
// may use (none for 1: the solutions are analysed as they come, on the
// calling thread); fewer when threads or memory run short. A helper whose
// analysis runs out of memory frees its tables and stops, and the calling
// thread analyses that solution itself, alone once the helpers' memory is
// needed too: the run goes on where one thread fits.
// Each analysis may use `memory_bytes` for its searches.
void start_disassembly(disassembly_pipeline& pipeline, const puzzle_definition& puzzle, int32_t jobs,
                       int64_t memory_bytes, const analysed_solution_events& events);

// Hands in the next solution; hands on every solution whose analysis is
// done and whose turn it is, waiting when all slots are taken.
void analyse_solution(disassembly_pipeline& pipeline, const packing_solution& solution);

// Hands on every solution left and stops the threads.
void finish_disassembly(disassembly_pipeline& pipeline);
