// The search keeps the board as bits and the piece order lazily; it writes the
// cell-code board and the shared search tables only when a report or the
// duplicate check reads them. Every counter is the same at every report.
//
// docs/search-loop.md describes the loop: how to read it, its one
// specialisation (an instance of search_depth for each triple of free
// counts), the subtree table, the split for several threads, and the words
// used below (settle, checkpoint, column, slot, window, dead cell, passing,
// subtree, unit, shallow part, publish).
//
// Invariants, with k the depth being searched at `cell` with window `w`:
// - the depths 0 to k - 1 hold a piece each, placed at their `anchor`; every
//   cell before `cell` is covered; `w` holds the covered cells from `cell`
//   on: bit i stands for scan cell cell + i, and every bit past the last cell
//   is set.
// - the depth's template argument counts the pieces of each shape not placed
//   above depth k; the column of each depth above tells its piece.
// - the counters in the context, plus the live choices (see publish), are
//   those the one-at-a-time search holds at the same point; `placed_at` of a
//   depth is the successes counted when a piece last went down there.
// The debug and sanitize builds check these where they are cheap to see.
#include "builtin/search/search_loop.h"

#include <bit>
#if defined(__linux__)
#include <sys/mman.h>
#endif
#include <cstdio>
#include <utility>

#include "builtin/pieces/orientations.h"
#include "builtin/run_state/board_state.h"
#include "builtin/run_state/run_stats.h"
#include "builtin/run_state/search_state.h"
#include "builtin/search/free_counts.h"
#include "builtin/search/occupancy.h"
#include "builtin/search/subtree_table.h"
#include "geometry/index.h"
#include "process/checks.h"
#include "process/exit_status.h"

