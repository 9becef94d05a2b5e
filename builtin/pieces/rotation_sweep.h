// The rotation sweep of the built-in run, in one place: the orientation table
// takes its orientations in the sweep's order, and the duplicate check turns
// the board through it. 64 states: quarter turns about axis 0 inside turns
// about axis 1 inside turns about axis 2; the cube's 24 rotations are all
// among them.
#pragma once

#include <cstdint>

constexpr int32_t SWEEP_STATES = 64;

// Walks the sweep over something that turns: visit(context, state) at each
// state, state 0 the thing as it is; a quarter turn (turn(context, axis))
// about axis 0 before each later state, and after every fourth state one
// about axis 1, after every sixteenth one about axis 2. Stops at the first
// visit that returns false; whether the sweep ran to its end.
inline bool sweep_rotations(void* context, bool (*visit)(void* context, int32_t state),
                            void (*turn)(void* context, int32_t axis)) {
    for (int32_t state = 0; state < SWEEP_STATES; ++state) {
        if (state > 0) turn(context, 0);
        if (!visit(context, state)) return false;
        if (state % 4 == 3) turn(context, 1);
        if (state % 16 == 15) turn(context, 2);
    }
    return true;
}
