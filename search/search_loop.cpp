// The search keeps the board as bits and the piece order lazily; it writes the
// cell-code board and the shared search tables only when a report or the
// duplicate check reads them. Every counter is the same at every report.
//
// Its words (the README's "Reading the search loop" says more):
//   settle      one step of the piece order at a depth: the class skip there
//               and the ascending reset of the deeper depths; one permutation.
//   checkpoint  a settle where the loop must look: the first one, which ends
//               the start order's dive, then each multiple of
//               PROGRESS_INTERVAL, where a progress report may fall due.
//   case        what decides how the order steps at a depth: the shapes with
//               free pieces, those that fit at the cell, and the plan column
//               of the piece that stands there.
//   plan        a step plan (step_plans.h): the settles and attempts until a
//               piece of which shape stands at a depth, for one case.
//   column      a plan's place in its case's row: the shape of the piece and
//               whether a member of its class above it is free.
//   slot        a placement slot: one of the ten orientations of the three
//               shapes (blocks 0-2, slabs 3-8, the unit cube 9).
//   publish     writing the shared tables and counters as the one-at-a-time
//               search holds them, just before a report or the duplicate
//               check reads them.
// The steps carry the reference search's numbers: 1 Find, 2 Undo, 3 Next,
// 4 Full board.
#include "search/search_loop.h"

#include <bit>
#include <cstdio>
#include <cstring>
#include <type_traits>

#include "model/board.h"
#include "model/checks.h"
#include "model/index.h"
#include "model/run_stats.h"
#include "model/search_state.h"
#include "pieces/orientations.h"
#include "search/free_counts.h"
#include "search/occupancy.h"
#include "search/step_plans.h"

