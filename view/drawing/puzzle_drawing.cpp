/*
 * Writes SVG drawings of a filled box of unit cubes: isometric from any of four turns, flat from
 * above, or one piece alone seen from two opposite corners. An isometric drawing first copies the
 * filling into the cells of the turned box, then picks colours and labels, measures the box to
 * place the frame, and appends its parts from the bottom up, because SVG paints later elements
 * over earlier ones. A single piece takes the same path, wrapped as a filling with one copy.
 * Looks, colours and labels are parallel to the solution's copies and share their index. Puzzles
 * on other grids are handed on before any of this.
 */
#include "view/drawing/puzzle_drawing.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "geometry/index.h"
#include "view/drawing/grid_drawing.h"
#include "view/drawing/iso_geometry.h"
#include "view/drawing/piece_colours.h"
#include "view/drawing/svg_text.h"
#include "view/record/copy_labels.h"
#include "view/record/vector_at.h"

namespace {

// The size of a copy's label on a face: smaller for a numbered copy, so that
// "L12" fits where "L" does.
double label_font(double font, const std::string& label) {
    // The length is counted in bytes, and three or more share one factor: at font 10 a label is
    // drawn at 10, 7.8 or 6.2.
    return label.size() <= 1 ? font : label.size() == 2 ? font * 0.78 : font * 0.62;
}

// The step a face kind looks out along, in the drawing's cells.
constexpr std::array<cube_pos, FACE_KINDS> FACE_NORMAL = {{{0, 0, 1}, {0, -1, 0}, {1, 0, 0}}};

// The face kinds as a drawing shows them, whatever side of the box they are.
constexpr std::array<const char*, FACE_KINDS> FACE_SIDE_NAMES = {"top", "front", "right"};

cube_pos plus(const cube_pos& a, const cube_pos& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }

// What a drawing shows: for each cell of the turned box (0-based), the copy
// drawn there, or -1.
struct shown_cells {
    cube_pos size;
    std::vector<int32_t> copy;

