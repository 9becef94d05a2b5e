// The assembly of a filling that comes apart, as its recorded disassembly
// played backwards: one step per move, the last move first, each step the
// pieces of one subassembly where they stand once the move is undone.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "view/record/puzzle_record.h"

struct apart_step {
    int32_t move = 0;  // index into puzzle_solution::moves: the move this step undoes
    std::vector<bool>
        in_subassembly;            // per copy: one of the subassembly the move belongs to, drawn at this step
    std::vector<cube_pos> offset;  // per copy: how far it stands from its place in the filling
};

// Plays the solution's moves on its copies. Each move is of copies of one
// subassembly (all copies at first; a removal splits the subassembly in two) and runs no
// copy into another of its subassembly at any cell of the way; a removal meets
// nothing however far it goes. True with the steps of the assembly, or false
// with `why` when the moves are not such.
bool plan_apart_steps(const puzzle_header& h, const puzzle_solution& s, std::vector<apart_step>& steps,
                      std::string& why);

// The solution's moves as the pages show them: of the two sides of a move
// (moving one side along a direction is moving the other back), the side
// without the largest copy of its subassembly (the most cells, the first of those),
// so that a burr's frame stays where it is while the other pieces move.
// The moves must be of copies of one subassembly each, as the reader checks.
std::vector<recorded_move> moves_with_largest_still(const puzzle_solution& s);

// How a step says its move, undone: "slid 2 cells along -x", "put in from
// above, along -z".
std::string undone_move_words(const recorded_move& move);