namespace {

constexpr uint32_t ALL_PIECES = (uint32_t{1} << PIECE_COUNT) - 1;

constexpr uint32_t piece_bit(int32_t piece) { return uint32_t{1} << piece; }

// The members of piece a's class above a: where the class skip looks.
constexpr std::array<uint32_t, PIECE_COUNT> make_skip_masks() {
    std::array<uint32_t, PIECE_COUNT> masks{};
    for (int32_t a = 0; a < PIECE_COUNT; ++a) {
        for (int32_t b = a + 1; b <= class_last(a); ++b) at(masks, a) |= piece_bit(b);
    }
    return masks;
}
constexpr std::array<uint32_t, PIECE_COUNT> SKIP_MASKS = make_skip_masks();

// The pieces of each shape, as bits.
constexpr std::array<uint32_t, SHAPE_COUNT> make_shape_pieces() {
    std::array<uint32_t, SHAPE_COUNT> pieces{};
    for (int32_t p = 0; p < PIECE_COUNT; ++p) at(pieces, shape_of(p)) |= piece_bit(p);
    return pieces;
}
constexpr std::array<uint32_t, SHAPE_COUNT> SHAPE_PIECES = make_shape_pieces();
static_assert(SHAPE_PIECES[SHAPE_BLOCK] == 0x3f && SHAPE_PIECES[SHAPE_SLAB] == 0xfc0 &&
              SHAPE_PIECES[SHAPE_UNIT] == 0x1f000);

// The largest piece among `pieces`, which holds one at least.
int32_t largest(uint32_t pieces) { return static_cast<int32_t>(std::bit_width(pieces)) - 1; }

// The class skip: the largest member of a's class above a among `deeper`, or
// a itself when there is none.
int32_t class_skip(int32_t a, uint32_t deeper) {
    const uint32_t skip = deeper & at(SKIP_MASKS, a);
    return skip != 0 ? largest(skip) : a;
}

placement_tables tables;

// The state of one depth.
struct depth_state {
    window before;         // the covered cells from the anchor on, before this depth's piece went down
    uint32_t free_counts;  // pieces of each shape not placed at shallower depths, this one's included
    // The step plans of the case at the anchor (see work_out_fitting) in
    // STEP_PLANS, plus the plan column of the piece that stands here (see
    // piece_at): the entry that says where the order steps from it.
    uint32_t plan;
    int32_t placement;  // the placement slot of the orientation tried last
    int32_t anchor;     // scan index of the cell the piece is anchored at
    uint32_t untried;   // orientations of this piece that fit here and are not tried yet
    // Which orientations of each shape with free pieces fit at the anchor,
    // by placement slot: worked out when the search comes down to this
    // depth, and good until it goes back above it (the unit cube's, which
    // always fits, set once).
    std::array<uint32_t, SHAPE_COUNT> fitting;
};

struct search_run {
    std::array<depth_state, DEPTH_COUNT> depths{};
    // Whether the order has settled once: from then on the depths below the
    // one being tried hold the pieces left in ascending order (each settle
    // resets them so, and the loop comes down taking the smallest each time).
    // Before, the start order stands there.
    bool settled = false;
    const search_events* events = nullptr;
    int64_t permutations = 0;
    int64_t attempted = 0;
    int64_t succeeded = 0;
    int32_t full_boards = 0;  // counted only where the loop runs without events
};

// A unit cube fits at any empty cell; the plans step to the units only when
// one is free. Set once at every depth.
void set_unit_cube_fitting(search_run& run) {
    for (depth_state& state : run.depths)
        at(state.fitting, SHAPE_UNIT) = uint32_t{1} << SHAPE_FIRST_SLOT[SHAPE_UNIT];
}

// The window at the first cell: nothing covered but the bits past the last.
constexpr window START_WINDOW = {0, SPARE_BITS};

// The plan column of piece a standing where the pieces `free` are free: its
// shape twice, plus 1 when a member of its class above it is free.
uint32_t plan_column_of(int32_t a, uint32_t free) {
    return static_cast<uint32_t>(
        plan_column(shape_of(a), static_cast<uint32_t>((free & at(SKIP_MASKS, a)) != 0)));
}

uint32_t column_at(const depth_state& state) { return state.plan % PLAN_ROW; }

// The entry of the same case for the piece of plan column `slot`. The cases'
// rows start at even entries, so bit 0 of an entry is that of its slot.
uint32_t plan_for_column(const depth_state& state, uint32_t slot) {
    return state.plan - column_at(state) + slot;
}
static_assert(PLAN_ROW % 2 == 0);

int32_t shape_at(const depth_state& state) { return column_shape(column_at(state)); }

// The piece that stands at a depth whose plan column is `column`, where the
// pieces `free` are free. The order puts there either the smallest free piece
// (after a reset) or the largest free member of a class (after a class skip,
// and in the start order), so its shape and whether a member of its class
// above it is free tell which piece it is.
int32_t piece_at(uint32_t column, uint32_t free) {
    if (column_same_above(column)) return std::countr_zero(free);
    return largest(free & at(SHAPE_PIECES, column_shape(column)));
}

// The pieces free at depth k: those the depths above it do not hold.
uint32_t free_at(const search_run& run, int32_t k) {
    uint32_t free = ALL_PIECES;
    for (int32_t d = 0; d < k; ++d) free &= ~piece_bit(piece_at(column_at(at(run.depths, d)), free));
    return free;
}

// The search dives with the start order until its first settle: the largest
// free piece of the first class with free pieces at each depth.
void check_start_order() {
    uint32_t free = ALL_PIECES;
    for (int32_t d = 0; d < DEPTH_COUNT; ++d) {
        const int32_t piece = at(piece_order, d);
        const uint32_t column = at(COUNTS_IN_START_ORDER, counts_of(free)).first_plan % PLAN_ROW;
        if (piece_at(column, free) != piece) {
            std::printf("piece %d of the start order is not the largest free one of the first class left\n",
                        piece + 1);
            stop_program_abnormally();
        }
        free &= ~piece_bit(piece);
    }
}

// The orientation choice of a depth whose choice is live.
int32_t choice_at(const depth_state& state) {
    return state.placement - at(SHAPE_FIRST_SLOT, shape_at(state));
}

// Publishing: the shared tables and counters as the one-at-a-time search
// would hold them, for the reports, the duplicate check and the end of the
// run. Expects: `run` synced with the loop's counters. Leaves: piece_order,
// orientation_choice, anchor_positions and run_stats as that search has them. `current` is
// the depth being tried, `deepest` the deepest depth whose orientation choice
// is live; each anchor is that of the last placement at its depth. The loop
// counts the attempts of a piece at a depth when it has tried all its
// orientations; a live piece has so far tried those up to its choice.
void publish(const search_run& run, int32_t current, int32_t deepest) {
    int64_t attempted = run.attempted;
    for (int32_t d = 0; d <= deepest; ++d) attempted += choice_at(at(run.depths, d)) + 1;
    const int32_t sorted_from = run.settled ? current + 1 : DEPTH_COUNT;
    uint32_t rest = ALL_PIECES;
    for (int32_t d = 0; d < sorted_from; ++d) {
        at(piece_order, d) = piece_at(column_at(at(run.depths, d)), rest);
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
        const int32_t piece = piece_at(column_at(state), free);
        free &= ~piece_bit(piece);
        const piece_record& record = at(at(orientation_table, piece), choice_at(state));
        const cube_pos anchor = scan_cell(state.anchor);
        for (int32_t i = 0; i < record.cube_count; ++i) {
            const cube_pos& c = at(record.cubes, i);
            at(board, cell_index(anchor.x + c.x, anchor.y + c.y, anchor.z + c.z)) = record.piece_number;
        }
    }
}

[[gnu::noinline]] void report_progress(const search_run& run, int32_t k) {
    publish(run, k, k - 1);
    run.events->progress_checkpoint(run.events->context);
}

[[gnu::noinline]] void report_full_board(const search_run& run, int32_t cursor) {
    publish(run, LAST_DEPTH, LAST_DEPTH);
    scan_cursor = scan_cell(cursor);
    write_board(run);
    run.events->full_board(run.events->context);
    init_board();
}

// The loop's counters; they go back into `run` before anything outside the
// loop reads them. The loop counts the settles down to a checkpoint, where
// it must look: the first settle, which ends the start order's dive, and
// then each multiple of PROGRESS_INTERVAL, where a report may fall due.
struct loop_counters {
    int64_t to_checkpoint;  // settles left until the permutations reach `checkpoint`
    int64_t attempted;
    int64_t succeeded;
    int64_t checkpoint;
    const counts_table* first_pieces;  // where the order puts the first piece at a depth
    bool settled;  // whether the order has settled once (first_pieces is COUNTS_AFTER_SETTLE)
};

int64_t permutations_of(const loop_counters& counts) { return counts.checkpoint - counts.to_checkpoint; }

// One settle; true when it reaches the checkpoint.
bool count_settle(loop_counters& counts) { return --counts.to_checkpoint == 0; }

// How the loop runs. The search itself and a unit of work whose counters
// at its start are known run with their events; a unit counted by a helper
// thread runs with none and touches nothing shared; the walk over the
// units' starts passes over every subtree below the split depth (see
// walk_split_points).
enum class loop_mode { with_events, counting, walking };

// Settles counted without events never reach a checkpoint after the first.
constexpr int64_t NO_CHECKPOINT = int64_t{1} << 62;

// At a checkpoint: the order has settled, and the next one is the next
// multiple (without events, none).
template <loop_mode MODE>
void pass_checkpoint(loop_counters& counts) {
    counts.first_pieces = &COUNTS_AFTER_SETTLE;
    counts.settled = true;
    const int64_t permutations = permutations_of(counts);
    counts.checkpoint = MODE == loop_mode::with_events
                            ? (permutations / PROGRESS_INTERVAL + 1) * PROGRESS_INTERVAL
                            : permutations + NO_CHECKPOINT;
    counts.to_checkpoint = counts.checkpoint - permutations;
}

void sync(search_run& run, const loop_counters& counts) {
    run.permutations = permutations_of(counts);
    run.attempted = counts.attempted;
    run.succeeded = counts.succeeded;
    run.settled = counts.settled;
}

// The depth of a state.
int32_t depth_of(const search_run& run, const depth_state& state) {
    return static_cast<int32_t>(&state - run.depths.data());
}

struct slow_steps {
    loop_counters counts;
    bool found;  // false when the order at the depth is exhausted
};

// Steps the piece order at depth k one settle at a time, printing the
// progress report at a multiple: the next larger piece deeper, then the class
// skip, until a piece with an orientation that fits stands there. The
// counters come and go by value, so that the loop's own stay in registers.
template <loop_mode MODE>
[[gnu::noinline]] slow_steps step_slowly(search_run& run, loop_counters counts, depth_state& state,
                                         int32_t k) {
    const uint32_t free = free_at(run, k);
    int32_t piece = piece_at(column_at(state), free);
    for (;;) {
        const uint32_t deeper = free & ~piece_bit(piece);
        const uint32_t larger = deeper & (ALL_PIECES << (piece + 1));
        if (larger == 0) return {counts, false};
        piece = class_skip(std::countr_zero(larger), deeper);
        state.plan = plan_for_column(state, plan_column_of(piece, free));
        if (count_settle(counts)) {
            const bool report_due =
                MODE == loop_mode::with_events && permutations_of(counts) % PROGRESS_INTERVAL == 0;
            pass_checkpoint<MODE>(counts);
            if (report_due) {
                sync(run, counts);
                report_progress(run, k);
            }
        }
        state.untried = at(state.fitting, shape_at(state));
        if (state.untried != 0) return {counts, true};
        counts.attempted += at(SHAPE_ORIENTATIONS, shape_at(state));  // all refused
    }
}

// The steps from the piece that stands at a depth.
step_plan plan_from(const depth_state& state) { return at(STEP_PLANS, state.plan); }

// Stepping to a fitting piece. Expects: the piece at depth k has tried every
// orientation (state.untried is empty). Counts its attempts and steps the
// order there to the next piece with an orientation that fits, counting the
// settles and attempts of the classes passed on the way. Leaves: true with
// that piece's plan in state.plan and its fitting orientations in
// state.untried (none empty); false when the order at depth k is exhausted.
template <loop_mode MODE>
[[gnu::always_inline]] inline bool step_to_fitting_piece(search_run& run, loop_counters& counts,
                                                         depth_state& state) {
    const step_plan plan = plan_from(state);
    // A checkpoint falls among these settles: go one settle at a time.
    if (plan.settles >= counts.to_checkpoint) [[unlikely]] {
        counts.attempted += at(SHAPE_ORIENTATIONS, shape_at(state));
        const slow_steps slow = step_slowly<MODE>(run, counts, state, depth_of(run, state));
        counts = slow.counts;
        return slow.found;
    }
    counts.to_checkpoint -= plan.settles;
    counts.attempted += plan.attempts;
    if (plan.target == SHAPE_COUNT) return false;
    // The largest free member of the target class.
    state.plan = plan_for_column(state, static_cast<uint32_t>(plan_column(plan.target, 0)));
    state.untried = at(state.fitting, plan.target);
    PELLATRO_CHECK(state.untried != 0);
    return true;
}

// Works out which orientations of each shape among the free pieces fit at
// `cell`, from the window of covered cells there. Every block orientation
// holds the 2 x 2 x 2 cube at its anchor, which is seldom free: then no
// block fits. True when an orientation of a block or a slab fits.
[[gnu::always_inline]] inline bool work_out_fitting(depth_state& state, const counts_facts& facts,
                                                    int32_t cell, const window& w) {
    // A shape without free pieces keeps what it had: the plans never step
    // to it.
    uint32_t fitting_blocks_and_slabs = 0;
    if ((facts.free_shapes & shape_bit(SHAPE_BLOCK)) != 0) {
        state.fitting[SHAPE_BLOCK] =
            (w.near & BLOCK_CORE) == 0 ? fitting_orientations<SHAPE_BLOCK>(tables, w, cell) : 0;
        fitting_blocks_and_slabs = static_cast<uint32_t>(state.fitting[SHAPE_BLOCK] != 0) << SHAPE_BLOCK;
    }
    if ((facts.free_shapes & shape_bit(SHAPE_SLAB)) != 0) {
        state.fitting[SHAPE_SLAB] = fitting_orientations<SHAPE_SLAB>(tables, w, cell);
        fitting_blocks_and_slabs |= static_cast<uint32_t>(state.fitting[SHAPE_SLAB] != 0) << SHAPE_SLAB;
    }
    state.plan =
        facts.first_plan + fitting_blocks_and_slabs * PLAN_ROW;  // the fitting shapes bits of the row
    state.untried = at(state.fitting, facts.first_shape);
    return fitting_blocks_and_slabs != 0;
}

// Where the loop stands between its steps: see the invariants in
// search_loop.
struct loop_position {
    depth_state* state;
    window covered;
    int32_t cursor;
};

// 2. Undo with a settle: the order at depth k is exhausted; take back the
// piece of depth k - 1 and settle the order there (a multiple reached here
// is not reported).
template <loop_mode MODE>
[[gnu::always_inline]] inline void undo_with_settle(depth_state*& state, window& covered, int32_t& cursor,
                                                    loop_counters& counts) {
    --state;
    covered = state->before;
    cursor = state->anchor;
    state->plan &= ~SAME_ABOVE_BIT;  // the class skip: the largest free member of the class
    if (count_settle(counts)) pass_checkpoint<MODE>(counts);
}

// A run of the loop over part of the search: where it starts, with which
// counters, and where it stops; the loop leaves its position and counters
// here when it stops.
struct part_run {
    search_run run;
    loop_counters counts;
    loop_position at;
    const depth_state* stop;   // stop when the order is exhausted here or above
    const depth_state* split;  // walking: pass over the subtrees below here
    // Walking: the loop stopped where it came back up from a subtree it
    // passed over; otherwise it stopped at an exhausted depth, whose settle
    // is not done.
    bool passed_subtree;
};

// The loop: the whole search (WHOLE), handing its events to `events`, or
// the part `part` describes, with the events in part->run.
// GCC 12's object-size check of the undefined-behaviour sanitizer takes the
// step from one depth's state to the one above it for a load past its
// object; the states are one array and the loop never leaves it.
template <loop_mode MODE, bool WHOLE>
__attribute__((no_sanitize("object-size"))) void search_loop(part_run* part, const search_events* events) {
    // The whole search keeps its run here.
    search_run whole_run;
    search_run& run = WHOLE ? whole_run : part->run;
    loop_counters counts{};
    depth_state* const top = run.depths.data();
    depth_state* state = top;
    window covered = {0, SPARE_BITS};
    int32_t cursor = 0;
    const depth_state* stop = top;
    if constexpr (WHOLE) {
        build_placement_tables(tables);
        run.events = events;
        // The search dives with the start order until its first settle: the
        // largest free piece of the first class with free pieces at each depth
        // (check_start_order, written out here: so the loop that follows keeps
        // its instruction count).
        uint32_t free = ALL_PIECES;
        for (int32_t d = 0; d < DEPTH_COUNT; ++d) {
            const int32_t piece = at(piece_order, d);
            const uint32_t column = at(COUNTS_IN_START_ORDER, counts_of(free)).first_plan % PLAN_ROW;
            if (piece_at(column, free) != piece) {
                std::printf(
                    "piece %d of the start order is not the largest free one of the first class left\n",
                    piece + 1);
                stop_program_abnormally();
            }
            free &= ~piece_bit(piece);
            // A unit cube fits at any empty cell; the plans step to the units
            // only when one is free.
            at(at(run.depths, d).fitting, SHAPE_UNIT) = uint32_t{1} << SHAPE_FIRST_SLOT[SHAPE_UNIT];
        }
        // The first checkpoint is the first settle.
        counts = {1,
                  run_stats.tiles_attempted,
                  run_stats.tiles_succeeded,
                  run_stats.permutations + 1,
                  &COUNTS_IN_START_ORDER,
                  false};

        // Invariants between the steps, with k the depth being tried:
        // - `state` is depth k (the loop keeps no other count of depths); the
        //   depths 0 to k - 1 hold a piece each, placed at their `anchor`.
        // - every cell before `cursor` is covered; `covered` holds the cells of
        //   the pieces of depths 0 to k - 1 from the cursor on: bit i stands for
        //   scan cell cursor + i, and every bit past the last cell is set.
        // - state->free_counts counts the pieces of each shape not placed above
        //   depth k; state->plan is the plan of the piece that stands at depth k
        //   in the case at the cursor; state->untried holds the orientations of
        //   that piece that fit at the cursor and are not tried yet.
        // - the counters in `counts`, plus the live choices (see publish), are
        //   those the one-at-a-time search holds at the same point.
        // The debug and sanitize builds check these where they are cheap to see.
        state->free_counts = ALL_COUNTS;
        work_out_fitting(*state, COUNTS_IN_START_ORDER[ALL_COUNTS], cursor, covered);
    } else {
        counts = part->counts;
        state = part->at.state;
        covered = part->at.covered;
        cursor = part->at.cursor;
        stop = part->stop;
    }

    for (;;) {
        if (state->untried == 0) {
            // 3. Next, with no orientation left: the piece at depth k has
            // tried every one, one tile attempt each; step the piece order
            // there.
            if (step_to_fitting_piece<MODE>(run, counts, *state)) continue;
            // (A part stops at `stop` or above, its caller undoes the depths
            // above that.)
            if (WHOLE ? state == top : state <= stop) break;

            // 2. Undo with a settle.
            undo_with_settle<MODE>(state, covered, cursor, counts);
            PELLATRO_CHECK(state >= top);
            continue;
        }

        // 3. Next: place the first untried orientation that fits.
        const int32_t slot = std::countr_zero(state->untried);
        state->untried &= state->untried - 1;
        const window& cells = at(tables.relative, slot);
        PELLATRO_CHECK(shape_of_slot(slot) == shape_at(*state));
        PELLATRO_CHECK(count_of_shape(state->free_counts, shape_at(*state)) > 0);
        PELLATRO_CHECK((cells.near & 1U) != 0);  // the piece covers the cursor
        PELLATRO_CHECK((covered.near & cells.near) == 0 && (covered.far & cells.far) == 0);
        ++counts.succeeded;
        state->placement = slot;
        state->before = covered;
        state->anchor = cursor;
        covered.near |= cells.near;
        covered.far |= cells.far;

        // 1. Find: the next cell to fill. The piece covers the cursor, so it
        // is at least one cell on.
        int32_t advance = 0;
        if (~covered.near != 0) [[likely]] {
            advance = std::countr_zero(~covered.near);
            covered = moved_on(covered, advance);
        } else if (~covered.far != 0) {
            advance = 64 + std::countr_zero(~covered.far);
            covered = {static_cast<uint64_t>(static_cast<int64_t>(covered.far) >> (advance - 64)),
                       ~uint64_t{0}};
        } else [[unlikely]] {
            // 4. Full board: the last piece is down. The duplicate check and
            // the reports read the board; then the piece comes back.
            PELLATRO_CHECK(state == top + LAST_DEPTH);
            if constexpr (MODE == loop_mode::with_events) {
                sync(run, counts);
                report_full_board(run, cursor);
            } else {
                ++run.full_boards;
            }
            covered = state->before;
            continue;
        }

        // 1. Find, on: down to depth k + 1, to the first piece of the order
        // there.
        const int32_t next = cursor + advance;
        PELLATRO_CHECK(next < SCAN_CELLS && state < top + LAST_DEPTH);
        depth_state* below = state + 1;
        below->free_counts = state->free_counts - PLACED_COUNTS[column_at(*state)];
        const counts_facts& facts = (*counts.first_pieces)[below->free_counts];
        if (!work_out_fitting(*below, facts, next, covered)) {
            // 2. Undo at a dead cell: it takes the piece back. Every block and slab
            // covers a forward neighbour of its anchor, so none fits at a
            // dead cell; the depth below is set up again when the search
            // next comes down.
            const uint64_t forward = at(tables.forward, next);
            if ((covered.near & forward) == forward) [[unlikely]] {
                covered = state->before;
                continue;
            }
        }
        if constexpr (MODE == loop_mode::walking) {
            if (below == part->split) {
                // Passed over: the search comes back up from the subtree
                // with a settle, as when its order is exhausted.
                undo_with_settle<MODE>(below, covered, cursor, counts);
                part->counts = counts;
                part->at = {below, covered, cursor};
                part->passed_subtree = true;
                return;
            }
        }
        cursor = next;
        state = below;
    }

    if constexpr (WHOLE) {
        // 2. Undo at depth 0: the order there is exhausted and the search ends.
        sync(run, counts);
        publish(run, 0, -1);
        scan_cursor = scan_cell(run.depths[0].anchor);
    } else {
        part->counts = counts;
        part->at = {state, covered, cursor};
        part->passed_subtree = false;
    }
}

// Sets up a part at the start of the search, as start-up leaves the shared
// tables and counters.
void start_search(part_run& part) {
    search_run& run = part.run;
    check_start_order();
    set_unit_cube_fitting(run);
    depth_state* const top = run.depths.data();
    top->free_counts = ALL_COUNTS;
    work_out_fitting(*top, COUNTS_IN_START_ORDER[ALL_COUNTS], 0, START_WINDOW);
    // The first checkpoint is the first settle.
    part.counts = {1,
                   run_stats.tiles_attempted,
                   run_stats.tiles_succeeded,
                   run_stats.permutations + 1,
                   &COUNTS_IN_START_ORDER,
                   false};
    part.at = {top, START_WINDOW, 0};
}

static_assert(std::is_trivially_copyable_v<depth_state> &&
              sizeof(depth_state) <= sizeof(std::array<uint64_t, DEPTH_STATE_WORDS>) &&
              alignof(depth_state) <= alignof(uint64_t));

// Sets up a part at a split point: its depths back into the loop's states;
// the position is where the search has just come back up to the depth above
// the split.
void restore(part_run& part, const split_point& point) {
    search_run& run = part.run;
    set_unit_cube_fitting(run);
    for (int32_t d = 0; d < point.split_depth; ++d)
        std::memcpy(&at(run.depths, d), &at(point.depths, d), sizeof(depth_state));
    run.settled = true;
    depth_state* const state = &at(run.depths, point.split_depth - 1);
    part.at = {state, state->before, state->anchor};
}

// The loop through one unit: from where `part` stands to where the search
// next comes back up from the split depth, or to its end. Depths above the
// split whose order is exhausted on the way are undone here, out of the loop.
template <loop_mode MODE>
unit_counts through_unit(part_run& part, int32_t split_depth) {
    search_run& run = part.run;
    const depth_state* const split = &at(run.depths, split_depth);
    part.stop = split;
    for (;;) {
        search_loop<MODE, false>(&part, nullptr);
        loop_counters& counts = part.counts;
        if (part.at.state == run.depths.data()) {
            if constexpr (MODE == loop_mode::with_events) {
                // 2. Undo at depth 0: the search ends.
                sync(run, counts);
                publish(run, 0, -1);
                scan_cursor = scan_cell(run.depths[0].anchor);
            }
            return {permutations_of(counts), counts.attempted, counts.succeeded, run.full_boards, true};
        }
        const bool leaves_split = part.at.state == split;
        undo_with_settle<MODE>(part.at.state, part.at.covered, part.at.cursor, counts);
        if (leaves_split)
            return {permutations_of(counts), counts.attempted, counts.succeeded, run.full_boards, false};
    }
}

}  // namespace

