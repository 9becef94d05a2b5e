// The frames of the 3-D view: where every copy stands at each step of the
// build and of the recorded disassembly, for a frame puzzle that comes apart
// and for the Soma cube.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <tuple>

#include "view/record/copy_labels.h"
#include "view/record/solutions_reader.h"
#include "view/steps/motion_frames.h"
#include "view/steps/puzzle_assembly.h"
#include "view/tests/run_program.h"
#include "view/tests/test_fixtures.h"

namespace {

// The record of a puzzle file solved by pellatro, with `args` added.
solutions_file_view solved(const std::string& puzzle, const std::vector<std::string>& args) {
    const std::string dir = make_temp_dir("pellatro-view-frames");
    std::vector<std::string> all = {"--puzzle", puzzle, "-q", "--solutions", "r.txt"};
    all.insert(all.end(), args.begin(), args.end());
    const program_result run = run_program(PELLATRO_EXECUTABLE, all, dir);
    EXPECT_EQ(run.status, 0) << run.err;
    solutions_file_view view;
    read_error error;
    EXPECT_TRUE(parse_solutions_text(read_text_file(dir + "/r.txt"), view, error)) << error.what;
    remove_tree(dir);
    return view;
}

// Every cell of every shown copy where it stands in `frame`.
std::set<std::tuple<int32_t, int32_t, int32_t>> cells_of(const puzzle_header& h, const puzzle_solution& s,
                                                         const motion_frame& frame, size_t& overlaps) {
    std::set<std::tuple<int32_t, int32_t, int32_t>> cells;
    overlaps = 0;
    for (size_t c = 0; c < s.copies.size(); ++c) {
        if (!frame.places[c].shown) continue;
        const cube_pos o = frame.places[c].offset;
        for (const int32_t i : s.copies[c].cells) {
            const cube_pos p = {i % h.size.x, (i / h.size.x) % h.size.y, i / (h.size.x * h.size.y)};
            if (!cells.insert({p.x + o.x, p.y + o.y, p.z + o.z}).second) ++overlaps;
        }
    }
    return cells;
}

// The moves undone up to the whole filling, then done again: the build is
// the disassembly backwards, and at its end the parts taken out stand clear
// of one another.
TEST(MotionFrames, TheDisassemblyUndoneThenDone) {
    const solutions_file_view view =
        solved(std::string(VIEW_TEST_DATA) + "/dominoes-in-a-frame.toml", {"-d"});
    ASSERT_FALSE(view.puzzle_solutions.empty());
    const puzzle_header& h = view.runs.at(0).puzzle;
    const puzzle_solution& s = view.puzzle_solutions.at(0);
    ASSERT_EQ(s.apart, apart_verdict::comes_apart);
    const size_t moves = s.moves.size();
    ASSERT_GE(moves, 2U);
    const motion_timeline t = apart_timeline(h, s, copy_labels(h, s));
    ASSERT_EQ(t.frames.size(), 2 * moves + 1);
    EXPECT_EQ(t.whole, static_cast<int32_t>(moves));
    for (const copy_place& p : t.frames[moves].places) {
        EXPECT_TRUE(p.shown);
        EXPECT_EQ(p.offset, (cube_pos{0, 0, 0}));
    }
    for (size_t k = 0; k <= moves; ++k) {
        for (size_t c = 0; c < s.copies.size(); ++c) {
            EXPECT_EQ(t.frames[k].places[c].offset, t.frames[2 * moves - k].places[c].offset)
                << k << " " << c;
        }
    }
    size_t overlaps = 0;
    for (const motion_frame& frame : t.frames) {
        cells_of(h, s, frame, overlaps);
        EXPECT_EQ(overlaps, 0U) << frame.caption;
    }
    EXPECT_EQ(t.frames.back().caption.rfind(
                  "Move " + std::to_string(moves) + " of " + std::to_string(moves) + " apart: ", 0),
              0U)
        << t.frames.back().caption;
    EXPECT_EQ(t.frames.front().caption, "Every piece taken out");
}

// The build of the Soma cube's first solution: from the empty box, one copy
// more at each frame, each lowered from above the box into its place.
TEST(MotionFrames, TheBuildOneCopyAtAFrame) {
    const solutions_file_view view = solved(std::string(PUZZLES_DIR) + "/soma-cube.toml", {});
    const puzzle_header& h = view.runs.at(0).puzzle;
    const puzzle_solution& s = view.puzzle_solutions.at(0);
    const std::vector<assembly_step> steps = plan_puzzle_assembly(h, s);
    const motion_timeline t = build_timeline(h, s, steps, copy_labels(h, s));
    ASSERT_EQ(t.frames.size(), s.copies.size() + 1);
    EXPECT_EQ(t.whole, static_cast<int32_t>(s.copies.size()));
    EXPECT_EQ(t.frames[0].caption, "The empty box");
    for (size_t k = 0; k < t.frames.size(); ++k) {
        size_t shown = 0;
        for (const copy_place& p : t.frames[k].places) shown += p.shown ? 1 : 0;
        EXPECT_EQ(shown, k);
        if (k == 0) continue;
        const assembly_step& step = steps[k - 1];
        ASSERT_EQ(step.move, step_move::lower);
        EXPECT_EQ(t.frames[k].comes_from[static_cast<size_t>(step.copy)], (cube_pos{0, 0, h.size.z + 1}));
        EXPECT_EQ(t.frames[k].places[static_cast<size_t>(step.copy)].offset, (cube_pos{0, 0, 0}));
    }
}

// The Soma cube's first solution with its moves: built piece by piece, then
// taken apart, no two pieces sharing a cell in any frame although parts
// taken out go back across the box's place.
TEST(MotionFrames, TheBuildThenTheDisassembly) {
    const solutions_file_view view = solved(std::string(PUZZLES_DIR) + "/soma-cube.toml", {"-d"});
    const puzzle_header& h = view.runs.at(0).puzzle;
    const puzzle_solution& s = view.puzzle_solutions.at(0);
    ASSERT_EQ(s.apart, apart_verdict::comes_apart);
    const std::vector<std::string> labels = copy_labels(h, s);
    motion_timeline t = build_timeline(h, s, plan_puzzle_assembly(h, s), labels);
    add_disassembly(t, h, s, labels);
    ASSERT_EQ(t.frames.size(), s.copies.size() + 1 + s.moves.size());
    EXPECT_EQ(t.whole, static_cast<int32_t>(s.copies.size()));
    size_t overlaps = 0;
    for (size_t k = static_cast<size_t>(t.whole); k < t.frames.size(); ++k) {
        cells_of(h, s, t.frames[k], overlaps);
        EXPECT_EQ(overlaps, 0U) << t.frames[k].caption;
        if (k == static_cast<size_t>(t.whole)) continue;
        // The move's copies, and they alone, go somewhere.
        const recorded_move& move = s.moves[k - static_cast<size_t>(t.whole) - 1];
        for (size_t c = 0; c < s.copies.size(); ++c) {
            const bool moves = std::find(move.copies.begin(), move.copies.end(), static_cast<int32_t>(c)) !=
                               move.copies.end();
            EXPECT_EQ(t.frames[k].places[c].offset != t.frames[k - 1].places[c].offset, moves)
                << t.frames[k].caption << ", copy " << c;
        }
    }
}

}  // namespace