    // Outside the box the answer is the same -1 as for an empty cell, so callers can ask about
    // neighbours without checking bounds, and faces on the box's border count as open.
    int32_t at_cell(const cube_pos& c) const {
        if (c.x < 0 || c.y < 0 || c.z < 0 || c.x >= size.x || c.y >= size.y || c.z >= size.z) return -1;
        return copy[static_cast<size_t>(c.x + size.x * (c.y + size.y * c.z))];
    }
};

// The corners of the box [0, s.x] x [0, s.y] x [0, s.z] on the page: where
// a frame with its origin at (0, 0) puts it.
view_box extent_of(const iso_frame& frame, const cube_pos& s) {
    double left = 1e300;
    double top = 1e300;
    double right = -1e300;
    double bottom = -1e300;
    // The three low bits of k choose 0 or the full size on x, y and z, which gives all eight
    // corners. For a single cell of size 10 the result is left 0, top -15, width 17.3 and height
    // 20; the negative top is why callers subtract the extent to place their origin.
    for (int32_t k = 0; k < 8; ++k) {
        const screen_point p =
            iso_project(frame, (k & 1) != 0 ? s.x : 0, (k & 2) != 0 ? s.y : 0, (k & 4) != 0 ? s.z : 0);
        left = std::min(left, p.x);
        right = std::max(right, p.x);
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    }
    return {left, top, right - left, bottom - top};
}

// Edge k runs from corner k to the next, with 3 wrapping to 0. edge_neighbours has the same order,
// so one k serves for both.
void append_edge(std::string& path, const face_outline& f, size_t k) {
    const screen_point& p = f.corners[k];
    const screen_point& q = f.corners[(k + 1) % 4];
    appendf(path, "M%.1f %.1fL%.1f %.1f", p.x, p.y, q.x, q.y);
}

// Draws `shown` in painter's order: a cell can hide only cells of a smaller
// x - y + z, and cells of one such sum never overlap on the page.
void draw_shown(std::string& svg, const shown_cells& shown, const std::vector<rgb_colour>& colour_of_copy,
                const std::vector<std::string>& name_of_copy, const std::vector<bool>& full_copy,
                const std::vector<cube_pos>& board_of_view_cell, const iso_frame& frame,
                const drawing_request& request) {
    const cube_pos s = shown.size;
    std::string edges;
    std::string faded_edges;
    // Faces that say nothing of themselves go in one path per colour and
    // depth: far fewer bytes, and the same picture, since faces of one depth
    // never overlap.
    const bool grouped = !request.faces_marked && request.font <= 0.0;
    std::vector<std::pair<rgb_colour, std::string>> groups;
    // The depth is x - y + z, from the far back left cell at the bottom (1 - s.y) to the front
    // right one at the top (s.x + s.z - 2); a 2x3x2 box runs from -2 to 2. Within a depth, z and y
    // fix x, and values outside the box are skipped.
    for (int32_t depth = 1 - s.y; depth <= s.x + s.z - 2; ++depth) {
        // The paths gathered for the previous depth are written before a nearer one starts; held
        // back any longer, they would paint over faces that should hide them. Only the text is
        // cleared, so a colour keeps its slot for later depths.
        for (auto& [colour, path] : groups) {
            if (!path.empty())
                appendf(svg, "<path class=\"cells\" fill=\"%s\" d=\"%s\"/>\n", colour_hex(colour).c_str(),
                        path.c_str());
            path.clear();
        }
        for (int32_t z = 0; z < s.z; ++z) {
            for (int32_t y = s.y - 1; y >= 0; --y) {
                const int32_t x = depth + y - z;
                if (x < 0 || x >= s.x) continue;
                const cube_pos cell = {x, y, z};
                const int32_t copy = shown.at_cell(cell);
                if (copy < 0) continue;
                const bool full = full_copy[static_cast<size_t>(copy)];
                const rgb_colour base = colour_of_copy[static_cast<size_t>(copy)];
                for (int32_t face = FACE_KINDS - 1; face >= 0; --face) {
                    const cube_pos& normal = at(FACE_NORMAL, face);
                    // A face against any shown cell, of its own copy or another, cannot be seen.
                    // Hidden copies are stored as -1, so the faces behind them are drawn.
                    if (shown.at_cell(plus(cell, normal)) >= 0) continue;
                    // cell_face counts cells from 1 while this box counts from 0, hence the added
                    // 1 here and the subtracted 1 on the neighbours it returns.
                    const face_outline f = cell_face(frame, {x + 1, y + 1, z + 1}, face);
                    const rgb_colour fill = full ? shaded(base, face) : faded(shaded(base, face));
                    const std::string& label = name_of_copy[static_cast<size_t>(copy)];
                    const char name = label.front();
                    if (request.faces_marked) {
                        // data-cell names the stored cell, counted from 1, rather than the drawn
                        // one, so a cell carries the same numbers in every turn of the view.
                        const cube_pos& b = board_of_view_cell[static_cast<size_t>(x + s.x * (y + s.y * z))];
                        appendf(svg,
                                "<g class=\"face\" data-view=\"%s\" data-cell=\"%d,%d,%d\" data-side=\"%s\" "
                                "data-piece=\"%c\">",
                                request.view, b.x + 1, b.y + 1, b.z + 1, at(FACE_SIDE_NAMES, face), name);
                    }
                    if (grouped) {
                        auto group = std::find_if(groups.begin(), groups.end(),
                                                  [&](const auto& g) { return g.first == fill; });
                        if (group == groups.end()) group = groups.insert(groups.end(), {fill, std::string()});
                        appendf(group->second, "M%.1f %.1fL%.1f %.1fL%.1f %.1fL%.1f %.1fz", f.corners[0].x,
                                f.corners[0].y, f.corners[1].x, f.corners[1].y, f.corners[2].x,
                                f.corners[2].y, f.corners[3].x, f.corners[3].y);
                    } else {
                        appendf(
                            svg, "<polygon points=\"%.1f,%.1f %.1f,%.1f %.1f,%.1f %.1f,%.1f\" fill=\"%s\"/>",
                            f.corners[0].x, f.corners[0].y, f.corners[1].x, f.corners[1].y, f.corners[2].x,
                            f.corners[2].y, f.corners[3].x, f.corners[3].y, colour_hex(fill).c_str());
                    }
                    // The matrix lays the text in the plane of the face: its x axis follows
                    // across, its y axis follows down, and its origin is the face's centre. On top
                    // that is about (0.866, 0.5) and (-0.866, 0.5). Faded copies get no label.
                    if (request.font > 0.0 && full) {
                        appendf(
                            svg,
                            "<text transform=\"matrix(%.3f %.3f %.3f %.3f %.1f %.1f)\" font-size=\"%.1f\" "
                            "fill=\"%s\">%s</text>",
                            f.across.x, f.across.y, f.down.x, f.down.y, f.centre.x, f.centre.y,
                            label_font(request.font, label), colour_hex(label_colour(fill)).c_str(),
                            html_escape(label).c_str());
                    }
                    if (request.faces_marked) svg += "</g>";
                    if (!grouped) svg += "\n";
                    for (size_t k = 0; k < 4; ++k) {
                        // A neighbour of the same copy continues the flat side only if its own
                        // face of this kind is open too. Where another cell stands on the
                        // neighbour, the surface bends or is covered there, and the edge is kept.
                        const cube_pos n = {f.edge_neighbours[k].x - 1, f.edge_neighbours[k].y - 1,
                                            f.edge_neighbours[k].z - 1};
                        // Inside one copy's flat side no edge is drawn.
                        const bool inside = shown.at_cell(n) == copy && shown.at_cell(plus(n, normal)) < 0;
                        // Edges are gathered through all depths and written after the last fill,
                        // since a line written along with its face could be half covered by the
                        // next face.
                        if (!inside) append_edge(full ? edges : faded_edges, f, k);
                    }
                }
            }
        }
    }
    // The loop writes a depth only when the next one begins, so the nearest depth is still waiting
    // here.
    for (auto& [colour, path] : groups) {
        if (!path.empty())
            appendf(svg, "<path class=\"cells\" fill=\"%s\" d=\"%s\"/>\n", colour_hex(colour).c_str(),
                    path.c_str());
    }
    // Faded edges go first, so where a faded and a full copy share an edge the full copy's line
    // ends up on top.
    if (!faded_edges.empty()) appendf(svg, "<path class=\"dim-edges\" d=\"%s\"/>\n", faded_edges.c_str());
    if (!edges.empty()) appendf(svg, "<path class=\"piece-edges\" d=\"%s\"/>\n", edges.c_str());
    if (!request.outline_full) return;
    // The full copies' edges as if they stood alone, dashed over everything,
    // so that a piece that nearer ones hide still shows where it goes.
    std::string outline;
    for (int32_t z = 0; z < s.z; ++z) {
        for (int32_t y = 0; y < s.y; ++y) {
            for (int32_t x = 0; x < s.x; ++x) {
                const cube_pos cell = {x, y, z};
                const int32_t copy = shown.at_cell(cell);
                if (copy < 0 || !full_copy[static_cast<size_t>(copy)]) continue;
                for (int32_t face = 0; face < FACE_KINDS; ++face) {
                    const cube_pos& normal = at(FACE_NORMAL, face);
                    // Unlike the pass above, only cells of the same copy cover a face or an edge
                    // here; other copies count as empty. A piece wholly enclosed by others
                    // therefore still gives its complete outline on the three visible sides.
                    if (shown.at_cell(plus(cell, normal)) == copy) continue;
                    const face_outline f = cell_face(frame, {x + 1, y + 1, z + 1}, face);
                    for (size_t k = 0; k < 4; ++k) {
                        const cube_pos n = {f.edge_neighbours[k].x - 1, f.edge_neighbours[k].y - 1,
                                            f.edge_neighbours[k].z - 1};
                        const bool inside =
                            shown.at_cell(n) == copy && shown.at_cell(plus(n, normal)) != copy;
                        if (!inside) append_edge(outline, f, k);
                    }
                }
            }
        }
    }
    if (!outline.empty()) appendf(svg, "<path class=\"new-outline\" d=\"%s\"/>\n", outline.c_str());
}

// Where moving pieces stood, dashed, and the arrow of their move, over
// everything else (a drawing of turn 0: its cells are the cuboid's).
void draw_ghost_and_arrow(std::string& svg, const cube_pos& size, const iso_frame& frame,
                          const drawing_request& request) {
    if (request.ghost != nullptr && !request.ghost->empty()) {
        // All moving cells are entered as one copy numbered 0, so the borders between pieces that
        // move together vanish and only the outline of the whole group is left. The indices must
        // lie inside the box.
        shown_cells ghost{size, std::vector<int32_t>(static_cast<size_t>(cuboid_cells(size)), -1)};
        for (const int32_t index : *request.ghost) ghost.copy[static_cast<size_t>(index)] = 0;
        std::string outline;
        for (const int32_t index : *request.ghost) {
            // This undoes x + size.x * (y + size.y * z). In a 3x2x2 box index 10 gives x = 1, y =
            // 3 % 2 = 1 and z = 10 / 6 = 1, and 1 + 3 * (1 + 2 * 1) is 10 again.
            const cube_pos cell = {index % size.x, (index / size.x) % size.y, index / (size.x * size.y)};
            for (int32_t face = 0; face < FACE_KINDS; ++face) {
                const cube_pos& normal = at(FACE_NORMAL, face);
                if (ghost.at_cell(plus(cell, normal)) == 0) continue;
                const face_outline f = cell_face(frame, {cell.x + 1, cell.y + 1, cell.z + 1}, face);
                for (size_t k = 0; k < 4; ++k) {
                    const cube_pos n = {f.edge_neighbours[k].x - 1, f.edge_neighbours[k].y - 1,
                                        f.edge_neighbours[k].z - 1};
                    if (ghost.at_cell(n) == 0 && ghost.at_cell(plus(n, normal)) != 0) continue;
                    append_edge(outline, f, k);
                }
            }
        }
        if (!outline.empty()) appendf(svg, "<path class=\"ghost\" d=\"%s\"/>\n", outline.c_str());
    }
    if (!request.arrow) return;
    // The arrow's ends are points measured in cells from the box's corner, not cell numbers: the
    // middle of the first cell is (0.5, 0.5, 0.5). They need the same frame as the pieces to line
    // up with them.
    const screen_point from =
        iso_project(frame, request.arrow_from[0], request.arrow_from[1], request.arrow_from[2]);
    const screen_point to = iso_project(frame, request.arrow_to[0], request.arrow_to[1], request.arrow_to[2]);
    append_move_arrow(svg, from.x, from.y, to.x, to.y, request.cell);
}

}  // namespace

