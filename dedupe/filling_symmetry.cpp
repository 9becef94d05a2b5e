#include "dedupe/filling_symmetry.h"

#include <climits>
#include <cstddef>

namespace {

// The colours a cell may have (0 .. 63): a label of class, piece and colour
// stays within 61 classes x 4096 cells x 64 colours, far inside 32 bits.
constexpr int32_t MAX_CELL_COLOURS = 63;

// Labels of the filling's image under symmetry g (the identity for the
// filling itself) into `labels`, by image cell; `least` is per piece.
void image_labels(const filling_cells& f, const filling_group& group, int32_t g, int32_t* labels,
                  int32_t* least) {
    const int32_t* cell_image = group.cell_image + static_cast<ptrdiff_t>(g) * group.cells;
    const int32_t* class_image = group.class_image + static_cast<ptrdiff_t>(g) * group.classes;
    for (int32_t p = 0; p < f.pieces; ++p) least[p] = INT32_MAX;
    for (int32_t c = 0; c < f.cells; ++c) {
        if (f.piece_of_cell[c] < 0) continue;
        int32_t& l = least[f.piece_of_cell[c]];
        if (cell_image[c] < l) l = cell_image[c];
    }
    for (int32_t c = 0; c < f.cells; ++c) {
        const int32_t piece = f.piece_of_cell[c];
        int32_t label = piece < 0 ? -1 : class_image[f.class_of_cell[c]] * f.cells + least[piece];
        if (piece >= 0 && f.colour_of_cell != nullptr)
            label = label * (MAX_CELL_COLOURS + 1) + f.colour_of_cell[c];
        labels[cell_image[c]] = label;
    }
}

// Whether symmetry g may map the filling onto itself: each cell's image
// holds the image of its class (and colour), or is empty where it is.
bool may_fix(const filling_cells& f, const filling_group& group, int32_t g) {
    const int32_t* cell_image = group.cell_image + static_cast<ptrdiff_t>(g) * group.cells;
    const int32_t* class_image = group.class_image + static_cast<ptrdiff_t>(g) * group.classes;
    for (int32_t c = 0; c < f.cells; ++c) {
        const int32_t to = cell_image[c];
        if (f.piece_of_cell[c] < 0 || f.piece_of_cell[to] < 0) {
            if ((f.piece_of_cell[c] < 0) != (f.piece_of_cell[to] < 0)) return false;
            continue;
        }
        if (f.class_of_cell[to] != class_image[f.class_of_cell[c]]) return false;
        if (f.colour_of_cell != nullptr && f.colour_of_cell[to] != f.colour_of_cell[c]) return false;
    }
    return true;
}

// Whether the reflections act on the filling: its mirror image, each class
// placed as the class of its mirror image, is a filling too. `counts` holds
// group.classes integers.
bool reflections_act(const filling_cells& f, const filling_group& group, int32_t* counts, int32_t* seen) {
    for (int32_t k = 0; k < group.classes; ++k) counts[k] = 0;
    for (int32_t p = 0; p < f.pieces; ++p) seen[p] = 0;
    for (int32_t c = 0; c < f.cells; ++c) {
        const int32_t piece = f.piece_of_cell[c];
        if (piece < 0 || seen[piece] != 0) continue;
        seen[piece] = 1;
        ++counts[f.class_of_cell[c]];
    }
    // Any reflection gives the classes' images: they are the same for all.
    const int32_t* image = group.class_image + static_cast<ptrdiff_t>(group.always) * group.classes;
    for (int32_t k = 0; k < group.classes; ++k) {
        if (counts[k] == 0) continue;
        if (image[k] < 0 || counts[k] > group.class_mirror_copies[k]) return false;
    }
    for (int32_t k = 0; k < group.classes; ++k) {
        // The image places as many of class k as the filling of the class mapped onto it.
        const int32_t placed = image[k] < 0 ? 0 : counts[image[k]];
        if (placed < group.class_fewest[k] || placed > group.class_most[k]) return false;
    }
    return true;
}

}  // namespace

int64_t filling_class_share(const filling_cells& filling, const filling_group& group, uint64_t candidates,
                            int32_t* scratch) {
    int32_t* own = scratch;
    int32_t* image = scratch + filling.cells;
    int32_t* least = scratch + 2 * filling.cells;
    // The identity's labels: the filling itself.
    const int32_t* identity_cells = group.cell_image;
    int32_t identity = 0;
    for (int32_t g = 0; g < group.count; ++g) {
        bool fixed = true;
        for (int32_t c = 0; c < group.cells && fixed; ++c) fixed = identity_cells[g * group.cells + c] == c;
        for (int32_t k = 0; k < group.classes && fixed; ++k)
            fixed = group.class_image[g * group.classes + k] == k;
        if (fixed) {
            identity = g;
            break;
        }
    }
    const int32_t acting =
        group.always == group.count || !reflections_act(filling, group, least + filling.pieces, least)
            ? group.always
            : group.count;
    image_labels(filling, group, identity, own, least);
    int64_t fixing = 0;
    for (int32_t g = 0; g < acting; ++g) {
        // An image the search does not find matters only where it is the
        // filling itself, which it cannot be where it moves a class onto a
        // cell of another class (or an empty cell onto a covered one): a
        // few cells tell most of them.
        if (g >= 64 || ((candidates >> g) & 1) == 0) {
            if (!may_fix(filling, group, g)) continue;
        }
        image_labels(filling, group, g, image, least);
        int32_t c = 0;
        while (c < filling.cells && image[c] == own[c]) ++c;
        if (c == filling.cells) {
            ++fixing;
        } else if (image[c] < own[c] && g < 64 && ((candidates >> g) & 1) != 0) {
            return 0;
        }
    }
    return acting / fixing;
}
