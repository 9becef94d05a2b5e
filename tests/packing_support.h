// Helpers for the tests of the general packing search: a whole run with its
// solutions and progress kept, the classes of fillings worked out here from
// the pictures alone, and the slow independent counter run on a puzzle file.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "geometry/puzzle.h"
#include "packing/packing_search.h"

struct packing_run {
    std::vector<packing_solution> solutions;
    std::vector<packing_progress> progress;
    std::vector<packing_piece_facts> facts;
    packing_result result{};
};

// The program's search (symmetry broken, each class once).
packing_run run_solver(const puzzle_definition& puzzle, int32_t jobs,
                       packing_branching branching = packing_branching::by_estimate);
// The plain enumeration: every filling, no symmetry broken.
packing_run run_enumeration(const puzzle_definition& puzzle, int32_t jobs,
                            packing_branching branching = packing_branching::by_estimate);

// A filling as a set of (class, cells): the class is the index of the first
// entry whose shape is a rotation of the piece's, cells are puzzle_cell_index.
using filling_key = std::set<std::pair<int32_t, std::vector<int32_t>>>;

// The filling a solution shows, read from its per-cell entries and copies.
filling_key key_of(const puzzle_definition& puzzle, const packing_solution& solution);

// The images of a filling under every rotation (and with the puzzle's
// `mirror`, when the filling's mirror image is a filling too, every
// reflection) that maps the box's cells onto themselves and
// its cells that may stay empty onto such cells, leaving out images with a
// piece of no class of the puzzle.
std::set<filling_key> orbit_of(const puzzle_definition& puzzle, const filling_key& filling);

// The puzzle as a puzzle file.
std::string puzzle_toml(const puzzle_definition& puzzle);

// What the slow independent counter (tests/oracle/count_puzzle.cpp) says of
// the puzzle, written as a puzzle file: fillings and solutions. A counter that
// cannot be run or answers otherwise fails the test that asked, and gives
// {-1, -1}.
std::pair<int64_t, int64_t> oracle_counts(const puzzle_definition& puzzle);
// The same for a puzzle file's text, asking the counter at `counter`.
std::pair<int64_t, int64_t> oracle_counts_of_file(const std::string& text,
                                                  const char* counter = PELLATRO_COUNT_PUZZLE);
