// The cells of each grid in space, checked from the solids alone: they fill
// space without gaps or overlaps, and every face of a cell is a face of
// exactly one of the grid layer's neighbours (wound the other way); and the
// reader's test that a copy is its piece turned.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "view/record/grid_cells.h"

namespace {

// The volume of a convex cell, from its faces wound counter-clockwise seen from outside.
double solid_volume(const cell_solid& s) {
    double six = 0;
    for (const std::vector<int32_t>& f : s.faces) {
        const point3& a = s.corners[static_cast<size_t>(f[0])];
        for (size_t k = 1; k + 1 < f.size(); ++k) {
            const point3& b = s.corners[static_cast<size_t>(f[k])];
            const point3& c = s.corners[static_cast<size_t>(f[k + 1])];
            six += dot(a, cross(b, c));
        }
    }
    return six / 6;
}

using face_key = std::vector<std::array<int64_t, 3>>;

std::array<int64_t, 3> rounded(const point3& p) {
    return {std::llround(p.x * 1e6), std::llround(p.y * 1e6), std::llround(p.z * 1e6)};
}

// A face's corners as a set, and its normal's direction.
face_key key_of(const cell_solid& s, const std::vector<int32_t>& f) {
    face_key k;
    for (const int32_t i : f) k.push_back(rounded(s.corners[static_cast<size_t>(i)]));
    std::sort(k.begin(), k.end());
    return k;
}

point3 face_normal(const cell_solid& s, const std::vector<int32_t>& f) {
    const point3& a = s.corners[static_cast<size_t>(f[0])];
    return cross(s.corners[static_cast<size_t>(f[1])] - a, s.corners[static_cast<size_t>(f[2])] - a);
}

struct grid_case {
    grid_kind grid;
    cube_pos period;  // stored positions of one period of the grid
    double period_volume;
    int32_t neighbours;  // of every cell
};

const std::vector<grid_case> GRIDS = {
    {grid_kind::cubes, {1, 1, 1}, 1.0, 6},      {grid_kind::prisms, {2, 2, 1}, 4 * 0.43301270189221932, 5},
    {grid_kind::spheres, {2, 2, 2}, 0, 12},     {grid_kind::rhombic, {5, 5, 5}, 1.0, 4},
    {grid_kind::tetra_octa, {6, 3, 3}, 2.0, 4},
};

std::vector<cube_pos> cells_of_period(grid_kind grid, const cube_pos& period, const cube_pos& at) {
    std::vector<cube_pos> out;
    for (int32_t z = 0; z < period.z; ++z) {
        for (int32_t y = 0; y < period.y; ++y) {
            for (int32_t x = 0; x < period.x; ++x) {
                const cube_pos p = {at.x + x, at.y + y, at.z + z};
                if (is_grid_cell(grid, p)) out.push_back(p);
            }
        }
    }
    return out;
}

}  // namespace

TEST(GridCells, CellsFillTheirPeriodAndNeighboursShareTheirFaces) {
    for (const grid_case& g : GRIDS) {
        SCOPED_TRACE(std::string(grid_word(g.grid)));
        const cube_pos at = {2 * g.period.x, 2 * g.period.y, 2 * g.period.z};
        const std::vector<cube_pos> cells = cells_of_period(g.grid, g.period, at);
        ASSERT_FALSE(cells.empty());
        double volume = 0;
        for (const cube_pos& c : cells) {
            SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y) + "," + std::to_string(c.z));
            const std::vector<cube_pos> next = face_neighbours(g.grid, c);
            EXPECT_EQ(static_cast<int32_t>(next.size()), g.neighbours);
            for (const cube_pos& n : next) {
                EXPECT_TRUE(is_grid_cell(g.grid, n));
                const std::vector<cube_pos> back = face_neighbours(g.grid, n);
                EXPECT_NE(std::find(back.begin(), back.end(), c), back.end());
            }
            const cell_solid s = cell_shape(g.grid, c);
            if (g.grid == grid_kind::spheres) {
                // Balls touch each neighbour at one point: centres one diameter apart.
                for (const cube_pos& n : next) {
                    const point3 d = cell_centre(g.grid, n) - cell_centre(g.grid, c);
                    EXPECT_NEAR(std::sqrt(dot(d, d)), 2 * SPHERE_RADIUS, 1e-12);
                }
                continue;
            }
            const double v = solid_volume(s);
            EXPECT_GT(v, 0);
            volume += v;
            // Each face is a face of exactly one neighbour, wound the other way.
            ASSERT_EQ(s.faces.size(), next.size());
            std::set<size_t> matched;
            for (const std::vector<int32_t>& f : s.faces) {
                int32_t found = 0;
                for (size_t k = 0; k < next.size(); ++k) {
                    const cell_solid o = cell_shape(g.grid, next[k]);
                    for (const std::vector<int32_t>& of : o.faces) {
                        if (key_of(o, of) != key_of(s, f)) continue;
                        ++found;
                        matched.insert(k);
                        EXPECT_LT(dot(face_normal(o, of), face_normal(s, f)), 0);
                    }
                }
                EXPECT_EQ(found, 1);
            }
            EXPECT_EQ(matched.size(), next.size());
        }
        if (g.grid != grid_kind::spheres) {
            EXPECT_NEAR(volume, g.period_volume, 1e-9);
        }
    }
}

