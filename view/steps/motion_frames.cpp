/*
 * Turns build steps or recorded moves into captioned frames, each holding a full snapshot of where
 * the copies stand. A build keeps one list of places and shows one more copy per step. The
 * disassembly side first works out the places after each move, as running offsets from the
 * filling, and then reads that list backwards to put the pieces together or forwards to take them
 * apart. Frames that take the filling apart are appended last, so they need a timeline whose last
 * frame is the whole filling.
 */
#include "view/steps/motion_frames.h"

#include <algorithm>
#include <cstdint>

#include "view/record/vector_at.h"
#include "view/steps/apart_steps.h"

namespace {

// Where a step's copy comes in from: far enough to clear the box.
cube_pos entry_offset(const cube_pos& size, step_move move) {
    // The extra 1 leaves an empty layer: in a box 3 high a lowered copy starts 4 up, so its cell
    // at z = 0 starts at z = 4, above the top layer 2.
    switch (move) {
        case step_move::lower: return {0, 0, size.z + 1};
        case step_move::from_plus_x: return {size.x + 1, 0, 0};
        case step_move::from_minus_x: return {-size.x - 1, 0, 0};
        case step_move::from_plus_y: return {0, size.y + 1, 0};
        case step_move::from_minus_y: return {0, -size.y - 1, 0};
        case step_move::together: break;
    }
    // A zero offset makes a copy that goes in together with others appear in its place without
    // travelling.
    return {0, 0, 0};
}

// "d1, d2" for the copies a move takes.
std::string labels_of(const std::vector<int32_t>& copies, const std::vector<std::string>& labels) {
    std::string out;
    for (const int32_t c : copies) {
        if (!out.empty()) out += ", ";
        out += at(labels, c);
    }
    return out;
}

motion_frame frame_of(std::string caption, const std::vector<copy_place>& places) {
    motion_frame frame;
    frame.caption = std::move(caption);
    frame.places = places;
    // By default each copy comes from where it already stands; build_timeline then overwrites the
    // entry of the one copy that enters.
    for (const copy_place& p : places) frame.comes_from.push_back(p.offset);
    return frame;
}

}  // namespace

motion_timeline build_timeline(const puzzle_header& header, const puzzle_solution& solution,
                               const std::vector<assembly_step>& steps,
                               const std::vector<std::string>& labels) {
    motion_timeline timeline;
    // Kept across the steps, so copies shown earlier stay shown; every offset stays 0, as a build
    // moves nothing once it is in.
    std::vector<copy_place> places(solution.copies.size());
    timeline.frames.push_back(frame_of("The empty box", places));
    for (size_t k = 0; k < steps.size(); ++k) {
        const assembly_step& step = steps[k];
        at(places, step.copy).shown = true;
        motion_frame frame =
            frame_of("Step " + std::to_string(k + 1) + " of " + std::to_string(steps.size()) + ": " +
                         at(labels, step.copy) + ", " + move_words(step.move),
                     places);
        at(frame.comes_from, step.copy) = entry_offset(header.size, step.move);
        timeline.frames.push_back(std::move(frame));
    }
    // Taken while the build's last frame is still the end of the list, before add_disassembly can
    // append more.
    timeline.whole = static_cast<int32_t>(timeline.frames.size()) - 1;
    return timeline;
}

