// The general packing search: fills the box of any puzzle with its pieces,
// identical pieces as counts, and finds each solution once (up to the box's
// rotations, and its reflections when the puzzle says so), counting the
// fillings each solution stands for.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "geometry/filling.h"
#include "geometry/puzzle.h"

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
    int64_t unit;      // the unit (packing_units) it was found in
    // Per cell of the bounding cuboid (puzzle_cell_index): the piece entry
    // covering it, -1 for a hole of a shaped box, -2 for a cell that may stay
    // empty and does.
    std::vector<int32_t> entry_of_cell;
    // Per cell: the copy covering it, numbered 0, 1, ... over the whole
    // filling so that touching copies of one piece are told apart; -1 where
    // no copy lies.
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

// Decides whether a filling the search found (geometry/filling.h) is the
// one representative of its class to report, and how many fillings that
// class holds (0: another filling of the class is reported instead). The
// symmetries are those of the box that act on fillings: the rotations that
// map the box onto itself and its cells that may stay empty onto such cells,
// and with `mirror` such reflections, on every filling where they map the
// puzzle's classes onto classes of the same ranges of copies, else only on
// the fillings whose mirror images are fillings too (geometry/filling.h),
// each keeping the box's colours. Bit g of `searched` is set when the image
// under symmetry g is a filling the search also finds. `scratch` holds
// filling_share_scratch(cells, pieces, classes) integers of the calling
// thread.
// Called on any of the search's threads at once: it must keep no state.
using packing_class_check = int64_t (*)(const filling_cells& filling, const filling_group& symmetries,
                                        uint64_t searched, int32_t* scratch);

// Where preparing the plan has got to: `done` of `total` parts of `step`.
struct packing_preparing {
    const char* step;
    int32_t done;
    int32_t total;
};

// Where the search branches on the most constrained column, with the
// placements' counts kept as it goes (packing/packing_live.h).
enum class packing_branching : int32_t {
    by_estimate,       // at the depths where the plan's estimates say it pays (the program's)
    most_constrained,  // at every depth, wherever the plan allows it
};

struct packing_options {
    // Without a check the search lists every filling as its own solution,
    // standing for one filling, and breaks no symmetry: the plain enumeration.
    packing_class_check check = nullptr;
    packing_branching branching = packing_branching::by_estimate;
    // Called now and then while the plan is prepared, on the calling thread.
    void* context = nullptr;
    void (*on_preparing)(void* context, const packing_preparing& where) = nullptr;
};

struct packing_plan_deleter {
    void operator()(packing_plan* plan) const;
};
using packing_plan_ptr = std::unique_ptr<packing_plan, packing_plan_deleter>;

// Precomputes orientations, placements and the box's symmetry; fills one
// entry of `facts` per piece entry. Precondition: `puzzle` has passed the
// puzzle file's checks (the pieces' cells can match the box's, limits kept).
// Without `options` (or without its check) the plan lists every filling; the
// program's plan, with the symmetry check, comes from prepare_puzzle_search
// in app/puzzle_search.h.
packing_plan_ptr prepare_packing(const puzzle_definition& puzzle, std::vector<packing_piece_facts>& facts,
                                 const packing_options& options = {});

// Runs the whole search on `jobs` threads (1: this one alone).
packing_result run_packing_search(const packing_plan& plan, int32_t jobs, const packing_events& events);

// The search's units: the top levels walked as the search walks them, down
// to the first depth at which there are at least `wanted` branches (or to
// the bottom of a smaller tree). A unit is the placements of one branch at
// that depth, or of a complete filling above it; the units in order are the
// search order, and searching all of them after the walk is the whole search.
struct packing_units {
    std::vector<int32_t> store;  // each unit: its depth, then its placements
    std::vector<size_t> start;   // by unit: where it starts in `store`
    int64_t walk_nodes = 0;      // the placements the walk made
    size_t count() const { return start.size(); }
};

// The units of at least `wanted` branches; the same for the same plan and
// `wanted`, whatever the machine or the threads.
packing_units walk_packing_units(const packing_plan& plan, int32_t wanted);

// An estimate of the nodes of each unit's subtree, from `probes` random
// paths below it that branch as the search does (each path's product of
// branching counts, averaged). The paths follow a fixed sequence of
// pseudo-random numbers per unit, so the estimates are always the same.
std::vector<double> estimate_unit_sizes(const packing_plan& plan, const packing_units& units, int32_t probes);

// Searches the units listed in `selection` (ascending unit numbers) on `jobs`
// threads and hands their solutions on in search order, numbered 1, 2, ...
// among them. The nodes counted are those below the units, not the walk's.
packing_result run_packing_units(const packing_plan& plan, const packing_units& units,
                                 const std::vector<size_t>& selection, int32_t jobs,
                                 const packing_events& events);