std::vector<rgb_colour> copy_colours(const puzzle_header& header, const puzzle_solution& solution) {
    const auto kinds = static_cast<int32_t>(header.entries.size());
    std::vector<int32_t> level(solution.copies.size(), 0);
    // In the order of the copies, each takes the first shade that no copy of
    // its piece already shaded and touching it face to face has.
    for (size_t i = 0; i < solution.copies.size(); ++i) {
        uint32_t taken = 0;
        for (const int32_t other : touching_copies(header, solution, static_cast<int32_t>(i))) {
            // Later copies are passed over because their level is still the initial 0 and would
            // wrongly block the plain colour; each of them will look back at this copy when its
            // turn comes. Copies of other entries are ignored, as only shades within one piece are
            // kept apart.
            if (static_cast<size_t>(other) >= i ||
                at(solution.copies, other).entry != solution.copies[i].entry)
                continue;
            taken |= 1U << static_cast<uint32_t>(at(level, other) % COPY_SHADES);
        }
        // Each bit of taken stands for one shade. If earlier neighbours have levels 0 and 1, taken
        // is binary 11 and the search stops at 2, the darker shade.
        int32_t first_free = 0;
        while (first_free < COPY_SHADES && (taken & (1U << static_cast<uint32_t>(first_free))) != 0)
            ++first_free;
        // With all four shades taken the search ends at 4, which wraps to 0, so this copy then
        // matches one of its neighbours.
        level[i] = first_free % COPY_SHADES;
    }
    std::vector<rgb_colour> colours;
    colours.reserve(solution.copies.size());
    for (size_t i = 0; i < solution.copies.size(); ++i) {
        colours.push_back(copy_shade(entry_colour(solution.copies[i].entry, kinds), level[i]));
    }
    return colours;
}

