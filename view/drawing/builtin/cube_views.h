// The drawings of a filled cube: assembled, seen from its four upper corners,
// its z-layers lifted apart, and built up step by step. Each visible cell face
// is one SVG group, coloured for its piece.
#pragma once

#include <cstdint>
#include <string>

#include "geometry/board.h"
#include "view/steps/builtin/assembly_plan.h"

// The cube seen from +x, -y, +z, with axis arrows beside it.
void draw_assembled_cube(std::string& svg, const board_cells& cells);

// The cube after `turn` quarter turns (see iso_geometry.h), smaller, with its
// own axis arrows.
void draw_corner_view(std::string& svg, const board_cells& cells, int32_t turn);

// Layers z = 1 to 5 stacked with gaps, so every cell shows its top face.
void draw_lifted_layers(std::string& svg, const board_cells& cells);

// The pieces of steps 1 to `step` (from 1) of `plan`: the newest in its
// colours, the others dimmed, and the newest piece's outline drawn over
// everything, dashed, so that it shows where nearer pieces hide it.
void draw_assembly_step(std::string& svg, const board_cells& cells, const assembly_plan& plan, int32_t step);
