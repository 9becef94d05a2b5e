#include "view/drawing/builtin/cube_views.h"

#include <array>

#include "geometry/index.h"
#include "geometry/picture_charset.h"
#include "view/drawing/page_layout.h"
#include "view/drawing/piece_colours.h"
#include "view/drawing/svg_text.h"

namespace {

struct box_range {
    cube_pos low;
    cube_pos high;
};

bool in_box(const box_range& box, const cube_pos& c) {
    return c.x >= box.low.x && c.x <= box.high.x && c.y >= box.low.y && c.y <= box.high.y &&
           c.z >= box.low.z && c.z <= box.high.z;
}

cube_pos plus(const cube_pos& a, const cube_pos& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }

// The step a face kind looks out along, in the drawing's cells.
constexpr std::array<cube_pos, FACE_KINDS> face_normal = {{{0, 0, 1}, {0, -1, 0}, {1, 0, 0}}};

// One visible face: its polygon and, when `font_size` is not 0, its label, as
// one group whose data attributes say which board cell, side and piece it shows.
void draw_face(std::string& svg, const char* view, const face_outline& f, const cube_pos& cell, int32_t piece,
               int32_t side, rgb_colour fill, double font_size) {
    appendf(svg,
            "<g class=\"face\" data-view=\"%s\" data-cell=\"%d,%d,%d\" data-side=\"%s\" data-piece=\"%c\">",
            view, cell.x, cell.y, cell.z, at(side_names, side), picture_char(piece));
    appendf(svg, "<polygon points=\"%.2f,%.2f %.2f,%.2f %.2f,%.2f %.2f,%.2f\" fill=\"%s\"/>", f.corners[0].x,
            f.corners[0].y, f.corners[1].x, f.corners[1].y, f.corners[2].x, f.corners[2].y, f.corners[3].x,
            f.corners[3].y, colour_hex(fill).c_str());
    if (font_size > 0.0) {
        // The label lies in the plane of its face, as if printed on it.
        appendf(svg,
                "<text transform=\"matrix(%.4f %.4f %.4f %.4f %.2f %.2f)\" font-size=\"%.1f\" "
                "fill=\"%s\">%c</text>",
                f.across.x, f.across.y, f.down.x, f.down.y, f.centre.x, f.centre.y, font_size,
                colour_hex(label_colour(fill)).c_str(), picture_char(piece));
    }
    svg += "</g>\n";
}

void append_edge(std::string& path, const face_outline& f, size_t k) {
    const screen_point& p = f.corners[k];
    const screen_point& q = f.corners[(k + 1) % 4];
    appendf(path, "M%.2f %.2fL%.2f %.2f", p.x, p.y, q.x, q.y);
}

// The outside faces of a box of the drawing's cells that the viewer sees,
// then the edges that outline each piece and the box itself. The faces of a
// box's outside never overlap on the page, so their order does not matter.
void draw_box(std::string& svg, const board_cells& cells, const iso_frame& frame, const box_range& box,
              int32_t turn, const char* view, double font_size) {
    std::string edges;
    for (int32_t face = FACE_KINDS - 1; face >= 0; --face) {
        for (int32_t z = box.low.z; z <= box.high.z; ++z) {
            for (int32_t y = box.high.y; y >= box.low.y; --y) {
                for (int32_t x = box.low.x; x <= box.high.x; ++x) {
                    const bool visible = (face == FACE_TOP && z == box.high.z) ||
                                         (face == FACE_FRONT && y == box.low.y) ||
                                         (face == FACE_RIGHT && x == box.high.x);
                    if (!visible) continue;
                    const cube_pos cell = {x, y, z};
                    const cube_pos board = board_from_view(cell, turn);
                    const int32_t piece = at(cells, cell_index(board));
                    const face_outline f = cell_face(frame, cell, face);
                    draw_face(svg, view, f, board, piece, board_side(face, turn), face_colour(piece, face),
                              font_size);
                    for (size_t k = 0; k < 4; ++k) {
                        const cube_pos& n = f.edge_neighbours[k];
                        // An edge between two cells of the face is drawn once,
                        // by the cell below it along a or b (edges 1 and 2).
                        const bool outline =
                            !in_box(box, n) ||
                            ((k == 1 || k == 2) && at(cells, cell_index(board_from_view(n, turn))) != piece);
                        if (outline) append_edge(edges, f, k);
                    }
                }
            }
        }
    }
    appendf(svg, "<path class=\"piece-edges\" d=\"%s\"/>\n", edges.c_str());
}

// Arrows for the board's x, y and z axes from `origin`, as the drawing turned them.
void draw_axes(std::string& svg, screen_point origin, double length, int32_t turn) {
    const iso_frame arrow = {origin.x, origin.y, length};
    const std::array<cube_pos, 3> axes = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    const std::array<char, 3> names = {'x', 'y', 'z'};
    for (size_t i = 0; i < axes.size(); ++i) {
        const cube_pos d = view_step_of(axes[i], turn);
        const screen_point tip = iso_project(arrow, d.x, d.y, d.z);
        const screen_point text = iso_project(arrow, d.x * 1.4, d.y * 1.4, d.z * 1.35);
        appendf(svg, "<path class=\"axis\" d=\"M%.1f %.1fL%.1f %.1f\" marker-end=\"url(#arrow)\"/>", origin.x,
                origin.y, tip.x, tip.y);
        appendf(svg, "<text class=\"axis-name\" x=\"%.1f\" y=\"%.1f\">%c</text>\n", text.x, text.y + 4,
                names[i]);
    }
}

}  // namespace

