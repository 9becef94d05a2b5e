#include "grid/grid_shapes.h"

#include <algorithm>

#include "grid/grid_cells.h"
#include "grid/grid_turns.h"

namespace {

bool cells_less(const std::vector<cube_pos>& a, const std::vector<cube_pos>& b) {
    return std::lexicographical_compare(
        a.begin(), a.end(), b.begin(), b.end(),
        [](const cube_pos& p, const cube_pos& q) { return cell_before(p, q); });
}

std::vector<cube_pos> sorted(std::vector<cube_pos> cells) {
    sort_in_scan_order(cells);
    return cells;
}

}  // namespace

std::vector<std::vector<cube_pos>> grid_orientations(grid_kind grid, const std::vector<cube_pos>& cells) {
    std::vector<std::vector<cube_pos>> out;
    std::vector<cube_pos> image;
    for (int32_t t = 0; t < grid_rotation_count(grid); ++t) {
        if (!grid_turn(grid, t, cells, image)) continue;
        std::vector<cube_pos> home = grid_home(grid, image);
        if (std::find(out.begin(), out.end(), home) == out.end()) out.push_back(std::move(home));
    }
    return out;
}

std::vector<cube_pos> grid_canonical_shape(grid_kind grid, const std::vector<cube_pos>& cells) {
    std::vector<std::vector<cube_pos>> all = grid_orientations(grid, cells);
    if (all.empty()) return {};
    return *std::min_element(all.begin(), all.end(), cells_less);
}

std::vector<cube_pos> grid_mirror_canonical_shape(grid_kind grid, const std::vector<cube_pos>& cells) {
    std::vector<cube_pos> image;
    grid_turn(grid, grid_rotation_count(grid), cells, image);  // x -> -x applies to every shape
    return grid_canonical_shape(grid, image);
}

namespace {

// The cells of a shape (and which may stay empty) as marks over its
// bounding cuboid, so that a turn's image is tested cell by cell, stopping
// at the first cell outside the shape; where the cuboid is too large for
// that, the sorted cells.
class shape_marks {
  public:
    shape_marks(const std::vector<cube_pos>& cells, const std::vector<cube_pos>& optional) {
        if (cells.empty()) return;
        least_ = cells.front();
        cube_pos most = cells.front();
        for (const cube_pos& c : cells) {
            least_ = {std::min(least_.x, c.x), std::min(least_.y, c.y), std::min(least_.z, c.z)};
            most = {std::max(most.x, c.x), std::max(most.y, c.y), std::max(most.z, c.z)};
        }
        extent_ = {most.x - least_.x + 1, most.y - least_.y + 1, most.z - least_.z + 1};
        const int64_t volume = int64_t{extent_.x} * extent_.y * extent_.z;
        if (volume <= MAX_MARKS) {
            marks_.assign(static_cast<size_t>(volume), 0);
            for (const cube_pos& c : cells) marks_[index(c)] |= IN_SHAPE;
            // Cells that may stay empty are cells of the shape.
            bool within = true;
            for (const cube_pos& c : optional) {
                within = within && inside(c) && (marks_[index(c)] & IN_SHAPE) != 0;
                if (within) marks_[index(c)] |= MAY_STAY_EMPTY;
            }
            if (within) return;
            marks_.clear();
        }
        sorted_ = sorted(cells);
        sorted_optional_ = sorted(optional);
    }

    // Whether `image`, the images of `cells` in their order, is the shape
    // again with its cells that may stay empty on such cells (`cells`
    // distinct, as a shape's are).
    bool same(const std::vector<cube_pos>& cells, const std::vector<cube_pos>& image) const {
        if (marks_.empty()) {
            if (sorted(image) != sorted_) return false;
            if (sorted_optional_.empty()) return true;
            std::vector<cube_pos> optional_image;
            for (size_t i = 0; i < cells.size(); ++i) {
                if (std::binary_search(
                        sorted_optional_.begin(), sorted_optional_.end(), cells[i],
                        [](const cube_pos& a, const cube_pos& b) { return cell_before(a, b); }))
                    optional_image.push_back(image[i]);
            }
            return sorted(optional_image) == sorted_optional_;
        }
        // As many distinct images as cells, each on a cell: the shape itself.
        for (size_t i = 0; i < cells.size(); ++i) {
            const cube_pos& c = image[i];
            if (!inside(c)) return false;
            const uint8_t at = marks_[index(c)];
            if ((at & IN_SHAPE) == 0) return false;
            if ((at & MAY_STAY_EMPTY) != (marks_[index(cells[i])] & MAY_STAY_EMPTY)) return false;
        }
        return true;
    }

  private:
    static constexpr int64_t MAX_MARKS = int64_t{1} << 24;
    static constexpr uint8_t IN_SHAPE = 1;
    static constexpr uint8_t MAY_STAY_EMPTY = 2;
    bool inside(const cube_pos& c) const {
        return c.x >= least_.x && c.y >= least_.y && c.z >= least_.z && c.x < least_.x + extent_.x &&
               c.y < least_.y + extent_.y && c.z < least_.z + extent_.z;
    }
    size_t index(const cube_pos& c) const {
        return static_cast<size_t>(c.x - least_.x) +
               static_cast<size_t>(extent_.x) *
                   (static_cast<size_t>(c.y - least_.y) +
                    static_cast<size_t>(extent_.y) * static_cast<size_t>(c.z - least_.z));
    }
    cube_pos least_{0, 0, 0};
    cube_pos extent_{0, 0, 0};
    std::vector<uint8_t> marks_;
    std::vector<cube_pos> sorted_;
    std::vector<cube_pos> sorted_optional_;
};

}  // namespace

std::vector<grid_symmetry> grid_shape_symmetries(grid_kind grid, const std::vector<cube_pos>& cells,
                                                 const std::vector<cube_pos>& optional,
                                                 bool with_reflections) {
    const shape_marks own(cells, optional);
    const cube_pos own_shift = grid_home_shift(grid, cells);
    const int32_t rotations = grid_rotation_count(grid);
    std::vector<grid_symmetry> out;
    std::vector<cube_pos> image;
    for (int32_t t = 0; t < (with_reflections ? 2 * rotations : rotations); ++t) {
        if (!grid_turn(grid, t, cells, image)) continue;
        // Moved so that it lies where the shape lies, if it can.
        const cube_pos shift = grid_home_shift(grid, image);
        for (cube_pos& c : image)
            c = {c.x + shift.x - own_shift.x, c.y + shift.y - own_shift.y, c.z + shift.z - own_shift.z};
        if (!own.same(cells, image)) continue;
        out.push_back({t, t >= rotations, image});
    }
    return out;
}
