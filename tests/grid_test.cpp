// The grids' geometry against facts worked out by hand: which positions are
// cells, how many neighbours each has, that every turn is an isometry of the
// grid (cells onto cells, neighbours onto neighbours), the sizes of the
// rotation groups through the orientations of small shapes, and the
// symmetries of goal shapes.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "grid/grid_cells.h"
#include "grid/grid_shapes.h"
#include "grid/grid_turns.h"

namespace {

using cells_t = std::vector<cube_pos>;

constexpr std::array<grid_kind, 5> ALL_GRIDS{grid_kind::cubes, grid_kind::prisms, grid_kind::spheres,
                                             grid_kind::rhombic, grid_kind::tetra_octa};

// The cells of the grid among positions -6 .. 8 on each axis.
cells_t cells_near_origin(grid_kind grid) {
    cells_t out;
    for (int32_t z = -6; z <= 8; ++z)
        for (int32_t y = -6; y <= 8; ++y)
            for (int32_t x = -6; x <= 8; ++x)
                if (grid_has_cell(grid, {x, y, z})) out.push_back({x, y, z});
    return out;
}

std::set<std::tuple<int32_t, int32_t, int32_t>> as_set(const cells_t& cells) {
    std::set<std::tuple<int32_t, int32_t, int32_t>> out;
    for (const cube_pos& c : cells) out.insert({c.x, c.y, c.z});
    return out;
}

cells_t neighbours_of(grid_kind grid, const cube_pos& c) {
    std::array<cube_pos, GRID_MAX_NEIGHBOURS> next{};
    const int32_t n = grid_neighbours(grid, c, next);
    return cells_t(next.begin(), next.begin() + n);
}

bool touching(grid_kind grid, const cube_pos& a, const cube_pos& b) {
    const cells_t n = neighbours_of(grid, a);
    return std::find(n.begin(), n.end(), b) != n.end();
}

TEST(GridCells, EachBlockHoldsTheCellsOfItsGrid) {
    // Positions that are cells in one period of each grid's lattice.
    const std::array<std::pair<grid_kind, std::array<int32_t, 3>>, 5> periods{
        {{grid_kind::cubes, {1, 1, 1}},
         {grid_kind::prisms, {2, 1, 1}},
         {grid_kind::spheres, {2, 1, 1}},
         {grid_kind::rhombic, {5, 5, 5}},
         {grid_kind::tetra_octa, {6, 3, 3}}}};
    const std::array<int32_t, 5> cells_per_period{1, 2, 1, 24, 10};  // tetra-octa: two blocks of 5
    for (size_t g = 0; g < periods.size(); ++g) {
        const auto& [grid, sides] = periods[g];
        int32_t cells = 0;
        for (int32_t z = 0; z < sides[2]; ++z)
            for (int32_t y = 0; y < sides[1]; ++y)
                for (int32_t x = 0; x < sides[0]; ++x) cells += grid_has_cell(grid, {x, y, z}) ? 1 : 0;
        EXPECT_EQ(cells, cells_per_period[g]) << grid_word(grid);
    }
    // The examples of the grids' description.
    EXPECT_TRUE(grid_has_cell(grid_kind::rhombic, {2, 1, 0}));
    EXPECT_FALSE(grid_has_cell(grid_kind::rhombic, {2, 2, 0}));
    EXPECT_TRUE(grid_has_cell(grid_kind::tetra_octa, {2, 0, 0}));   // an even block's corner
    EXPECT_FALSE(grid_has_cell(grid_kind::tetra_octa, {0, 0, 0}));  // the other corner class
    EXPECT_TRUE(grid_has_cell(grid_kind::tetra_octa, {3, 0, 0}));   // an odd block's corner
    EXPECT_FALSE(grid_has_cell(grid_kind::spheres, {1, 0, 0}));
    EXPECT_TRUE(grid_has_cell(grid_kind::spheres, {-1, 1, 0}));
}

TEST(GridCells, NeighboursAreCellsBothWays) {
    for (grid_kind grid : ALL_GRIDS) {
        const std::set<size_t> expected_counts = grid == grid_kind::cubes     ? std::set<size_t>{6}
                                                 : grid == grid_kind::prisms  ? std::set<size_t>{5}
                                                 : grid == grid_kind::spheres ? std::set<size_t>{12}
                                                                              : std::set<size_t>{4};
        for (const cube_pos& c : cells_near_origin(grid)) {
            const cells_t next = neighbours_of(grid, c);
            EXPECT_TRUE(expected_counts.count(next.size()) == 1) << grid_word(grid);
            EXPECT_EQ(as_set(next).size(), next.size()) << grid_word(grid);
            for (const cube_pos& n : next) {
                ASSERT_TRUE(grid_has_cell(grid, n))
                    << grid_word(grid) << " " << n.x << "," << n.y << "," << n.z;
                ASSERT_TRUE(touching(grid, n, c))
                    << grid_word(grid) << " " << c.x << "," << c.y << "," << c.z;
            }
        }
    }
    // The examples: a tetra-octa corner touches its centre and three eighths of its octahedron.
    EXPECT_EQ(as_set(neighbours_of(grid_kind::tetra_octa, {2, 0, 0})),
              as_set({{1, 1, 1}, {3, 0, 0}, {2, -1, 0}, {2, 0, -1}}));
    // A rhombic cell: across the cube face, its pyramid's two others, across the diagonal plane.
    EXPECT_EQ(as_set(neighbours_of(grid_kind::rhombic, {2, 1, 0})),
              as_set({{2, 1, -1}, {1, 2, 0}, {3, 2, 0}, {2, 0, 1}}));
    // An up triangle's third neighbour is below it, a down triangle's above.
    EXPECT_TRUE(touching(grid_kind::prisms, {0, 0, 0}, {0, -1, 0}));
    EXPECT_TRUE(touching(grid_kind::prisms, {1, 0, 0}, {1, 1, 0}));
}

// Every turn takes cells onto cells and touching cells onto touching cells,
// and the proper ones are as many as the grid has.
TEST(GridTurns, EveryTurnIsAnIsometryOfTheGrid) {
    for (grid_kind grid : ALL_GRIDS) {
        const int32_t turns = 2 * grid_rotation_count(grid);
        const cells_t cells = cells_near_origin(grid);
        for (int32_t t = 0; t < turns; ++t) {
            for (const cube_pos& c : cells) {
                // A cell and each neighbour as a shape of two: on spheres a turn
                // that does not apply to it is no fault.
                for (const cube_pos& n : neighbours_of(grid, c)) {
                    cells_t image;
                    if (!grid_turn(grid, t, {c, n}, image)) {
                        ASSERT_EQ(grid, grid_kind::spheres);
                        continue;
                    }
                    ASSERT_TRUE(grid_has_cell(grid, image[0]) && grid_has_cell(grid, image[1]))
                        << grid_word(grid) << " turn " << t;
                    ASSERT_TRUE(touching(grid, image[0], image[1])) << grid_word(grid) << " turn " << t;
                }
            }
        }
    }
    EXPECT_EQ(grid_rotation_count(grid_kind::cubes), 24);
    EXPECT_EQ(grid_rotation_count(grid_kind::prisms), 12);
    EXPECT_EQ(grid_rotation_count(grid_kind::spheres), 120);
    EXPECT_EQ(grid_rotation_count(grid_kind::rhombic), 24);
    EXPECT_EQ(grid_rotation_count(grid_kind::tetra_octa), 24);
}

// The translations of the lattice keep each cell's kind; the home of a shape
// is one of them and is the same for every translate.
TEST(GridCells, HomeIsALatticeTranslationSharedByTranslates) {
    const std::array<std::pair<grid_kind, cells_t>, 5> shapes{{
        {grid_kind::cubes, {{3, 4, 5}, {4, 4, 5}}},
        {grid_kind::prisms, {{3, 2, 1}, {4, 2, 1}, {4, 3, 1}}},
        {grid_kind::spheres, {{3, 4, 1}, {4, 5, 1}}},
        {grid_kind::rhombic, {{7, 6, 5}, {8, 7, 5}}},
        {grid_kind::tetra_octa, {{4, 4, 4}, {3, 5, 5}}},
    }};
    for (const auto& [grid, shape] : shapes) {
        const cube_pos shift = grid_home_shift(grid, shape);
        EXPECT_TRUE(grid_keeps(grid, shift)) << grid_word(grid);
        const cells_t home = grid_home(grid, shape);
        for (const cube_pos& c : home) EXPECT_TRUE(grid_has_cell(grid, c)) << grid_word(grid);
        EXPECT_EQ(grid_home(grid, home), home) << grid_word(grid);
        for (const cube_pos& step : {cube_pos{2, 0, 0}, cube_pos{1, 1, 0}, cube_pos{5, 5, 5},
                                     cube_pos{6, 0, 0}, cube_pos{3, 3, 0}, cube_pos{0, 1, 1}}) {
            if (!grid_keeps(grid, step)) continue;
            cells_t moved;
            for (const cube_pos& c : shape) moved.push_back({c.x + step.x, c.y + step.y, c.z + step.z});
            EXPECT_EQ(grid_home(grid, moved), home) << grid_word(grid);
        }
    }
    EXPECT_FALSE(grid_keeps(grid_kind::prisms, {1, 0, 0}));      // an up triangle onto a down one
    EXPECT_FALSE(grid_keeps(grid_kind::tetra_octa, {3, 0, 0}));  // an odd block shift swaps the corners
    EXPECT_TRUE(grid_keeps(grid_kind::tetra_octa, {3, 3, 0}));
    EXPECT_FALSE(grid_keeps(grid_kind::rhombic, {1, 0, 0}));
}

struct orientation_case {
    grid_kind grid;
    cells_t cells;
    size_t orientations;
    const char* what;
};

// Orientation counts worked out by hand; each is the rotation group's size
// over the shape's own symmetries.
TEST(GridShapes, OrientationsOfSmallShapes) {
    const std::vector<orientation_case> cases{
        {grid_kind::cubes, {{0, 0, 0}}, 1, "one cube"},
        {grid_kind::cubes, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, 12, "a bent three"},
        {grid_kind::cubes,
         {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1, 1, 1}},
         12,
         "a staircase: a half turn keeps it"},
        {grid_kind::cubes, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {2, 1, 1}}, 24, "no symmetry at all"},
        {grid_kind::prisms, {{0, 0, 0}}, 2, "one triangle: up and down"},
        {grid_kind::prisms, {{0, 0, 0}, {1, 0, 0}}, 3, "a diamond: one per edge direction"},
        {grid_kind::prisms, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, 6, "three in a row"},
        {grid_kind::prisms, {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}}, 3, "a diamond two layers high"},
        {grid_kind::prisms,
         {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}},
         12,
         "a diamond, a prism on one half: no symmetry"},
        {grid_kind::spheres, {{0, 0, 0}}, 1, "one ball"},
        {grid_kind::spheres, {{0, 0, 0}, {1, 1, 0}}, 6, "two balls: one per touching direction"},
        {grid_kind::spheres, {{0, 0, 0}, {1, 1, 0}, {1, 0, 1}, {0, 1, 1}}, 2, "a tetrahedron: two ways up"},
        // Four balls in the plane x + y + z = 0, chiral in it: the 24 of the cube's
        // and 24 more of the turns that take one layer of the packing onto another.
        {grid_kind::spheres,
         {{0, 0, 0}, {1, -1, 0}, {2, -1, -1}, {3, -1, -2}},
         48,
         "a chiral four in a layer"},
        {grid_kind::rhombic, {{2, 1, 0}}, 24, "one tetrahedron"},
        {grid_kind::tetra_octa, {{1, 1, 1}}, 2, "the centre tetrahedron"},
        {grid_kind::tetra_octa, {{2, 0, 0}}, 8, "one eighth of an octahedron"},
    };
    for (const orientation_case& c : cases) {
        EXPECT_EQ(grid_orientations(c.grid, c.cells).size(), c.orientations)
            << grid_word(c.grid) << ": " << c.what;
    }
    // A whole rhombic block is one cube: a single orientation.
    cells_t block;
    for (int32_t z = 0; z < 5; ++z)
        for (int32_t y = 0; y < 5; ++y)
            for (int32_t x = 0; x < 5; ++x)
                if (grid_has_cell(grid_kind::rhombic, {x, y, z})) block.push_back({x, y, z});
    ASSERT_EQ(block.size(), 24U);
    EXPECT_EQ(grid_orientations(grid_kind::rhombic, block).size(), 1U);
}

