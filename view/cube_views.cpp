#include "view/cube_views.h"

#include <array>

#include "report/picture.h"
#include "view/page_layout.h"
#include "view/piece_colours.h"
#include "view/svg_text.h"

namespace {

struct box_range {
    cube_pos low;
    cube_pos high;
};

bool in_box(const box_range& box, const cube_pos& c) {
    return c.x >= box.low.x && c.x <= box.high.x && c.y >= box.low.y && c.y <= box.high.y &&
           c.z >= box.low.z && c.z <= box.high.z;
}

int32_t piece_at(const board_cells& cells, const cube_pos& c) {
    return cells[static_cast<size_t>(cell_index(c))];
}

constexpr std::array<const char*, FACE_KINDS> face_names = {"top", "front", "right"};

// One visible face: its polygon and its label, as one group whose data
// attributes say which cell, side and piece it shows.
void draw_face(std::string& svg, const char* view, const face_outline& f, const cube_pos& cell, int32_t piece,
               int32_t face, double font_size) {
    const rgb_colour fill = face_colour(piece, face);
    appendf(svg,
            "<g class=\"face\" data-view=\"%s\" data-cell=\"%d,%d,%d\" data-side=\"%s\" data-piece=\"%c\">",
            view, cell.x, cell.y, cell.z, face_names[static_cast<size_t>(face)], picture_char(piece));
    appendf(svg, "<polygon points=\"%.2f,%.2f %.2f,%.2f %.2f,%.2f %.2f,%.2f\" fill=\"%s\"/>", f.corners[0].x,
            f.corners[0].y, f.corners[1].x, f.corners[1].y, f.corners[2].x, f.corners[2].y, f.corners[3].x,
            f.corners[3].y, colour_hex(fill).c_str());
    // The label lies in the plane of its face, as if printed on it.
    appendf(
        svg,
        "<text transform=\"matrix(%.4f %.4f %.4f %.4f %.2f %.2f)\" font-size=\"%.1f\" fill=\"%s\">%c</text>",
        f.across.x, f.across.y, f.down.x, f.down.y, f.centre.x, f.centre.y, font_size,
        colour_hex(label_colour(fill)).c_str(), picture_char(piece));
    svg += "</g>\n";
}

// The outside faces of a box of cells that the viewer sees, then the edges
// that outline each piece and the box itself. The faces of a box's outside
// never overlap on the page, so their order does not matter.
void draw_box(std::string& svg, const board_cells& cells, const iso_frame& frame, const box_range& box,
              const char* view, double font_size) {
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
                    const int32_t piece = piece_at(cells, cell);
                    const face_outline f = cell_face(frame, cell, face);
                    draw_face(svg, view, f, cell, piece, face, font_size);
                    for (size_t k = 0; k < 4; ++k) {
                        const cube_pos& n = f.edge_neighbours[k];
                        // An edge between two cells of the face is drawn once,
                        // by the cell below it along a or b (edges 1 and 2).
                        const bool outline =
                            !in_box(box, n) || ((k == 1 || k == 2) && piece_at(cells, n) != piece);
                        if (!outline) continue;
                        const screen_point& p = f.corners[k];
                        const screen_point& q = f.corners[(k + 1) % 4];
                        appendf(edges, "M%.2f %.2fL%.2f %.2f", p.x, p.y, q.x, q.y);
                    }
                }
            }
        }
    }
    appendf(svg, "<path class=\"piece-edges\" d=\"%s\"/>\n", edges.c_str());
}

}  // namespace

void draw_assembled_cube(std::string& svg, const board_cells& cells) {
    const iso_frame frame = assembled_frame();
    appendf(svg, "<text class=\"caption\" x=\"%.0f\" y=\"%.0f\">Assembled cube</text>\n", CUBE_LEFT,
            VIEW_TOP - 22);
    draw_box(svg, cells, frame, {{1, 1, 1}, {INNER_SIDE, INNER_SIDE, INNER_SIDE}}, "cube", CUBE_CELL * 0.42);

    // Axis arrows below the cube's left corner, to match cells with the picture.
    const screen_point o = {CUBE_LEFT + 24, frame.origin_y + 105};
    const iso_frame arrow = {o.x, o.y, 34.0};
    const std::array<cube_pos, 3> axes = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    const std::array<char, 3> names = {'x', 'y', 'z'};
    for (size_t i = 0; i < axes.size(); ++i) {
        const screen_point tip = iso_project(arrow, axes[i].x, axes[i].y, axes[i].z);
        const screen_point text = iso_project(arrow, axes[i].x * 1.4, axes[i].y * 1.4, axes[i].z * 1.35);
        appendf(svg, "<path class=\"axis\" d=\"M%.1f %.1fL%.1f %.1f\" marker-end=\"url(#arrow)\"/>", o.x, o.y,
                tip.x, tip.y);
        appendf(svg, "<text class=\"axis-name\" x=\"%.1f\" y=\"%.1f\">%c</text>\n", text.x, text.y + 4,
                names[i]);
    }
}

void draw_lifted_layers(std::string& svg, const board_cells& cells) {
    appendf(svg, "<text class=\"caption\" x=\"%.0f\" y=\"%.0f\">The five z-layers, lifted apart</text>\n",
            LAYER_LEFT - 20, VIEW_TOP - 22);
    for (int32_t z = 1; z <= INNER_SIDE; ++z) {
        const iso_frame frame = layer_frame(z);
        draw_box(svg, cells, frame, {{1, 1, z}, {INNER_SIDE, INNER_SIDE, z}}, "layers", LAYER_CELL * 0.5);
        const screen_point right = iso_project(frame, INNER_SIDE, INNER_SIDE, z);
        const char* note = z == INNER_SIDE ? " (top)" : z == 1 ? " (bottom)" : "";
        appendf(svg, "<text class=\"layer-name\" x=\"%.1f\" y=\"%.1f\">z = %d%s</text>\n", right.x + 14,
                right.y + LAYER_CELL * 0.6, z, note);
    }
}