cube_pos turned_size(const cube_pos& size, int32_t turn) {
    return turn % 2 == 0 ? size : cube_pos{size.y, size.x, size.z};
}

cube_pos board_from_view(const cube_pos& size, const cube_pos& view, int32_t turn) {
    // One quarter turn takes board (x, y) of a box X wide to view (y, X - 1 - x).
    cube_pos c = view;
    // The turns are undone from the last to the first, each with the width the box had before it,
    // since a quarter turn swaps the sides. For a 3x2 box and turn 2, view (0, 0) goes through a
    // box 2 wide to (1, 0), then through one 3 wide to (2, 1), the opposite corner.
    for (int32_t t = turn; t > 0; --t) {
        const cube_pos before = turned_size(size, t - 1);  // the box before this turn
        c = {before.x - 1 - c.y, c.x, c.z};
    }
    return c;
}

view_box draw_filling(std::string& svg, const puzzle_header& header, const puzzle_solution& solution,
                      const std::vector<copy_look>& looks, const drawing_request& request, double margin) {
    if (header.grid != grid_kind::cubes)
        return draw_grid_filling(svg, header, solution, looks, request, margin);
    const cube_pos size = header.size;
    const cube_pos view_size = turned_size(size, request.turn);
    shown_cells shown{view_size, std::vector<int32_t>(static_cast<size_t>(cuboid_cells(size)), -1)};
    // Filled only for the layers visited below. Cells of other layers keep a zero position, which
    // is not read because no copy is shown there.
    std::vector<cube_pos> board_of(shown.copy.size());
    for (int32_t z = 0; z < view_size.z; ++z) {
        // Turns leave z alone, so this is also the stored layer. Skipped layers stay at -1, which
        // opens the top faces of the chosen layer even where a copy continues above it.
        if (request.only_z >= 0 && z != request.only_z) continue;
        for (int32_t y = 0; y < view_size.y; ++y) {
            for (int32_t x = 0; x < view_size.x; ++x) {
                const cube_pos b = board_from_view(size, {x, y, z}, request.turn);
                const auto v = static_cast<size_t>(x + view_size.x * (y + view_size.y * z));
                board_of[v] = b;
                const int32_t copy = at(solution.copy_at, b.x + size.x * (b.y + size.y * b.z));
                if (copy >= 0 && looks[static_cast<size_t>(copy)] != copy_look::hidden) shown.copy[v] = copy;
            }
        }
    }
    // A given colour_entry overrides the filling's own colours, without shades. A piece drawn
    // alone needs this: its header has a single entry, so copy_colours would give every piece the
    // first colour of the palette.
    std::vector<rgb_colour> colours =
        request.colour_entry >= 0 ? std::vector<rgb_colour>(solution.copies.size(),
                                                            entry_colour(request.colour_entry, request.kinds))
                                  : copy_colours(header, solution);
    const std::vector<std::string> names = copy_labels(header, solution);
    std::vector<bool> full;
    for (size_t i = 0; i < solution.copies.size(); ++i) full.push_back(looks[i] == copy_look::full);
    // A layer drawn alone is a box one cell high.
    cube_pos drawn = view_size;
    int32_t lift = 0;
    if (request.only_z >= 0) {
        drawn.z = 1;
        lift = request.only_z;
    }
    const iso_frame unit = {0.0, 0.0, request.cell};
    const view_box extent = extent_of(unit, drawn);
    // The origin is moved so that the extent's top left corner lands at (margin, margin). A lone
    // layer is measured as if it lay on the floor but its cells keep their real z, so the origin
    // drops by that height: layer 2 at cell 20 moves down 40.
    const iso_frame frame = {margin - extent.x, margin - extent.y + lift * request.cell, request.cell};
    if (request.box_frame) {
        // The box's twelve edges under everything: seen where the box is still empty.
        std::string path;
        const auto corner = [&](int32_t k) {
            return iso_project(frame, (k & 1) != 0 ? drawn.x : 0, (k & 2) != 0 ? drawn.y : 0,
                               (k & 4) != 0 ? drawn.z : 0);
        };
        // Each edge is taken only from the end whose bit is clear. Eight corners with three
        // directions would give every edge twice; this leaves twelve.
        for (int32_t k = 0; k < 8; ++k) {
            for (const int32_t bit : {1, 2, 4}) {
                if ((k & bit) != 0) continue;
                const screen_point p = corner(k);
                const screen_point q = corner(k | bit);
                appendf(path, "M%.1f %.1fL%.1f %.1f", p.x, p.y, q.x, q.y);
            }
        }
        appendf(svg, "<path class=\"box-frame\" d=\"%s\"/>\n", path.c_str());
    }
    // The floor of each cell that may stay empty and does, lightly dotted,
    // before the pieces so that those in front of it hide it.
    std::string floors;
    for (const int32_t index : solution.empty_cells) {
        const cube_pos b = {index % size.x, (index / size.x) % size.y, index / (size.x * size.y)};
        // The empty cells are stored positions, so the drawn box is scanned for the one cell that
        // maps back to b; this works for every turn.
        for (int32_t z = 0; z < view_size.z; ++z) {
            if (request.only_z >= 0 && z != request.only_z) continue;
            for (int32_t y = 0; y < view_size.y; ++y) {
                for (int32_t x = 0; x < view_size.x; ++x) {
                    if (board_from_view(size, {x, y, z}, request.turn) != b) continue;
                    // Passing z where the cell's own number would be z + 1 asks for the top of the
                    // cell below, which is this cell's floor.
                    const face_outline f = cell_face(frame, {x + 1, y + 1, z}, FACE_TOP);
                    for (size_t k = 0; k < 4; ++k) append_edge(floors, f, k);
                }
            }
        }
    }
    if (!floors.empty()) appendf(svg, "<path class=\"may-stay-empty\" d=\"%s\"/>\n", floors.c_str());
    draw_shown(svg, shown, colours, names, full, board_of, frame, request);
    // Ghost cells and arrow ends are given in the stored box, which matches the drawn one only
    // without a turn.
    if (request.turn == 0) draw_ghost_and_arrow(svg, size, frame, request);
    return {0.0, 0.0, extent.width + 2 * margin, extent.height + 2 * margin};
}

