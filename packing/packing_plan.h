// What prepare_packing works out once for a puzzle and the search only reads:
// the box's cells in the search's scan order, the classes of identical pieces,
// every placement as a window of occupancy words, and the box's symmetries
// with the tables that break them.
#pragma once

#include <cstdint>
#include <vector>

#include "packing/packing_search.h"

// The most cells after a placement's first that sift the placements, and
// the most entries the sifted lists may take together.
constexpr int32_t MAX_PATTERN_BITS = 8;
// Pattern cells lie within this many cells after the first.
constexpr int32_t PATTERN_REACH = 64;
constexpr int64_t MAX_PATTERN_ENTRIES = int64_t{1} << 21;
// Placements are sifted only when there are at least this many per cell.
constexpr int64_t SIFT_PLACEMENTS_PER_CELL = 16;

// How many 64-bit occupancy words a placement's mask spans, counted from the
// word of its first cell; the search is compiled once per width.
enum class mask_window : int32_t { w1 = 1, w2 = 2, w4 = 4, w8 = 8, w16 = 16, w32 = 32, w64 = 64 };

struct packing_plan {
    // The box: `cells` cells numbered in scan order; `words` occupancy words.
    // The cells that must be filled come first, 0 .. must_cells - 1; those
    // that may stay empty after them, so that a placement covering any cell
    // that must be filled starts at one, and the search branches on those
    // alone. The placements that start at a cell that may stay empty lie
    // wholly on such cells: the spare placements, tried once every cell that
    // must be filled is covered.
    int32_t cells = 0;
    int32_t must_cells = 0;
    int32_t words = 0;
    mask_window window = mask_window::w1;
    cube_pos size{0, 0, 0};                     // the bounding cuboid
    std::vector<int32_t> puzzle_index;          // by cell: its puzzle_cell_index
    std::vector<int32_t> cell_of_puzzle_index;  // by puzzle_cell_index: its cell, or -1 for a hole
    // By puzzle_cell_index, what a picture shows before any piece is placed:
    // -1 for a hole, -2 for a cell that may stay empty, -1 for the others.
    std::vector<int32_t> empty_picture;

    // Classes of identical pieces: entries whose shapes are rotations of one another.
    int32_t classes = 0;
    int32_t pieces = 0;                               // copies of all classes
    std::vector<int32_t> class_count;                 // the most copies of each class
    std::vector<int32_t> class_fewest;                // the fewest copies of each class
    std::vector<std::vector<int32_t>> class_entries;  // its entries, in file order
    std::vector<int32_t> entry_count;                 // by entry: its most copies
    std::vector<int32_t> entry_fewest;                // by entry: its fewest copies
    // Some cell may stay empty or some class has a range of copies: a
    // filling of the cells that must be filled is completed by spare
    // placements and checked against the classes' ranges.
    bool has_choice = false;
    // At most so many cells that may stay empty do in a filling, or -1 for
    // no limit.
    int32_t max_holes = -1;

    // The placements the search tries, grouped by first cell and then class:
    // those of cell c and class k are first[c * classes + k] ..
    // first[c * classes + k + 1] - 1.
    std::vector<int32_t> first;
    std::vector<uint64_t> masks;  // by placement: `window` words from its first cell's word
    std::vector<int32_t> placement_class;
    std::vector<int32_t> placement_local;  // its number among all placements of its class
    std::vector<int32_t> cell_list_start;  // by placement: where its cells start in cell_list
    std::vector<int32_t> cell_list;
    // Where the puzzle has colours, the colour of the piece on each cell of
    // cell_list (a class may cover one set of cells in several colourings);
    // else empty.
    std::vector<uint8_t> cell_colour_list;

    // At depths below `choice_depth` the search covers the empty cell with
    // the fewest fitting placements (the first such cell in scan order), not
    // the first empty cell: near the root a node's cost is small against its
    // subtree, and a cell that nothing fits ends the branch at once. The
    // placements covering cell c are cover_list[cover_start[c] ..
    // cover_start[c + 1] - 1], in the order of the placements' numbers.
    int32_t choice_depth = 0;  // CHOICE_DEPTH where few placements cover a cell, else 0
    std::vector<int32_t> cover_start;
    std::vector<int32_t> cover_list;
    // Where there are at most COVER_BITS_PLACEMENTS placements, the same as
    // bits: bit p of cover_bits[c * cover_words ..] set where placement p
    // covers cell c, all of them in words cover_word_start[c] ..
    // cover_word_start[c] + cover_word_count[c] - 1; the search counts a
    // cell's fitting placements as bits of the placements that fit, kept
    // from a node to its children (else empty: the cover lists are tested
    // one by one).
    int32_t cover_words = 0;
    std::vector<uint64_t> cover_bits;
    std::vector<uint64_t> class_cover_bits;  // by class k: its placements, [k * cover_words ..]
    std::vector<int32_t> cover_word_start;
    std::vector<int32_t> cover_word_count;