TEST(GridShapes, TurnsOfTheWorkedExamples) {
    // Some rotation of the rhombic grid is the quarter turn about z through
    // the block's middle: (2,1,0) onto (3,2,0), the same face, now the edge x = 3.
    const auto some_turn_maps = [](grid_kind grid, const cells_t& from, const cells_t& to) {
        for (int32_t t = 1; t < grid_rotation_count(grid); ++t) {
            cells_t image;
            if (grid_turn(grid, t, from, image) && grid_home(grid, image) == grid_home(grid, to)) return true;
        }
        return false;
    };
    EXPECT_TRUE(some_turn_maps(grid_kind::rhombic, {{2, 1, 0}, {1, 2, 0}}, {{3, 2, 0}, {2, 1, 0}}));
    // Tetra-octa, about a cube corner: the even block's (2,0,0) onto (-1,2,0), an odd block's corner.
    EXPECT_TRUE(some_turn_maps(grid_kind::tetra_octa, {{2, 0, 0}, {1, 1, 1}}, {{-1, 2, 0}, {-2, 1, 1}}));
    // Prisms: the 60-degree turn takes an up triangle onto a down one.
    EXPECT_TRUE(some_turn_maps(grid_kind::prisms, {{0, 0, 0}, {0, 0, 1}}, {{-1, 0, 0}, {-1, 0, 1}}));
    // A turn never takes a cell set onto one of another size or off the grid.
    EXPECT_FALSE(some_turn_maps(grid_kind::prisms, {{0, 0, 0}}, {{0, 0, 0}, {1, 0, 0}}));
}