namespace {

constexpr uint32_t ALL_PIECES = (uint32_t{1} << PIECE_COUNT) - 1;

constexpr uint32_t piece_bit(int32_t piece) { return uint32_t{1} << piece; }

// The pieces of each shape, as bits.
constexpr std::array<uint32_t, SHAPE_COUNT> make_shape_pieces() {
    std::array<uint32_t, SHAPE_COUNT> pieces{};
    for (int32_t p = 0; p < PIECE_COUNT; ++p) at(pieces, shape_of(p)) |= piece_bit(p);
    return pieces;
}
constexpr std::array<uint32_t, SHAPE_COUNT> SHAPE_PIECES = make_shape_pieces();
static_assert(SHAPE_PIECES[SHAPE_BLOCK] == 0x3f && SHAPE_PIECES[SHAPE_SLAB] == 0xfc0 &&
              SHAPE_PIECES[SHAPE_UNIT] == 0x1f000);

// What the reports read of a depth; the search writes it as it goes.
struct depth_state {
    uint32_t column;    // the plan column of the piece standing here
    int32_t placement;  // the placement slot of the orientation tried last
    int32_t anchor;     // scan index of the cell the piece is anchored at
    int64_t placed_at;  // the successes counted when a piece last went down here
};

struct search_run {
    std::array<depth_state, DEPTH_COUNT> depths{};
    // Whether the order has settled once: from then on the depths below the
    // one being tried hold the pieces left in ascending order (each settle
    // resets them so, and the search comes down taking the smallest each
    // time). Before, the start order stands there.
    bool settled = false;
    int64_t permutations = 0;
    int64_t attempted = 0;
    int64_t succeeded = 0;
};

constexpr uint32_t column_of(int32_t shape, bool same_above) {
    return static_cast<uint32_t>(shape * 2) + static_cast<uint32_t>(same_above);
}
constexpr uint32_t SAME_ABOVE_BIT = 1;

int32_t shape_at(const depth_state& state) { return static_cast<int32_t>(state.column >> 1); }

// The largest piece among `pieces`, which holds one at least.
int32_t largest(uint32_t pieces) { return static_cast<int32_t>(std::bit_width(pieces)) - 1; }

// The piece that stands at a depth whose plan column is `column`, where the
// pieces `free` are free. The order puts there either the smallest free piece
// (after a reset) or the largest free member of a class (after a class skip,
// and in the start order), so its shape and whether a member of its class
// above it is free tell which piece it is.
int32_t piece_at(uint32_t column, uint32_t free) {
    if ((column & SAME_ABOVE_BIT) != 0) return std::countr_zero(free);
    return largest(free & at(SHAPE_PIECES, column >> 1));
}

// The orientation choice of a depth whose choice is live.
int32_t choice_at(const depth_state& state) {
    return state.placement - at(SHAPE_FIRST_SLOT, shape_at(state));
}

// Publishing: the shared tables and counters as the one-at-a-time search
// would hold them, for the reports, the duplicate check and the end of the
// run. Expects: `run` synced with the search's counters. `current` is the
// depth being tried, `deepest` the deepest depth whose orientation choice is
// live; each anchor is that of the last placement at its depth. The search
// counts the attempts of a piece at a depth when it has tried all its
// orientations; a live piece has so far tried those up to its choice.
void publish(const search_run& run, int32_t current, int32_t deepest) {
    int64_t attempted = run.attempted;
    for (int32_t d = 0; d <= deepest; ++d) attempted += choice_at(at(run.depths, d)) + 1;
    const int32_t sorted_from = run.settled ? current + 1 : DEPTH_COUNT;
    uint32_t rest = ALL_PIECES;
    for (int32_t d = 0; d < sorted_from; ++d) {
        at(piece_order, d) = piece_at(at(run.depths, d).column, rest);
        rest &= ~piece_bit(at(piece_order, d));
    }
    for (int32_t d = sorted_from; d < DEPTH_COUNT; ++d) {
        at(piece_order, d) = std::countr_zero(rest);
        rest &= rest - 1;
    }
    PELLATRO_CHECK(rest == 0);  // the order is a permutation of the pieces
    for (int32_t d = 0; d < DEPTH_COUNT; ++d) {
        const depth_state& state = at(run.depths, d);
        at(orientation_choice, d) = d <= deepest ? choice_at(state) : -1;
        at(anchor_positions, d) = scan_cell(state.anchor);
    }
    run_stats.permutations = run.permutations;
    run_stats.tiles_attempted = attempted;
    run_stats.tiles_succeeded = run.succeeded;
}

// Writes the 17 pieces onto the cell-code board.
void write_board(const search_run& run) {
    uint32_t free = ALL_PIECES;
    for (const depth_state& state : run.depths) {
        const int32_t piece = piece_at(state.column, free);
        free &= ~piece_bit(piece);
        const piece_record& record = at(at(orientation_table, piece), choice_at(state));
        const cube_pos anchor = scan_cell(state.anchor);
        for (int32_t i = 0; i < record.cube_count; ++i) {
            const cube_pos& c = at(record.cubes, i);
            at(board, cell_index(anchor.x + c.x, anchor.y + c.y, anchor.z + c.z)) = record.piece_number;
        }
    }
}

// The search's counters; they go back into `run` before anything outside the
// search reads them. The search counts the settles down to a checkpoint,
// where it must look: the first settle, which ends the start order's dive,
// and then each multiple of PROGRESS_INTERVAL, where a report may fall due.
struct loop_counters {
    int64_t to_checkpoint;  // settles left until the permutations reach `checkpoint`
    int64_t attempted;
    int64_t succeeded;
    int64_t checkpoint;
    bool settled;
};

int64_t permutations_of(const loop_counters& counts) { return counts.checkpoint - counts.to_checkpoint; }

// Settles counted without events never reach a checkpoint after the first.
constexpr int64_t NO_CHECKPOINT = int64_t{1} << 62;

// At a checkpoint: the order has settled, and the next one is the next
// multiple (without events, none).
void pass_checkpoint(loop_counters& counts, bool with_events) {
    counts.settled = true;
    const int64_t permutations = permutations_of(counts);
    counts.checkpoint = with_events ? (permutations / PROGRESS_INTERVAL + 1) * PROGRESS_INTERVAL
                                    : permutations + NO_CHECKPOINT;
    counts.to_checkpoint = counts.checkpoint - permutations;
}

void sync(search_run& run, const loop_counters& counts) {
    run.permutations = permutations_of(counts);
    run.attempted = counts.attempted;
    run.succeeded = counts.succeeded;
    run.settled = counts.settled;
}

// What the search is doing with the split of the parallel search: nothing
// (no split, or counting a unit), walking the shallow part, or searching
// the whole with the units' counts.
enum class split_role { none, walking, taking_units };

// Everything the search's depths share.
struct search_context {
    // First, so that the search reaches its tables from the context's
    // address with small offsets and needs no register of their own.
    placement_tables tables;
    loop_counters counts;
    search_run run;
    const search_events* events;  // none when walking or counting units
    subtree_table* subtrees;
    subtree_use use;
    int64_t subtrees_found;  // taken, or checked
    int32_t full_boards;
    // The split: its depth (0 when there is none), and what is done there.
    int32_t split_depth;
    split_role role;
    split_unit_sink reached;
    unit_counts_source counted;
    void* split_context;
    int64_t units;
};

[[gnu::noinline]] void report_progress(const search_context& x, int32_t k) {
    publish(x.run, k, k - 1);
    x.events->progress_checkpoint(x.events->context);
}

// The settle of a step of the order at depth k, which has put a new piece
// there: at a multiple the progress report is printed.
[[gnu::noinline]] void reach_checkpoint_stepping(search_context& x, int32_t k) {
    const bool report_due = x.events != nullptr && permutations_of(x.counts) % PROGRESS_INTERVAL == 0;
    pass_checkpoint(x.counts, x.events != nullptr);
    if (report_due) {
        sync(x.run, x.counts);
        report_progress(x, k);
    }
}

// The settle of an undo: a multiple reached here is not reported.
[[gnu::noinline]] void reach_checkpoint_undoing(search_context& x) {
    pass_checkpoint(x.counts, x.events != nullptr);
}

// The last piece is down. The duplicate check and the reports read the
// board; then the search starts it afresh.
[[gnu::noinline]] void reach_full_board(search_context& x, int32_t cell) {
    PELLATRO_CHECK(x.role != split_role::walking);
    ++x.full_boards;
    if (x.events == nullptr) return;
    sync(x.run, x.counts);
    publish(x.run, LAST_DEPTH, LAST_DEPTH);
    scan_cursor = scan_cell(cell);
    write_board(x.run);
    x.events->full_board(x.events->context);
    init_board();
}

// How the search of a depth ends.
enum class depth_end { exhausted, dead_cell };

template <uint32_t counts>
depth_end search_depth(search_context& x, int32_t cell, window w);

constexpr int32_t depth_of(uint32_t counts) { return DEPTH_COUNT - free_total(counts); }

// Which blocks fit at `cell`: every block orientation holds the 2 x 2 x 2
// cube at its anchor, which is seldom free, and then none does.
[[gnu::always_inline]] inline uint32_t fitting_blocks(const search_context& x, int32_t cell,
                                                      const window& w) {
    return (w.near & BLOCK_CORE) == 0 ? fitting_orientations<SHAPE_BLOCK>(x.tables, w, cell) : 0;
}

// For a depth with no unit cube free: whether no block or slab fits at
// `cell`.
template <uint32_t counts>
[[gnu::always_inline]] inline bool nothing_fits(const search_context& x, int32_t cell, const window& w) {
    if constexpr (count_of_shape(counts, SHAPE_BLOCK) != 0) {
        if ((w.near & BLOCK_CORE) == 0) return false;
    }
    if constexpr (count_of_shape(counts, SHAPE_SLAB) != 0) {
        return fitting_orientations<SHAPE_SLAB>(x.tables, w, cell) == 0;
    } else {
        return true;
    }
}

// Every block and slab covers a forward neighbour of its anchor, so none
// fits at a dead cell.
[[gnu::always_inline]] inline bool is_dead(const search_context& x, int32_t cell, const window& w) {
    const uint64_t forward = at(x.tables.forward, cell);
    return (w.near & forward) == forward;
}

// Step 2, Undo with a settle, below try_piece: the file meets the steps in
// the order the loop runs them for each piece, Next, Find (or Full board),
// Undo.
[[gnu::always_inline]] inline void settle_after_exhausted(search_context& x, depth_state& state,
                                                          int32_t shape);

// The piece of `shape` standing at depth k (free counts `counts`) tries each
// orientation that fits, in slot order, and the search goes down after each
// one. A depth below that is exhausted is undone with a settle. Its attempts
// are counted when all its orientations are tried.
template <uint32_t counts, int32_t shape>
[[gnu::always_inline]] inline void try_piece(search_context& x, depth_state& state, int32_t cell,
                                             const window& w, uint32_t fitting) {
    constexpr int32_t k = depth_of(counts);
    constexpr uint32_t below = counts - one_of_shape(shape);
    // Step 3, Next: place each orientation that fits.
    for (; fitting != 0; fitting &= fitting - 1) {
        const int32_t slot = std::countr_zero(fitting);
        const window& cells = at(x.tables.relative, slot);
        PELLATRO_CHECK(shape_of_slot(slot) == shape);
        PELLATRO_CHECK((cells.near & 1U) != 0);  // the piece covers the cell
        PELLATRO_CHECK((w.near & cells.near) == 0 && (w.far & cells.far) == 0);
        ++x.counts.succeeded;
        state.placement = slot;
        state.anchor = cell;
        state.placed_at = x.counts.succeeded;
        window covered{w.near | cells.near, w.far | cells.far};
        if constexpr (below != 0) {
            // Step 1, Find: the next cell to fill. The piece covers this one, and
            // some cell is still empty.
            int32_t advance = 0;
            if (~covered.near != 0) [[likely]] {
                advance = std::countr_zero(~covered.near);
                covered = moved_on(covered, advance);
            } else {
                advance = 64 + std::countr_zero(~covered.far);
                covered = {static_cast<uint64_t>(static_cast<int64_t>(covered.far) >> (advance - 64)),
                           ~uint64_t{0}};
            }
            const int32_t next = cell + advance;
            PELLATRO_CHECK(next < SCAN_CELLS);
            if constexpr (count_of_shape(below, SHAPE_UNIT) == 0) {
                // Passing: no unit cube is left below. Where no block fits
                // (the next cell's 2 x 2 x 2 cube is taken) and no slab
                // either, that depth has no placement: it passes its first
                // class once, or twice when its first piece is the smallest
                // of two or more, then the slabs if the first were blocks.
                // Counted here, unless a checkpoint falls among those
                // settles, or the depth below is the split's, whose units
                // the walk and the search meet alike.
                constexpr int64_t settles_once = passing_settles(below, false);
                constexpr int64_t settles_settled = passing_settles(below, true);
                constexpr int64_t attempts_once = passing_attempts(below, false);
                constexpr int64_t attempts_settled = passing_attempts(below, true);
                bool may_pass = true;
                if constexpr (k + 1 <= MAX_SPLIT_DEPTH) may_pass = k + 1 != x.split_depth;
                if (nothing_fits<below>(x, next, covered) && x.counts.to_checkpoint > settles_settled &&
                    may_pass) {
                    if (is_dead(x, next, covered)) continue;
                    x.counts.to_checkpoint -= x.counts.settled ? settles_settled : settles_once;
                    x.counts.attempted += x.counts.settled ? attempts_settled : attempts_once;
                    settle_after_exhausted(x, state, shape);
                    continue;
                }
            }
            if (search_depth<below>(x, next, covered) == depth_end::exhausted)
                settle_after_exhausted(x, state, shape);
        } else {
            // Step 4, Full board: the last piece is down, and the pieces fill the
            // cube exactly.
            PELLATRO_CHECK((covered.near & covered.far) == ~uint64_t{0});
            reach_full_board(x, cell);
        }
    }
    x.counts.attempted += SHAPE_ORIENTATIONS[shape];
}

// Step 2, Undo with a settle: the depth below is exhausted; the settle of this
// depth, whose class skip puts the largest free member of the class here.
[[gnu::always_inline]] inline void settle_after_exhausted(search_context& x, depth_state& state,
                                                          int32_t shape) {
    state.column = column_of(shape, false);
    if (--x.counts.to_checkpoint == 0) [[unlikely]]
        reach_checkpoint_undoing(x);
}

// Step 3, Next, with no orientation left: a step of the order at depth k to the
// largest free member of `shape`'s class, with its settle, and that piece's
// orientations.
template <uint32_t counts, int32_t shape>
[[gnu::always_inline]] inline void step_to(search_context& x, depth_state& state, int32_t cell,
                                           const window& w, uint32_t fitting) {
    state.column = column_of(shape, false);
    if (--x.counts.to_checkpoint == 0) [[unlikely]]
        reach_checkpoint_stepping(x, depth_of(counts));
    try_piece<counts, shape>(x, state, cell, w, fitting);
}

// The search of every node of depth k at `cell`, with the covered cells from
// it on in `w`: every piece the order puts here in turn, until it is
// exhausted. The order visits the first class with free pieces, at its
// smallest free member after a settle (the largest in the start order);
// again at its largest member if that first piece was not class-skipped and
// has a free member above it; then each further class with free pieces at
// its largest member, each step one settle. A dead cell ends the depth at
// once with no attempt.
template <uint32_t counts>
[[gnu::always_inline]] inline depth_end search_every_node(search_context& x, int32_t cell, window w) {
    constexpr int32_t k = depth_of(counts);
    constexpr bool blocks = count_of_shape(counts, SHAPE_BLOCK) != 0;
    constexpr bool slabs = count_of_shape(counts, SHAPE_SLAB) != 0;
    constexpr bool units = count_of_shape(counts, SHAPE_UNIT) != 0;
    constexpr int32_t first = first_free_shape(counts);
    static_assert(k >= 0 && k < DEPTH_COUNT && first < SHAPE_COUNT);
    depth_state& state = at(x.run.depths, k);

    uint32_t block_fitting = 0;
    uint32_t slab_fitting = 0;
    if constexpr (blocks) block_fitting = fitting_blocks(x, cell, w);
    if constexpr (slabs) slab_fitting = fitting_orientations<SHAPE_SLAB>(x.tables, w, cell);
    if ((block_fitting | slab_fitting) == 0) {
        if (is_dead(x, cell, w)) [[unlikely]]
            return depth_end::dead_cell;
    }
    // A unit cube fits at any empty cell.
    constexpr uint32_t unit_fitting = uint32_t{1} << SHAPE_FIRST_SLOT[SHAPE_UNIT];

    const std::array<uint32_t, SHAPE_COUNT> fitting = {block_fitting, slab_fitting, unit_fitting};
    constexpr bool twice_after_settle = first_class_twice(counts, true);
    const bool same_above = twice_after_settle && x.counts.settled;
    state.column = column_of(first, same_above);
    try_piece<counts, first>(x, state, cell, w, fitting[first]);
    // The column still says a member of the class above it is free when no
    // class skip fell.
    if constexpr (count_of_shape(counts, first) >= 2) {
        if ((state.column & SAME_ABOVE_BIT) != 0) step_to<counts, first>(x, state, cell, w, fitting[first]);
    }
    if constexpr (first < SHAPE_SLAB && slabs) step_to<counts, SHAPE_SLAB>(x, state, cell, w, slab_fitting);
    if constexpr (first < SHAPE_UNIT && units) step_to<counts, SHAPE_UNIT>(x, state, cell, w, unit_fitting);
    return depth_end::exhausted;
}

// The counters and the key of a subtree being searched, at its start.
struct subtree_start {
    int64_t permutations;
    int64_t attempted;
    int64_t succeeded;
    int32_t full_boards;
    uint32_t tag;
    uint32_t slot;
    window cells;
    bool storable;  // begun after the first settle
    bool checked;   // searched again to check its stored entry
    subtree_entry expected;
    stored_anchors expected_anchors;
};

// The anchors of the depths a subtree below depth k placed pieces at, which
// are k and the ones below it down to the first it did not reach, its
// successes counted from `succeeded` on.
stored_anchors anchors_reached(const search_context& x, int64_t succeeded, int32_t k) {
    stored_anchors anchors{};
    int32_t reached = 0;
    for (int32_t d = k; d < DEPTH_COUNT && at(x.run.depths, d).placed_at > succeeded; ++d)
        at(anchors, reached++) = static_cast<int8_t>(at(x.run.depths, d).anchor);
    at(anchors, STORED_DEPTHS - 1) = static_cast<int8_t>(reached);
    return anchors;
}

// Places the anchors of a subtree below depth k counted elsewhere, as if
// its last placements were made now.
void place_anchors(search_context& x, const stored_anchors& anchors, int32_t k) {
    for (int32_t i = 0; i < at(anchors, STORED_DEPTHS - 1); ++i) {
        depth_state& state = at(x.run.depths, k + i);
        state.anchor = at(anchors, i);
        state.placed_at = x.counts.succeeded;
    }
}

// What a subtree below depth k came to: its counts, and the anchors of its
// last placements.
struct subtree_outcome {
    subtree_entry entry;
    stored_anchors anchors;
};

subtree_outcome outcome_of(const search_context& x, const subtree_start& start, int32_t k) {
    return {{start.cells.near, start.cells.far, start.tag,
             static_cast<uint32_t>(permutations_of(x.counts) - start.permutations),
             static_cast<uint32_t>(x.counts.attempted - start.attempted),
             static_cast<uint32_t>(x.counts.succeeded - start.succeeded)},
            anchors_reached(x, start.succeeded, k)};
}

[[gnu::noinline]] void expect_subtree(search_context& x, subtree_start& start) {
    start.checked = true;
    start.expected = at(x.subtrees->entries, start.slot);
    start.expected_anchors = at(x.subtrees->anchors, start.slot);
    ++x.subtrees_found;
}

// The subtree checked came out as its stored entry says, or the program
// stops.
void check_subtree(const subtree_start& start, const subtree_outcome& outcome, int32_t k) {
    const subtree_entry& a = outcome.entry;
    const subtree_entry& e = start.expected;
    if (a.settles == e.settles && a.attempts == e.attempts && a.successes == e.successes &&
        outcome.anchors == start.expected_anchors)
        return;
    std::printf(
        "the subtree at depth %d, cell %u, searched again: %u settles, %u attempts, %u successes; stored: "
        "%u, %u, %u\n",
        k, start.tag & 127U, a.settles, a.attempts, a.successes, e.settles, e.attempts, e.successes);
    stop_program_abnormally();
}

// The order at depth k is exhausted: stores the subtree, unless a full board
// fell in it or it is too small to be worth its slot.
[[gnu::noinline]] void close_subtree(search_context& x, const subtree_start& start, int32_t k) {
    if (start.checked) [[unlikely]]
        check_subtree(start, outcome_of(x, start, k), k);
    const int64_t attempts = x.counts.attempted - start.attempted;
    if (!start.storable || x.full_boards != start.full_boards || attempts < MIN_STORED_ATTEMPTS ||
        attempts > static_cast<int64_t>(UINT32_MAX))
        return;  // its settles and successes are fewer than its attempts
    // A subtree met before but searched again (a checkpoint fell in it) is
    // stored over itself.
    const uint32_t slot = holds(at(x.subtrees->entries, start.slot), start.cells, start.tag)
                              ? start.slot
                              : slot_to_store(*x.subtrees, start.slot & ~1U, static_cast<uint32_t>(attempts));
    if (slot == NOT_STORED) return;
    const subtree_outcome outcome = outcome_of(x, start, k);
    at(x.subtrees->entries, slot) = outcome.entry;
    at(x.subtrees->anchors, slot) = outcome.anchors;
}

// A stored subtree below depth k is taken: its counts, and the depths it
// reached hold the anchors of its last placements, placed now.
[[gnu::noinline]] void take_subtree(search_context& x, uint32_t slot, int32_t k) {
    const subtree_entry& entry = at(x.subtrees->entries, slot);
    x.counts.to_checkpoint -= entry.settles;
    x.counts.attempted += entry.attempts;
    x.counts.succeeded += entry.successes;
    place_anchors(x, at(x.subtrees->anchors, slot), k);
    ++x.subtrees_found;
}

// The search of depth k, below the split if there is one. At the depths
// where subtrees are stored, a subtree met before is taken from the table
// when no checkpoint falls in it; any other is searched, and stored.
template <uint32_t counts>
[[gnu::always_inline]] inline depth_end search_below_split(search_context& x, int32_t cell, window w) {
    constexpr int32_t k = depth_of(counts);
    if constexpr (k < REUSE_FIRST_DEPTH || k > REUSE_LAST_DEPTH) {
        return search_every_node<counts>(x, cell, w);
    } else {
        const uint32_t tag = key_tag(cell, counts);
        const uint32_t bucket = subtree_bucket(*x.subtrees, w, tag);
        const uint32_t slot = find_subtree(*x.subtrees, bucket, w, tag);
        const bool stored = slot != NOT_STORED;
        if (stored && at(x.subtrees->entries, slot).settles < x.counts.to_checkpoint &&
            x.use == subtree_use::take) {
            take_subtree(x, slot, k);
            return depth_end::exhausted;
        }
        subtree_start start{permutations_of(x.counts),
                            x.counts.attempted,
                            x.counts.succeeded,
                            x.full_boards,
                            tag,
                            stored ? slot : bucket,
                            w,
                            x.counts.settled,
                            false,
                            {},
                            {}};
        if (stored && x.use == subtree_use::check) [[unlikely]]
            expect_subtree(x, start);
        const depth_end end = search_every_node<counts>(x, cell, w);
        if (end == depth_end::exhausted) close_subtree(x, start, k);
        return end;
    }
}

// Whether a depth with free counts `counts` finds a dead cell at `cell`.
template <uint32_t counts>
bool dead_at(const search_context& x, int32_t cell, const window& w) {
    uint32_t fitting = 0;
    if constexpr (count_of_shape(counts, SHAPE_BLOCK) != 0) fitting |= fitting_blocks(x, cell, w);
    if constexpr (count_of_shape(counts, SHAPE_SLAB) != 0)
        fitting |= fitting_orientations<SHAPE_SLAB>(x.tables, w, cell);
    return fitting == 0 && is_dead(x, cell, w);
}

// A depth at or above the split. Above it, every node is searched: the walk
// and the search taking units must meet the same units, so no subtree holding
// some is taken from the table. At the split, the walk hands the unit on
// without searching it; the search takes its counts unless it must search it
// with its events.
template <uint32_t counts>
[[gnu::noinline]] depth_end search_at_or_above_split(search_context& x, int32_t cell, window w) {
    constexpr int32_t k = depth_of(counts);
    if (k < x.split_depth) return search_every_node<counts>(x, cell, w);
    if (dead_at<counts>(x, cell, w)) return depth_end::dead_cell;
    ++x.units;
    if (x.role == split_role::walking) {
        x.reached({w, counts, cell, x.counts.settled}, x.split_context);
        return depth_end::exhausted;
    }
    const unit_counts unit = x.counted(cell, counts, x.split_context);
    if (unit_needs_events(x.counts.to_checkpoint, unit)) return search_below_split<counts>(x, cell, w);
    x.counts.to_checkpoint -= unit.permutations;
    x.counts.attempted += unit.attempted;
    x.counts.succeeded += unit.succeeded;
    place_anchors(x, unit.anchors, k);
    return depth_end::exhausted;
}

// The search of a depth, one function for each count triple.
template <uint32_t counts>
depth_end search_depth(search_context& x, int32_t cell, window w) {
    constexpr int32_t k = depth_of(counts);
    if constexpr (k >= 1 && k <= MAX_SPLIT_DEPTH) {
        if (k <= x.split_depth) [[unlikely]]
            return search_at_or_above_split<counts>(x, cell, w);
    }
    return search_below_split<counts>(x, cell, w);
}

// The search of a depth, looked up by its free counts: for the units, at
// the depths a split can fall at.
using depth_search = depth_end (*)(search_context& x, int32_t cell, window w);

template <uint32_t counts>
constexpr depth_search depth_search_of() {
    if constexpr (counts_possible(counts) && depth_of(counts) >= 1 && depth_of(counts) <= MAX_SPLIT_DEPTH) {
        return &search_depth<counts>;
    } else {
        return nullptr;
    }
}

template <std::size_t... counts>
constexpr std::array<depth_search, COUNT_CASES> make_depth_searches(std::index_sequence<counts...>) {
    return {depth_search_of<static_cast<uint32_t>(counts)>()...};
}
constexpr std::array<depth_search, COUNT_CASES> DEPTH_SEARCHES =
    make_depth_searches(std::make_index_sequence<COUNT_CASES>());

// The search dives with the start order until its first settle: the largest
// free piece of the first class with free pieces at each depth.
void check_start_order() {
    uint32_t free = ALL_PIECES;
    for (int32_t d = 0; d < DEPTH_COUNT; ++d) {
        const int32_t piece = at(piece_order, d);
        if (piece_at(column_of(first_free_shape(counts_of(free)), false), free) != piece) {
            std::printf("piece %d of the start order is not the largest free one of the first class left\n",
                        piece + 1);
            stop_program_abnormally();
        }
        free &= ~piece_bit(piece);
    }
}

// Sets up a context for the whole search from an empty board, as start-up
// leaves the shared tables and counters.
void start_whole_search(search_context& x, const search_events* events, subtree_table* subtrees) {
    check_start_order();
    build_placement_tables(x.tables);
    x.events = events;
    x.subtrees = subtrees;
    x.use = subtree_use::take;
    // The first checkpoint is the first settle.
    x.counts = {1, run_stats.tiles_attempted, run_stats.tiles_succeeded, run_stats.permutations + 1, false};
}

// The window at the first cell: nothing covered but the bits past the last.
constexpr window START_WINDOW = {0, SPARE_BITS};

// Step 2, Undo at depth 0: the order there is exhausted and the search ends.
void end_whole_search(search_context& x) {
    sync(x.run, x.counts);
    publish(x.run, 0, -1);
    scan_cursor = scan_cell(at(x.run.depths, 0).anchor);
}

// A table is read at random: a whole one is asked for on large pages,
// where the system has them, so that its look-ups miss no address
// translations.
std::unique_ptr<subtree_table> new_subtree_table(int32_t slot_bits) {
    std::unique_ptr<subtree_table> table(new subtree_table);
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    if (slot_bits == SUBTREE_SLOT_BITS) madvise(table.get(), sizeof(subtree_table), MADV_HUGEPAGE);
#endif
    clear_subtree_table(*table, slot_bits);
    return table;
}

}  // namespace

