// Works out a puzzle's plan: scan order, classes, placements, symmetries and
// the restriction that breaks them.
#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <unordered_map>

#include "grid/grid_cells.h"
#include "grid/grid_shapes.h"
#include "packing/packing_big_piece.h"
#include "packing/packing_listing.h"
#include "packing/packing_live.h"
#include "packing/packing_plan.h"
#include "packing/packing_spare.h"
#include "pieces/coloured_shape.h"

namespace {

// The first scan order tried: the box's shortest side fastest and its
// longest slowest (ties: x before y before z fastest), so that the first
// empty cell closes short rows and lines quickly. A search estimated large
// tries the other orders too (prepare_packing).
std::array<int32_t, 3> scan_axes(const cube_pos& size) {
    std::array<int32_t, 3> axes{0, 1, 2};
    const std::array<int32_t, 3> extent{size.x, size.y, size.z};
    std::stable_sort(axes.begin(), axes.end(), [&](int32_t a, int32_t b) {
        return extent[static_cast<size_t>(a)] < extent[static_cast<size_t>(b)];
    });
    return axes;  // fastest first
}

int32_t coordinate(const cube_pos& c, int32_t axis) { return axis == 0 ? c.x : axis == 1 ? c.y : c.z; }

mask_window window_for(int32_t span_words) {
    for (mask_window w : {mask_window::w1, mask_window::w2, mask_window::w4, mask_window::w8,
                          mask_window::w16, mask_window::w32}) {
        if (span_words <= static_cast<int32_t>(w)) return w;
    }
    return mask_window::w64;
}

}  // namespace

namespace packing_internal {

// Every listed placement allowed.
allowed_placements all_placements(const placement_listing& listing) {
    allowed_placements allowed(listing.listed.size());
    for (size_t k = 0; k < allowed.size(); ++k) allowed[k].assign(listing.listed[k].size(), 1);
    return allowed;
}

}  // namespace packing_internal

using namespace packing_internal;

void packing_plan_deleter::operator()(packing_plan* plan) const { delete plan; }

