// A complete filling of a box and the symmetries that act on it, as the
// general search hands them to the symmetry check: plain arrays, so that the
// check runs on any thread without allocating.
#pragma once

#include <cstdint>

// A filling, cells in one fixed numbering (the search's own): per cell its
// piece's class and its piece (0 .. pieces - 1, one number per copy placed),
// both -1 for a cell left empty.
struct filling_cells {
    int32_t cells;
    int32_t pieces;
    const int32_t* class_of_cell;
    const int32_t* piece_of_cell;
    // Per cell the colour of the piece's cell there, or null where the
    // puzzle has no colours: fillings that differ in colours alone differ.
    const int32_t* colour_of_cell = nullptr;
};

// The symmetries of the box that act on fillings, the identity first:
// symmetry g sends cell c to cell_image[g * cells + c] and class k to
// class_image[g * classes + k]. The first `always` act on every filling;
// the others (reflections) act on a filling only where its mirror image is a
// filling too: every class it places has a mirror-image class (class_image
// not -1) and at most class_mirror_copies[k] of its copies placed, and the
// image places each class k within class_fewest[k] .. class_most[k] copies.
// With `always` equal to `count` the three tables are not read.
struct filling_group {
    int32_t count;
    int32_t cells;
    int32_t classes;
    const int32_t* cell_image;
    const int32_t* class_image;
    int32_t always;
    const int32_t* class_fewest;
    const int32_t* class_most;
    const int32_t* class_mirror_copies;
};

// Integers of scratch a symmetry check of a filling may use.
constexpr int32_t filling_share_scratch(int32_t cells, int32_t pieces, int32_t classes) {
    return 2 * cells + pieces + classes;
}
