// Orientations and symmetries of any polycube, against counts worked out by
// hand: cuboids, the planar and twisted tetracubes, flat pentominoes, and
// boxes of each kind.
#include <gtest/gtest.h>

#include <set>

#include "bench/packing_samples.h"
#include "pieces/polycube.h"

namespace {

TEST(Polycube, MatricesAreTheRotationsAndReflectionsOfTheCube) {
    std::set<cube_matrix> seen;
    for (const cube_matrix& m : cube_rotations()) {
        EXPECT_EQ(matrix_determinant(m), 1);
        seen.insert(m);
    }
    for (const cube_matrix& m : cube_reflections()) {
        EXPECT_EQ(matrix_determinant(m), -1);
        seen.insert(m);
    }
    EXPECT_EQ(seen.size(), 48u);
    const cube_matrix identity{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    EXPECT_EQ(cube_rotations().front(), identity);
}

struct orientation_case {
    const char* name;
    std::vector<cube_pos> cells;
    size_t orientations;
    bool chiral;  // its mirror image is no rotation of it
};

TEST(Polycube, DistinctOrientationsAndChirality) {
    const std::vector<orientation_case> cases = {
        {"unit cube", cuboid_cells(1, 1, 1), 1, false},
        {"1x1x2", cuboid_cells(1, 1, 2), 3, false},
        {"2x2x3", cuboid_cells(2, 2, 3), 3, false},
        {"2x1x4", cuboid_cells(2, 1, 4), 6, false},
        {"2x2x2", cuboid_cells(2, 2, 2), 1, false},
        {"V tricube", drawn_cells("##\n#."), 12, false},
        {"T tetracube", drawn_cells("###\n.#."), 12, false},
        {"L tetracube", drawn_cells("###\n#.."), 24, false},
        {"branch tetracube", drawn_cells("##\n#.\n\n#.\n.."), 8, false},
        {"right screw", drawn_cells("##\n#.\n\n.#\n.."), 12, true},
        {"left screw", drawn_cells("##\n#.\n\n..\n#."), 12, true},
        {"X pentomino", drawn_cells(".#.\n###\n.#."), 3, false},
        {"F pentomino", drawn_cells(".##\n##.\n.#."), 24, false},
        {"I pentomino", drawn_cells("#####"), 3, false},
    };
    for (const orientation_case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto orientations = distinct_orientations(c.cells);
        EXPECT_EQ(orientations.size(), c.orientations);
        // Each orientation is normalised and has the shape's canonical form.
        for (const auto& o : orientations) {
            EXPECT_EQ(o, normalize_cells(o));
            EXPECT_EQ(canonical_shape(o), canonical_shape(c.cells));
        }
        EXPECT_EQ(mirror_canonical_shape(c.cells) != canonical_shape(c.cells), c.chiral);
    }
    // The two screws are each other's mirror image.
    EXPECT_EQ(mirror_canonical_shape(drawn_cells("##\n#.\n\n.#\n..")),
              canonical_shape(drawn_cells("##\n#.\n\n..\n#.")));
}

struct box_case {
    const char* name;
    std::vector<cube_pos> cells;
    size_t rotations;
    size_t with_reflections;
};

TEST(Polycube, SymmetriesOfBoxes) {
    const std::vector<box_case> cases = {
        {"cube 3x3x3", cuboid_cells(3, 3, 3), 24, 48},
        {"square prism 2x2x4", cuboid_cells(2, 2, 4), 8, 16},
        {"square prism 4x2x2", cuboid_cells(4, 2, 2), 8, 16},
        {"three sides 2x3x4", cuboid_cells(2, 3, 4), 4, 8},
        {"flat 6x10", cuboid_cells(6, 10, 1), 4, 8},
        {"flat square 4x4", cuboid_cells(4, 4, 1), 8, 16},
        // A flat L: only the flip that swaps its arms, and its mirror images.
        {"flat L", drawn_cells("#..\n#..\n###"), 2, 4},
        // A flat F pentomino box: no rotation but the identity keeps it; the
        // reflection through its own plane does.
        {"flat F", drawn_cells(".##\n##.\n.#."), 1, 2},
        // A right screw: two quarter-turn-free halves, chiral.
        {"screw", drawn_cells("##\n#.\n\n.#\n.."), 2, 2},
    };
    for (const box_case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(self_maps(c.cells, false).size(), c.rotations);
        EXPECT_EQ(self_maps(c.cells, true).size(), c.with_reflections);
    }
}

}  // namespace