namespace {

// Numbers the box's cells in scan order (`axes` fastest first), those that
// must be filled first, and returns them in that order.
std::vector<cube_pos> number_cells(packing_plan& plan, const puzzle_definition& puzzle,
                                   const std::array<int32_t, 3>& axes) {
    const int32_t bounding = puzzle.size.x * puzzle.size.y * puzzle.size.z;
    std::vector<uint8_t> optional(static_cast<size_t>(bounding), 0);
    for (const cube_pos& c : puzzle.optional_cells)
        optional[static_cast<size_t>(puzzle_cell_index(puzzle.size, c))] = 1;
    std::vector<cube_pos> box = puzzle.box_cells;
    std::sort(box.begin(), box.end(), [&](const cube_pos& a, const cube_pos& b) {
        const uint8_t optional_a = optional[static_cast<size_t>(puzzle_cell_index(puzzle.size, a))];
        const uint8_t optional_b = optional[static_cast<size_t>(puzzle_cell_index(puzzle.size, b))];
        if (optional_a != optional_b) return optional_a < optional_b;
        for (int32_t i = 2; i >= 0; --i) {
            const int32_t axis = axes[static_cast<size_t>(i)];
            if (coordinate(a, axis) != coordinate(b, axis)) return coordinate(a, axis) < coordinate(b, axis);
        }
        return false;
    });
    plan.cells = static_cast<int32_t>(box.size());
    plan.must_cells = plan.cells - static_cast<int32_t>(puzzle.optional_cells.size());
    plan.words = (plan.cells + 63) / 64;
    plan.cell_of_puzzle_index.assign(static_cast<size_t>(bounding), -1);
    plan.empty_picture.assign(static_cast<size_t>(bounding), -1);
    for (const cube_pos& c : puzzle.optional_cells)
        plan.empty_picture[static_cast<size_t>(puzzle_cell_index(puzzle.size, c))] = -2;
    plan.has_choice = plan.must_cells < plan.cells;
    plan.max_holes = puzzle.max_holes;
    for (int32_t i = 0; i < plan.cells; ++i) {
        const int32_t index = puzzle_cell_index(puzzle.size, box[static_cast<size_t>(i)]);
        plan.puzzle_index.push_back(index);
        plan.cell_of_puzzle_index[static_cast<size_t>(index)] = i;
    }
    return box;
}

// Groups entries whose shapes are rotations of one another, and whose kind
// numbers are equal, into classes;
// returns each class's canonical shape and, by entry, its class; each
// class's orientations (those of its canonical shape) into class_orientations.
std::vector<coloured_cells> group_classes(packing_plan& plan, const puzzle_definition& puzzle,
                                          std::vector<packing_piece_facts>& facts,
                                          std::vector<int32_t>& class_of_entry,
                                          std::vector<std::vector<coloured_cells>>& class_orientations) {
    std::vector<coloured_cells> class_shape;
    std::vector<int32_t> class_kind;
    facts.assign(puzzle.pieces.size(), packing_piece_facts{0, 0, -1});
    class_of_entry.clear();
    class_orientations.clear();
    for (size_t e = 0; e < puzzle.pieces.size(); ++e) {
        const puzzle_piece& piece = puzzle.pieces[e];
        coloured_forms forms =
            canonical_forms(puzzle.grid, coloured_home(puzzle.grid, piece.cells, piece.colours));
        const coloured_cells& shape = forms.canonical;
        int32_t k = 0;
        while (static_cast<size_t>(k) < class_shape.size() &&
               (class_shape[static_cast<size_t>(k)] != shape ||
                class_kind[static_cast<size_t>(k)] != piece.kind))
            ++k;
        if (static_cast<size_t>(k) == class_shape.size()) {
            class_shape.push_back(shape);
            class_orientations.push_back(std::move(forms.orientations));
            class_kind.push_back(piece.kind);
            plan.class_count.push_back(0);
            plan.class_fewest.push_back(0);
            plan.class_mirror_copies.push_back(0);
            plan.class_entries.emplace_back();
        } else {
            facts[e].same_shape_as = plan.class_entries[static_cast<size_t>(k)].front();
        }
        plan.class_count[static_cast<size_t>(k)] += piece.most_copies();
        plan.class_fewest[static_cast<size_t>(k)] += piece.count;
        plan.class_mirror_copies[static_cast<size_t>(k)] +=
            piece.mirror_copies < 0 ? piece.most_copies()
                                    : std::min(piece.mirror_copies, piece.most_copies());
        plan.class_entries[static_cast<size_t>(k)].push_back(static_cast<int32_t>(e));
        plan.entry_count.push_back(piece.most_copies());
        plan.entry_fewest.push_back(piece.count);
        plan.pieces += piece.most_copies();
        plan.has_choice = plan.has_choice || piece.optional_copies > 0;
        class_of_entry.push_back(k);
    }
    plan.classes = static_cast<int32_t>(class_shape.size());
    return class_shape;
}

// Whether a piece's cell of colour `piece` may lie on a box cell of colour `box`.
bool colour_fits(const puzzle_definition& puzzle, uint8_t piece, uint8_t box) {
    if (puzzle.colours == 0 || piece == 0 || box == 0) return true;
    return std::find(puzzle.colour_pairs.begin(), puzzle.colour_pairs.end(),
                     std::pair<int32_t, int32_t>{piece, box}) != puzzle.colour_pairs.end();
}

// Lists every placement of every class: each distinct orientation at every
// translation that keeps it inside the box, each cell on a box cell its
// colour may lie on. Fills in the entries' counts of
// orientations and placements.
placement_listing list_placements(const packing_plan& plan, const puzzle_definition& puzzle,
                                  const std::vector<std::vector<coloured_cells>>& class_orientations,
                                  const std::vector<int32_t>& class_of_entry,
                                  std::vector<packing_piece_facts>& facts, const preparing_report& report) {
    // By puzzle_cell_index: the box's colour there.
    std::vector<uint8_t> box_colour(static_cast<size_t>(puzzle.size.x * puzzle.size.y * puzzle.size.z), 0);
    for (size_t i = 0; i < puzzle.box_colours.size(); ++i)
        box_colour[static_cast<size_t>(puzzle_cell_index(puzzle.size, puzzle.box_cells[i]))] =
            puzzle.box_colours[i];
    // Placements keep their colours where some piece has coloured cells: a
    // class may then cover one set of cells in several colourings.
    const bool coloured_pieces =
        std::any_of(puzzle.pieces.begin(), puzzle.pieces.end(),
                    [](const puzzle_piece& piece) { return !piece.colours.empty(); });
    placement_listing listing;
    listing.listed.resize(static_cast<size_t>(plan.classes));
    listing.local_of.resize(static_cast<size_t>(plan.classes));
    std::vector<int32_t> orientation_count(static_cast<size_t>(plan.classes));
    // By cell of a placement: its cell and the piece's colour there; by cell
    // of an orientation, its index.
    std::vector<std::pair<int32_t, uint8_t>> covered;
    std::vector<int32_t> offsets;
    for (int32_t k = 0; k < plan.classes; ++k) {
        report.step("listing the placements", k, plan.classes);
        const std::vector<coloured_cells>& orientations = class_orientations[static_cast<size_t>(k)];
        orientation_count[static_cast<size_t>(k)] = static_cast<int32_t>(orientations.size());
        for (const coloured_cells& o : orientations) {
            // Every translation of the grid that keeps the orientation inside
            // the bounding cuboid (on cubes, its least corner from 0 on).
            cube_pos least{INT32_MAX, INT32_MAX, INT32_MAX};
            cube_pos extent{0, 0, 0};
            for (const cube_pos& c : o.cells) {
                least = {std::min(least.x, c.x), std::min(least.y, c.y), std::min(least.z, c.z)};
                extent = {std::max(extent.x, c.x), std::max(extent.y, c.y), std::max(extent.z, c.z)};
            }
            // A cell's index is linear in its position: a translation adds
            // its own index to each cell's.
            offsets.clear();
            for (const cube_pos& c : o.cells) offsets.push_back(puzzle_cell_index(puzzle.size, c));
            // A few cells spread over the orientation are looked at first:
            // in a shaped box most translations leave one of them off it.
            const size_t n = o.cells.size();
            const std::array<size_t, 4> spread{n - 1, n / 2, n / 4, n - 1 - n / 4};
            for (int32_t dz = -least.z; dz + extent.z < puzzle.size.z; ++dz) {
                for (int32_t dy = -least.y; dy + extent.y < puzzle.size.y; ++dy) {
                    for (int32_t dx = -least.x; dx + extent.x < puzzle.size.x; ++dx) {
                        if (!grid_keeps(puzzle.grid, {dx, dy, dz})) continue;
                        const int32_t shift = puzzle_cell_index(puzzle.size, {dx, dy, dz});
                        if (std::any_of(spread.begin(), spread.end(), [&](size_t i) {
                                return plan.cell_of_puzzle_index[static_cast<size_t>(shift + offsets[i])] < 0;
                            }))
                            continue;
                        covered.clear();
                        for (size_t i = 0; i < n; ++i) {
                            const int32_t index = shift + offsets[i];
                            const int32_t cell = plan.cell_of_puzzle_index[static_cast<size_t>(index)];
                            if (cell < 0 ||
                                !colour_fits(puzzle, o.colours[i], box_colour[static_cast<size_t>(index)]))
                                break;
                            covered.push_back({cell, o.colours[i]});
                        }
                        if (covered.size() != n) continue;
                        if (!std::is_sorted(covered.begin(), covered.end()))
                            std::sort(covered.begin(), covered.end());
                        std::vector<int32_t> cells;
                        std::vector<uint8_t> colours;
                        cells.reserve(covered.size());
                        if (coloured_pieces) colours.reserve(covered.size());
                        for (const auto& [cell, colour] : covered) {
                            cells.push_back(cell);
                            if (coloured_pieces) colours.push_back(colour);
                        }
                        auto& list = listing.listed[static_cast<size_t>(k)];
                        const int32_t local = static_cast<int32_t>(list.size());
                        list.push_back({k, local, std::move(cells), std::move(colours)});
                        add_placement(listing.local_of[static_cast<size_t>(k)], list, local);
                    }
                }
            }
        }
    }
    for (size_t e = 0; e < puzzle.pieces.size(); ++e) {
        const size_t k = static_cast<size_t>(class_of_entry[e]);
        facts[e].orientations = orientation_count[k];
        facts[e].placements = static_cast<int32_t>(listing.listed[k].size());
    }
    return listing;
}

// Indexes the placements the search tries by first cell and class, each as
// a mask of `window` words from its first cell's word.
void index_placements(packing_plan& plan, const placement_listing& listing,
                      const allowed_placements& allowed) {
    // An index made before, for the estimates, goes first, memory and all.
    plan.first = {};
    plan.masks = {};
    plan.placement_class = {};
    plan.placement_local = {};
    plan.cell_list_start = {};
    plan.cell_list = {};
    plan.cell_colour_list = {};
    std::vector<const listed_placement*> tried;
    int32_t span_words = 1;
    for (int32_t k = 0; k < plan.classes; ++k) {
        for (const listed_placement& p : listing.listed[static_cast<size_t>(k)]) {
            if (allowed[static_cast<size_t>(k)][static_cast<size_t>(p.local)] == 0) continue;
            tried.push_back(&p);
            span_words = std::max(span_words, p.cells.back() / 64 - p.cells.front() / 64 + 1);
        }
    }
    std::stable_sort(tried.begin(), tried.end(), [](const listed_placement* a, const listed_placement* b) {
        if (a->cells.front() != b->cells.front()) return a->cells.front() < b->cells.front();
        return a->klass < b->klass;
    });
    plan.window = window_for(span_words);
    const size_t width = static_cast<size_t>(plan.window);
    plan.first.assign(static_cast<size_t>(plan.cells * plan.classes + 1), 0);
    plan.masks.assign(tried.size() * width, 0);
    for (size_t i = 0; i < tried.size(); ++i) {
        const listed_placement& p = *tried[i];
        ++plan.first[static_cast<size_t>(p.cells.front() * plan.classes + p.klass + 1)];
        plan.placement_class.push_back(p.klass);
        plan.placement_local.push_back(p.local);
        plan.cell_list_start.push_back(static_cast<int32_t>(plan.cell_list.size()));
        const int32_t base = p.cells.front() / 64;
        plan.cell_colour_list.insert(plan.cell_colour_list.end(), p.colours.begin(), p.colours.end());
        for (int32_t c : p.cells) {
            plan.cell_list.push_back(c);
            plan.masks[i * width + static_cast<size_t>(c / 64 - base)] |= uint64_t{1} << (c % 64);
        }
    }
    plan.cell_list_start.push_back(static_cast<int32_t>(plan.cell_list.size()));
    for (size_t i = 1; i < plan.first.size(); ++i) plan.first[i] += plan.first[i - 1];
}

// Sifts the indexed placements by the cells after the first that
// placements cover most, as many as the entries allow.
void sift_placements(packing_plan& plan) {
    const size_t placements = plan.placement_class.size();
    std::array<int64_t, PATTERN_REACH + 1> covered{};
    for (size_t p = 0; p < placements; ++p) {
        const int32_t anchor = plan.cell_list[static_cast<size_t>(plan.cell_list_start[p])];
        for (int32_t i = plan.cell_list_start[p]; i < plan.cell_list_start[p + 1]; ++i) {
            const int32_t offset = plan.cell_list[static_cast<size_t>(i)] - anchor;
            if (offset >= 1 && offset <= PATTERN_REACH) ++covered[static_cast<size_t>(offset)];
        }
    }
    std::vector<int32_t> offsets;
    for (int32_t o = 1; o <= PATTERN_REACH; ++o) {
        if (covered[static_cast<size_t>(o)] > 0) offsets.push_back(o);
    }
    std::stable_sort(offsets.begin(), offsets.end(), [&](int32_t a, int32_t b) {
        return covered[static_cast<size_t>(a)] > covered[static_cast<size_t>(b)];
    });
    // With few placements at each cell, testing them all is faster than
    // sifting them first (measured: the 5x5x5 puzzles slow down by 12-20%,
    // the flat pentominoes speed up by 25%).
    const bool sift = static_cast<int64_t>(placements) >= SIFT_PLACEMENTS_PER_CELL * plan.cells;
    offsets.resize(sift ? std::min<size_t>(offsets.size(), MAX_PATTERN_BITS) : 0);
    for (size_t j = 0; j < offsets.size(); ++j) plan.pattern_offset[j] = offsets[j];
    std::vector<uint32_t> near(placements, 0);  // bit j: the placement covers its first cell + offsets[j]
    for (size_t p = 0; p < placements; ++p) {
        const int32_t anchor = plan.cell_list[static_cast<size_t>(plan.cell_list_start[p])];
        for (int32_t i = plan.cell_list_start[p]; i < plan.cell_list_start[p + 1]; ++i) {
            const int32_t offset = plan.cell_list[static_cast<size_t>(i)] - anchor;
            for (size_t j = 0; j < offsets.size(); ++j) {
                if (offsets[j] == offset) near[p] |= uint32_t{1} << j;
            }
        }
    }
    for (int32_t bits = static_cast<int32_t>(offsets.size()); bits >= 0; --bits) {
        const uint32_t keep = (uint32_t{1} << bits) - 1;
        int64_t entries = 0;
        for (size_t p = 0; p < placements; ++p) {
            entries += int64_t{1} << (bits - std::popcount(near[p] & keep));
        }
        if (entries > MAX_PATTERN_ENTRIES && bits > 0) continue;
        plan.pattern_bits = bits;
        const int32_t patterns = 1 << bits;
        plan.pattern_start.assign(static_cast<size_t>(plan.cells) * static_cast<size_t>(patterns) + 1, 0);
        plan.pattern_placement.reserve(static_cast<size_t>(entries));
        plan.pattern_class.reserve(static_cast<size_t>(entries));
        for (int32_t c = 0; c < plan.cells; ++c) {
            for (int32_t v = 0; v < patterns; ++v) {
                for (int32_t p = plan.first[static_cast<size_t>(c * plan.classes)];
                     p < plan.first[static_cast<size_t>((c + 1) * plan.classes)]; ++p) {
                    if ((near[static_cast<size_t>(p)] & keep & static_cast<uint32_t>(v)) != 0) continue;
                    plan.pattern_placement.push_back(p);
                    plan.pattern_class.push_back(plan.placement_class[static_cast<size_t>(p)]);
                }
                plan.pattern_start[static_cast<size_t>(c * patterns + v + 1)] =
                    static_cast<int32_t>(plan.pattern_placement.size());
            }
        }
        break;
    }
}

// A scan order's plan before its placements are indexed for the search:
// the cells, classes and symmetries in the plan, every placement listed,
// and the symmetry broken (the placements the search tries, and the other
// classes that would break it as well).
struct plan_draft {
    packing_plan_ptr plan;
    placement_listing listing;
    allowed_placements allowed;
    symmetry_candidates candidates;
};

plan_draft draft_in_order(const puzzle_definition& puzzle, std::vector<packing_piece_facts>& facts,
                          const packing_options& options, const std::array<int32_t, 3>& axes,
                          const preparing_report& report) {
    plan_draft draft;
    draft.plan.reset(new packing_plan);
    packing_plan& plan = *draft.plan;
    plan.check = options.check;
    plan.size = puzzle.size;
    report.step("numbering the cells", 0, 1);
    const std::vector<cube_pos> box = number_cells(plan, puzzle, axes);
    std::vector<int32_t> class_of_entry;
    std::vector<std::vector<coloured_cells>> class_orientations;
    const std::vector<coloured_cells> class_shape =
        group_classes(plan, puzzle, facts, class_of_entry, class_orientations);
    draft.listing = list_placements(plan, puzzle, class_orientations, class_of_entry, facts, report);
    report.step("the box's symmetries", 0, 1);
    find_symmetries(plan, puzzle, box, class_shape);
    draft.allowed = break_symmetry(plan, draft.listing, draft.candidates, report);
    return draft;
}

// The plan for the search from a draft, with `allowed` the placements tried.
// `indexed`: the draft's plan is indexed with `allowed` already.
packing_plan_ptr finish_plan(plan_draft draft, const allowed_placements& allowed,
                             const preparing_report& report, bool indexed = false, bool sifted = true) {
    packing_plan& plan = *draft.plan;
    report.step("the searched images", 0, 1);
    list_searched_images(plan, draft.listing, allowed);
    report.step("indexing the placements", 0, 1);
    if (!indexed) index_placements(plan, draft.listing, allowed);
    draft.listing = {};
    if (!sifted) return std::move(draft.plan);
    report.step("sifting the placements", 0, 1);
    sift_placements(plan);
    return std::move(draft.plan);
}

// By placement of the plan's index: 1 where `allowed` leaves it out.
std::vector<uint8_t> left_out(const packing_plan& plan, const allowed_placements& allowed) {
    std::vector<uint8_t> out(plan.placement_class.size());
    for (size_t p = 0; p < out.size(); ++p) {
        out[p] = allowed[static_cast<size_t>(plan.placement_class[p])]
                        [static_cast<size_t>(plan.placement_local[p])] == 0;
    }
    return out;
}

// The best scan order and restricted class by estimate. Each order's
// placements are indexed once, all of them, and each way of breaking the
// symmetry is estimated on that index with the placements it leaves out
// skipped: the same estimate as on its own plan, which is built only for
// the way chosen.
packing_plan_ptr prepare_order(const puzzle_definition& puzzle, std::vector<packing_piece_facts>& facts,
                               const packing_options& options, const preparing_report& report,
                               double& estimate, int32_t& big) {
    estimate = 0.0;
    big = -1;
    const std::array<int32_t, 3> first_choice = scan_axes(puzzle.size);
    plan_draft best = draft_in_order(puzzle, facts, options, first_choice, report);
    report.step("estimating the search", 0, 1);
    // Indexed first with the placements the search tries: a small search is
    // planned on that index alone.
    index_placements(*best.plan, best.listing, best.allowed);
    // Fewer probes where each probe tests many placements.
    int64_t tried = 0;
    for (const std::vector<uint8_t>& by_class : best.allowed)
        tried += std::count(by_class.begin(), by_class.end(), 1);
    const int64_t per_probe = std::max<int64_t>(1, tried);
    const int32_t probes =
        static_cast<int32_t>(std::clamp<int64_t>(ESTIMATE_TESTS / per_probe, 64, SIZE_PROBES));
    // A few paths first: a search they put far below SMALL_SEARCH is
    // planned on them alone, so that a puzzle of milliseconds is not
    // planned for longer than it is searched.
    double best_size = estimate_search_size(*best.plan, std::min(probes, FIRST_PROBES));
    // A piece that covers half the box or more is branched on first, each of
    // its placements with a plan of its own for the cells it leaves, in this
    // scan order: the plain search's estimates of the whole box would choose
    // for a search that is not made.
    const int32_t big_class = best_size >= SMALL_SEARCH * FIRST_MARGIN ? find_big_class(*best.plan) : -1;
    if (big_class >= 0) {
        big = big_class;
        estimate = best_size;
        allowed_placements allowed = best.allowed;
        // Where the big piece restricts as small a share of its placements
        // as the class chosen, the symmetry is broken on it: the same
        // fillings are found, with fewer plans of the cells left to make.
        const std::vector<int32_t>& equal = best.candidates.equal_share_classes;
        if (best.plan->restricted_class >= 0 && best.plan->restricted_class != big_class &&
            std::find(equal.begin(), equal.end(), big_class) != equal.end()) {
            allowed = all_placements(best.listing);
            std::fill(allowed[static_cast<size_t>(big_class)].begin(),
                      allowed[static_cast<size_t>(big_class)].end(), 0);
            for (const auto& m : best.candidates.class_representatives[static_cast<size_t>(big_class)])
                allowed[static_cast<size_t>(m.first)][static_cast<size_t>(m.second)] = 1;
            best.plan->restricted_class = big_class;
            index_placements(*best.plan, best.listing, allowed);
        }
        // The whole box is never searched from its first empty cell: only
        // the plans of the cells left are sifted.
        return finish_plan(std::move(best), allowed, report, true, false);
    }
    if (best_size >= SMALL_SEARCH * FIRST_MARGIN && probes > FIRST_PROBES)
        best_size = estimate_search_size(*best.plan, probes);
    estimate = best_size;
    // A shaped box keeps its first scan order.
    if (best_size < SMALL_SEARCH || puzzle.box_is_shape) {
        const allowed_placements allowed = best.allowed;
        return finish_plan(std::move(best), allowed, report, true);
    }
    // The other ways are estimated on an index of all placements, each with
    // the placements it leaves out skipped (the same estimate as on its own
    // index).
    index_placements(*best.plan, best.listing, all_placements(best.listing));
    // A large search: the other scan orders of the box's sides, the one
    // whose search is estimated smallest.
    std::array<int32_t, 3> axes{0, 1, 2};
    const std::array<int32_t, 3> extent{puzzle.size.x, puzzle.size.y, puzzle.size.z};
    std::vector<std::array<int32_t, 3>> orders{first_choice};
    do {
        // Orders that differ only in sides of one length are the same search.
        std::array<int32_t, 3> lengths{};
        for (size_t i = 0; i < 3; ++i) lengths[i] = extent[static_cast<size_t>(axes[i])];
        bool seen = false;
        for (const auto& t : orders) {
            std::array<int32_t, 3> other{};
            for (size_t i = 0; i < 3; ++i) other[i] = extent[static_cast<size_t>(t[i])];
            seen = seen || other == lengths;
        }
        if (seen) continue;
        orders.push_back(axes);
        std::vector<packing_piece_facts> other_facts;
        plan_draft other = draft_in_order(puzzle, other_facts, options, axes, report);
        report.step("estimating the search", 0, 1);
        index_placements(*other.plan, other.listing, all_placements(other.listing));
        const double size =
            estimate_search_size(*other.plan, probes, left_out(*other.plan, other.allowed).data());
        if (size < best_size * BETTER_BY) {
            best_size = size;
            estimate = size;
            best = std::move(other);
        }
    } while (std::next_permutation(axes.begin(), axes.end()));
    // Then the other classes that restrict an equal share of their
    // placements, in that order: each in place of the restricted class.
    const int32_t chosen = best.plan->restricted_class;
    allowed_placements allowed = best.allowed;
    if (chosen >= 0) {
        const std::vector<int32_t>& candidates = best.candidates.equal_share_classes;
        allowed_placements unrestricted = all_placements(best.listing);
        for (size_t i = 0; i < candidates.size(); ++i) {
            const int32_t k = candidates[i];
            if (k == chosen) continue;
            report.step("estimating the symmetry breaking", static_cast<int32_t>(i),
                        static_cast<int32_t>(candidates.size()));
            allowed_placements trial = unrestricted;
            std::fill(trial[static_cast<size_t>(k)].begin(), trial[static_cast<size_t>(k)].end(), 0);
            for (const auto& m : best.candidates.class_representatives[static_cast<size_t>(k)])
                trial[static_cast<size_t>(m.first)][static_cast<size_t>(m.second)] = 1;
            const double size = estimate_search_size(*best.plan, probes, left_out(*best.plan, trial).data());
            if (size < best_size * BETTER_BY) {
                best_size = size;
                estimate = size;
                best.plan->restricted_class = k;
                allowed = std::move(trial);
            }
        }
    }
    return finish_plan(std::move(best), allowed, report);
}

// The placements covering each cell, for the fewest-placements choice.
void list_covers(packing_plan& plan) {
    plan.cover_start.assign(static_cast<size_t>(plan.cells + 1), 0);
    for (int32_t c : plan.cell_list) ++plan.cover_start[static_cast<size_t>(c) + 1];
    for (size_t i = 1; i < plan.cover_start.size(); ++i) plan.cover_start[i] += plan.cover_start[i - 1];
    plan.cover_list.assign(plan.cell_list.size(), 0);
    {
        std::vector<int32_t> filled(plan.cover_start.begin(), plan.cover_start.end() - 1);
        for (size_t i = 0; i < plan.placement_class.size(); ++i) {
            for (int32_t at = plan.cell_list_start[i]; at < plan.cell_list_start[i + 1]; ++at) {
                const size_t c = static_cast<size_t>(plan.cell_list[static_cast<size_t>(at)]);
                plan.cover_list[static_cast<size_t>(filled[c]++)] = static_cast<int32_t>(i);
            }
        }
    }
    const size_t placements = plan.placement_class.size();
    if (placements > static_cast<size_t>(COVER_BITS_PLACEMENTS)) return;
    plan.cover_words = static_cast<int32_t>((placements + 63) / 64);
    const size_t words = static_cast<size_t>(plan.cover_words);
    plan.cover_bits.assign(static_cast<size_t>(plan.cells) * words, 0);
    plan.cover_word_start.assign(static_cast<size_t>(plan.cells), 0);
    plan.cover_word_count.assign(static_cast<size_t>(plan.cells), 0);
    plan.class_cover_bits.assign(static_cast<size_t>(plan.classes) * words, 0);
    for (size_t p = 0; p < placements; ++p) {
        plan.class_cover_bits[static_cast<size_t>(plan.placement_class[p]) * words + p / 64] |= uint64_t{1}
                                                                                                << (p % 64);
    }
    for (size_t c = 0; c < static_cast<size_t>(plan.cells); ++c) {
        const int32_t from = plan.cover_start[c];
        const int32_t to = plan.cover_start[c + 1];
        for (int32_t i = from; i < to; ++i) {
            const size_t p = static_cast<size_t>(plan.cover_list[static_cast<size_t>(i)]);
            plan.cover_bits[c * words + p / 64] |= uint64_t{1} << (p % 64);
        }
        // The list is in the order of the placements' numbers.
        if (from == to) continue;
        const int32_t first_word = plan.cover_list[static_cast<size_t>(from)] / 64;
        plan.cover_word_start[c] = first_word;
        plan.cover_word_count[c] = plan.cover_list[static_cast<size_t>(to - 1)] / 64 - first_word + 1;
    }
}

// The bitsets and counts of the live placements (packing/packing_live.h).
void list_live_rows(packing_plan& plan) {
    const size_t placements = plan.placement_class.size();
    plan.live_words = static_cast<int32_t>((placements + 63) / 64);
    const size_t words = static_cast<size_t>(plan.live_words);
    plan.cell_placements.assign(static_cast<size_t>(plan.cells) * words, 0);
    plan.class_placements.assign(static_cast<size_t>(plan.classes) * words, 0);
    plan.live_counts.assign(static_cast<size_t>(plan.cells + plan.classes + 2), 0);
    for (size_t p = 0; p < placements; ++p) {
        const uint64_t bit = uint64_t{1} << (p % 64);
        const int32_t k = plan.placement_class[p];
        plan.class_placements[static_cast<size_t>(k) * words + p / 64] |= bit;
        ++plan.live_counts[static_cast<size_t>(plan.cells + k)];
        for (int32_t i = plan.cell_list_start[p]; i < plan.cell_list_start[p + 1]; ++i) {
            const int32_t c = plan.cell_list[static_cast<size_t>(i)];
            plan.cell_placements[static_cast<size_t>(c) * words + p / 64] |= bit;
            ++plan.live_counts[static_cast<size_t>(c)];
        }
    }
    plan.live_counts[static_cast<size_t>(plan.cells + plan.classes)] = plan.must_cells;
    plan.class_cells.assign(static_cast<size_t>(plan.classes), 0);
    for (size_t p = 0; p < placements; ++p)
        plan.class_cells[static_cast<size_t>(plan.placement_class[p])] =
            plan.cell_list_start[p + 1] - plan.cell_list_start[p];
    // The cells next to each placement, from the cells' places in the box.
    const size_t cell_words = static_cast<size_t>((plan.cells + 63) / 64);
    plan.live_neighbours.assign(placements * cell_words, 0);
    for (size_t p = 0; p < placements; ++p) {
        uint64_t* next_to = plan.live_neighbours.data() + p * cell_words;
        for (int32_t i = plan.cell_list_start[p]; i < plan.cell_list_start[p + 1]; ++i) {
            const int32_t index =
                plan.puzzle_index[static_cast<size_t>(plan.cell_list[static_cast<size_t>(i)])];
            const cube_pos at{index % plan.size.x, index / plan.size.x % plan.size.y,
                              index / plan.size.x / plan.size.y};
            for (const cube_pos& step : {cube_pos{1, 0, 0}, cube_pos{-1, 0, 0}, cube_pos{0, 1, 0},
                                         cube_pos{0, -1, 0}, cube_pos{0, 0, 1}, cube_pos{0, 0, -1}}) {
                const cube_pos n{at.x + step.x, at.y + step.y, at.z + step.z};
                if (n.x < 0 || n.y < 0 || n.z < 0 || n.x >= plan.size.x || n.y >= plan.size.y ||
                    n.z >= plan.size.z)
                    continue;
                const int32_t c =
                    plan.cell_of_puzzle_index[static_cast<size_t>(puzzle_cell_index(plan.size, n))];
                if (c >= 0 && c < plan.cells) next_to[static_cast<size_t>(c) / 64] |= uint64_t{1} << (c % 64);
            }
        }
        for (int32_t i = plan.cell_list_start[p]; i < plan.cell_list_start[p + 1]; ++i) {
            const int32_t c = plan.cell_list[static_cast<size_t>(i)];
            next_to[static_cast<size_t>(c) / 64] &= ~(uint64_t{1} << (c % 64));
        }
    }
    plan.live_class_vectors = (plan.classes + 7) / 8;
    plan.live_span_first.assign(words, 0);
    plan.live_span_vectors.assign(words, 0);
    plan.live_span_offset.assign(words, 0);
    plan.live_span_mask.clear();
    for (size_t w = 0; w < words; ++w) {
        int32_t first = plan.cells;
        int32_t last = -1;
        for (int32_t c = 0; c < plan.cells; ++c) {
            if (plan.cell_placements[static_cast<size_t>(c) * words + w] == 0) continue;
            first = std::min(first, c);
            last = c;
        }
        first = last < 0 ? 0 : first / 8 * 8;
        const int32_t vectors = last < 0 ? 0 : (last - first) / 8 + 1;
        plan.live_span_first[w] = first;
        plan.live_span_vectors[w] = vectors;
        plan.live_span_offset[w] = static_cast<int32_t>(plan.live_span_mask.size());
        for (int32_t c = first; c < first + 8 * vectors; ++c)
            plan.live_span_mask.push_back(
                c < plan.cells ? plan.cell_placements[static_cast<size_t>(c) * words + w] : 0);
        for (int32_t k = 0; k < 8 * plan.live_class_vectors; ++k)
            plan.live_span_mask.push_back(
                k < plan.classes ? plan.class_placements[static_cast<size_t>(k) * words + w] : 0);
    }
    const size_t mask_words = (words + 63) / 64;
    plan.live_cell_words.assign(static_cast<size_t>(plan.cells) * mask_words, 0);
    for (size_t c = 0; c < static_cast<size_t>(plan.cells); ++c) {
        const uint64_t* row = plan.cell_placements.data() + c * words;
        for (size_t w = 0; w < words; ++w) {
            if (row[w] != 0) plan.live_cell_words[c * mask_words + w / 64] |= uint64_t{1} << (w % 64);
        }
    }
    // Placements of a few cells are padded to the largest (with the spare
    // count's index), so that a dead placement's cells are a loop of fixed
    // length; a puzzle with a large piece (a box given as a piece) reads
    // each placement's own cells from cell_list instead.
    int32_t largest = 0;
    for (size_t p = 0; p < placements; ++p)
        largest = std::max(largest, plan.cell_list_start[p + 1] - plan.cell_list_start[p]);
    plan.live_piece_cells = largest <= LIVE_PADDED_CELLS ? largest : 0;
    const size_t stride = static_cast<size_t>(plan.live_piece_cells);
    plan.live_cells.assign(placements * stride, static_cast<int16_t>(plan.cells + plan.classes + 1));
    plan.live_conflicts.assign(placements * words, 0);
    for (size_t p = 0; p < placements; ++p) {
        uint64_t* row = plan.live_conflicts.data() + p * words;
        for (int32_t i = plan.cell_list_start[p]; i < plan.cell_list_start[p + 1]; ++i) {
            const size_t c = static_cast<size_t>(plan.cell_list[static_cast<size_t>(i)]);
            if (stride > 0)
                plan.live_cells[p * stride + static_cast<size_t>(i - plan.cell_list_start[p])] =
                    static_cast<int16_t>(c);
            for (size_t w = 0; w < words; ++w) row[w] |= plan.cell_placements[c * words + w];
        }
    }
}

// The depths that branch on the most constrained column: those of the
// least estimated work, when it is enough less than the plain search's
// (`plain`, its estimated nodes); none otherwise.
int32_t next_live_depth(int32_t depth) { return depth < LIVE_EVERY_DEPTH ? depth + 1 : depth + depth / 4; }

void choose_live_depth(packing_plan& plan, double plain, const preparing_report& report) {
    list_live_rows(plan);
    // Fewer probes where each takes much work: a path places up to `pieces`
    // pieces, each a pass over the live set and the placements that die.
    const int64_t per_probe = static_cast<int64_t>(plan.pieces) * (plan.live_words + 64);
    int32_t probes = static_cast<int32_t>(
        std::clamp<int64_t>(ESTIMATE_TESTS / std::max<int64_t>(1, per_probe), 64, LIVE_PROBES));
    // Planning in proportion: a first look on a few paths with every depth
    // live; where the search is small, the depths get fewer paths, all of
    // them together costing about LIVE_PLAN_SHARE of the search (a path
    // makes up to `pieces` live updates).
    int32_t depths = 0;
    for (int32_t depth = 1; depth <= plan.pieces;
         depth = depth == plan.pieces ? depth + 1 : std::min(plan.pieces, next_live_depth(depth)))
        ++depths;
    const live_estimate all_live = estimate_live_search(plan, plan.pieces, LIVE_FIRST_PROBES,
                                                        static_cast<uint64_t>(2 * plan.pieces + 2));
    const double affordable = LIVE_PLAN_SHARE * std::min(all_live.cost, plain) /
                              (static_cast<double>(plan.pieces) * LIVE_NODE_COST) /
                              static_cast<double>(depths + LIVE_RECHECKED * LIVE_RECHECK);
    probes = static_cast<int32_t>(std::clamp<double>(affordable, LIVE_FEWEST_PROBES, probes));
    // Each depth is estimated on paths of its own, and judged by its cost
    // and one standard error more, so that a depth whose few paths happened
    // to be cheap is not taken on luck alone. The best few are estimated
    // again on LIVE_RECHECK times as many paths, each pass's paths its own.
    struct candidate {
        int32_t depth;
        double sum;      // of the paths' costs
        double squares;  // of the paths' costs squared
        double paths;
        double score() const {
            const double mean = sum / paths;
            const double variance = std::max(0.0, squares / paths - mean * mean);
            return mean + std::sqrt(variance / paths);
        }
    };
    auto add = [](candidate& c, const live_estimate& e, int32_t n) {
        const double paths = static_cast<double>(n);
        c.sum += e.cost * paths;
        // The paths' squares back from the mean and the standard error.
        c.squares += (e.cost_error * e.cost_error * paths + e.cost * e.cost) * paths;
        c.paths += paths;
    };
    std::vector<candidate> candidates;
    // Every depth up to LIVE_EVERY_DEPTH, then depths a quarter apart, and
    // the last.
    for (int32_t depth = 1; depth <= plan.pieces;
         depth = depth == plan.pieces ? depth + 1 : std::min(plan.pieces, next_live_depth(depth))) {
        report.step("estimating the branching", depth - 1, plan.pieces);
        candidate c{depth, 0.0, 0.0, 0.0};
        const live_estimate first = estimate_live_search(plan, depth, probes, static_cast<uint64_t>(depth));
        add(c, first, probes);
        candidates.push_back(c);
    }
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const candidate& a, const candidate& b) { return a.score() < b.score(); });
    const size_t rechecked = std::min(candidates.size(), static_cast<size_t>(LIVE_RECHECKED));
    for (size_t i = 0; i < rechecked; ++i) {
        report.step("estimating the branching again", static_cast<int32_t>(i),
                    static_cast<int32_t>(rechecked));
        candidate& c = candidates[i];
        const int32_t more = probes * LIVE_RECHECK;
        add(c, estimate_live_search(plan, c.depth, more, static_cast<uint64_t>(c.depth + plan.pieces + 1)),
            more);
    }
    double best_cost = plain * LIVE_BETTER_BY;
    int32_t best_depth = 0;
    for (size_t i = 0; i < rechecked; ++i) {
        const candidate& c = candidates[i];
        if (c.score() < best_cost || (c.score() == best_cost && c.depth < best_depth)) {
            best_cost = c.score();
            best_depth = c.depth;
        }
    }
    plan.live_depth = best_depth;
    if (best_depth == 0) {
        plan.live_words = 0;
        plan.cell_placements = {};
        plan.class_placements = {};
        plan.live_counts = {};
        plan.live_conflicts = {};
        plan.live_cells = {};
        plan.live_cell_words = {};
        plan.live_neighbours = {};
        plan.live_span_first = {};
        plan.live_span_vectors = {};
        plan.live_span_offset = {};
        plan.live_span_mask = {};
    }
}

}  // namespace