struct symmetry_case {
    grid_kind grid;
    cells_t cells;
    size_t rotations;
    size_t with_reflections;
    const char* what;
};

TEST(GridShapes, SymmetriesOfGoalShapes) {
    cells_t hexagon{{1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {1, 1, 0}, {2, 1, 0}, {3, 1, 0}};
    cells_t octahedron;
    for (int32_t z : {2, 3})
        for (int32_t y : {2, 3})
            for (int32_t x : {2, 3}) octahedron.push_back({x, y, z});
    const std::vector<symmetry_case> cases{
        {grid_kind::cubes, {{0, 0, 0}, {1, 0, 0}}, 8, 16, "a domino"},
        {grid_kind::prisms, hexagon, 12, 24, "a flat hexagon"},
        {grid_kind::prisms, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, 2, 4, "a flat parallelogram"},
        {grid_kind::spheres, {{0, 0, 0}, {1, 1, 0}, {1, 0, 1}, {0, 1, 1}}, 12, 24, "a tetrahedron of balls"},
        // Nineteen balls in the plane x + y + z = 6: the cube's turns keep it 6 ways,
        // those that turn a layer of the packing onto another 6 more.
        {grid_kind::spheres,
         {{0, 2, 4},
          {0, 3, 3},
          {0, 4, 2},
          {1, 1, 4},
          {1, 2, 3},
          {1, 3, 2},
          {1, 4, 1},
          {2, 0, 4},
          {2, 1, 3},
          {2, 2, 2},
          {2, 3, 1},
          {2, 4, 0},
          {3, 0, 3},
          {3, 1, 2},
          {3, 2, 1},
          {3, 3, 0},
          {4, 0, 2},
          {4, 1, 1},
          {4, 2, 0}},
         12,
         24,
         "a flat hexagon of balls"},
        {grid_kind::tetra_octa, octahedron, 24, 48, "an octahedron"},
        {grid_kind::tetra_octa, {{1, 1, 1}}, 12, 24, "the centre tetrahedron"},
        {grid_kind::rhombic, {{2, 1, 0}}, 1, 2, "one tetrahedron"},
    };
    for (const symmetry_case& c : cases) {
        const std::vector<grid_symmetry> proper = grid_shape_symmetries(c.grid, c.cells, {}, false);
        const std::vector<grid_symmetry> all = grid_shape_symmetries(c.grid, c.cells, {}, true);
        EXPECT_EQ(proper.size(), c.rotations) << grid_word(c.grid) << ": " << c.what;
        EXPECT_EQ(all.size(), c.with_reflections) << grid_word(c.grid) << ": " << c.what;
        ASSERT_FALSE(proper.empty());
        EXPECT_EQ(proper.front().turn, 0);
        // Each maps the shape onto itself, cell for cell.
        for (const grid_symmetry& s : all) EXPECT_EQ(as_set(s.image), as_set(c.cells)) << grid_word(c.grid);
    }
    // Cells that may stay empty must go onto such cells: of the hexagon's 24,
    // the 4 that keep one of its triangles where it is.
    EXPECT_EQ(grid_shape_symmetries(grid_kind::prisms, hexagon, {{1, 0, 0}}, true).size(), 4U);
}

}  // namespace
