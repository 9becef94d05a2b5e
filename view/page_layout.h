// Where the parts of a solution page stand, in CSS pixels from the page's top
// left corner. The page is one SVG drawing of this size.
#pragma once

#include <cstdint>

#include "search/board.h"
#include "view/iso_geometry.h"

constexpr int32_t PAGE_WIDTH = 1160;
constexpr int32_t PAGE_HEIGHT = 870;

constexpr double VIEW_TOP = 130.0;  // top of the cube and of the topmost layer

// The assembled cube, left.
constexpr double CUBE_LEFT = 40.0;
constexpr double CUBE_CELL = 50.0;

// The lifted layers, one above the other in the middle column. A 5x5x1
// layer is six cells tall on the page; LAYER_GAP keeps them apart.
constexpr double LAYER_LEFT = 560.0;
constexpr double LAYER_CELL = 22.0;
constexpr double LAYER_GAP = 12.0;
constexpr double LAYER_PITCH = 6.0 * LAYER_CELL + LAYER_GAP;

// The picture lines as the file has them, under the cube; the legend, right.
constexpr double FILE_PICTURE_TOP = 700.0;
constexpr double LEGEND_LEFT = 850.0;

// The cube's top corner, 7.5 cells above world (0, 0, 0), lies at VIEW_TOP.
constexpr iso_frame assembled_frame() { return {CUBE_LEFT, VIEW_TOP + 7.5 * CUBE_CELL, CUBE_CELL}; }

// Layer z drawn where it belongs in a cube of LAYER_CELL cells, then lifted by
// one gap per layer under it, so the top layer's top corner lies at VIEW_TOP.
constexpr iso_frame layer_frame(int32_t z) {
    const double bottom_origin = VIEW_TOP + (INNER_SIDE - 1) * LAYER_PITCH + 3.5 * LAYER_CELL;
    return {LAYER_LEFT, bottom_origin - (z - 1) * (LAYER_PITCH - LAYER_CELL), LAYER_CELL};
}
