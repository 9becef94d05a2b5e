// Shapes whose cells carry colours (0 neutral, 1..63), as BurrTools files
// and puzzle files may colour them: their orientations, canonical forms and
// the box symmetries that keep every cell's colour. An image is the same
// only where its colours are the same too, so a symmetric shape coloured
// unevenly has more orientations than its cells alone. With every colour 0
// each function gives what its plain counterpart in pieces/polycube.h gives,
// in the same order.
#pragma once

#include <cstdint>
#include <vector>

#include "pieces/polycube.h"

// The most colours a puzzle may define.
constexpr int32_t MAX_COLOURS = 63;

struct coloured_cells {
    std::vector<cube_pos> cells;  // normalised: the least x, y and z 0, in scan order
    std::vector<uint8_t> colours;  // by cell
    bool operator==(const coloured_cells& other) const = default;
};

// The cells with their colours (empty `colours`: all neutral), normalised.
coloured_cells normalize_coloured(const std::vector<cube_pos>& cells, const std::vector<uint8_t>& colours);

// The image under `m`, normalised.
coloured_cells transform_coloured(const cube_matrix& m, const coloured_cells& shape);

// The distinct orientations under the 24 rotations, in the order the
// rotations first produce them (the shape itself first).
std::vector<coloured_cells> coloured_orientations(const coloured_cells& shape);

// The least orientation (by cells in scan order, then colours): equal for
// two shapes exactly when one is a rotation of the other, colours and all.
coloured_cells canonical_coloured(const coloured_cells& shape);
coloured_cells mirror_canonical_coloured(const coloured_cells& shape);

// The maps of box_symmetries(cells, optional, with_reflections) that also
// take every cell onto a cell of its colour (`colours` by cell of `cells`;
// empty: all neutral).
std::vector<cube_matrix> coloured_box_symmetries(const std::vector<cube_pos>& cells,
                                                 const std::vector<cube_pos>& optional,
                                                 const std::vector<uint8_t>& colours, bool with_reflections);
