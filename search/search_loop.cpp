// The search keeps the board as bits and the piece order lazily; it writes the
// cell-code board and the shared search tables only when a report or the
// duplicate check reads them. Every counter is the same at every report.
#include "search/search_loop.h"

#include <bit>

#include "pieces/orientations.h"
#include "search/board.h"
#include "search/driver.h"
#include "search/occupancy.h"
#include "search/piece_order.h"
#include "search/run_stats.h"
#include "search/search_state.h"

namespace {

constexpr uint32_t ALL_PIECES = (uint32_t{1} << PIECE_COUNT) - 1;

// The members of piece a's class above a: where the class skip looks.
constexpr std::array<uint32_t, PIECE_COUNT> make_skip_masks() {
    std::array<uint32_t, PIECE_COUNT> masks{};
    for (int32_t a = 0; a < PIECE_COUNT; ++a) {
        for (int32_t b = a + 1; b <= class_last(a); ++b) masks[static_cast<size_t>(a)] |= uint32_t{1} << b;
    }
    return masks;
}
constexpr std::array<uint32_t, PIECE_COUNT> SKIP_MASKS = make_skip_masks();

placement_tables tables;

// The state of one depth.
struct depth_state {
    occupancy before;  // the cells covered before this depth's piece went down
    uint32_t free;     // pieces not placed at shallower depths, this one's included
    int32_t piece;     // piece_order at this depth
    int32_t choice;    // orientation_choice at this depth
    int32_t anchor;    // scan index of the cell the piece is anchored at
};

struct search_run {
    std::array<depth_state, DEPTH_COUNT> at{};
    // Depths from here on hold the pieces of no shallower depth in ascending
    // order (the reset of the last settle); shallower entries of `at` hold
    // the order itself.
    int32_t sorted_from = DEPTH_COUNT;
    int64_t permutations = 0;
    int64_t attempted = 0;
    int64_t succeeded = 0;
    int64_t until_report = 0;  // settles left until the next multiple of PROGRESS_INTERVAL
};

// The shared tables and counters as the one-at-a-time search would hold them,
// for the reports, the duplicate check and the end of the run. `deepest` is
// the deepest depth whose orientation choice is live; each anchor is that of
// the last placement at its depth.
void publish(const search_run& run, int32_t deepest) {
    uint32_t rest = ALL_PIECES;
    for (int32_t d = 0; d < run.sorted_from; ++d) {
        piece_order[static_cast<size_t>(d)] = run.at[static_cast<size_t>(d)].piece;
        rest &= ~(uint32_t{1} << run.at[static_cast<size_t>(d)].piece);
    }
    for (int32_t d = run.sorted_from; d < DEPTH_COUNT; ++d) {
        piece_order[static_cast<size_t>(d)] = std::countr_zero(rest);
        rest &= rest - 1;
    }
    for (int32_t d = 0; d < DEPTH_COUNT; ++d) {
        const depth_state& state = run.at[static_cast<size_t>(d)];
        orientation_choice[static_cast<size_t>(d)] = d <= deepest ? state.choice : -1;
        anchor_positions[static_cast<size_t>(d)] = scan_cell(state.anchor);
    }
    run_stats.permutations = run.permutations;
    run_stats.tiles_attempted = run.attempted;
    run_stats.tiles_succeeded = run.succeeded;
}

// Counts one settle; true when it reaches a multiple of PROGRESS_INTERVAL.
bool count_settle(search_run& run) {
    ++run.permutations;
    if (--run.until_report != 0) return false;
    run.until_report = PROGRESS_INTERVAL;
    return true;
}

// The class skip of a settle at depth k, then the implied ascending reset.
void settle(search_run& run, int32_t k) {
    depth_state& state = run.at[static_cast<size_t>(k)];
    const uint32_t deeper = state.free & ~(uint32_t{1} << state.piece);
    const uint32_t skip = deeper & SKIP_MASKS[static_cast<size_t>(state.piece)];
    if (skip != 0) state.piece = 31 - std::countl_zero(skip);
    run.sorted_from = k + 1;
}

// The next larger piece at depth k, settled; false when there is none.
bool advance(search_run& run, int32_t k) {
    if (k == LAST_DEPTH) return false;
    depth_state& state = run.at[static_cast<size_t>(k)];
    const uint32_t deeper = state.free & ~(uint32_t{1} << state.piece);
    const uint32_t larger = deeper & (ALL_PIECES << (state.piece + 1));
    if (larger == 0) return false;
    state.piece = std::countr_zero(larger);
    settle(run, k);
    if (count_settle(run)) {
        publish(run, k - 1);
        print_progress_report();
    }
    return true;
}

// Writes the 17 pieces onto the cell-code board.
void write_board(const search_run& run) {
    for (const depth_state& state : run.at) {
        const piece_record& record =
            orientation_table[static_cast<size_t>(state.piece)][static_cast<size_t>(state.choice)];
        const cube_pos anchor = scan_cell(state.anchor);
        for (int32_t i = 0; i < record.cube_count; ++i) {
            const cube_pos& c = record.cubes[static_cast<size_t>(i)];
            board[static_cast<size_t>(cell_index(anchor.x + c.x, anchor.y + c.y, anchor.z + c.z))] =
                record.piece_number;
        }
    }
}

bool fits(const occupancy& covered, const occupancy& mask) {
    return ((covered.low & mask.low) | (covered.high & mask.high)) == 0;
}

// The lowest clear bit: the first empty cell in scan order, or SCAN_CELLS or
// more when every cell is covered.
int32_t first_empty(const occupancy& covered) {
    if (~covered.low != 0) return std::countr_zero(~covered.low);
    return 64 + std::countr_zero(~covered.high);
}

}  // namespace