void draw_assembled_cube(std::string& svg, const board_cells& cells) {
    const iso_frame frame = assembled_frame();
    appendf(svg, "<text class=\"caption\" x=\"%.0f\" y=\"%.0f\">Assembled cube</text>\n", CUBE_LEFT,
            VIEW_TOP - 22);
    draw_box(svg, cells, frame, {{1, 1, 1}, {INNER_SIDE, INNER_SIDE, INNER_SIDE}}, 0, "cube",
             CUBE_CELL * 0.42);
    // Axis arrows below the cube's left corner, to match cells with the picture.
    draw_axes(svg, {CUBE_LEFT + 24, frame.origin_y + 105}, 34.0, 0);
}

void draw_corner_view(std::string& svg, const board_cells& cells, int32_t turn) {
    const iso_frame frame = corner_view_frame();
    const std::string view = "corner-" + std::to_string(turn);
    draw_box(svg, cells, frame, {{1, 1, 1}, {INNER_SIDE, INNER_SIDE, INNER_SIDE}}, turn, view.c_str(),
             CORNER_CELL * 0.42);
    draw_axes(svg, {frame.origin_x + 34, frame.origin_y + 60}, 22.0, turn);
}

void draw_lifted_layers(std::string& svg, const board_cells& cells) {
    appendf(svg, "<text class=\"caption\" x=\"%.0f\" y=\"%.0f\">The five z-layers, lifted apart</text>\n",
            LAYER_LEFT - 20, VIEW_TOP - 22);
    for (int32_t z = 1; z <= INNER_SIDE; ++z) {
        const iso_frame frame = layer_frame(z);
        draw_box(svg, cells, frame, {{1, 1, z}, {INNER_SIDE, INNER_SIDE, z}}, 0, "layers", LAYER_CELL * 0.5);
        const screen_point right = iso_project(frame, INNER_SIDE, INNER_SIDE, z);
        const char* note = z == INNER_SIDE ? " (top)" : z == 1 ? " (bottom)" : "";
        appendf(svg, "<text class=\"layer-name\" x=\"%.1f\" y=\"%.1f\">z = %d%s</text>\n", right.x + 14,
                right.y + LAYER_CELL * 0.6, z, note);
    }
}

void draw_assembly_step(std::string& svg, const board_cells& cells, const assembly_plan& plan, int32_t step) {
    // The step each piece is placed at, from 1.
    std::array<int32_t, PIECE_COUNT> placed_at{};
    for (int32_t s = 0; s < PIECE_COUNT; ++s) {
        at(placed_at, at(plan.steps, s).piece) = s + 1;
    }
    const piece_place& newest = at(plan.steps, step - 1);
    const auto shown = [&](const cube_pos& c) {
        if (c.x < 1 || c.x > INNER_SIDE || c.y < 1 || c.y > INNER_SIDE || c.z < 1 || c.z > INNER_SIDE) {
            return false;
        }
        return at(placed_at, at(cells, cell_index(c))) <= step;
    };
    const iso_frame frame = step_frame();
    std::string view = "step-" + std::to_string(step);
    appendf(svg, "<text class=\"step-number\" x=\"6\" y=\"24\">%d</text>\n", step);
    // Painter's order: a cell can hide only cells of a smaller x - y + z, and
    // cells of one such sum never overlap on the page.
    for (int32_t depth = 1 - INNER_SIDE + 1; depth <= 2 * INNER_SIDE - 1; ++depth) {
        std::string edges;
        std::string dim_edges;
        for (int32_t z = 1; z <= INNER_SIDE; ++z) {
            for (int32_t y = INNER_SIDE; y >= 1; --y) {
                const int32_t x = depth + y - z;
                const cube_pos cell = {x, y, z};
                if (x < 1 || x > INNER_SIDE || !shown(cell)) continue;
                const int32_t piece = at(cells, cell_index(cell));
                const bool is_new = piece == newest.piece;
                for (int32_t face = FACE_KINDS - 1; face >= 0; --face) {
                    const cube_pos& normal = at(face_normal, face);
                    if (shown(plus(cell, normal))) continue;
                    const face_outline f = cell_face(frame, cell, face);
                    draw_face(svg, view.c_str(), f, cell, piece, board_side(face, 0),
                              is_new ? face_colour(piece, face) : dimmed_face_colour(piece, face), 0.0);
                    for (size_t k = 0; k < 4; ++k) {
                        const cube_pos& n = f.edge_neighbours[k];
                        // Inside one piece's flat side no edge is drawn.
                        const bool inside =
                            shown(n) && at(cells, cell_index(n)) == piece && !shown(plus(n, normal));
                        if (!inside) append_edge(is_new ? edges : dim_edges, f, k);
                    }
                }
            }
        }
        if (!dim_edges.empty()) appendf(svg, "<path class=\"dim-edges\" d=\"%s\"/>\n", dim_edges.c_str());
        if (!edges.empty()) appendf(svg, "<path class=\"piece-edges\" d=\"%s\"/>\n", edges.c_str());
    }
    // The newest piece's silhouette: its box's corners but the nearest and the farthest.
    const double x0 = newest.low.x - 1;
    const double y0 = newest.low.y - 1;
    const double z0 = newest.low.z - 1;
    const double x1 = newest.high.x;
    const double y1 = newest.high.y;
    const double z1 = newest.high.z;
    const std::array<screen_point, 6> outline = {
        iso_project(frame, x0, y0, z0), iso_project(frame, x1, y0, z0), iso_project(frame, x1, y1, z0),
        iso_project(frame, x1, y1, z1), iso_project(frame, x0, y1, z1), iso_project(frame, x0, y0, z1)};
    svg += "<path class=\"new-outline\" d=\"";
    for (size_t i = 0; i < outline.size(); ++i) {
        appendf(svg, "%c%.2f %.2f", i == 0 ? 'M' : 'L', outline[i].x, outline[i].y);
    }
    svg += "z\"/>\n";
}
