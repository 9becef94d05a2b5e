// The frames of the page's 3-D view: where every copy stands at each step of
// building the filling and, where the record has its moves, of taking it
// apart. The view plays them one after another, each copy moving in a
// straight line from where it stands in one frame to where it stands in the
// next.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "view/record/puzzle_record.h"
#include "view/steps/puzzle_assembly.h"

struct copy_place {
    bool shown = false;
    cube_pos offset = {0, 0, 0};  // from its place in the filling, in cells
};

struct motion_frame {
    std::string caption;
    std::vector<copy_place> places;  // per copy
    // Per copy: where a copy not shown in the frame before comes in from, as
    // an offset; for the others their offset in this frame.
    std::vector<cube_pos> comes_from;
};

struct motion_timeline {
    std::vector<motion_frame> frames;
    int32_t whole = 0;  // the frame that shows the filling whole, which the view opens at
};

// The build as `steps` order it: frame 0 the empty box, then one frame per
// step, its copy coming in from above or from the side the step slides it in
// from (a copy that goes in together with others appears in its place).
motion_timeline build_timeline(const puzzle_header& header, const puzzle_solution& solution,
                               const std::vector<assembly_step>& steps,
                               const std::vector<std::string>& labels);

// For a solution whose recorded moves take it apart (as plan_apart_steps
// checks them): frame 0 every piece moved out, the moves undone one by one
// up to the whole filling, then done again one by one. A part taken out goes
// along its way until it stands a cell beyond every other piece, wherever
// those stand, so that no two pieces ever share a cell in a frame.
motion_timeline apart_timeline(const puzzle_header& header, const puzzle_solution& solution,
                               const std::vector<std::string>& labels);

// After a build that ends with the whole filling, the recorded moves done
// one by one, each a frame, as apart_timeline ends.
void add_disassembly(motion_timeline& timeline, const puzzle_header& header, const puzzle_solution& solution,
                     const std::vector<std::string>& labels);

// How a move of the record is said, done: "moved 2 cells along +x", "taken
// out along +z".
std::string move_done_words(const recorded_move& move);
