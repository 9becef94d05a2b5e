// An independent replay of the steps of building a puzzle's filling: each
// copy carried along its step's path cell by cell until it is out of the box,
// and, where it comes to rest, what lies under each of its cells.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "view/record/puzzle_record.h"
#include "view/steps/puzzle_assembly.h"

struct replay_counts {
    int32_t lowered = 0;
    int32_t resting = 0;       // lowered, every cell on the floor, its own cell or a placed one
    int32_t partly = 0;        // lowered, some cell over a cell still empty
    int32_t over_nothing = 0;  // lowered, no cell on the floor or on a placed cell
    int32_t slid = 0;
    int32_t together = 0;
};

struct replay_result {
    bool sound = true;  // every copy once, every claimed move free, "together" only when none is
    std::string fault;  // the first fault, with its step
    replay_counts counts;
};

replay_result replay_steps(const puzzle_header& header, const puzzle_solution& solution,
                           const std::vector<assembly_step>& steps);

// Whether the filling can be built with every copy resting wholly on what is
// under it, told from the filling alone: no copy over an empty cell, and no
// cycle in "a cell of A lies straight under a cell of B" (then A comes first).
bool resting_order_exists(const puzzle_header& header, const puzzle_solution& solution);
