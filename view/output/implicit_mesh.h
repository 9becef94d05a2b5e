// The closed surface of a solid given by a function that is below 0 inside
// it and 0 or more outside, sampled on a regular grid of points and cut
// along the edges of the six tetrahedra of each grid cube, two layers of the
// grid at a time. Neighbouring tetrahedra cut a shared edge at the same
// point, so every edge of the surface is shared by exactly two triangles;
// each triangle is wound counter-clockwise seen from outside.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "view/record/grid_cells.h"

struct implicit_solid {
    point3 low;                     // the grid's first point; the solid lies wholly inside the grid
    double step;                    // between neighbouring points
    std::array<int32_t, 3> points;  // along x, y and z
    std::function<double(const point3&)> field;
};

// The triangles of the surface, three corners each, in the order of the grid.
std::vector<std::array<point3, 3>> implicit_surface(const implicit_solid& solid);

// The binary STL file of `triangles`, `title` (at most 80 bytes) in its header.
std::string triangles_stl(const std::vector<std::array<point3, 3>>& triangles, const char* title);