view_box draw_map(std::string& svg, const puzzle_header& header, const puzzle_solution& solution,
                  const std::vector<copy_look>& looks, const drawing_request& request, double margin) {
    if (header.grid != grid_kind::cubes) return draw_grid_map(svg, header, solution, looks, request, margin);
    const cube_pos size = header.size;
    const double cell = request.cell;
    const std::vector<rgb_colour> colours = copy_colours(header, solution);
    const std::vector<std::string> labels = copy_labels(header, solution);
    // Only the lowest layer is read. Outside, empty and hidden all give -1, so the edge tests
    // below draw a line at the box's border and beside hidden copies without special cases.
    const auto copy_at = [&](int32_t x, int32_t y) {
        if (x < 0 || y < 0 || x >= size.x || y >= size.y) return -1;
        const int32_t copy = at(solution.copy_at, x + size.x * y);
        return copy >= 0 && at(looks, copy) != copy_look::hidden ? copy : -1;
    };
    // y runs up the page, away from the viewer, as the layers are drawn.
    const auto left = [&](int32_t x) { return margin + x * cell; };
    // Page y grows downwards, so rows are counted from the last. With 3 rows, cell 20 and margin
    // 5, y = 2 starts at 5 and y = 0 at 45.
    const auto top = [&](int32_t y) { return margin + (size.y - 1 - y) * cell; };
    if (request.box_frame) {
        appendf(svg, "<rect class=\"box-frame\" x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"%.1f\"/>\n",
                margin, margin, size.x * cell, size.y * cell);
    }
    // The cells that may stay empty and do, lightly dotted.
    std::string floors;
    for (const int32_t index : solution.empty_cells) {
        const double x0 = left(index % size.x);
        const double y0 = top((index / size.x) % size.y);
        appendf(floors, "M%.1f %.1fh%.1fv%.1fh%.1fz", x0, y0, cell, cell, -cell);
    }
    if (!floors.empty()) appendf(svg, "<path class=\"may-stay-empty\" d=\"%s\"/>\n", floors.c_str());
    std::string edges;
    std::string faded_edges;
    for (int32_t y = size.y - 1; y >= 0; --y) {
        for (int32_t x = 0; x < size.x; ++x) {
            const int32_t copy = copy_at(x, y);
            if (copy < 0) continue;
            const bool full = at(looks, copy) == copy_look::full;
            const rgb_colour fill = full ? at(colours, copy) : faded(at(colours, copy));
            const char name = at(header.entries, at(solution.copies, copy).entry).name;
            const std::string& label = at(labels, copy);
            const double x0 = left(x);
            const double y0 = top(y);
            if (request.faces_marked) {
                appendf(svg,
                        "<g class=\"face\" data-view=\"%s\" data-cell=\"%d,%d,1\" data-side=\"top\" "
                        "data-piece=\"%c\">",
                        request.view, x + 1, y + 1, name);
            }
            appendf(svg, "<polygon points=\"%.1f,%.1f %.1f,%.1f %.1f,%.1f %.1f,%.1f\" fill=\"%s\"/>", x0, y0,
                    x0 + cell, y0, x0 + cell, y0 + cell, x0, y0 + cell, colour_hex(fill).c_str());
            if (request.font > 0.0 && full) {
                appendf(svg, "<text x=\"%.1f\" y=\"%.1f\" font-size=\"%.1f\" fill=\"%s\">%s</text>",
                        x0 + cell / 2, y0 + cell / 2, label_font(request.font, label),
                        colour_hex(label_colour(fill)).c_str(), html_escape(label).c_str());
            }
            if (request.faces_marked) svg += "</g>";
            svg += "\n";
            // An edge wherever the next cell is another copy's, or none.
            std::string& path = full ? edges : faded_edges;
            // The neighbour at y + 1 lies above on the page, so it decides the line at y0. Every
            // cell tests its own four sides, so a border between two copies is drawn from both;
            // when one is faded, the full copy's line is written later and wins.
            if (copy_at(x, y + 1) != copy) appendf(path, "M%.1f %.1fh%.1f", x0, y0, cell);
            if (copy_at(x, y - 1) != copy) appendf(path, "M%.1f %.1fh%.1f", x0, y0 + cell, cell);
            if (copy_at(x - 1, y) != copy) appendf(path, "M%.1f %.1fv%.1f", x0, y0, cell);
            if (copy_at(x + 1, y) != copy) appendf(path, "M%.1f %.1fv%.1f", x0 + cell, y0, cell);
        }
    }
    if (!faded_edges.empty()) appendf(svg, "<path class=\"dim-edges\" d=\"%s\"/>\n", faded_edges.c_str());
    if (!edges.empty()) appendf(svg, "<path class=\"piece-edges\" d=\"%s\"/>\n", edges.c_str());
    return {0.0, 0.0, size.x * cell + 2 * margin, size.y * cell + 2 * margin};
}

