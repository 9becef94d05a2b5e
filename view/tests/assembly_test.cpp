// The building order of a filling, checked by lowering every piece in turn
// into a cube of the test's own, and the words that tell how a piece lies.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>
#include <vector>

#include "view/record/builtin/piece_shapes.h"
#include "view/record/solutions_reader.h"
#include "view/steps/builtin/assembly_plan.h"
#include "view/tests/step_visibility.h"
#include "view/tests/test_fixtures.h"

namespace {

board_cells example_cells() {
    solutions_file_view view;
    read_error error;
    if (parse_solutions_text(run_text({example_picture()}), view, error) == 0 || view.solutions.size() != 1) {
        ADD_FAILURE() << format_read_error("example", error);
        return {};
    }
    return view.solutions[0].cells;
}

// The 24 turns of the cube: each board axis sent to a signed axis, the
// three forming a right-handed frame.
struct turn {
    std::array<int32_t, 3> axis;  // the axis that board axis i goes to
    std::array<int32_t, 3> sign;
};

std::vector<turn> cube_turns() {
    std::vector<turn> out;
    std::array<int32_t, 3> perm = {0, 1, 2};
    do {
        // The sign of the permutation: even ones keep handedness.
        int32_t inversions = 0;
        for (int32_t i = 0; i < 3; ++i) {
            for (int32_t j = i + 1; j < 3; ++j)
                inversions += perm[static_cast<size_t>(i)] > perm[static_cast<size_t>(j)];
        }
        for (int32_t signs = 0; signs < 8; ++signs) {
            const std::array<int32_t, 3> sign = {signs & 1 ? -1 : 1, signs & 2 ? -1 : 1, signs & 4 ? -1 : 1};
            const int32_t det = (inversions % 2 == 0 ? 1 : -1) * sign[0] * sign[1] * sign[2];
            if (det == 1) out.push_back({perm, sign});
        }
    } while (std::next_permutation(perm.begin(), perm.end()));
    return out;
}

board_cells turned(const board_cells& cells, const turn& t) {
    board_cells out = cells;
    for (int32_t z = 1; z <= 5; ++z) {
        for (int32_t y = 1; y <= 5; ++y) {
            for (int32_t x = 1; x <= 5; ++x) {
                const std::array<int32_t, 3> from = {x, y, z};
                std::array<int32_t, 3> to{};
                for (size_t i = 0; i < 3; ++i) {
                    const int32_t v = from[i];
                    to[static_cast<size_t>(t.axis[i])] = t.sign[i] > 0 ? v : 6 - v;
                }
                out[static_cast<size_t>(cell_index(to[0], to[1], to[2]))] =
                    cells[static_cast<size_t>(cell_index(x, y, z))];
            }
        }
    }
    return out;
}

// The fillings the viewer's tests know: the example and its turns.
std::vector<board_cells> known_fillings() {
    std::vector<board_cells> out;
    const board_cells example = example_cells();
    for (const turn& t : cube_turns()) out.push_back(turned(example, t));
    return out;
}

struct cell3 {
    int32_t x;
    int32_t y;
    int32_t z;
};

// The cube being built, as the test sees it.
struct build_model {
    std::array<std::array<std::array<bool, 5>, 5>, 5> taken{};
    bool at(int32_t x, int32_t y, int32_t z) const {
        return taken[static_cast<size_t>(x - 1)][static_cast<size_t>(y - 1)][static_cast<size_t>(z - 1)];
    }
};

// Lowers piece `piece` of `cells` from above the cube, one layer at a time,
// into `model`; "" when it goes in, or what went wrong.
std::string lower_piece(const board_cells& cells, int32_t piece, build_model& model) {
    std::vector<cell3> own;
    for (int32_t z = 1; z <= 5; ++z) {
        for (int32_t y = 1; y <= 5; ++y) {
            for (int32_t x = 1; x <= 5; ++x) {
                if (cells[static_cast<size_t>(cell_index(x, y, z))] == piece) own.push_back({x, y, z});
            }
        }
    }
    if (own.empty()) return "the piece has no cells";
    int32_t bottom = 5;
    for (const cell3& c : own) bottom = std::min(bottom, c.z);
    // Start wholly above the cube, then go down to the piece's place.
    for (int32_t lift = 6 - bottom; lift >= 0; --lift) {
        for (const cell3& c : own) {
            const int32_t z = c.z + lift;
            if (z <= 5 && model.at(c.x, c.y, z)) {
                return "it runs into a placed piece at (" + std::to_string(c.x) + "," + std::to_string(c.y) +
                       "," + std::to_string(z) + ") on the way down";
            }
        }
    }
    // In its place it rests: nothing under it is empty.
    for (const cell3& c : own) {
        const bool under_is_own = std::any_of(own.begin(), own.end(), [&](const cell3& o) {
            return o.x == c.x && o.y == c.y && o.z == c.z - 1;
        });
        if (c.z > 1 && !under_is_own && !model.at(c.x, c.y, c.z - 1)) return "it does not rest on anything";
    }
    for (const cell3& c : own) {
        model
            .taken[static_cast<size_t>(c.x - 1)][static_cast<size_t>(c.y - 1)][static_cast<size_t>(c.z - 1)] =
            true;
    }
    return "";
}

TEST(AssemblyPlan, EveryPieceGoesStraightDownIntoItsPlaceForEveryKnownFilling) {
    const std::vector<board_cells> fillings = known_fillings();
    ASSERT_EQ(fillings.size(), 24u);
    for (size_t f = 0; f < fillings.size(); ++f) {
        SCOPED_TRACE(testing::Message() << "turn " << f);
        const board_cells& cells = fillings[f];
        assembly_plan plan{};
        int32_t stuck = -1;
        ASSERT_TRUE(plan_assembly(cells, plan, stuck)) << "stuck at step " << stuck;
        build_model model;
        std::set<int32_t> seen;
        for (int32_t s = 0; s < PIECE_COUNT; ++s) {
            const piece_place& p = plan.steps[static_cast<size_t>(s)];
            ASSERT_TRUE(p.piece >= 0 && p.piece < PIECE_COUNT);
            EXPECT_TRUE(seen.insert(p.piece).second) << "piece " << p.piece << " placed twice";
            const std::string fault = lower_piece(cells, p.piece, model);
            EXPECT_EQ(fault, "") << "step " << s + 1 << ", piece " << picture_char(p.piece);
            // The place the step names is the piece's box.
            for (int32_t z = 1; z <= 5; ++z) {
                for (int32_t y = 1; y <= 5; ++y) {
                    for (int32_t x = 1; x <= 5; ++x) {
                        const bool in_box = x >= p.low.x && x <= p.high.x && y >= p.low.y && y <= p.high.y &&
                                            z >= p.low.z && z <= p.high.z;
                        EXPECT_EQ(in_box, cells[static_cast<size_t>(cell_index(x, y, z))] == p.piece)
                            << "step " << s + 1 << " cell " << x << y << z;
                    }
                }
            }
            if (s == 0) {
                EXPECT_EQ(p.low.z, 1) << "the first piece stands on the table";
            }
        }
        EXPECT_EQ(seen.size(), static_cast<size_t>(PIECE_COUNT));
    }
}

// The drawings look from +x, -y, +z; the order takes far pieces first so that
// in every step some face of the new piece is in full view.
TEST(AssemblyPlan, EveryStepLeavesItsNewPieceInView) {
    const std::vector<board_cells> fillings = known_fillings();
    for (size_t f = 0; f < fillings.size(); ++f) {
        const board_cells& cells = fillings[f];
        assembly_plan plan{};
        int32_t stuck = -1;
        ASSERT_TRUE(plan_assembly(cells, plan, stuck)) << "turn " << f;
        std::array<int32_t, PIECE_COUNT> placed_at{};
        for (int32_t k = 0; k < PIECE_COUNT; ++k) {
            placed_at[static_cast<size_t>(plan.steps[static_cast<size_t>(k)].piece)] = k + 1;
        }
        for (int32_t k = 1; k <= PIECE_COUNT; ++k) {
            const int32_t piece = plan.steps[static_cast<size_t>(k - 1)].piece;
            EXPECT_TRUE(visible_face(cells, placed_at, k, {piece}, {}).found)
                << "turn " << f << ", step " << k << ": piece " << picture_char(piece) << " is hidden";
        }
    }
}

// A cube with holes is no filling: the plan needs every piece, and a piece
// over an empty cell has nothing to rest on, so the plan stops at the step
// that finds no piece to place.
TEST(AssemblyPlan, StopsWhereNoPieceCanComeNext) {
    const board_cells example = example_cells();
    board_cells no_h = example;
    no_h[static_cast<size_t>(cell_index(1, 5, 1))] = CELL_EMPTY;  // unit cube 'H'
    assembly_plan plan{};
    int32_t stuck = -1;
    EXPECT_FALSE(plan_assembly(no_h, plan, stuck));
    EXPECT_EQ(stuck, 0) << "piece 'H' has no cell";

    // Unit cube 'D' at (5, 1, 5) sits on the top cell of slab 'B'; empty that
    // cell and 'D' floats: the other 16 pieces go in, then nothing can.
    board_cells floating = example;
    ASSERT_EQ(floating[static_cast<size_t>(cell_index(5, 1, 4))], piece_from_char('B'));
    floating[static_cast<size_t>(cell_index(5, 1, 4))] = CELL_EMPTY;
    stuck = -1;
    EXPECT_FALSE(plan_assembly(floating, plan, stuck));
    EXPECT_EQ(stuck, PIECE_COUNT);
}

TEST(AssemblyPlan, SaysHowEachShapeLiesAndWhere) {
    const struct {
        int32_t piece;
        cube_pos low;
        cube_pos high;
        const char* words;
    } cases[] = {
        {0,
         {3, 1, 1},
         {4, 2, 3},
         "a 2\u00d72\u00d73 block standing upright, its long side up along z. Lowest layer z = 1; its corner "
         "cell is (3, 1, 1), and it reaches to (4, 2, 3)."},
        {1,
         {1, 1, 2},
         {2, 3, 3},
         "a 2\u00d72\u00d73 block lying down, its long side along y. Lowest layer z = 2; its corner cell is "
         "(1, 1, 2), and it reaches to (2, 3, 3)."},
        {6,
         {4, 2, 5},
         {5, 5, 5},
         "a 2\u00d71\u00d74 slab lying flat, its long side along y. Lowest layer z = 5; its corner cell is "
         "(4, 2, 5), and it reaches to (5, 5, 5)."},
        {7,
         {1, 1, 4},
         {4, 1, 5},
         "a 2\u00d71\u00d74 slab standing on its long edge, its long side along x. Lowest layer z = 4; its "
         "corner cell is (1, 1, 4), and it reaches to (4, 1, 5)."},
        {10,
         {5, 1, 1},
         {5, 2, 4},
         "a 2\u00d71\u00d74 slab standing on its end, its long side up along z and its thin side along x. "
         "Lowest layer z = 1; its corner cell is (5, 1, 1), and it reaches to (5, 2, 4)."},
        {12, {5, 1, 5}, {5, 1, 5}, "a unit cube. Lowest layer z = 5; it fills the cell (5, 1, 5)."},
    };
    for (const auto& c : cases) EXPECT_EQ(step_instructions({c.piece, c.low, c.high}), c.words);
}

}  // namespace
