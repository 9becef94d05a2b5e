#include "view/drawing/cell_shape.h"

#include <array>

namespace {

// A cube's six faces: the neighbour's direction and the four corners as
// offsets from the cell's lowest corner, counter-clockwise seen from outside.
struct cube_side {
    cube_pos normal;
    std::array<cube_pos, 4> corners;
};

constexpr std::array<cube_side, 6> CUBE_SIDES = {{
    {{1, 0, 0}, {{{1, 0, 0}, {1, 1, 0}, {1, 1, 1}, {1, 0, 1}}}},
    {{-1, 0, 0}, {{{0, 0, 0}, {0, 0, 1}, {0, 1, 1}, {0, 1, 0}}}},
    {{0, 1, 0}, {{{0, 1, 0}, {0, 1, 1}, {1, 1, 1}, {1, 1, 0}}}},
    {{0, -1, 0}, {{{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}}}},
    {{0, 0, 1}, {{{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}}}},
    {{0, 0, -1}, {{{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}}}},
}};

}  // namespace

const char* grid_name(cell_grid grid) {
    switch (grid) {
        case cell_grid::cubes: break;
    }
    return "cubes";
}

std::vector<solid_face> cell_faces(cell_grid grid, const cube_pos& cell) {
    std::vector<solid_face> faces;
    switch (grid) {
        case cell_grid::cubes:
            for (const cube_side& side : CUBE_SIDES) {
                solid_face face;
                for (const cube_pos& c : side.corners) {
                    face.corners.push_back({static_cast<double>(cell.x + c.x),
                                            static_cast<double>(cell.y + c.y),
                                            static_cast<double>(cell.z + c.z)});
                }
                face.neighbour = {cell.x + side.normal.x, cell.y + side.normal.y, cell.z + side.normal.z};
                faces.push_back(face);
            }
            break;
    }
    return faces;
}

space_point cell_centre(cell_grid grid, const cube_pos& cell) {
    switch (grid) {
        case cell_grid::cubes: break;
    }
    return {cell.x + 0.5, cell.y + 0.5, cell.z + 0.5};
}
