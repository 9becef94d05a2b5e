/*
 * Plays a list of building steps through on a finished filling, keeping one flag per copy for
 * whether it is in place yet. Each step's copy is traced backwards from its final cells until it
 * is out of the box, against the copies placed so far, then classed by what lies under it, and
 * only then marked as placed, so the order of the steps decides the verdict. A second check
 * ignores the steps and asks of the filling alone whether some order lets each copy land fully
 * supported. Both number cells with x running fastest, then y, then z.
 */
#include "view/tests/step_replay.h"

#include <algorithm>
#include <array>

namespace {

// Undoes index_of: in a 3x4x3 box, index 17 gives x = 17 % 3 = 2, y = 5 % 4 = 1 and z = 17 / 12 =
// 1, and 2 + 3 * (1 + 4 * 1) is 17 again.
cube_pos cell_of(const cube_pos& size, int32_t index) {
    return {index % size.x, (index / size.x) % size.y, index / (size.x * size.y)};
}

bool inside(const cube_pos& size, const cube_pos& c) {
    return c.x >= 0 && c.y >= 0 && c.z >= 0 && c.x < size.x && c.y < size.y && c.z < size.z;
}

// The cell must be inside the box: with size.x = 3, x = 3 would give the number of the first cell
// in the next row.
int32_t index_of(const cube_pos& size, const cube_pos& c) { return c.x + size.x * (c.y + size.y * c.z); }

// The way a copy travels into its place: it starts on the far side of it.
cube_pos travel(step_move move) {
    switch (move) {
        case step_move::lower: return {0, 0, -1};
        case step_move::from_plus_x: return {-1, 0, 0};
        case step_move::from_minus_x: return {1, 0, 0};
        case step_move::from_plus_y: return {0, -1, 0};
        case step_move::from_minus_y: return {0, 1, 0};
        case step_move::together: break;
    }
    // No direction at all, so this move has no path to trace; replay_steps handles it in a branch
    // of its own.
    return {0, 0, 0};
}

constexpr std::array<step_move, 5> MOVES = {step_move::lower, step_move::from_plus_x, step_move::from_minus_x,
                                            step_move::from_plus_y, step_move::from_minus_y};

// At every position from outside the box to its place, no cell of the copy
// meets a placed cell.
bool path_clear(const puzzle_header& h, const puzzle_solution& s, int32_t copy, step_move move,
                const std::vector<bool>& placed) {
    const cube_pos d = travel(move);
    // No coordinate inside the box reaches its longest side, so after this many steps back each
    // cell is out, whichever way the copy came.
    const int32_t reach = std::max({h.size.x, h.size.y, h.size.z});
    for (int32_t back = 1; back <= reach; ++back) {
        for (const int32_t index : s.copies.at(static_cast<size_t>(copy)).cells) {
            const cube_pos at = cell_of(h.size, index);
            const cube_pos c = {at.x - back * d.x, at.y - back * d.y, at.z - back * d.z};
            if (!inside(h.size, c)) continue;
            const int32_t other = s.copy_at.at(static_cast<size_t>(index_of(h.size, c)));
            // The copy's own cells do not block it, because its flag is still unset while its path
            // is tested.
            if (other >= 0 && placed.at(static_cast<size_t>(other))) return false;
        }
    }
    return true;
}

}  // namespace