piece_alone piece_alone_in_its_box(grid_kind grid, const std::vector<cube_pos>& cells, char name,
                                   int32_t entry_index, int32_t kinds, double cell) {
    piece_alone alone;
    // The box reaches from 0 to the largest coordinate on each axis, so cells must not be
    // negative. Starting at 1 keeps every side at least one cell long, even for an empty list.
    cube_pos size = {1, 1, 1};
    for (const cube_pos& c : cells)
        size = {std::max(size.x, c.x + 1), std::max(size.y, c.y + 1), std::max(size.z, c.z + 1)};
    alone.header.grid = grid;
    alone.header.size = size;
    alone.header.entries.push_back(puzzle_entry{name, 1, 1, cells, {}});
    alone.filling.copy_at.assign(static_cast<size_t>(cuboid_cells(size)), -1);
    placed_copy copy{0, {}};
    for (const cube_pos& c : cells) {
        const int32_t index = c.x + size.x * (c.y + size.y * c.z);
        at(alone.filling.copy_at, index) = 0;
        copy.cells.push_back(index);
    }
    // Cells may come in any order but are stored by rising index: (1, 1, 0), (0, 0, 0) and (1, 0,
    // 0) fill a 2x2x1 box as 0, 1, 3.
    std::sort(copy.cells.begin(), copy.cells.end());
    alone.filling.copies.push_back(copy);
    alone.request.view = "legend";
    alone.request.cell = cell;
    alone.request.faces_marked = false;
    alone.request.colour_entry = entry_index;
    alone.request.kinds = kinds;
    return alone;
}