namespace {

// The places after each move, the whole filling first.
std::vector<std::vector<copy_place>> places_after_moves(const puzzle_header& header,
                                                        const puzzle_solution& solution) {
    // Entry m holds the places after the first m moves, so there is one entry more than there are
    // moves.
    std::vector<std::vector<copy_place>> after(1, std::vector<copy_place>(solution.copies.size()));
    for (copy_place& p : after[0]) p.shown = true;
    for (const recorded_move& move : solution.moves) {
        // A copy of the last places, so that offsets add up from move to move while the earlier
        // entry stays as it was.
        std::vector<copy_place> places = after.back();
        int32_t distance = move.distance;
        if (move.removal) {
            // Far enough that the pieces taken out stand a cell beyond every
            // other piece along the way they go, wherever those stand.
            std::vector<bool> moving(solution.copies.size(), false);
            for (const int32_t c : move.copies) at(moving, c) = true;
            std::vector<cube_pos> moving_cells;
            std::vector<cube_pos> other_cells;
            for (size_t c = 0; c < solution.copies.size(); ++c) {
                for (const int32_t index : solution.copies[c].cells) {
                    // The offset before this move, so the distance is measured from where earlier
                    // moves left the pieces. In a 5x4x3 box index 48 is cell (3, 1, 2), to which
                    // the offset is added.
                    const cube_pos o = places[c].offset;
                    const cube_pos cell = {index % header.size.x + o.x,
                                           (index / header.size.x) % header.size.y + o.y,
                                           index / (header.size.x * header.size.y) + o.z};
                    (moving[c] ? moving_cells : other_cells).push_back(cell);
                }
            }
            // Replaces the recorded distance, which is not used for a removal.
            distance = steps_beyond(moving_cells, other_cells, move.step, move.sign);
        }
        for (const int32_t c : move.copies) {
            cube_pos& o = at(places, c).offset;
            // With step (1, 0, 0), sign -1 and distance 2, x changes by -2 and the other
            // coordinates stay.
            o = {o.x + move.sign * distance * move.step.x, o.y + move.sign * distance * move.step.y,
                 o.z + move.sign * distance * move.step.z};
        }
        after.push_back(std::move(places));
    }
    return after;
}

// The moves done one by one, after the timeline's last frame, the whole filling.
void add_moves_done(motion_timeline& timeline, const puzzle_solution& solution,
                    const std::vector<std::vector<copy_place>>& after,
                    const std::vector<std::string>& labels) {
    const size_t moves = solution.moves.size();
    // Starts at 1 because entry 0, the whole filling, is already the timeline's last frame.
    for (size_t m = 1; m <= moves; ++m) {
        const recorded_move& move = solution.moves[m - 1];
        timeline.frames.push_back(frame_of("Move " + std::to_string(m) + " of " + std::to_string(moves) +
                                               " apart: " + labels_of(move.copies, labels) + ", " +
                                               move_done_words(move),
                                           after[m]));
    }
}

}  // namespace

motion_timeline apart_timeline(const puzzle_header& header, const puzzle_solution& solution,
                               const std::vector<std::string>& labels) {
    const size_t moves = solution.moves.size();
    const std::vector<std::vector<copy_place>> after = places_after_moves(header, solution);
    motion_timeline timeline;
    timeline.frames.push_back(frame_of("Every piece taken out", after[moves]));
    // Step k undoes move `moves - k` and shows the places before it. With 3 moves, step 1 undoes
    // moves[2] and shows after[2], and step 3 shows after[0], the whole filling.
    for (size_t k = 1; k <= moves; ++k) {
        const recorded_move& move = solution.moves[moves - k];
        timeline.frames.push_back(frame_of("Step " + std::to_string(k) + " of " + std::to_string(moves) +
                                               ": " + labels_of(move.copies, labels) + ", " +
                                               undone_move_words(move),
                                           after[moves - k]));
    }
    // Frame 0 and one frame per undone move come first, so the whole filling has index `moves`;
    // with 3 moves it is frame 3 of 7.
    timeline.whole = static_cast<int32_t>(moves);
    add_moves_done(timeline, solution, after, labels);
    return timeline;
}

void add_disassembly(motion_timeline& timeline, const puzzle_header& header, const puzzle_solution& solution,
                     const std::vector<std::string>& labels) {
    add_moves_done(timeline, solution, places_after_moves(header, solution), labels);
}

std::string move_done_words(const recorded_move& move) {
    const std::string direction =
        std::string(1, move.sign > 0 ? '+' : '-') + MOVE_AXIS_NAMES[static_cast<size_t>(move.axis)];
    // No distance is given for a removal, since the drawn one is only what clears the other
    // pieces.
    if (move.removal) return "taken out along " + direction;
    return "moved " + std::to_string(move.distance) + (move.distance == 1 ? " cell" : " cells") + " along " +
           direction;
}
