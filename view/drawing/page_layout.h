// Where the parts of the drawings of a solution page stand. The page is HTML
// that flows to the width of the window; each drawing is an SVG whose viewBox
// is given here. The overview's drawings share one system of coordinates, in
// CSS pixels at full size, and each shows its own part of it.
#pragma once

#include <cstdint>

#include "geometry/board.h"
#include "view/drawing/iso_geometry.h"

// A drawing's viewBox: its top left corner and size.
struct view_box {
    double x;
    double y;
    double width;
    double height;
};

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

// The parts of the overview.
constexpr view_box CUBE_BOX = {20.0, 84.0, 470.0, 600.0};
constexpr view_box LAYERS_BOX = {530.0, 84.0, 330.0, 762.0};
constexpr view_box PICTURE_BOX = {30.0, 672.0, 500.0, 124.0};
constexpr view_box LEGEND_BOX = {840.0, 84.0, 310.0, 770.0};

// The cube from each upper corner: a smaller cube with its axis arrows.
constexpr double CORNER_CELL = 24.0;
constexpr view_box CORNER_BOX = {0.0, 0.0, 228.0, 290.0};
constexpr iso_frame corner_view_frame() { return {10.0, 16.0 + 7.5 * CORNER_CELL, CORNER_CELL}; }

// A step of the assembly: the step number at the top left, then the cube.
constexpr double STEP_CELL = 16.0;
constexpr view_box STEP_BOX = {0.0, 0.0, 160.0, 182.0};
constexpr iso_frame step_frame() { return {12.0, 16.0 + 7.5 * STEP_CELL, STEP_CELL}; }