namespace {

// One piece's cells as a filling of its own bounding box, drawn at (0, 0).
view_box draw_cells_alone(std::string& svg, const std::vector<cube_pos>& cells, char name,
                          int32_t entry_index, int32_t kinds, double cell, double margin) {
    const piece_alone alone = piece_alone_in_its_box(grid_kind::cubes, cells, name, entry_index, kinds, cell);
    const std::vector<copy_look> looks = {copy_look::full};
    return draw_filling(svg, alone.header, alone.filling, looks, alone.request, margin);
}

}  // namespace

view_box draw_piece(std::string& svg, const puzzle_entry& entry, int32_t entry_index, int32_t kinds,
                    double cell, double margin, grid_kind grid) {
    if (grid != grid_kind::cubes) return draw_grid_piece(svg, grid, entry, entry_index, kinds, cell, margin);
    const view_box near = draw_cells_alone(svg, entry.cells, entry.name, entry_index, kinds, cell, margin);
    // From the opposite corner (back left, below): the half turn about the
    // diagonal x = y of the floor, (x, y, z) to (y, x, -z), brings that
    // corner where the drawing looks from.
    int32_t top = 0;
    for (const cube_pos& c : entry.cells) top = std::max(top, c.z);
    std::vector<cube_pos> turned;
    turned.reserve(entry.cells.size());
    // Swapping x and y alone would draw the mirror image; reversing z as well makes it a real
    // rotation, so the handedness of the piece is kept. Subtracting from top keeps z at 0 or more,
    // as the bounding box needs: with top 1, (2, 0, 1) becomes (0, 2, 0).
    for (const cube_pos& c : entry.cells) turned.push_back({c.y, c.x, top - c.z});
    std::string far_side;
    const view_box far = draw_cells_alone(far_side, turned, entry.name, entry_index, kinds, cell, margin);
    // The second drawing also starts at (0, 0), so it is built in its own string and moved right
    // by the first one's width. That width already includes the margins, which leaves two of them
    // between the views.
    appendf(svg, "<g transform=\"translate(%.1f 0)\">\n", near.width);
    svg += far_side;
    svg += "</g>\n";
    return {0.0, 0.0, near.width + far.width, std::max(near.height, far.height)};
}