int64_t run_search_using(const search_events& events, subtree_use use) {
    const std::unique_ptr<subtree_table> subtrees = new_subtree_table(SUBTREE_SLOT_BITS);
    search_context x{};
    start_whole_search(x, &events, subtrees.get());
    x.use = use;
    search_depth<ALL_COUNTS>(x, 0, START_WINDOW);
    end_whole_search(x);
    return x.subtrees_found;
}

void run_search(const search_events& events) { run_search_using(events, subtree_use::take); }

shallow_part walk_units(int32_t split_depth, split_unit_sink reached, void* context) {
    PELLATRO_CHECK(split_depth >= 1 && split_depth <= MAX_SPLIT_DEPTH);
    search_context x{};
    start_whole_search(x, nullptr, nullptr);
    x.counts.attempted = 0;
    x.counts.succeeded = 0;
    x.counts.checkpoint -= run_stats.permutations;
    x.split_depth = split_depth;
    x.role = split_role::walking;
    x.reached = reached;
    x.split_context = context;
    search_depth<ALL_COUNTS>(x, 0, START_WINDOW);
    return {permutations_of(x.counts), x.counts.attempted, x.counts.succeeded, static_cast<int32_t>(x.units)};
}

struct unit_counter {
    search_context x;
    std::unique_ptr<subtree_table> subtrees;
};

