// What preparing a packing plan shares between its files: the placements
// as first listed, and the symmetry of the box (packing_symmetry.cpp) that
// the plan (packing_prepare.cpp) breaks. Not part of the interface.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "packing/packing_plan.h"
#include "packing/placement_lookup.h"
#include "pieces/coloured_shape.h"

namespace packing_internal {

// A placement as prepare_packing first lists it: its class and its cells in
// the search's numbering, ascending.
struct listed_placement {
    int32_t klass;
    int32_t local;
    std::vector<int32_t> cells;
    std::vector<uint8_t> colours;  // by cell, where the puzzle has colours
};

// Every placement of every class, in the order listed, and the number of
// each among its class's placements by its cells.
struct placement_listing {
    std::vector<std::vector<listed_placement>> listed;
    std::vector<placement_lookup> local_of;
};

// By class and placement: 1 where the search tries the placement.
using allowed_placements = std::vector<std::vector<uint8_t>>;

// Every listed placement allowed.
allowed_placements all_placements(const placement_listing& listing);

// The ways of breaking the symmetry that break_symmetry found equally good:
// the classes of one copy that restrict the same smallest share of their
// placements (the restricted one among them), and by class of one copy the
// representatives of its placements' orbits.
struct symmetry_candidates {
    std::vector<int32_t> equal_share_classes;
    std::vector<std::vector<std::pair<int32_t, int32_t>>> class_representatives;
};

// Tells the caller, if it asked, which step preparing has reached.
struct preparing_report {
    const packing_options& options;
    void step(const char* what, int32_t done, int32_t total) const {
        if (options.on_preparing != nullptr) options.on_preparing(options.context, {what, done, total});
    }
};

// Where each box cell goes under a symmetry of the box, in the search's
// numbering; `image` is the symmetry's image of each cell of `box`.
std::vector<int32_t> cell_permutation(const packing_plan& plan, const std::vector<cube_pos>& box,
                                      const std::vector<cube_pos>& image);

// The symmetries of the box that act on the puzzle's fillings, into the plan.
void find_symmetries(packing_plan& plan, const puzzle_definition& puzzle, const std::vector<cube_pos>& box,
                     const std::vector<coloured_cells>& class_shape);

// The representatives of the orbits of `members` under the symmetries that keep `keep`.
std::vector<std::pair<int32_t, int32_t>> representatives(const packing_plan& plan,
                                                         const placement_listing& listing,
                                                         std::vector<std::pair<int32_t, int32_t>> members,
                                                         const std::vector<int32_t>& keep);

// The placements the search tries once the box's symmetry is broken.
allowed_placements break_symmetry(packing_plan& plan, const placement_listing& listing,
                                  symmetry_candidates& candidates, const preparing_report& report);

// Steps of preparing a plan that a big piece's plans of the cells left
// (packing_big_piece.cpp) take as well: the sifted lists, the live rows,
// and the live depths chosen by estimate (`plain`: the plain search's
// estimated nodes).
void sift_plan(packing_plan& plan);
void list_plan_live_rows(packing_plan& plan);
void choose_plan_live_depth(packing_plan& plan, double plain, const preparing_report& report);

// By symmetry, the placements whose images the search tries.
void list_searched_images(packing_plan& plan, const placement_listing& listing,
                          const allowed_placements& allowed);

}  // namespace packing_internal
