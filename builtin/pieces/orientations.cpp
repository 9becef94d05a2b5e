/*
 * Builds the table of distinct rotated forms of each piece. A copy of a catalogue entry goes
 * through the rotation sweep, and each form is moved to a common origin so that forms can be
 * compared cube by cube; only those not yet in the piece's row are added. init_solver_tables has
 * to run before generate_orientations, because new forms are appended at the current count.
 * verify_orientation_table can then check the finished rows, and a broken rule stops the program.
 */
#include "builtin/pieces/orientations.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "builtin/pieces/rotation_sweep.h"
#include "builtin/run_state/search_state.h"
#include "geometry/index.h"
#include "process/exit_status.h"

// Rows are indexed by piece number, not by catalogue entry. Only the first orientation_count
// records of a row are real; init_solver_tables fills the rest with -1.
std::array<std::array<piece_record, MAX_ORIENTATIONS>, PIECE_COUNT> orientation_table;
std::array<int32_t, PIECE_COUNT> orientation_count;

namespace {

// The searches below use strict comparisons from this bound, so a cube with a coordinate of 6 or
// more is not chosen as anchor.
constexpr int32_t ANCHOR_SEARCH_BOUND = 6;
constexpr int32_t MAX_COORDINATE = 11;

}  // namespace

// Picks the cube with the least z, then the least y among those, then the least x. Of (0, 1, 0)
// and (1, 0, 0) it takes the second: z ties, and y decides before x is looked at. Returns -1 for a
// record without cubes.
int32_t find_anchor_cube(const piece_record& record) {
    int32_t anchor = -1;
    int32_t least_z = ANCHOR_SEARCH_BOUND;
    for (int32_t i = 0; i < record.cube_count; ++i) {
        if (at(record.cubes, i).z < least_z) {
            least_z = at(record.cubes, i).z;
            anchor = i;
        }
    }
    int32_t least_y = ANCHOR_SEARCH_BOUND;
    for (int32_t i = 0; i < record.cube_count; ++i) {
        const cube_pos& c = at(record.cubes, i);
        if (c.z == least_z && c.y < least_y) {
            least_y = c.y;
            anchor = i;
        }
    }
    int32_t least_x = ANCHOR_SEARCH_BOUND;
    for (int32_t i = 0; i < record.cube_count; ++i) {
        const cube_pos& c = at(record.cubes, i);
        if (c.z == least_z && c.y == least_y && c.x < least_x) {
            least_x = c.x;
            anchor = i;
        }
    }
    return anchor;
}

void normalize_orientation(piece_record& record) {
    check_cube_bounds(record);
    const int32_t anchor = find_anchor_cube(record);
    if (anchor < 0) return;  // no cubes: nothing to move or order
    // This must be a copy: the loop turns the anchor itself into (0, 0, 0), and the cubes after it
    // still need the old position.
    const cube_pos origin = at(record.cubes, anchor);
    std::array<double, MAX_CUBES> distance{};
    for (int32_t i = 0; i < record.cube_count; ++i) {
        cube_pos& c = at(record.cubes, i);
        c = {c.x - origin.x, c.y - origin.y, c.z - origin.z};
        // Only the anchor has distance 0, so the sort below puts it at index 0.
        at(distance, i) = std::sqrt(static_cast<double>(c.x * c.x + c.y * c.y + c.z * c.z));
    }
    // An exchange sort, not a stable one: the order it leaves among cubes at
    // equal distance is part of the table's stored order.
    for (int32_t i = 0; i + 1 < record.cube_count; ++i) {
        for (int32_t j = i + 1; j < record.cube_count; ++j) {
            if (at(distance, i) > at(distance, j)) {
                std::swap(at(distance, i), at(distance, j));
                std::swap(at(record.cubes, i), at(record.cubes, j));
            }
        }
    }
    check_cube_bounds(record);
}

// Turns about the origin, which can make coordinates negative, then normalizes. Cubes (0, 0, 0)
// and (0, 1, 0) turned about axis 0 become (0, 0, 0) and (0, 0, -1); the second is the new anchor,
// and the result is (0, 0, 0) and (0, 0, 1).
void rotate_piece(piece_record& record, int32_t axis) {
    for (int32_t i = 0; i < record.cube_count; ++i) {
        cube_pos& c = at(record.cubes, i);
        switch (axis) {
            case 0: c = {c.x, c.z, -c.y}; break;
            case 1: c = {-c.z, c.y, c.x}; break;
            case 2: c = {c.y, -c.x, c.z}; break;
            default: break;
        }
    }
    check_cube_bounds(record);
    normalize_orientation(record);
}