    // At depths below `live_depth` the search branches on the most
    // constrained column with the placements' counts kept as it goes
    // (packing/packing_live.h), then on the first empty cell. By cell c, the
    // placements covering it are bits of cell_placements[c * live_words ..];
    // by class k, its placements of class_placements[k * live_words ..].
    // live_counts: the counts before any piece is placed (by cell, by class,
    // the cells to fill, and a spare that nothing reads).
    int32_t live_depth = 0;
    int32_t live_words = 0;
    std::vector<uint64_t> cell_placements;
    // By cell c: bit w of live_cell_words[c * ((live_words + 63) / 64) ..]
    // set where word w of its row has placements.
    std::vector<uint64_t> live_cell_words;
    // By placement p: the cells next to it (a face apart, not its own), bits
    // of live_neighbours[p * words ..].
    std::vector<uint64_t> live_neighbours;
    std::vector<uint64_t> class_placements;
    // By class: the cells of each of its pieces (for the live search where
    // the plan has_choice: the copies still needed must fit in the cells
    // left, and the copies left must be able to cover the cells to fill).
    std::vector<int32_t> class_cells;
    std::vector<int32_t> live_counts;
    // By placement p: the placements sharing a cell with it (p too), bits of
    // live_conflicts[p * live_words ..]; and, where no placement has more
    // than LIVE_PADDED_CELLS cells, its cells, live_cells[p *
    // live_piece_cells ..], padded with the spare count's index, cells +
    // classes + 1 (live_piece_cells 0: its cells are those of cell_list).
    std::vector<uint64_t> live_conflicts;
    int32_t live_piece_cells = 0;
    std::vector<int16_t> live_cells;
    // By word w of a live set, the counts its placements lower, as spans of
    // eight counts: its cells' live_span_first[w] .. + 8 *
    // live_span_vectors[w] - 1, then every class's (live_class_vectors
    // spans from counts' index `cells`); for each count the placements of
    // the word that cover it (0 for none), from live_span_mask[
    // live_span_offset[w]] on. A processor that counts the bits of eight
    // words at once lowers eight counts a step by them.
    std::vector<int32_t> live_span_first;
    std::vector<int32_t> live_span_vectors;
    std::vector<int32_t> live_span_offset;
    std::vector<uint64_t> live_span_mask;
    int32_t live_class_vectors = 0;

    // The same placements sifted by a few cells after their first: cell
    // c + pattern_offset[j] makes bit j of the pattern. For cell c and
    // pattern v (bit j set: that cell is covered), the placements that leave
    // the covered ones alone, in the same order, are pattern_placement[
    // pattern_start[(c << pattern_bits) + v] .. pattern_start[(c <<
    // pattern_bits) + v + 1] - 1], with their classes in pattern_class. The
    // search tries only those: the same nodes in the same order, with fewer
    // placements tested. The offsets are those that placements cover most.
    int32_t pattern_bits = 0;
    std::array<int32_t, 8> pattern_offset{};
    std::vector<int32_t> pattern_start;
    std::vector<int32_t> pattern_placement;
    std::vector<int32_t> pattern_class;

    // Symmetry: the group as it acts on fillings, the identity first. The
    // first `always_symmetries` act on every filling; the reflections after
    // them only on a filling whose mirror image is a filling as well
    // (geometry/filling.h), and they break no symmetry in the search.
    int32_t symmetry_count = 1;
    int32_t always_symmetries = 1;
    std::vector<int32_t> symmetry_cell;   // [g * cells + c]
    std::vector<int32_t> symmetry_class;  // [g * classes + k], -1: a class with no mirror-image class
    // By class: the most copies of a filling whose mirror image counts as one
    // with it (the copies that have a mirror-image partner).
    std::vector<int32_t> class_mirror_copies;
    // What breaks the symmetry: the class whose one copy is placed only at
    // one placement per orbit under the symmetries that keep its class, or
    // the cell covered only by one placement per orbit under the symmetries
    // that keep the cell; -1 for none.
    int32_t restricted_class = -1;
    int32_t restricted_cell = -1;
    // By symmetry g: the class it maps onto the restricted class, or the cell
    // it maps onto the restricted cell; and, ascending, the placements
    // (class_offset[class] + number among the class's placements) of that
    // class or covering that cell whose image the search tries.
    std::vector<int32_t> probe;
    std::vector<std::vector<int32_t>> searched_placements;
    std::vector<int32_t> class_offset;

    packing_class_check check = nullptr;

    // Where cells may stay empty and there are at most SPARE_BITS_PLACEMENTS
    // spare placements (those from spare_first on): spare placement
    // spare_first + q as bit q of spare_words words. By spare placement q,
    // the spare placements sharing a cell with it (q too),
    // spare_conflicts[q * spare_words ..]; by class k, its spare placements,
    // spare_class_bits[k * spare_words ..] (packing/packing_spare.h).
    // spare_words 0: none.
    int32_t spare_first = 0;
    int32_t spare_words = 0;
    std::vector<uint64_t> spare_conflicts;
    std::vector<uint64_t> spare_class_bits;

    // The nodes of the plain search as estimated when the plan was chosen
    // (estimate_search_size); 0 where no estimate was made.
    double estimated_nodes = 0.0;

