// The distinct orientations of every piece, worked out once at start-up.
#pragma once

#include <array>
#include <cstdint>

#include "builtin/pieces/catalogue.h"
#include "geometry/piece_record.h"

// A shape has at most 24 orientations under rotation; the sweep only rotates.
constexpr int32_t MAX_ORIENTATIONS = 24;

// Row p holds the orientations of piece number p; an entry's index in its row
// is its orientation number. Filled at start-up and only read afterwards.
extern std::array<std::array<piece_record, MAX_ORIENTATIONS>, PIECE_COUNT> orientation_table;
extern std::array<int32_t, PIECE_COUNT> orientation_count;

// Index of the cube that comes first in scan order (least z, then y, then x);
// -1 for a record without cubes.
int32_t find_anchor_cube(const piece_record& record);

// Moves the anchor to the origin and orders the cubes nearest-first.
void normalize_orientation(piece_record& record);

// A quarter turn about axis 0, 1 or 2, then normalisation; any other axis
// only normalises.
void rotate_piece(piece_record& record, int32_t axis);

// 1 if stored as a new orientation of its piece, 0 if already present.
int32_t add_unique_orientation(const piece_record& record);

// The rotation sweep (pieces/rotation_sweep.h) over a normalised copy of catalogue entry
// `entry`; returns the number of orientations stored for its piece.
int32_t generate_orientations(int32_t entry);

// Empties the orientation table and resets the search's piece order and
// orientation choices.
void init_solver_tables();

// Stops the program unless every stored entry has the right numbers and bounds.
void verify_orientation_table();

// Stops the program if any coordinate lies more than 11 from the origin.
void check_cube_bounds(const piece_record& record);

// Prints the record's numbers and cubes on the console.
void dump_orientation(const piece_record& record);
