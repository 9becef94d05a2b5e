#include "grid/grid_moves.h"

#include "grid/grid_cells.h"

bool grid_moves_along(grid_kind grid, move_axis axis) {
    switch (grid) {
        case grid_kind::cubes: return axis == move_axis::x || axis == move_axis::y || axis == move_axis::z;
        case grid_kind::prisms: return axis != move_axis::y;
        case grid_kind::spheres:
        case grid_kind::rhombic:
        case grid_kind::tetra_octa: return false;
    }
    return false;
}

bool grid_has_moves(grid_kind grid) { return grid == grid_kind::cubes || grid == grid_kind::prisms; }

cube_pos grid_move_step(grid_kind grid, move_axis axis) {
    switch (axis) {
        case move_axis::x: return {grid == grid_kind::prisms ? 2 : 1, 0, 0};
        case move_axis::y: return {0, 1, 0};
        case move_axis::z: return {0, 0, 1};
        case move_axis::u: return {1, 1, 0};
        case move_axis::v: return {-1, 1, 0};
    }
    return {0, 0, 0};
}

grid_line_place grid_line_of(grid_kind grid, move_axis axis, const cube_pos& cell) {
    const cube_pos& c = cell;
    if (grid != grid_kind::prisms) {
        switch (axis) {
            case move_axis::x: return {{c.y, c.z, 0}, 2 * c.x};
            case move_axis::y: return {{c.x, c.z, 0}, 2 * c.y};
            default: return {{c.x, c.y, 0}, 2 * c.z};
        }
    }
    // A row of triangles along an edge direction alternates up and down, each
    // one place on: along x the places are x; along u an up triangle (x, y) is
    // followed by the down one (x + 1, y), then the up one (x + 1, y + 1); along
    // v by the down one (x - 1, y), then the up one (x - 1, y + 1).
    const int32_t down = floor_mod(c.x + c.y, 2);
    switch (axis) {
        case move_axis::x: return {{c.y, c.z, 0}, c.x};
        case move_axis::u: return {{c.x - c.y - down, c.z, 0}, 2 * c.y + down};
        case move_axis::v: return {{c.x + c.y + down, c.z, 0}, 2 * c.y + down};
        default: return {{c.x, c.y, 0}, 2 * c.z};
    }
}
