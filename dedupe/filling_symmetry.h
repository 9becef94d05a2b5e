// Symmetry of complete fillings of any box: a filling's images under the
// box's symmetries, which of them stands for its class, and how many
// fillings the class holds. Plain arrays, so that the general search can
// call it on any thread without allocating.
#pragma once

#include <cstdint>

// A filling, cells in one fixed numbering: per cell its piece's class and its
// piece (0 .. pieces - 1), both -1 for a cell left empty.
struct filling_cells {
    int32_t cells;
    int32_t pieces;
    const int32_t* class_of_cell;
    const int32_t* piece_of_cell;
};

// Symmetry g sends cell c to cell_image[g * cells + c] and class k to
// class_image[g * classes + k]; the identity is among them.
struct filling_group {
    int32_t count;
    int32_t cells;
    int32_t classes;
    const int32_t* cell_image;
    const int32_t* class_image;
};

// Integers of scratch that filling_class_share needs.
constexpr int32_t filling_share_scratch(int32_t cells, int32_t pieces) { return 2 * cells + pieces; }

// The fillings are compared as per-cell labels (class, then the piece's
// first cell), cell by cell: two fillings are equal exactly when they place
// the same classes on the same cell sets, whatever their pieces' numbers.
// Returns 0 when some image of `filling` under a symmetry whose bit is set in
// `candidates` is smaller than it (that image stands for the class), and
// otherwise the size of its class: the symmetries' count over those that map
// the filling onto itself.
int64_t filling_class_share(const filling_cells& filling, const filling_group& group, uint64_t candidates,
                            int32_t* scratch);
