// Shapes whose cells carry colours (0 neutral, 1..63), as BurrTools files
// and puzzle files may colour them, on any grid: their orientations,
// canonical forms and the goal symmetries that keep every cell's colour. An
// image is the same only where its colours are the same too, so a symmetric
// shape coloured unevenly has more orientations than its cells alone. With
// every colour 0 each function gives what its plain counterpart in
// grid/grid_shapes.h gives, in the same order.
#pragma once

#include <cstdint>
#include <vector>

#include "geometry/grid_kind.h"
#include "geometry/piece_record.h"
#include "grid/grid_shapes.h"

// The most colours a puzzle may define.
constexpr int32_t MAX_COLOURS = 63;

struct coloured_cells {
    std::vector<cube_pos> cells;   // moved home (grid_home), in scan order
    std::vector<uint8_t> colours;  // by cell
    bool operator==(const coloured_cells& other) const = default;
};

// The cells with their colours (empty `colours`: all neutral), moved home.
coloured_cells coloured_home(grid_kind grid, const std::vector<cube_pos>& cells,
                             const std::vector<uint8_t>& colours);

// The distinct orientations under the grid's rotations, in the order the
// rotations first produce them (the shape itself first).
std::vector<coloured_cells> coloured_orientations(grid_kind grid, const coloured_cells& shape);

// The least orientation (by cells in scan order, then colours): equal for
// two shapes exactly when one is a rotation of the other, colours and all.
coloured_cells canonical_coloured(grid_kind grid, const coloured_cells& shape);
// The mirror image's form (the grid's first reflection, then as above).
coloured_cells mirror_canonical_coloured(grid_kind grid, const coloured_cells& shape);

// A shape's canonical form and the form's orientations: what
// canonical_coloured(grid, shape) and coloured_orientations(grid, canonical)
// give. On cubes from one pass over the rotations (the form's turns are the
// shape's, composed), elsewhere from two.
struct coloured_forms {
    coloured_cells canonical;
    std::vector<coloured_cells> orientations;
};
coloured_forms canonical_forms(grid_kind grid, const coloured_cells& shape);

// The symmetries of grid_shape_symmetries(grid, cells, optional, ...) that
// also take every cell onto a cell of its colour (`colours` by cell of
// `cells`; empty: all neutral).
std::vector<grid_symmetry> coloured_shape_symmetries(grid_kind grid, const std::vector<cube_pos>& cells,
                                                     const std::vector<cube_pos>& optional,
                                                     const std::vector<uint8_t>& colours,
                                                     bool with_reflections);
