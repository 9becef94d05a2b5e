/*
 * Gathers the pieces of a record as lists of cells and turns such lists into binary STL text, with
 * a tray to hold them and a plain list of what to print. piece_stl writes the cells at full size
 * straight from their integer corners. shrunk_piece_stl and tray_stl instead describe a solid by
 * cuts and an inside test and leave the triangles to grid_solid_stl. In both of these the cuts
 * must fall wherever the test can change its answer, because it is asked only at the centre of
 * each box.
 */
#include "view/output/stl_writer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "builtin/pieces/catalogue.h"
#include "geometry/picture_charset.h"
#include "view/output/grid_stl.h"
#include "view/output/grid_tray.h"
#include "view/output/stl_mesh.h"
#include "view/record/builtin/piece_shapes.h"

static_assert(std::endian::native == std::endian::little,
              "STL numbers are written as the machine holds them");

namespace {

struct square_side {
    cube_pos normal;
    cube_pos corner;  // of the unit square, from the cell's low corner
    cube_pos a;       // a x b = normal: corner, +a, +a+b, +b runs counter-clockwise seen from outside
    cube_pos b;
};

// On the three high sides the corner lies one step along the normal, on the low sides it is the
// cell's own low corner. The first row shows the rule for a and b: y cross z is x. Swapping a and
// b in a row would turn its triangles inside out.
constexpr std::array<square_side, 6> SIDES = {{
    {{1, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
    {{-1, 0, 0}, {0, 0, 0}, {0, 0, 1}, {0, 1, 0}},
    {{0, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}},
    {{0, -1, 0}, {0, 0, 0}, {1, 0, 0}, {0, 0, 1}},
    {{0, 0, 1}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
    {{0, 0, -1}, {0, 0, 0}, {0, 1, 0}, {1, 0, 0}},
}};

cube_pos plus(const cube_pos& p, const cube_pos& q) { return {p.x + q.x, p.y + q.y, p.z + q.z}; }

void put_float(std::string& out, double value) {
    const auto f = static_cast<float>(value);
    char bytes[4];
    std::memcpy(bytes, &f, sizeof bytes);
    out.append(bytes, sizeof bytes);
}

// Corners are scaled only here, from whole numbers, so a corner shared by several triangles comes
// out with the same bytes in each of them.
void put_point(std::string& out, const cube_pos& p, double mm) {
    put_float(out, p.x * mm);
    put_float(out, p.y * mm);
    put_float(out, p.z * mm);
}

}  // namespace

std::vector<stl_piece> record_pieces(const run_record& run) {
    std::vector<stl_piece> pieces;
    if (run.kind == record_kind::puzzle) {
        // A puzzle's entries are taken over as they stand, one file each, with no text in `which`.
        for (const puzzle_entry& e : run.puzzle.entries) {
            pieces.push_back(
                {std::string("piece-") + e.name + ".stl", e.cells, e.copies, e.fewest_copies, ""});
        }
        return pieces;
    }
    // The built-in pieces of one shape are alike: one file for each shape.
    for (int32_t shape = 0; shape < SHAPE_COUNT; ++shape) {
        // The lowest and highest piece number of this shape. The copies are counted as last -
        // first + 1, so the pieces of a shape must be numbered without a gap: 0 to 5 gives 6. A
        // shape without pieces gets no file.
        int32_t first = -1;
        int32_t last = -1;
        for (int32_t p = 0; p < PIECE_COUNT; ++p) {
            if (shape_of(p) != shape) continue;
            if (first < 0) first = p;
            last = p;
        }
        if (first < 0) continue;
        for (const piece_record& r : piece_catalogue) {
            if (r.piece_number != first) continue;
            // Named for the shape: "piece-2x2x3-block.stl", ...
            std::string file = std::string("piece-") + at(shape_name, shape) + ".stl";
            std::replace(file.begin(), file.end(), ' ', '-');
            // The most and the fewest copies are equal here, so pieces_list prints one number and
            // not a range.
            stl_piece piece{file, {}, last - first + 1, last - first + 1, ""};
            piece.which = std::string("pieces ") + picture_char(first) + " to " + picture_char(last);
            // The low corner of the piece, found axis by axis; it need not be one of its cubes.
            // Taking it off moves the cells to start at 0, so x values 2 and 3 become 0 and 1.
            // shrunk_piece_stl relies on this, since it takes any negative coordinate as outside
            // the piece.
            cube_pos low = r.cubes[0];
            for (int32_t i = 0; i < r.cube_count; ++i) {
                const cube_pos& c = r.cubes[static_cast<size_t>(i)];
                low = {std::min(low.x, c.x), std::min(low.y, c.y), std::min(low.z, c.z)};
            }
            for (int32_t i = 0; i < r.cube_count; ++i) {
                const cube_pos& c = r.cubes[static_cast<size_t>(i)];
                piece.cells.push_back({c.x - low.x, c.y - low.y, c.z - low.z});
            }
            pieces.push_back(piece);
            break;
        }
    }
    return pieces;
}

std::string piece_stl(const std::vector<cube_pos>& cells, double cell_mm) {
    // The sorted copy serves as the set of filled cells. The sort and the binary search must use
    // the same order (z, then y, then x), or neighbours would be missed and inner faces written. A
    // cell given twice would have its faces written twice.
    std::vector<cube_pos> sorted = cells;
    const auto less = [](const cube_pos& p, const cube_pos& q) {
        if (p.z != q.z) return p.z < q.z;
        if (p.y != q.y) return p.y < q.y;
        return p.x < q.x;
    };
    std::sort(sorted.begin(), sorted.end(), less);
    const auto filled = [&](const cube_pos& c) {
        return std::binary_search(sorted.begin(), sorted.end(), c, less);
    };
    std::string triangles;
    uint32_t count = 0;
    for (const cube_pos& cell : sorted) {
        for (const square_side& side : SIDES) {
            // A side towards another cell of the piece is inside it and is left out. A single cell
            // keeps 6 sides, which make 12 triangles; two cells in a row keep 10 sides and make
            // 20.
            if (filled(plus(cell, side.normal))) continue;
            const cube_pos p0 = plus(cell, side.corner);
            const cube_pos p1 = plus(p0, side.a);
            const cube_pos p2 = plus(p1, side.b);
            const cube_pos p3 = plus(p0, side.b);
            const std::array<std::array<cube_pos, 3>, 2> halves = {{{p0, p1, p2}, {p0, p2, p3}}};
            for (const auto& t : halves) {
                put_float(triangles, side.normal.x);
                put_float(triangles, side.normal.y);
                put_float(triangles, side.normal.z);
                for (const cube_pos& v : t) put_point(triangles, v, cell_mm);
                triangles.append(2, '\0');  // no attributes
                ++count;
            }
        }
    }
    // The file is 80 bytes of header, 4 of count and 50 for each triangle (twelve floats and two
    // attribute bytes), so a single cell takes 84 + 12 * 50 = 684 bytes.
    std::string out(80, '\0');
    const char title[] = "pellatro-view piece";
    std::memcpy(out.data(), title, sizeof title - 1);
    char n[4];
    std::memcpy(n, &count, sizeof n);
    out.append(n, sizeof n);
    return out + triangles;
}

namespace {

// The cuts of an axis of `cells` cells of `cell_mm`: at every cell boundary
// k and, where `spread` is above 0, at k - spread and k + spread instead.
std::vector<double> spread_cuts(int32_t low, int32_t high, double cell_mm, double spread) {
    // With cells of 10 mm from 0 to 2 and a spread of 0.2, the cuts are -0.2, 0.2, 9.8, 10.2, 19.8
    // and 20.2; with a spread of 0 they are 0, 10 and 20. They ascend only while the spread is
    // below half a cell, as grid_solid needs.
    std::vector<double> cuts;
    for (int32_t k = low; k <= high; ++k) {
        if (spread > 0.0) cuts.push_back(k * cell_mm - spread);
        cuts.push_back(k * cell_mm + (spread > 0.0 ? spread : 0.0));
    }
    return cuts;
}

// Rounds down and not towards zero: with cells of 10 mm, -0.2 mm lies in cell -1, which is outside
// the piece, while a bare cast would put it in cell 0.
int32_t cell_under(double mm, double cell_mm) { return static_cast<int32_t>(std::floor(mm / cell_mm)); }

}  // namespace

std::string shrunk_piece_stl(const std::vector<cube_pos>& cells, double cell_mm, double clearance_mm) {
    // The grid runs from 0 to the highest cell on each axis, so the cells must not be negative:
    // they index `has` directly.
    cube_pos high = {0, 0, 0};
    for (const cube_pos& c : cells)
        high = {std::max(high.x, c.x), std::max(high.y, c.y), std::max(high.z, c.z)};
    std::vector<bool> has(static_cast<size_t>((high.x + 1) * (high.y + 1) * (high.z + 1)), false);
    for (const cube_pos& c : cells)
        has[static_cast<size_t>(c.x + (high.x + 1) * (c.y + (high.y + 1) * c.z))] = true;
    const auto piece_has = [&](int32_t x, int32_t y, int32_t z) {
        if (x < 0 || y < 0 || z < 0 || x > high.x || y > high.y || z > high.z) return false;
        return static_cast<bool>(has[static_cast<size_t>(x + (high.x + 1) * (y + (high.y + 1) * z))]);
    };
    grid_solid solid;
    solid.cuts = {spread_cuts(0, high.x + 1, cell_mm, clearance_mm),
                  spread_cuts(0, high.y + 1, cell_mm, clearance_mm),
                  spread_cuts(0, high.z + 1, cell_mm, clearance_mm)};
    // A point stays when every cell within the clearance of it (a cube
    // around it) is the piece's; the cuts make that the same for a whole box.
    solid.inside = [&](double x, double y, double z) {
        // For one cell of 10 mm and a clearance of 0.2, the box from -0.2 to 0.2 has its centre at
        // 0 and reaches into cell -1, so it goes; the box from 0.2 to 9.8 reaches only cell 0 and
        // stays. Between two cells of the piece, the box from 9.8 to 10.2 reaches cells 0 and 1,
        // both the piece's, so no gap opens at the joint.
        for (int32_t i = cell_under(x - clearance_mm, cell_mm); i <= cell_under(x + clearance_mm, cell_mm);
             ++i) {
            for (int32_t j = cell_under(y - clearance_mm, cell_mm);
                 j <= cell_under(y + clearance_mm, cell_mm); ++j) {
                for (int32_t k = cell_under(z - clearance_mm, cell_mm);
                     k <= cell_under(z + clearance_mm, cell_mm); ++k) {
                    if (!piece_has(i, j, k)) return false;
                }
            }
        }
        return true;
    };
    // Keep the first cut of each axis at the piece's low side, as the unshrunk file has it.
    return grid_solid_stl(solid, "pellatro-view piece");
}

std::string tray_stl(const cube_pos& size, const std::vector<bool>& footprint, double cell_mm,
                     double clearance_mm, double wall_mm) {
    // Both distances are measured from the footprint: the hollow ends at the clearance, and the
    // wall fills from there to clearance plus wall. For one cell of 10 mm, clearance 0.2 and wall
    // 2, the wall on the low side runs from -2.2 to -0.2.
    const double grow_inside = clearance_mm;
    const double grow_outside = clearance_mm + wall_mm;
    const auto on_floor = [&](int32_t x, int32_t y) {
        return x >= 0 && y >= 0 && x < size.x && y < size.y && footprint[static_cast<size_t>(x + size.x * y)];
    };
    // Whether (x, y) lies within `grow` of a cell of the footprint.
    const auto near_floor = [&](double x, double y, double grow) {
        // Looks at a square around the point and not a circle, so the outer corners of the tray
        // come out square.
        for (int32_t i = cell_under(x - grow, cell_mm); i <= cell_under(x + grow, cell_mm); ++i) {
            for (int32_t j = cell_under(y - grow, cell_mm); j <= cell_under(y + grow, cell_mm); ++j) {
                if (on_floor(i, j)) return true;
            }
        }
        return false;
    };
    const auto axis_cuts = [&](int32_t cells) {
        std::vector<double> cuts;
        for (int32_t k = 0; k <= cells; ++k) {
            for (const double d : {-grow_outside, -grow_inside, grow_inside, grow_outside})
                cuts.push_back(k * cell_mm + d);
        }
        // Once the outer growth passes half a cell, the cuts of neighbouring boundaries
        // interleave: with cells of 4 mm and a growth of 2.2, the cut at 1.8 from boundary 1 comes
        // before the one at 2.2 from boundary 0. Sorting restores the ascending order, and
        // dropping equal cuts avoids boxes of no width.
        std::sort(cuts.begin(), cuts.end());
        cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
        return cuts;
    };
    grid_solid solid;
    const double floor = wall_mm;
    const double top = wall_mm + size.z * cell_mm;
    // Two layers are enough, as nothing changes within the floor or within the wall's height: a
    // box 2 cells of 10 mm high with a wall of 2 mm is cut at 0, 2 and 22.
    solid.cuts = {axis_cuts(size.x), axis_cuts(size.y), {0.0, floor, top}};
    // The box's floor sits at z = wall_mm, x and y as the pieces' cells.
    solid.inside = [&](double x, double y, double z) {
        if (!near_floor(x, y, grow_outside)) return false;
        // The lower layer is solid right across the grown footprint; above it only the ring
        // outside the hollow stays, which leaves the top open.
        return z < floor || !near_floor(x, y, grow_inside);
    };
    return grid_solid_stl(solid, "pellatro-view tray");
}

std::string pieces_list(const std::string& title, const std::vector<stl_piece>& pieces, double cell_mm,
                        double clearance_mm, double wall_mm, bool tray, grid_kind grid) {
    std::string out;
    char line[256] = "";
    // The heading says what `cell_mm` measures on this grid, and the two grids whose cells are cut
    // from cubes share one wording.
    switch (grid) {
        case grid_kind::cubes:
            std::snprintf(line, sizeof line,
                          "%s: cells of %g mm, each piece %g mm smaller on every outer face\n\n",
                          title.c_str(), cell_mm, clearance_mm);
            break;
        case grid_kind::prisms:
            std::snprintf(line, sizeof line,
                          "%s: triangular prisms of edge and height %g mm, each piece %g mm smaller on every "
                          "outer face\n\n",
                          title.c_str(), cell_mm, clearance_mm);
            break;
        case grid_kind::spheres:
            std::snprintf(line, sizeof line,
                          "%s: balls of %g mm, %g mm less in radius, joined where they touch by necks of %g "
                          "mm\n\n",
                          title.c_str(), cell_mm, clearance_mm, 2 * BALL_NECK * cell_mm);
            break;
        case grid_kind::rhombic:
        case grid_kind::tetra_octa:
            std::snprintf(
                line, sizeof line,
                "%s: cells cut from cubes of %g mm, each piece %g mm smaller on every outer face\n\n",
                title.c_str(), cell_mm, clearance_mm);
            break;
    }
    out += line;
    for (const stl_piece& p : pieces) {
        // The noun follows the larger number, and the range is put in front of it: copies 3 and
        // fewest 1 read "1 to 3 copies".
        std::string copies = std::to_string(p.copies) + (p.copies == 1 ? " copy" : " copies");
        if (p.fewest_copies != p.copies) copies = std::to_string(p.fewest_copies) + " to " + copies;
        std::snprintf(line, sizeof line, "%s: print %s (%zu %s)%s%s\n", p.file.c_str(), copies.c_str(),
                      p.cells.size(), p.cells.size() == 1 ? "cell" : "cells", p.which.empty() ? "" : ", ",
                      p.which.c_str());
        out += line;
    }
    // On cubes and prisms the clearance and the wall are exact figures. On the other grids the
    // hollow is grown by the slack from grid_tray_slack on top of the clearance, so the text gives
    // both as "at least".
    if (tray && grid != grid_kind::cubes && grid != grid_kind::prisms) {
        const double slack = grid_tray_slack(cell_mm, wall_mm);
        std::snprintf(
            line, sizeof line,
            "box.stl: print 1, the tray: at least %g mm thick under and round the box, its hollow the "
            "box's cells grown by %g mm and swept up, open at the top, at least %g mm off every cell\n",
            wall_mm, clearance_mm + slack, clearance_mm);
        out += line;
    } else if (tray) {
        std::snprintf(
            line, sizeof line,
            "box.stl: print 1, the tray: walls and floor %g mm thick, its inside %g mm wider than the box "
            "on every side\n",
            wall_mm, clearance_mm);
        out += line;
    }
    return out;
}
