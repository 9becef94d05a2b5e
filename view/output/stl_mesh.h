// The closed surface of a solid made of the boxes of an uneven grid: each
// axis cut at given coordinates, each box of the grid in the solid or not.
// Every square between a box of the solid and one outside becomes two
// triangles wound counter-clockwise seen from outside, so that squares on one
// plane share their edges whole.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct grid_solid {
    std::array<std::vector<double>, 3> cuts;  // ascending, in millimetres, along x, y, z
    // Whether the box whose centre is (x, y, z) is in the solid.
    std::function<bool(double x, double y, double z)> inside;
};

// The binary STL file of the solid, `title` (at most 80 bytes) in its header.
std::string grid_solid_stl(const grid_solid& solid, const char* title);
