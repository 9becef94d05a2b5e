// Symmetry of complete fillings of any box: a filling's images under the
// box's symmetries, which of them stands for its class, and how many
// fillings the class holds. Plain arrays, so that the general search can
// call it on any thread without allocating.
#pragma once

#include <cstdint>

#include "geometry/filling.h"

// The fillings are compared as per-cell labels (class, then the piece's
// first cell), cell by cell: two fillings are equal exactly when they place
// the same classes on the same cell sets, whatever their pieces' numbers.
// Only the symmetries that act on the filling count (the reflections only
// where its mirror image is a filling too, geometry/filling.h). Returns 0
// when some image of `filling` under a symmetry whose bit is set in
// `candidates` is smaller than it (that image stands for the class), and
// otherwise the size of its class: the count of the symmetries acting on it
// over those that map the filling onto itself. `scratch` holds
// filling_share_scratch(cells, pieces, classes) integers.
int64_t filling_class_share(const filling_cells& filling, const filling_group& group, uint64_t candidates,
                            int32_t* scratch);
