// Pieces to print: one binary STL solid per piece, each cell a cube, the
// faces between cells of the piece left out, so that what is written is the
// closed surface of the piece with its normals pointing out.
#pragma once

#include <string>
#include <vector>

#include "geometry/piece_record.h"
#include "view/record/grid_cells.h"
#include "view/record/solutions_reader.h"

struct stl_piece {
    std::string file;             // "piece-V.stl"
    std::vector<cube_pos> cells;  // 0-based, distinct
    int32_t copies = 1;           // to print: the most the record allows
    int32_t fewest_copies = 1;    // fewer where the record gives a range
    std::string which;            // the pieces it stands for, e.g. "pieces 1 to 6", or ""
};

// The pieces of a record, one per kind: a puzzle run's entries, or the
// built-in puzzle's three shapes.
std::vector<stl_piece> record_pieces(const run_record& run);

// The binary STL file of a piece whose cells are cubes of `cell_mm`
// millimetres: an 80-byte header, the triangle count and, for each outside
// unit square of a cell, two triangles wound counter-clockwise seen from
// outside. Every corner is a point of the cell grid, so neighbouring squares
// share their edges whole.
std::string piece_stl(const std::vector<cube_pos>& cells, double cell_mm);

// The same piece shrunk by `clearance_mm` (above 0, below half a cell) on
// every outer face: every point that lies at least that far inside the
// piece, so that printed pieces fit back into a box of the nominal size.
std::string shrunk_piece_stl(const std::vector<cube_pos>& cells, double cell_mm, double clearance_mm);

// The tray for a box whose cells, seen from above, cover `footprint` (per
// cell x + X y of the box's X by Y floor) and `height` cells high: a floor and
// walls `wall_mm` thick around the footprint grown by `clearance_mm`, open at
// the top, its inside as high as the box.
std::string tray_stl(const cube_pos& size, const std::vector<bool>& footprint, double cell_mm,
                     double clearance_mm, double wall_mm);

// The text of pieces.txt: what each file is and how many to print.
// On the grids other than cubes, `cell_mm` is the grid's unit: the prism's
// edge, the ball's diameter, the edge of the cube the cells cut.
std::string pieces_list(const std::string& title, const std::vector<stl_piece>& pieces, double cell_mm,
                        double clearance_mm, double wall_mm, bool tray, grid_kind grid = grid_kind::cubes);
