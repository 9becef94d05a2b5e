// The general packing search: fills the box of any puzzle with its pieces,
// identical pieces as counts, and finds each solution once (up to the box's
// rotations, and its reflections when the puzzle says so), counting the
// fillings each solution stands for.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "model/puzzle.h"

// What the piece list shows of one entry of the puzzle file.
struct packing_piece_facts {
    int32_t orientations;   // distinct orientations of its shape under the 24 rotations
    int32_t placements;     // those orientations at every position inside the box
    int32_t same_shape_as;  // the first earlier entry whose shape is a rotation of this one, or -1
};

// One solution, a representative of its class.
struct packing_solution {
    int64_t number;    // 1, 2, ... in search order, the same on any number of threads
    int64_t fillings;  // the fillings of the box that it stands for
    // Per cell of the bounding cuboid (puzzle_cell_index): the piece entry
    // covering it, or -1 for a hole of a shaped box.
    std::vector<int32_t> entry_of_cell;
    // Per cell: the copy covering it, numbered 0, 1, ... over the whole
    // filling so that touching copies of one piece are told apart; -1 for a hole.
    std::vector<int32_t> copy_of_cell;
};

struct packing_progress {
    int64_t nodes;
    int64_t solutions;
    double fraction_done;  // from the share of the first levels' branches finished
};

// Called on the thread that called run_packing_search, in search order.
struct packing_events {
    void* context = nullptr;
    void (*on_solution)(void* context, const packing_solution& solution) = nullptr;
    void (*on_progress)(void* context, const packing_progress& progress) = nullptr;  // now and then
};

struct packing_result {
    int64_t solutions;
    int64_t fillings;
    int64_t nodes;  // exact, the same on any number of threads
};

// Everything the search precomputes for one puzzle.
struct packing_plan;

struct packing_plan_deleter {
    void operator()(packing_plan* plan) const;
};
using packing_plan_ptr = std::unique_ptr<packing_plan, packing_plan_deleter>;

// Precomputes orientations, placements and the box's symmetry; fills one
// entry of `facts` per piece entry. Precondition: `puzzle` has passed the
// puzzle file's checks (cell total equal to the box's, limits kept).
packing_plan_ptr prepare_packing(const puzzle_definition& puzzle, std::vector<packing_piece_facts>& facts);

// Runs the whole search on `jobs` threads (1: this one alone).
packing_result run_packing_search(const packing_plan& plan, int32_t jobs, const packing_events& events);
