// The two drawings of a filled cube: assembled, and its z-layers lifted apart.
// Each visible cell face is one SVG group, coloured and labelled for its piece.
#pragma once

#include <string>

#include "search/board.h"

// The cube seen from +x, -y, +z, with axis arrows beside it.
void draw_assembled_cube(std::string& svg, const board_cells& cells);

// Layers z = 1 to 5 stacked with gaps, so every cell shows its top face.
void draw_lifted_layers(std::string& svg, const board_cells& cells);
