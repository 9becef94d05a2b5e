// Which stored positions are cells on each grid, which cells share a face,
// and the translations that keep a grid on itself (its lattice). Stored
// positions are those of BurrTools files: on cubes and prisms every position
// is a cell; spheres use the positions of even coordinate sum; the rhombic
// and tetra-octa grids cut each unit cube into several cells, stored as
// blocks of 5x5x5 and 3x3x3 positions of which some are cells.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "geometry/grid_kind.h"
#include "geometry/piece_record.h"

// Scan order of positions: z slowest, then y, then x fastest.
bool cell_before(const cube_pos& a, const cube_pos& b);

// Whether stored position `p` is a cell of the grid (any position, negative too).
bool grid_has_cell(grid_kind grid, const cube_pos& p);

// Whether moving every cell by `shift` keeps the grid on itself: each cell
// lands on a cell of the same kind (an up triangle on an up triangle, a
// block's corner on the same corner of a block of the same parity).
bool grid_keeps(grid_kind grid, const cube_pos& shift);

// The translation of the grid that brings `cells` home: the least z and y
// as small as they can be made without going below 0, then the least x.
// Home on cubes is least x, y and z all 0; on prisms and spheres least y and
// z 0 and least x 0 or 1; on rhombic and tetra-octa the least block along y
// and z 0 and along x 0 (tetra-octa: or 1, keeping the blocks' parity).
cube_pos grid_home_shift(grid_kind grid, const std::vector<cube_pos>& cells);

// `cells` moved home and sorted in scan order: one form shared by every
// translation of a shape along the grid.
std::vector<cube_pos> grid_home(grid_kind grid, const std::vector<cube_pos>& cells);

// The most face neighbours a cell has on any grid (spheres: 12 touching).
constexpr int32_t GRID_MAX_NEIGHBOURS = 12;

// The cells sharing a face with cell `p` (touching, on spheres): 6 on cubes,
// 5 on prisms, 12 on spheres, 4 on rhombic and tetra-octa corners, 4 from a
// tetra-octa centre. Returns how many were written to `out`.
int32_t grid_neighbours(grid_kind grid, const cube_pos& p, std::array<cube_pos, GRID_MAX_NEIGHBOURS>& out);

// Whether every cell can be reached from the first through shared faces.
bool grid_connected(grid_kind grid, const std::vector<cube_pos>& cells);

// Why a position is not a cell of the grid, as a clause for a message
// ("on spheres the coordinates' sum must be even"); empty on grids where
// every position is a cell.
const char* grid_cell_rule(grid_kind grid);

// Floor division and its remainder, for negative positions too.
constexpr int32_t floor_div(int32_t a, int32_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
constexpr int32_t floor_mod(int32_t a, int32_t b) { return a - b * floor_div(a, b); }