void run_search(solutions_file_t& file) {
    build_placement_tables(tables);
    search_run run;
    run.permutations = run_stats.permutations;
    run.attempted = run_stats.tiles_attempted;
    run.succeeded = run_stats.tiles_succeeded;
    run.until_report = PROGRESS_INTERVAL - run.permutations % PROGRESS_INTERVAL;
    for (int32_t d = 0; d < DEPTH_COUNT; ++d) {
        run.at[static_cast<size_t>(d)].piece = piece_order[static_cast<size_t>(d)];
        run.at[static_cast<size_t>(d)].choice = -1;
    }

    occupancy covered = EMPTY_OCCUPANCY;
    int32_t k = 0;  // the depth being tried: one below the last piece placed
    int32_t cursor = first_empty(covered);
    run.at[0].free = ALL_PIECES;

    for (;;) {
        // 1. Next: try the orientations after the current choice at the cursor.
        depth_state& state = run.at[static_cast<size_t>(k)];
        const int32_t shape = shape_of(state.piece);
        const int32_t count = tables.orientations[static_cast<size_t>(shape)];
        const auto& masks = tables.masks[static_cast<size_t>(cursor)][static_cast<size_t>(shape)];
        int32_t o = state.choice + 1;
        while (o < count && !fits(covered, masks[static_cast<size_t>(o)])) ++o;

        if (o == count) {
            // Every orientation is refused: each was one tile attempt.
            run.attempted += count - 1 - state.choice;
            state.choice = -1;
            if (advance(run, k)) continue;
            if (k == 0) break;
            // 2. Undo with a settle: the order below depth k - 1 is exhausted.
            --k;
            depth_state& back = run.at[static_cast<size_t>(k)];
            covered = back.before;
            cursor = back.anchor;
            settle(run, k);
            count_settle(run);  // a multiple reached while backing up is not reported
            continue;
        }

        // 3. Place: one attempt for each orientation up to and including o.
        run.attempted += o - state.choice;
        ++run.succeeded;
        state.choice = o;
        state.before = covered;
        state.anchor = cursor;
        covered.low |= masks[static_cast<size_t>(o)].low;
        covered.high |= masks[static_cast<size_t>(o)].high;

        if (k == LAST_DEPTH) {
            // 4. Full board: the duplicate check and the reports read the board.
            publish(run, LAST_DEPTH);
            scan_cursor = scan_cell(cursor);
            write_board(run);
            announce_full_board(file);
            init_board();
            covered = state.before;  // the next scan finds the board full: take the piece back
            continue;
        }

        // 5. Find: the next cell to fill, unless it is dead.
        const int32_t next = first_empty(covered);
        const occupancy& forward = tables.forward[static_cast<size_t>(next)];
        if ((covered.low & forward.low) == forward.low && (covered.high & forward.high) == forward.high) {
            covered = state.before;  // dead cell: take the piece back, same depth
            continue;
        }
        cursor = next;
        depth_state& below = run.at[static_cast<size_t>(k + 1)];
        below.free = state.free & ~(uint32_t{1} << state.piece);
        if (k + 1 >= run.sorted_from) below.piece = std::countr_zero(below.free);
        below.choice = -1;
        ++k;
    }

    publish(run, -1);
    scan_cursor = scan_cell(run.at[0].anchor);
}
