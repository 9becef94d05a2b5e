// The five grids a puzzle's cells may lie on. A cell is named by a stored
// position (x, y, z) of whole numbers; which positions are cells, and what
// solid each stands for, depends on the grid (grid/grid_cells.h). The
// numbers are those BurrTools files give their grids.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

enum class grid_kind : int32_t {
    cubes = 0,       // unit cubes: every position a cell
    prisms = 1,      // triangular prisms: x + y even an up triangle, odd a down one
    spheres = 2,     // balls of a face-centred cubic packing: x + y + z even
    rhombic = 3,     // a cube cut into 24 tetrahedra, in 5x5x5 blocks of positions
    tetra_octa = 4,  // a cube cut into a tetrahedron and 4 corners, in 3x3x3 blocks
};

constexpr int32_t GRID_KINDS = 5;

// The grid's word in puzzle files and records: "cubes", "prisms", ...
constexpr std::string_view grid_word(grid_kind grid) {
    constexpr std::array<std::string_view, GRID_KINDS> words{"cubes", "prisms", "spheres", "rhombic",
                                                             "tetra-octa"};
    return words[static_cast<size_t>(grid)];
}

// The grid a word names; false for none.
constexpr bool grid_of_word(std::string_view word, grid_kind& grid) {
    for (int32_t g = 0; g < GRID_KINDS; ++g) {
        if (grid_word(static_cast<grid_kind>(g)) == word) {
            grid = static_cast<grid_kind>(g);
            return true;
        }
    }
    return false;
}