    // A piece of one copy that covers half the box or more (a box given as
    // a piece, a tray, a frame): the search places it first, at each of its
    // placements big_placement[i] in turn (ascending), and searches the rest
    // on big_plans[i], the plan of the cells that placement leaves
    // (packing/packing_big_piece.h). big_class -1: none.
    int32_t big_class = -1;
    std::vector<int32_t> big_placement;
    std::vector<packing_plan_ptr> big_plans;
    // In such a plan of the cells left: the whole puzzle's plan, and by
    // placement its number there (ascending); its cells are numbered in
    // the whole plan's order.
    const packing_plan* outer = nullptr;
    std::vector<int32_t> outer_placement;

    filling_group symmetries() const {
        return {symmetry_count,
                cells,
                classes,
                symmetry_cell.data(),
                symmetry_class.data(),
                always_symmetries,
                class_fewest.data(),
                class_count.data(),
                class_mirror_copies.data()};
    }
};

// An estimate of the nodes the search of `plan` takes, from `probes` random
// paths from the root (each path's product of branching counts, averaged:
// an unbiased estimate of the tree's size). The paths follow a fixed
// sequence of pseudo-random numbers, so the estimate is always the same.
// With `left_out`, placement p of the plan is skipped where left_out[p] is
// not 0: the estimate of the plan without those placements.
double estimate_search_size(const packing_plan& plan, int32_t probes, const uint8_t* left_out = nullptr);

// Probes per estimate, the estimate below which the first scan order is
// kept without trying others, and how much smaller another order's
// estimate must be to be taken instead.
constexpr int32_t SIZE_PROBES = 4000;
// The first estimate's probes, and how far below SMALL_SEARCH it must be
// for the search to be planned on it alone.
constexpr int32_t FIRST_PROBES = 200;
constexpr double FIRST_MARGIN = 0.01;
// A bound on the work of one estimate: probes times placements (which is
// about the placements a probe tests, times the pieces' cells).
constexpr int64_t ESTIMATE_TESTS = int64_t{1} << 25;
constexpr double SMALL_SEARCH = 2e7;
constexpr double BETTER_BY = 0.7;

// The most constrained column is considered where the plain search is
// estimated at SMALL_SEARCH nodes or more (the fewest-placements choice
// near the root, where made, is replaced by it), and the live sets are
// small: at most LIVE_PLACEMENTS placements and LIVE_CELLS cells; cells
// that may stay empty and ranges of copies too (packing_live_choice.cpp).
// A depth is taken by the estimates of each (LIVE_PROBES paths; every depth
// up to LIVE_EVERY_DEPTH, then a quarter apart): a node branched on the most
// constrained column costs about LIVE_NODE_COST nodes of the plain search
// (measured: 9.5 on solid pentominoes 2x5x6, 14 on 3x4x5), and the depth
// taken must be estimated to cost at most LIVE_BETTER_BY of the plain
// search.
constexpr int64_t LIVE_PLACEMENTS = 1 << 14;
constexpr int32_t LIVE_PADDED_CELLS = 8;
constexpr int32_t LIVE_CELLS = 512;
constexpr int32_t LIVE_PROBES = 500;
constexpr int32_t LIVE_EVERY_DEPTH = 16;
constexpr double LIVE_NODE_COST = 8.0;
constexpr double LIVE_BETTER_BY = 0.7;
constexpr int32_t LIVE_RECHECKED = 3;
constexpr int32_t LIVE_RECHECK = 4;
// The first look at a search with every depth live takes LIVE_FIRST_PROBES
// paths; the depths' estimates then take about LIVE_PLAN_SHARE of the
// search's cost, and at least LIVE_FEWEST_PROBES paths each.
constexpr int32_t LIVE_FIRST_PROBES = 64;
constexpr double LIVE_PLAN_SHARE = 0.05;
constexpr int32_t LIVE_FEWEST_PROBES = 32;

// The fewest-placements choice is made at depths below CHOICE_DEPTH, and
// only in boxes of more than 64 cells where the placements covering a cell
// average fewer than FEW_COVERS_PER_CELL (measured: Conway's puzzle, 25 a cell, 2.5 times
// faster at 8 levels; pentominoes, 90 to 190 a cell, slower at any depth).
constexpr int32_t CHOICE_DEPTH = 8;
constexpr int32_t COVER_BITS_PLACEMENTS = 4096;
constexpr int32_t SPARE_BITS_PLACEMENTS = 4096;
constexpr double FEW_COVERS_PER_CELL = 50.0;
constexpr double CHOICE_SHARE = 0.43;

// A piece is branched on first, with a plan of the cells each of its
// placements leaves, when it has one copy, covers at least BIG_SHARE of the
// cells, has at most BIG_PLACEMENTS placements, those plans hold at most
// BIG_PLAN_PLACEMENTS times the whole plan's placements in all, and the
// plain search is estimated at SMALL_SEARCH * FIRST_MARGIN nodes or more.
// Their live rows take at most the room of one plan of LIVE_PLACEMENTS
// placements in all.
constexpr double BIG_SHARE = 0.5;
constexpr int32_t BIG_PLACEMENTS = 64;
constexpr int64_t BIG_PLAN_PLACEMENTS = 8;
