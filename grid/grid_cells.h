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
inline bool cell_before(const cube_pos& a, const cube_pos& b) {
    if (a.z != b.z) return a.z < b.z;
    if (a.y != b.y) return a.y < b.y;
    return a.x < b.x;
}

// A position's place in scan order as one number, for coordinates in
// -SCAN_KEY_REACH .. SCAN_KEY_REACH - 1 (scan_key_fits): keys compare as
// cell_before compares the positions, and leave the low SCAN_KEY_SPARE_BITS
// bits free (for a cell's number among at most 2^SCAN_KEY_SPARE_BITS cells).
// Sorting such numbers is several times faster than sorting positions.
constexpr int32_t SCAN_KEY_REACH = 1 << 16;
constexpr int32_t SCAN_KEY_SPARE_BITS = 13;
constexpr bool scan_key_fits(const cube_pos& c) {
    return c.x >= -SCAN_KEY_REACH && c.x < SCAN_KEY_REACH && c.y >= -SCAN_KEY_REACH && c.y < SCAN_KEY_REACH &&
           c.z >= -SCAN_KEY_REACH && c.z < SCAN_KEY_REACH;
}
constexpr uint64_t scan_key(const cube_pos& c) {
    constexpr int32_t bits = 17;  // 2 * SCAN_KEY_REACH values each
    return ((static_cast<uint64_t>(c.z + SCAN_KEY_REACH) << (2 * bits)) |
            (static_cast<uint64_t>(c.y + SCAN_KEY_REACH) << bits) |
            static_cast<uint64_t>(c.x + SCAN_KEY_REACH))
           << SCAN_KEY_SPARE_BITS;
}
static_assert(2 * SCAN_KEY_REACH == 1 << 17 && 3 * 17 + SCAN_KEY_SPARE_BITS <= 64);

// Sorts positions in scan order.
void sort_in_scan_order(std::vector<cube_pos>& cells);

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