replay_result replay_steps(const puzzle_header& h, const puzzle_solution& s,
                           const std::vector<assembly_step>& steps) {
    replay_result r;
    const auto fail = [&r](size_t step, const std::string& what) {
        // Later faults are dropped, so the text names the earliest one found.
        if (!r.sound) return;
        r.sound = false;
        r.fault = "step " + std::to_string(step + 1) + ": " + what;
    };
    std::vector<bool> placed(s.copies.size(), false);
    if (steps.size() != s.copies.size()) fail(steps.size(), "the steps do not place every copy once");
    for (size_t k = 0; k < steps.size(); ++k) {
        const assembly_step& step = steps[k];
        if (step.copy < 0 || static_cast<size_t>(step.copy) >= placed.size() ||
            placed[static_cast<size_t>(step.copy)]) {
            // Such a number cannot be used as an index, or would place a copy twice, so the replay
            // ends and the counts cover only the steps before.
            fail(k, "no copy, or a copy placed before");
            return r;
        }
        if (step.move == step_move::together) {
            ++r.counts.together;
            // The step's own copy is still unplaced here, so it is tested along with the others
            // that remain.
            for (size_t other = 0; other < placed.size(); ++other) {
                if (placed[other]) continue;
                for (const step_move m : MOVES) {
                    if (path_clear(h, s, static_cast<int32_t>(other), m, placed))
                        fail(k, "placed together while copy " + std::to_string(other) + " has a free move");
                }
            }
        } else if (!path_clear(h, s, step.copy, step.move, placed)) {
            fail(k, "its path is blocked");
        }
        if (step.move == step_move::lower) {
            ++r.counts.lowered;
            // `any` records some support, `every` that no cell hangs over a gap. A flat two-cell
            // copy with one cell on a placed copy and the other over an empty cell ends with any =
            // true, every = false: partly.
            bool any = false;
            bool every = true;
            for (const int32_t index : s.copies.at(static_cast<size_t>(step.copy)).cells) {
                const cube_pos c = cell_of(h.size, index);
                if (c.z == 0) {
                    any = true;
                    continue;
                }
                const int32_t under =
                    s.copy_at.at(static_cast<size_t>(index_of(h.size, {c.x, c.y, c.z - 1})));
                // A cell standing on the same copy neither supports it nor leaves a gap, so an
                // upright rod is judged by its lowest cell.
                if (under == step.copy) continue;
                if (under >= 0 && placed.at(static_cast<size_t>(under))) {
                    any = true;
                } else {
                    every = false;
                }
            }
            if (!any) {
                ++r.counts.over_nothing;
            } else if (every) {
                ++r.counts.resting;
            } else {
                ++r.counts.partly;
            }
        } else if (step.move != step_move::together) {
            ++r.counts.slid;
        }
        // Set last: were it set before the path test, a rod sliding lengthwise would run into its
        // own final cells.
        placed[static_cast<size_t>(step.copy)] = true;
    }
    return r;
}

bool resting_order_exists(const puzzle_header& h, const puzzle_solution& s) {
    const size_t copies = s.copies.size();
    std::vector<std::vector<int32_t>> above(copies);  // the copies each copy must come before
    std::vector<int32_t> waiting(copies, 0);          // how many copies must come before each
    for (size_t copy = 0; copy < copies; ++copy) {
        for (const int32_t index : s.copies[copy].cells) {
            const cube_pos c = cell_of(h.size, index);
            if (c.z == 0) continue;
            const int32_t under = s.copy_at.at(static_cast<size_t>(index_of(h.size, {c.x, c.y, c.z - 1})));
            if (under < 0) return false;  // over a cell no copy fills
            if (static_cast<size_t>(under) == copy) continue;
            // Two cells of one copy over the same lower copy are entered twice here and counted
            // twice in `waiting`, so the countdown below still reaches zero.
            above[static_cast<size_t>(under)].push_back(static_cast<int32_t>(copy));
            ++waiting[copy];
        }
    }
    // Kahn's order: take any copy nothing is waited for; all taken when there is no cycle.
    std::vector<int32_t> ready;
    for (size_t copy = 0; copy < copies; ++copy) {
        if (waiting[copy] == 0) ready.push_back(static_cast<int32_t>(copy));
    }
    size_t taken = 0;
    while (!ready.empty()) {
        const int32_t copy = ready.back();
        ready.pop_back();
        ++taken;
        for (const int32_t next : above[static_cast<size_t>(copy)]) {
            if (--waiting[static_cast<size_t>(next)] == 0) ready.push_back(next);
        }
    }
    // Copies in a cycle never reach zero and stay untaken, as do those that wait on them.
    return taken == copies;
}
