// A piece that is the box: as long, wide and high as the box's cuboid, in
// some turn, with one whole side of it solid, so that it holds the other
// pieces as a tray or a frame does, and a tray for the box would only hold
// it in turn. Two hooks that fill a 2x2x2 box each span the box, but neither
// has a whole side: they get a tray.
#pragma once

#include <cstdint>

#include "view/record/puzzle_record.h"

// The first entry of `header` that is the box, or -1 for none.
int32_t box_piece(const puzzle_header& header);