// Compares forms as sets of cubes, since a turn can leave the same cubes in another order. No cube
// occurs twice in a form, so n matching pairs mean equal sets. Both sides must be normalized, or
// equal shapes at different positions would count as different.
int32_t add_unique_orientation(const piece_record& record) {
    const int32_t p = record.piece_number;
    const int32_t n = record.cube_count;
    auto& row = at(orientation_table, p);
    for (int32_t o = 0; o < at(orientation_count, p); ++o) {
        int32_t matches = 0;
        for (int32_t k = 0; k < n; ++k) {
            for (int32_t m = 0; m < n; ++m) {
                if (at(at(row, o).cubes, k) == at(record.cubes, m)) ++matches;
            }
        }
        if (matches == n) return 0;
    }
    at(row, at(orientation_count, p)) = record;
    ++at(orientation_count, p);
    return 1;
}

namespace {

// A catalogue entry going through the rotation sweep, and the orientations
// stored for its piece so far.
struct sweeping_piece {
    int32_t entry;
    piece_record record;
    int32_t stored;
};

bool store_orientation(void* context, int32_t state) {
    sweeping_piece& piece = *static_cast<sweeping_piece*>(context);
    // Set before the record is copied into the table, so that an accepted form carries its own row
    // index. This relies on the piece's row being empty when the sweep starts.
    piece.record.orientation_number = piece.stored;
    piece.stored += add_unique_orientation(piece.record);
    // The first form is refused only if the row already holds it, as when an entry is generated
    // twice without a reset.
    if (state == 0 && piece.stored == 0) {
        std::printf("failed to add initial orientation for piece %d\n", piece.entry);
        stop_program_abnormally();
    }
    return true;
}

void turn_piece(void* context, int32_t axis) {
    rotate_piece(static_cast<sweeping_piece*>(context)->record, axis);
}

}  // namespace

int32_t generate_orientations(int32_t entry) {
    sweeping_piece piece{entry, at(piece_catalogue, entry), 0};
    normalize_orientation(piece.record);
    sweep_rotations(&piece, store_orientation, turn_piece);
    return piece.stored;
}

void init_solver_tables() {
    orientation_choice.fill(-1);
    orientation_count.fill(0);
    // The order follows the catalogue, so it begins 5, 4, 3, 2, 1, 0, 11.
    for (size_t e = 0; e < piece_catalogue.size(); ++e) piece_order[e] = piece_catalogue[e].piece_number;
    // A cube_count of -1 makes every loop over the cubes of an unused record end at once.
    piece_record unused{-1, -1, -1, {}};
    unused.cubes.fill({-1, -1, -1});
    for (auto& row : orientation_table) row.fill(unused);
}

void verify_orientation_table() {
    for (int32_t p = 0; p < PIECE_COUNT; ++p) {
        for (int32_t j = 0; j < at(orientation_count, p); ++j) {
            const piece_record& entry = at(at(orientation_table, p), j);
            if (entry.piece_number != p) {
                std::printf("bad piece number %d\n", p + 1);
                stop_program_abnormally();
            }
            // Holds because store_orientation numbers forms in the order they are added.
            if (entry.orientation_number != j) {
                std::printf("bad orientation_number %d\n", j + 1);
                stop_program_abnormally();
            }
            check_cube_bounds(entry);
        }
    }
}

// Coordinates may be negative after a turn, so the limit applies to the absolute value: -11
// passes, 12 stops the program after the record is printed.
void check_cube_bounds(const piece_record& record) {
    for (int32_t i = 0; i < record.cube_count; ++i) {
        const cube_pos& c = at(record.cubes, i);
        if (std::abs(c.x) > MAX_COORDINATE || std::abs(c.y) > MAX_COORDINATE ||
            std::abs(c.z) > MAX_COORDINATE) {
            std::printf("cube %d out of bounds\n", i);
            dump_orientation(record);
            stop_program_abnormally();
        }
    }
}

void dump_orientation(const piece_record& record) {
    // Piece and orientation are printed counting from one, so an unused record shows 0 for both.
    std::printf("PIECE %2d ORIENT %2d : ", record.piece_number + 1, record.orientation_number + 1);
    for (int32_t i = 0; i < record.cube_count; ++i) {
        const cube_pos& c = at(record.cubes, i);
        std::printf("(%2d,%2d,%2d) ", c.x, c.y, c.z);
    }
    std::printf("\n");
}