TEST(GridCells, CellsTellPaddingApart) {
    // Per period: 1 cube, 4 prisms, 4 of 8 positions on spheres, 24 of 125
    // on rhombic, 5 of 27 per block (10 in two blocks) on tetra-octa.
    const std::vector<std::pair<grid_kind, size_t>> counts = {{grid_kind::cubes, 1},
                                                              {grid_kind::prisms, 4},
                                                              {grid_kind::spheres, 4},
                                                              {grid_kind::rhombic, 24},
                                                              {grid_kind::tetra_octa, 10}};
    for (size_t i = 0; i < counts.size(); ++i) {
        EXPECT_EQ(cells_of_period(GRIDS[i].grid, GRIDS[i].period, {0, 0, 0}).size(), counts[i].second)
            << grid_word(counts[i].first);
    }
    // The worked examples: (2,1,0) on rhombic is the tetrahedron from the cube's
    // centre to the quarter of the face z = 0 at its edge y = 0.
    const cell_solid t = cell_shape(grid_kind::rhombic, {2, 1, 0});
    std::set<std::array<int64_t, 3>> corners;
    for (const point3& p : t.corners) corners.insert(rounded(p));
    EXPECT_EQ(corners, (std::set<std::array<int64_t, 3>>{rounded({0.5, 0.5, 0.5}), rounded({0.5, 0.5, 0}),
                                                         rounded({0, 0, 0}), rounded({1, 0, 0})}));
    EXPECT_FALSE(is_grid_cell(grid_kind::rhombic, {2, 2, 2}));
    EXPECT_TRUE(is_grid_cell(grid_kind::tetra_octa, {2, 0, 0}));
    EXPECT_FALSE(is_grid_cell(grid_kind::tetra_octa, {0, 0, 0}));
    EXPECT_TRUE(is_grid_cell(grid_kind::tetra_octa, {3, 0, 0}));  // the next block is odd
    EXPECT_FALSE(is_grid_cell(grid_kind::spheres, {1, 0, 0}));
}

TEST(GridCells, CopiesAreTheirShapeTurnedNeverMirrored) {
    struct congruence_case {
        grid_kind grid;
        std::vector<cube_pos> shape;
        std::vector<cube_pos> copy;
        bool same;
    };
    const std::vector<congruence_case> cases = {
        // Three triangles in a row, up-down-up, and the same turned upside down elsewhere: down-up-down.
        {grid_kind::prisms, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {{3, 0, 1}, {4, 0, 1}, {5, 0, 1}}, true},
        // The diamond turned by 60 degrees (a lattice shift after it).
        {grid_kind::prisms, {{0, 0, 0}, {1, 0, 0}}, {{1, 0, 0}, {1, 1, 0}}, true},
        // A diamond is not a triangle stacked on a triangle.
        {grid_kind::prisms, {{0, 0, 0}, {1, 0, 0}}, {{0, 0, 0}, {0, 0, 1}}, false},
        // Two balls, turned from along x+y to along y+z.
        {grid_kind::spheres, {{0, 0, 0}, {1, 1, 0}}, {{2, 0, 0}, {2, 1, 1}}, true},
        // A helix of four balls, and its mirror image.
        {grid_kind::spheres,
         {{0, 0, 0}, {1, 1, 0}, {2, 1, 1}, {2, 2, 2}},
         {{2, 0, 0}, {1, 1, 0}, {0, 1, 1}, {0, 2, 2}},
         false},
        // A flat piece turned over is no mirror image.
        {grid_kind::spheres,
         {{0, 0, 0}, {1, 1, 0}, {2, 2, 0}, {3, 1, 0}},
         {{0, 0, 0}, {1, 1, 0}, {2, 2, 0}, {1, 3, 0}},
         true},
        // A chiral tetracube and its mirror image.
        {grid_kind::cubes,
         {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 1, 1}},
         {{1, 0, 0}, {0, 0, 0}, {1, 1, 0}, {1, 1, 1}},
         false},
        {grid_kind::cubes,
         {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 1, 1}},
         {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {1, 1, 0}},
         true},
        // Rhombic: a tetrahedron and the one beside it in the same pyramid, and across the cube's face.
        {grid_kind::rhombic, {{2, 1, 0}, {1, 2, 0}}, {{2, 3, 4}, {3, 2, 4}}, true},
        {grid_kind::rhombic, {{2, 1, 0}, {1, 2, 0}}, {{2, 1, 0}, {2, 1, -1}}, false},
        // A tetrahedron turned a quarter about z about the cube's centre.
        {grid_kind::rhombic, {{2, 1, 0}}, {{3, 2, 0}}, true},
        {grid_kind::tetra_octa, {{1, 1, 1}}, {{4, 1, 1}}, true},
        {grid_kind::tetra_octa, {{1, 1, 1}}, {{2, 0, 0}}, false},
    };
    for (const congruence_case& c : cases) {
        EXPECT_EQ(congruent_cells(c.grid, c.shape, c.copy), c.same)
            << grid_word(c.grid) << " " << c.copy[0].x << "," << c.copy[0].y << "," << c.copy[0].z;
    }
}