void unit_counter_deleter::operator()(unit_counter* counter) const { delete counter; }

unit_counter_ptr make_unit_counter() {
    unit_counter_ptr counter(new unit_counter{});
    counter->subtrees.reset(new subtree_table);
    counter->x.subtrees = counter->subtrees.get();
    counter->x.use = subtree_use::take;
    return counter;
}

void prepare_unit_counter(unit_counter& counter) {
    build_placement_tables(counter.x.tables);
    clear_subtree_table(*counter.subtrees, SUBTREE_SLOT_BITS_PER_THREAD);
}

unit_counts count_unit(unit_counter& counter, const split_unit& unit) {
    search_context& x = counter.x;
    const int32_t k = DEPTH_COUNT - free_total(unit.free_counts);
    PELLATRO_CHECK(k >= 1 && k <= MAX_SPLIT_DEPTH && counts_possible(unit.free_counts));
    // Before the first settle, that settle is the checkpoint where the order
    // is known to have settled.
    const int64_t checkpoint = unit.settled ? NO_CHECKPOINT : 1;
    x.counts = {checkpoint, 0, 0, checkpoint, unit.settled};
    x.full_boards = 0;
    for (depth_state& state : x.run.depths) state.placed_at = -1;
    const depth_end end = at(DEPTH_SEARCHES, unit.free_counts)(x, unit.cell, unit.covered);
    PELLATRO_CHECK(end == depth_end::exhausted);  // the walk hands on no dead cell
    static_cast<void>(end);
    return {permutations_of(x.counts), x.counts.attempted, x.counts.succeeded, x.full_boards,
            anchors_reached(x, 0, k)};
}

std::unique_ptr<subtree_table> make_whole_search_table() { return new_subtree_table(SUBTREE_SLOT_BITS); }

void run_search_with_units(const search_events& events, subtree_table& subtrees, int32_t split_depth,
                           unit_counts_source counted, void* context) {
    PELLATRO_CHECK(split_depth >= 1 && split_depth <= MAX_SPLIT_DEPTH);
    search_context x{};
    start_whole_search(x, &events, &subtrees);
    x.split_depth = split_depth;
    x.role = split_role::taking_units;
    x.counted = counted;
    x.split_context = context;
    search_depth<ALL_COUNTS>(x, 0, START_WINDOW);
    end_whole_search(x);
}
