// Records of puzzle runs on the grids other than cubes, for the viewer's
// tests, written from the cells of each copy (stored positions, as a run's
// record has them).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "view/record/grid_cells.h"

struct grid_filling {
    std::string name;
    grid_kind grid;
    std::vector<std::pair<char, std::vector<cube_pos>>>
        copies;  // piece name, cells; pieces in order of first copy
};

// A triangle of side 3 two layers high: two rows of three, two trapezoids
// and one piece of six prisms.
grid_filling prism_triangle_filling();
// A flat hexagon of six triangles: three diamonds.
grid_filling prism_hexagon_filling();
// A square pyramid of fourteen balls in five pieces, two of them alike.
grid_filling ball_pyramid_filling();
// Two rhombic dodecahedra side by side, each a piece of 48 cells.
grid_filling rhombic_pair_filling();
// A tetrahedron of edge 2: one octahedron (8 cells) and four tetrahedra.
grid_filling tetra_octa_filling();

// The 48 cells of the rhombic dodecahedron around the unit cube `block`.
std::vector<cube_pos> rhombic_dodecahedron(const cube_pos& block);

// The 8 cells of the octahedron around the cube corner 1,1,1 on the tetra-octa grid.
std::vector<cube_pos> tetra_octa_octahedron();

// The record a puzzle run on the grid writes of `f` as its only solution:
// the box the bounding cuboid of the copies' cells from 0, each piece's
// cells those of its first copy moved by a whole period of the grid towards
// 0,0,0.
std::string grid_record(const grid_filling& f);
