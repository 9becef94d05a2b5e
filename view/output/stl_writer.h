// Pieces to print: one binary STL solid per piece, each cell a cube, the
// faces between cells of the piece left out, so that what is written is the
// closed surface of the piece with its normals pointing out.
#pragma once

#include <string>
#include <vector>

#include "geometry/piece_record.h"
#include "view/record/solutions_reader.h"

struct stl_piece {
    char name;
    std::vector<cube_pos> cells;  // 0-based, distinct
};

// The pieces of a record: a puzzle run's entries, or the built-in puzzle's
// seventeen pieces.
std::vector<stl_piece> record_pieces(const run_record& run);

// The binary STL file of a piece whose cells are cubes of `cell_mm`
// millimetres: an 80-byte header, the triangle count and, for each outside
// unit square of a cell, two triangles wound counter-clockwise seen from
// outside. Every corner is a point of the cell grid, so neighbouring squares
// share their edges whole.
std::string piece_stl(const std::vector<cube_pos>& cells, double cell_mm);
