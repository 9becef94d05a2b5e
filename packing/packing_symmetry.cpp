// The symmetry of a puzzle's box: the rotations (and reflections) that map
// it and its pieces' classes onto themselves, and the restriction that
// breaks it, so that the search finds one filling of each class.
#include <algorithm>
#include <set>

#include "grid/grid_cells.h"
#include "grid/grid_shapes.h"
#include "packing/packing_listing.h"
#include "process/checks.h"

namespace packing_internal {

namespace {

// Each class's mirror-image class: itself for a shape that is its own mirror
// image, else the first later class not yet paired whose shape is the
// mirror image of its own; -1 for none.
std::vector<int32_t> pair_mirror_classes(grid_kind grid, const std::vector<coloured_cells>& class_shape) {
    const size_t classes = class_shape.size();
    std::vector<int32_t> partner(classes, -1);
    for (size_t k = 0; k < classes; ++k) {
        if (partner[k] >= 0) continue;
        const coloured_cells image = mirror_canonical_coloured(grid, class_shape[k]);
        if (image == class_shape[k]) {
            partner[k] = static_cast<int32_t>(k);
            continue;
        }
        for (size_t j = k + 1; j < classes; ++j) {
            if (partner[j] < 0 && class_shape[j] == image) {
                partner[k] = static_cast<int32_t>(j);
                partner[j] = static_cast<int32_t>(k);
                break;
            }
        }
    }
    return partner;
}

// The image of placement `local` of class k under symmetry g, as a local
// number of the image class; `cells` is room for its cells.
int32_t image_of(const packing_plan& plan, const placement_listing& listing, int32_t g, int32_t k,
                 int32_t local, std::vector<int32_t>& cells) {
    const listed_placement& p = listing.listed[static_cast<size_t>(k)][static_cast<size_t>(local)];
    const int32_t image_class = plan.symmetry_class[static_cast<size_t>(g * plan.classes + k)];
    const placement_lookup& lookup = listing.local_of[static_cast<size_t>(image_class)];
    const std::vector<listed_placement>& images = listing.listed[static_cast<size_t>(image_class)];
    cells.clear();
    if (p.colours.empty()) {
        for (const int32_t c : p.cells)
            cells.push_back(plan.symmetry_cell[static_cast<size_t>(g * plan.cells + c)]);
        std::sort(cells.begin(), cells.end());
        const int32_t found = find_placement(lookup, images, cells, p.colours);
        PELLATRO_CHECK(found >= 0);  // a symmetry of the box maps placements onto placements
        return found;
    }
    std::vector<std::pair<int32_t, uint8_t>> moved;
    for (size_t i = 0; i < p.cells.size(); ++i)
        moved.push_back({plan.symmetry_cell[static_cast<size_t>(g * plan.cells + p.cells[i])], p.colours[i]});
    std::sort(moved.begin(), moved.end());
    std::vector<uint8_t> colours;
    for (const auto& [cell, colour] : moved) {
        cells.push_back(cell);
        colours.push_back(colour);
    }
    const int32_t found = find_placement(lookup, images, cells, colours);
    PELLATRO_CHECK(found >= 0);
    return found;
}

}  // namespace

// Where each box cell goes under a symmetry of the box, in the search's
// numbering; `image` is the symmetry's image of each cell of `box`.
std::vector<int32_t> cell_permutation(const packing_plan& plan, const std::vector<cube_pos>& box,
                                      const std::vector<cube_pos>& image) {
    std::vector<int32_t> out(box.size());
    for (size_t i = 0; i < box.size(); ++i) {
        const cube_pos& c = image[i];
        if (c.x < 0 || c.y < 0 || c.z < 0 || c.x >= plan.size.x || c.y >= plan.size.y || c.z >= plan.size.z)
            return {};
        const int32_t target =
            plan.cell_of_puzzle_index[static_cast<size_t>(puzzle_cell_index(plan.size, c))];
        if (target < 0) return {};
        const int32_t from =
            plan.cell_of_puzzle_index[static_cast<size_t>(puzzle_cell_index(plan.size, box[i]))];
        out[static_cast<size_t>(from)] = target;
    }
    return out;
}

// The box's symmetries as they act on fillings: each as a permutation of
// the cells and one of the classes (the identity for rotations, the mirror
// image's class for reflections). With `mirror`, the reflections act on
// every filling where every class has its mirror-image class with the same
// range of copies, all of them paired; otherwise they come after the
// rotations and act only on the fillings whose mirror images are fillings.
void find_symmetries(packing_plan& plan, const puzzle_definition& puzzle, const std::vector<cube_pos>& box,
                     const std::vector<coloured_cells>& class_shape) {
    std::vector<int32_t> identity_classes(static_cast<size_t>(plan.classes));
    for (int32_t k = 0; k < plan.classes; ++k) identity_classes[static_cast<size_t>(k)] = k;
    // Without `mirror` no reflection acts on a filling, and no class is paired.
    const std::vector<int32_t> mirror_classes =
        puzzle.mirror ? pair_mirror_classes(puzzle.grid, class_shape)
                      : std::vector<int32_t>(static_cast<size_t>(plan.classes), -1);
    bool mirror_keeps_counts = puzzle.mirror;
    bool mirror_may_apply = puzzle.mirror;
    for (size_t k = 0; k < static_cast<size_t>(plan.classes); ++k) {
        const int32_t image = mirror_classes[k];
        const int32_t fewest = plan.class_fewest[k];
        if (image < 0 || plan.class_mirror_copies[k] < fewest) {
            mirror_keeps_counts = false;
            // A class every filling places that is never mirrored: no filling is.
            if (fewest > 0) mirror_may_apply = false;
            continue;
        }
        const size_t i = static_cast<size_t>(image);
        if (plan.class_count[i] != plan.class_count[k] || plan.class_fewest[i] != fewest ||
            plan.class_mirror_copies[k] < plan.class_count[k]) {
            mirror_keeps_counts = false;
        }
    }
    const bool reflections = mirror_keeps_counts || mirror_may_apply;
    plan.symmetry_count = 0;
    plan.always_symmetries = 0;
    // The box's colours in the order of `box`.
    std::vector<uint8_t> box_colours;
    if (!puzzle.box_colours.empty()) {
        std::vector<uint8_t> colour_at(static_cast<size_t>(puzzle.size.x * puzzle.size.y * puzzle.size.z), 0);
        for (size_t i = 0; i < puzzle.box_cells.size(); ++i)
            colour_at[static_cast<size_t>(puzzle_cell_index(puzzle.size, puzzle.box_cells[i]))] =
                puzzle.box_colours[i];
        for (const cube_pos& c : box)
            box_colours.push_back(colour_at[static_cast<size_t>(puzzle_cell_index(puzzle.size, c))]);
    }
    for (const grid_symmetry& g :
         coloured_shape_symmetries(puzzle.grid, box, puzzle.optional_cells, box_colours, reflections)) {
        std::vector<int32_t> cells = cell_permutation(plan, box, g.image);
        if (cells.empty()) continue;  // cannot happen: the symmetries map the box onto itself
        plan.symmetry_cell.insert(plan.symmetry_cell.end(), cells.begin(), cells.end());
        const std::vector<int32_t>& classes = g.mirror ? mirror_classes : identity_classes;
        plan.symmetry_class.insert(plan.symmetry_class.end(), classes.begin(), classes.end());
        ++plan.symmetry_count;
        // The rotations come first.
        if (!g.mirror || mirror_keeps_counts) plan.always_symmetries = plan.symmetry_count;
    }
}

// The representatives of the orbits of `members` (placements as (class,
// local number)) under the symmetries `keep`: each orbit's member that
// comes first in order of cells, then class.
std::vector<std::pair<int32_t, int32_t>> representatives(const packing_plan& plan,
                                                         const placement_listing& listing,
                                                         std::vector<std::pair<int32_t, int32_t>> members,
                                                         const std::vector<int32_t>& keep) {
    const auto& listed = listing.listed;
    std::sort(members.begin(), members.end(), [&](const auto& a, const auto& b) {
        const auto& ca = listed[static_cast<size_t>(a.first)][static_cast<size_t>(a.second)].cells;
        const auto& cb = listed[static_cast<size_t>(b.first)][static_cast<size_t>(b.second)].cells;
        return ca != cb ? ca < cb : a.first < b.first;
    });
    std::set<std::pair<int32_t, int32_t>> seen;
    std::vector<std::pair<int32_t, int32_t>> out;
    std::vector<int32_t> image;
    for (const auto& m : members) {
        if (seen.count(m) != 0) continue;
        out.push_back(m);
        for (int32_t g : keep) {
            const int32_t image_class = plan.symmetry_class[static_cast<size_t>(g * plan.classes + m.first)];
            seen.insert({image_class, image_of(plan, listing, g, m.first, m.second, image)});
        }
    }
    return out;
}

// Breaks the symmetry; returns the placements the search tries.
// Preferably one class of one copy placed only at one placement per orbit
// under the symmetries that keep the class: the class whose representatives
// are the smallest share of its placements, measured on the published
// puzzles. Without such a class, the first cell in scan order is covered
// only by one placement per orbit under the symmetries that keep that cell.
// The classes that restrict the same smallest share go to
// `equal_share_classes` (the restricted one among them), and each one's
// representatives to `class_representatives`.
allowed_placements break_symmetry(packing_plan& plan, const placement_listing& listing,
                                  symmetry_candidates& candidates, const preparing_report& report) {
    const auto& listed = listing.listed;
    allowed_placements allowed = all_placements(listing);
    candidates.class_representatives.assign(static_cast<size_t>(plan.classes), {});
    if (plan.check == nullptr || plan.always_symmetries <= 1) return allowed;
    double best_share = 2.0;
    size_t best_placements = 0;
    std::vector<std::pair<int32_t, int32_t>> best;
    for (int32_t k = 0; k < plan.classes; ++k) {
        const auto& list = listed[static_cast<size_t>(k)];
        if (plan.class_count[static_cast<size_t>(k)] != 1 || plan.class_fewest[static_cast<size_t>(k)] != 1 ||
            list.empty())
            continue;
        report.step("orbits of placements", k, plan.classes);
        std::vector<int32_t> keep;
        for (int32_t g = 0; g < plan.always_symmetries; ++g) {
            if (plan.symmetry_class[static_cast<size_t>(g * plan.classes + k)] == k) keep.push_back(g);
        }
        std::vector<std::pair<int32_t, int32_t>> members;
        for (size_t q = 0; q < list.size(); ++q) members.push_back({k, static_cast<int32_t>(q)});
        std::vector<std::pair<int32_t, int32_t>> reps = representatives(plan, listing, members, keep);
        const double share = static_cast<double>(reps.size()) / static_cast<double>(list.size());
        // At an equal share, the class with more placements: restricting
        // a piece that fits in many ways prunes more (the L pentomino in
        // 6x10 takes 9.9 million nodes, the X 20 million).
        const bool equal = std::abs(share - best_share) < 1e-9;
        if (!equal && share < best_share) candidates.equal_share_classes.clear();
        if (equal || share < best_share) candidates.equal_share_classes.push_back(k);
        if ((share < best_share && !equal) || (equal && list.size() > best_placements)) {
            best_share = share;
            best_placements = list.size();
            plan.restricted_class = k;
            best = reps;
        }
        candidates.class_representatives[static_cast<size_t>(k)] = std::move(reps);
    }
    std::vector<int32_t> keep_first;
    for (int32_t g = 0; g < plan.always_symmetries; ++g) {
        if (plan.symmetry_cell[static_cast<size_t>(g * plan.cells)] == 0) keep_first.push_back(g);
    }
    // Cell 0 is covered in every filling only when it must be filled.
    if (plan.must_cells > 0 && keep_first.size() > 1 &&
        1.0 / static_cast<double>(keep_first.size()) < best_share) {
        plan.restricted_class = -1;
        plan.restricted_cell = 0;
        std::vector<std::pair<int32_t, int32_t>> members;
        for (int32_t k = 0; k < plan.classes; ++k) {
            for (const listed_placement& p : listed[static_cast<size_t>(k)]) {
                if (p.cells.front() == 0) members.push_back({k, p.local});
            }
        }
        best = representatives(plan, listing, members, keep_first);
        for (const auto& m : members)
            allowed[static_cast<size_t>(m.first)][static_cast<size_t>(m.second)] = 0;
    } else if (plan.restricted_class >= 0) {
        std::fill(allowed[static_cast<size_t>(plan.restricted_class)].begin(),
                  allowed[static_cast<size_t>(plan.restricted_class)].end(), 0);
    }
    for (const auto& m : best) allowed[static_cast<size_t>(m.first)][static_cast<size_t>(m.second)] = 1;
    return allowed;
}

namespace {

// The symmetry that undoes symmetry g (the box's symmetries are a group),
// as the search's tables give it: its cells' images and its classes' the
// inverse of g's. Every symmetry's inverse is among them: the turns that
// map the box onto itself are all there, and a reflection's classes are
// paired both ways.
int32_t inverse_of(const packing_plan& plan, int32_t g) {
    const size_t cells = static_cast<size_t>(plan.cells);
    const size_t classes = static_cast<size_t>(plan.classes);
    const int32_t* cell_g = plan.symmetry_cell.data() + static_cast<size_t>(g) * cells;
    const int32_t* class_g = plan.symmetry_class.data() + static_cast<size_t>(g) * classes;
    std::vector<int32_t> undone(classes, -1);
    for (size_t k = 0; k < classes; ++k) {
        if (class_g[k] >= 0) undone[static_cast<size_t>(class_g[k])] = static_cast<int32_t>(k);
    }
    for (int32_t h = 0; h < plan.symmetry_count; ++h) {
        const int32_t* cell_h = plan.symmetry_cell.data() + static_cast<size_t>(h) * cells;
        const int32_t* class_h = plan.symmetry_class.data() + static_cast<size_t>(h) * classes;
        bool undoes = std::equal(undone.begin(), undone.end(), class_h);
        for (size_t c = 0; c < cells && undoes; ++c) undoes = cell_h[cell_g[c]] == static_cast<int32_t>(c);
        if (undoes) return h;
    }
    return -1;
}

}  // namespace

// By symmetry g, the placements of a filling that decide whether its
// image is searched: of the class that g maps onto the restricted one,
// or covering the cell that g maps onto the restricted cell; those whose
// image the search tries. They are the images, under the symmetry that
// undoes g, of the placements tried of the restricted class or at the
// restricted cell: a few, where the placements of the probe's class or
// cell are many.
void list_searched_images(packing_plan& plan, const placement_listing& listing,
                          const allowed_placements& allowed) {
    const auto& listed = listing.listed;
    for (int32_t k = 0, offset = 0; k < plan.classes; ++k) {
        plan.class_offset.push_back(offset);
        offset += static_cast<int32_t>(listed[static_cast<size_t>(k)].size());
    }
    if (plan.restricted_class < 0 && plan.restricted_cell < 0) return;
    // The placements tried of the restricted class or at the restricted cell.
    std::vector<std::pair<int32_t, int32_t>> tried;
    for (int32_t k = 0; k < plan.classes; ++k) {
        if (plan.restricted_class >= 0 && k != plan.restricted_class) continue;
        for (const listed_placement& p : listed[static_cast<size_t>(k)]) {
            if (allowed[static_cast<size_t>(k)][static_cast<size_t>(p.local)] == 0) continue;
            if (plan.restricted_cell >= 0 &&
                std::find(p.cells.begin(), p.cells.end(), plan.restricted_cell) == p.cells.end())
                continue;
            tried.push_back({k, p.local});
        }
    }
    std::vector<int32_t> image;
    for (int32_t g = 0; g < plan.symmetry_count; ++g) {
        std::vector<int32_t> searched;
        int32_t probe = 0;
        if (plan.restricted_class >= 0) {
            // A reflection may map no class onto the restricted one: then
            // every filling's image lacks that class, and it acts on none.
            while (probe < plan.classes &&
                   plan.symmetry_class[static_cast<size_t>(g * plan.classes + probe)] !=
                       plan.restricted_class)
                ++probe;
            if (probe == plan.classes) probe = -1;
        } else {
            while (plan.symmetry_cell[static_cast<size_t>(g * plan.cells + probe)] != plan.restricted_cell)
                ++probe;
        }
        plan.probe.push_back(probe);
        const int32_t undo = inverse_of(plan, g);
        PELLATRO_CHECK(undo >= 0);
        for (const auto& [k, local] : tried) {
            const int32_t source_class = plan.symmetry_class[static_cast<size_t>(undo * plan.classes + k)];
            if (source_class < 0) continue;  // no filling's image has it
            searched.push_back(plan.class_offset[static_cast<size_t>(source_class)] +
                               image_of(plan, listing, undo, k, local, image));
        }
        std::sort(searched.begin(), searched.end());
        plan.searched_placements.push_back(std::move(searched));
    }
}

}  // namespace packing_internal