void run_search(const search_events& events) { search_loop<loop_mode::with_events, true>(nullptr, &events); }

void prepare_split_search() { build_placement_tables(tables); }

int64_t walk_split_points(int32_t split_depth, split_point_sink reached, void* context) {
    part_run part{};
    start_search(part);
    part.stop = part.run.depths.data();
    part.split = &at(part.run.depths, split_depth);
    split_point point{};
    point.split_depth = split_depth;
    int64_t reached_count = 0;
    for (;;) {
        search_loop<loop_mode::walking, false>(&part, nullptr);
        if (!part.passed_subtree) return reached_count;
        for (int32_t d = 0; d < split_depth; ++d)
            std::memcpy(&at(point.depths, d), &at(part.run.depths, d), sizeof(depth_state));
        reached(point, context);
        ++reached_count;
    }
}

unit_counts count_unit(const split_point& start) {
    part_run part{};
    restore(part, start);
    part.counts = {NO_CHECKPOINT, 0, 0, NO_CHECKPOINT, &COUNTS_AFTER_SETTLE, true};
    return through_unit<loop_mode::counting>(part, start.split_depth);
}

unit_counts run_first_unit(int32_t split_depth, const search_events& events) {
    part_run part{};
    start_search(part);
    part.run.events = &events;
    return through_unit<loop_mode::with_events>(part, split_depth);
}

unit_counts run_unit(const split_point& start, const unit_counts& at_start, const search_events& events) {
    part_run part{};
    restore(part, start);
    part.run.events = &events;
    const int64_t checkpoint = (at_start.permutations / PROGRESS_INTERVAL + 1) * PROGRESS_INTERVAL;
    part.counts = {checkpoint - at_start.permutations,
                   at_start.attempted,
                   at_start.succeeded,
                   checkpoint,
                   &COUNTS_AFTER_SETTLE,
                   true};
    return through_unit<loop_mode::with_events>(part, start.split_depth);
}