namespace packing_internal {

void sift_plan(packing_plan& plan) { sift_placements(plan); }
void list_plan_live_rows(packing_plan& plan) { list_live_rows(plan); }
void choose_plan_live_depth(packing_plan& plan, double plain, const preparing_report& report) {
    choose_live_depth(plan, plain, report);
}

}  // namespace packing_internal

packing_plan_ptr prepare_packing(const puzzle_definition& puzzle, std::vector<packing_piece_facts>& facts,
                                 const packing_options& options) {
    const preparing_report report{options};
    double estimate = 0.0;
    int32_t big = -1;
    packing_plan_ptr plan = prepare_order(puzzle, facts, options, report, estimate, big);
    plan->estimated_nodes = estimate;
    if (plan->has_choice) list_spare_rows(*plan);
    if (big >= 0) {
        plan_big_piece(*plan, big, options, report);
        return plan;
    }
    // Where few placements cover a cell, choosing the cell near the root
    // pays; where many do, the count costs more than the nodes it saves.
    // A box of one occupancy word is searched too quickly for it to pay.
    const double covers_per_cell =
        static_cast<double>(plan->cell_list.size()) / static_cast<double>(std::max(1, plan->cells));
    if (covers_per_cell < FEW_COVERS_PER_CELL && plan->cells > 64) {
        plan->choice_depth = CHOICE_DEPTH;
        list_covers(*plan);
    }
    const bool live_fits =
        static_cast<int64_t>(plan->placement_class.size()) <= LIVE_PLACEMENTS && plan->cells <= LIVE_CELLS;
    if (live_fits && options.branching == packing_branching::most_constrained) {
        plan->choice_depth = 0;
        list_live_rows(*plan);
        plan->live_depth = plan->pieces;
    } else if (live_fits && estimate >= SMALL_SEARCH) {
        // The search that chooses the cell near the root is measured at
        // CHOICE_SHARE of the plain one's time: the live depths must beat that.
        choose_live_depth(*plan, estimate * (plan->choice_depth > 0 ? CHOICE_SHARE : 1.0), report);
        if (plan->live_depth > 0) plan->choice_depth = 0;
    }
    return plan;
}
