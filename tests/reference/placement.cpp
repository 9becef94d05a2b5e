/*
 * Fills and clears the shared board array cell by cell. The scan looks for the next empty cell and
 * only reads the board; a placement tests all its targets before it writes the first one, so a
 * refusal needs no undoing. A removal tests and clears in the same pass. Only placements touch the
 * run counters.
 */
#include "tests/reference/placement.h"

#include "builtin/run_state/run_stats.h"
#include "geometry/index.h"

namespace {

int32_t& cell(const cube_pos& c) { return at(board, cell_index(c)); }

cube_pos offset(const cube_pos& anchor, const cube_pos& cube) {
    return {anchor.x + cube.x, anchor.y + cube.y, anchor.z + cube.z};
}

}  // namespace

int32_t find_next_empty_cell(cube_pos& cursor) {
    // The cursor's y limits only its own plane, its x only its own row.
    for (int32_t z = cursor.z; z < BOARD_SIDE; ++z) {
        const int32_t first_y = z == cursor.z ? cursor.y : 0;
        for (int32_t y = first_y; y < BOARD_SIDE; ++y) {
            const int32_t first_x = (z == cursor.z && y == cursor.y) ? cursor.x : 0;
            for (int32_t x = first_x; x < BOARD_SIDE; ++x) {
                // The first empty cell decides the result: if it is dead, the scan ends without
                // looking at later cells.
                if (cell({x, y, z}) != CELL_EMPTY) continue;
                // An empty cell is inner, so its forward neighbours are on the board.
                if (cell({x + 1, y, z}) != CELL_EMPTY && cell({x, y + 1, z}) != CELL_EMPTY &&
                    cell({x, y, z + 1}) != CELL_EMPTY) {
                    return DEAD_CELL;  // only a unit cube could still fill it
                }
                cursor = {x, y, z};
                return CELL_FOUND;
            }
        }
    }
    return BOARD_FULL;
}

int32_t try_place_piece(const piece_record& record, const cube_pos& anchor) {
    ++run_stats.tiles_attempted;
    for (int32_t i = 0; i < record.cube_count; ++i) {
        const cube_pos target = offset(anchor, at(record.cubes, i));
        // The board test must come before the cell is read, since a coordinate beyond the array
        // has no cell of its own.
        if (!on_board(target) || cell(target) != CELL_EMPTY) return 0;
    }
    for (int32_t i = 0; i < record.cube_count; ++i) {
        cell(offset(anchor, at(record.cubes, i))) = record.piece_number;
    }
    ++run_stats.tiles_succeeded;
    return 1;
}

int32_t remove_piece(const piece_record& record, const cube_pos& anchor) {
    for (int32_t i = 0; i < record.cube_count; ++i) {
        const cube_pos target = offset(anchor, at(record.cubes, i));
        // Stopping here leaves the earlier cubes cleared: if the third cell is foreign, the first
        // two are already empty.
        if (!on_board(target) || cell(target) != record.piece_number) return 0;
        cell(target) = CELL_EMPTY;
    }
    return 1;
}
