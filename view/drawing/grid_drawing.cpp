#include "view/drawing/grid_drawing.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

#include "view/drawing/piece_colours.h"
#include "view/drawing/svg_text.h"
#include "view/record/copy_labels.h"
#include "view/record/vector_at.h"

namespace {

constexpr double COS30 = 0.86602540378443864676;

// How space lands on the page: a turn of space first, then page x and y,
// and the depth towards the viewer that decides what hides what.
struct projection {
    rotation3 turn;
    point3 page_x;
    point3 page_y;
    point3 towards_viewer;
    double scale = 1;  // page units per unit of space
};

// The isometric view of the cube grid's drawings: +x to the right and
// down, +y to the right and up, +z up; seen from +x, -y, +z.
projection iso_view(const rotation3& turn) {
    return {turn, {COS30, COS30, 0}, {0.5, -0.5, -1}, {1, -1, 1}, 1};
}

projection top_view() { return {{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {1, 0, 0}, {0, -1, 0}, {0, 0, 1}, 1}; }

// `turn` quarter turns about the vertical, counter-clockwise seen from
// above, as the cube grid's drawings turn the box.
rotation3 quarter_turns(int32_t turn) {
    rotation3 r = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    for (int32_t t = 0; t < (turn % 4 + 4) % 4; ++t) {
        // (x, y) to (y, -x), as board_from_view undoes.
        r = {{{r[1].x, r[1].y, r[1].z}, {-r[0].x, -r[0].y, -r[0].z}, r[2]}};
    }
    return r;
}

struct page_point {
    double x;
    double y;
};

page_point on_page(const projection& v, const point3& p) {
    const point3 q = rotate(v.turn, p);
    return {v.scale * dot(v.page_x, q), v.scale * dot(v.page_y, q)};
}

double depth_of(const projection& v, const point3& p) { return dot(v.towards_viewer, rotate(v.turn, p)); }

point3 unit(const point3& p) {
    const double n = std::sqrt(dot(p, p));
    return n > 0 ? (1.0 / n) * p : p;
}

// The light on a face as the cube grid's faces have it: full on top,
// darker at the front and darker still at the right, mixed by the normal.
uint8_t lit(uint8_t channel, double factor) {
    return static_cast<uint8_t>(std::lround(std::clamp(channel * factor, 0.0, 255.0)));
}

rgb_colour shade_for(rgb_colour c, const point3& normal_on_page) {
    const point3 n = unit(normal_on_page);
    const auto part = [](double v) { return v * v; };
    const double f = (n.z > 0 ? part(n.z) * 1.0 : part(n.z) * 0.55) +
                     (n.y < 0 ? part(n.y) * 0.80 : part(n.y) * 0.70) +
                     (n.x > 0 ? part(n.x) * 0.64 : part(n.x) * 0.75);
    return {lit(c.r, f), lit(c.g, f), lit(c.b, f)};
}

using corner_key = std::array<int64_t, 3>;

corner_key key_of(const point3& p) {
    return {std::llround(p.x * 4096), std::llround(p.y * 4096), std::llround(p.z * 4096)};
}

// A face of a cell to draw.
struct drawn_face {
    std::vector<point3> corners;  // in space, counter-clockwise seen from outside
    point3 normal;                // in space, length 1
    int32_t copy;
    cube_pos cell;
    double depth;
};

struct drawing_parts {
    std::vector<drawn_face> faces;    // facing the viewer, not between two drawn cells
    std::vector<drawn_face> outline;  // the full copies' faces as if each stood alone, facing the viewer
};

std::vector<corner_key> face_key(const std::vector<point3>& corners) {
    std::vector<corner_key> k;
    for (const point3& p : corners) k.push_back(key_of(p));
    std::sort(k.begin(), k.end());
    return k;
}

// Whether two faces sharing the edge a-b lie in one plane: then the edge
// between them is no edge of the solid.
bool flat_join(const drawn_face& f, const drawn_face& g) { return dot(f.normal, g.normal) > 1 - 1e-9; }

void append_polygon(std::string& svg, const projection& v, const std::vector<point3>& corners,
                    const page_point& offset, const char* fill) {
    svg += "<polygon points=\"";
    for (size_t k = 0; k < corners.size(); ++k) {
        const page_point p = on_page(v, corners[k]);
        appendf(svg, "%s%.1f,%.1f", k == 0 ? "" : " ", p.x + offset.x, p.y + offset.y);
    }
    appendf(svg, "\" fill=\"%s\"/>", fill);
}

void append_segment(std::string& path, const projection& v, const point3& a, const point3& b,
                    const page_point& offset) {
    const page_point p = on_page(v, a);
    const page_point q = on_page(v, b);
    appendf(path, "M%.1f %.1fL%.1f %.1f", p.x + offset.x, p.y + offset.y, q.x + offset.x, q.y + offset.y);
}

double page_area(const projection& v, const std::vector<point3>& corners) {
    double twice = 0;
    for (size_t k = 0; k < corners.size(); ++k) {
        const page_point p = on_page(v, corners[k]);
        const page_point q = on_page(v, corners[(k + 1) % corners.size()]);
        twice += p.x * q.y - q.x * p.y;
    }
    return std::abs(twice) / 2;
}

// The edges of `faces[i]` that are edges of its copy: not shared with
// another face of the same copy in the same plane, among `faces`.
std::vector<size_t> solid_edges(
    const std::vector<drawn_face>& faces,
    const std::map<std::pair<corner_key, corner_key>, std::vector<size_t>>& by_edge, size_t i) {
    std::vector<size_t> out;
    const drawn_face& f = faces[i];
    for (size_t k = 0; k < f.corners.size(); ++k) {
        corner_key a = key_of(f.corners[k]);
        corner_key b = key_of(f.corners[(k + 1) % f.corners.size()]);
        if (b < a) std::swap(a, b);
        bool join = false;
        const auto it = by_edge.find({a, b});
        if (it != by_edge.end()) {
            for (const size_t j : it->second) {
                if (j != i && faces[j].copy == f.copy && flat_join(f, faces[j])) join = true;
            }
        }
        if (!join) out.push_back(k);
    }
    return out;
}

std::map<std::pair<corner_key, corner_key>, std::vector<size_t>> edges_of(
    const std::vector<drawn_face>& faces) {
    std::map<std::pair<corner_key, corner_key>, std::vector<size_t>> by_edge;
    for (size_t i = 0; i < faces.size(); ++i) {
        const drawn_face& f = faces[i];
        for (size_t k = 0; k < f.corners.size(); ++k) {
            corner_key a = key_of(f.corners[k]);
            corner_key b = key_of(f.corners[(k + 1) % f.corners.size()]);
            if (b < a) std::swap(a, b);
            by_edge[{a, b}].push_back(i);
        }
    }
    return by_edge;
}

struct shown_cell {
    cube_pos cell;
    int32_t copy;
};

// The faces of the shown cells that face the viewer and lie between a shown
// cell and one not shown, farthest first; the same for each full copy alone.
drawing_parts visible_faces(grid_kind grid, const std::vector<shown_cell>& shown,
                            const std::vector<bool>& full, const projection& v) {
    std::map<std::vector<corner_key>, std::vector<int32_t>> copies_at_face;
    std::vector<cell_solid> solids;
    solids.reserve(shown.size());
    for (const shown_cell& s : shown) {
        solids.push_back(cell_shape(grid, s.cell));
        for (const std::vector<int32_t>& f : solids.back().faces) {
            std::vector<point3> corners;
            for (const int32_t i : f) corners.push_back(solids.back().corners[static_cast<size_t>(i)]);
            copies_at_face[face_key(corners)].push_back(s.copy);
        }
    }
    const point3 viewer = unit(v.towards_viewer);
    drawing_parts parts;
    for (size_t c = 0; c < shown.size(); ++c) {
        const cell_solid& solid = solids[c];
        for (const std::vector<int32_t>& f : solid.faces) {
            drawn_face face{{}, {}, shown[c].copy, shown[c].cell, 0};
            for (const int32_t i : f) face.corners.push_back(solid.corners[static_cast<size_t>(i)]);
            const point3& a = face.corners[0];
            face.normal = unit(cross(face.corners[1] - a, face.corners[2] - a));
            if (dot(rotate(v.turn, face.normal), viewer) <= 1e-9) continue;
            point3 middle = {0, 0, 0};
            for (const point3& p : face.corners) middle = middle + p;
            face.depth = depth_of(v, (1.0 / static_cast<double>(face.corners.size())) * middle);
            const std::vector<int32_t>& sharing = copies_at_face[face_key(face.corners)];
            if (full[static_cast<size_t>(face.copy)] &&
                std::count(sharing.begin(), sharing.end(), face.copy) == 1)
                parts.outline.push_back(face);
            if (sharing.size() == 1) parts.faces.push_back(std::move(face));
        }
    }
    const auto farther = [](const drawn_face& a, const drawn_face& b) { return a.depth < b.depth; };
    std::stable_sort(parts.faces.begin(), parts.faces.end(), farther);
    return parts;
}

// The box of page points that `points` of space cover.
struct page_extent {
    double left = 1e300;
    double top = 1e300;
    double right = -1e300;
    double bottom = -1e300;

    void add(const page_point& p) {
        left = std::min(left, p.x);
        right = std::max(right, p.x);
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    }
};

cube_pos cell_at(const cube_pos& size, int32_t index) {
    return {index % size.x, (index / size.x) % size.y, index / (size.x * size.y)};
}

// The corners of every cell of `cells` (the ball's extremes on a grid of balls).
void add_cell_extent(page_extent& e, grid_kind grid, const cube_pos& cell, const projection& v) {
    const cell_solid s = cell_shape(grid, cell);
    if (grid == grid_kind::spheres) {
        const page_point c = on_page(v, s.corners[0]);
        const double r = SPHERE_RADIUS * v.scale * std::sqrt(dot(v.page_x, v.page_x));
        e.add({c.x - r, c.y - r});
        e.add({c.x + r, c.y + r});
        return;
    }
    for (const point3& p : s.corners) e.add(on_page(v, p));
}

struct grid_request {
    const drawing_request* request;
    projection view;
    bool map = false;
};

// The page units per unit of space: so that the box's cells are as wide on
// the page as a cube-grid box of the same stored size would be.
double fitting_scale(const puzzle_header& h, const puzzle_solution& s, const projection& v, double cell,
                     bool map) {
    projection unit_view = v;
    unit_view.scale = 1;
    page_extent real;
    for (int32_t index = 0; index < static_cast<int32_t>(s.copy_at.size()); ++index) {
        if (at(s.copy_at, index) >= 0) add_cell_extent(real, h.grid, cell_at(h.size, index), unit_view);
    }
    for (const int32_t index : s.empty_cells)
        add_cell_extent(real, h.grid, cell_at(h.size, index), unit_view);
    const double width = real.right - real.left;
    if (!(width > 0)) return cell;
    const double wanted = map ? cell * h.size.x : cell * (h.size.x + h.size.y) * COS30;
    return wanted / width;
}

void draw_ball(std::string& svg, const page_point& c, double r, rgb_colour fill, bool full) {
    appendf(svg, "<circle cx=\"%.1f\" cy=\"%.1f\" r=\"%.1f\" fill=\"%s\" class=\"%s\"/>", c.x, c.y, r,
            colour_hex(fill).c_str(), full ? "ball" : "ball dim");
    // A lighter patch towards the light, so that it reads as round.
    const rgb_colour light = {static_cast<uint8_t>((fill.r + 255) / 2),
                              static_cast<uint8_t>((fill.g + 255) / 2),
                              static_cast<uint8_t>((fill.b + 255) / 2)};
    appendf(svg, "<circle cx=\"%.1f\" cy=\"%.1f\" r=\"%.1f\" fill=\"%s\" fill-opacity=\".55\"/>",
            c.x - r * 0.3, c.y - r * 0.3, r * 0.38, colour_hex(light).c_str());
}

// Where moving pieces stood, dashed, and the arrow of their move, over the cells.
void draw_grid_ghost_and_arrow(std::string& svg, const puzzle_header& h, const drawing_request& request,
                               const projection& v, const page_point& offset) {
    if (request.ghost != nullptr && !request.ghost->empty()) {
        std::string outline;
        if (h.grid == grid_kind::spheres) {
            const double r = SPHERE_RADIUS * v.scale * std::sqrt(dot(v.page_x, v.page_x));
            for (const int32_t index : *request.ghost) {
                const page_point p = on_page(v, cell_centre(h.grid, cell_at(h.size, index)));
                appendf(outline, "M%.1f %.1fa%.1f %.1f 0 1 0 %.1f 0a%.1f %.1f 0 1 0 %.1f 0",
                        p.x + offset.x - r, p.y + offset.y, r, r, 2 * r, r, r, -2 * r);
            }
        } else {
            std::vector<shown_cell> cells;
            for (const int32_t index : *request.ghost) cells.push_back({cell_at(h.size, index), 0});
            const drawing_parts whole = visible_faces(h.grid, cells, {false}, v);
            const auto whole_edges = edges_of(whole.faces);
            for (size_t i = 0; i < whole.faces.size(); ++i) {
                const drawn_face& f = whole.faces[i];
                for (const size_t k : solid_edges(whole.faces, whole_edges, i))
                    append_segment(outline, v, f.corners[k], f.corners[(k + 1) % f.corners.size()], offset);
            }
        }
        if (!outline.empty()) appendf(svg, "<path class=\"ghost\" d=\"%s\"/>\n", outline.c_str());
    }
    if (!request.arrow) return;
    const auto stored = [](const std::array<double, 3>& a) { return point3{a[0], a[1], a[2]}; };
    page_point from = on_page(v, point_in_space(h.grid, stored(request.arrow_from)));
    page_point to = on_page(v, point_in_space(h.grid, stored(request.arrow_to)));
    from = {from.x + offset.x, from.y + offset.y};
    to = {to.x + offset.x, to.y + offset.y};
    append_move_arrow(svg, from.x, from.y, to.x, to.y, request.cell);
}

view_box draw_grid(std::string& svg, const puzzle_header& h, const puzzle_solution& s,
                   const std::vector<copy_look>& looks, const drawing_request& request, double margin,
                   projection v, bool map, double per_unit = 0) {
    const cube_pos size = h.size;
    v.scale = per_unit > 0 ? per_unit : fitting_scale(h, s, v, request.cell, map);
    std::vector<shown_cell> shown;
    std::vector<cube_pos> all_cells;  // of the box, for its extent: drawn cells and empty ones
    for (int32_t index = 0; index < static_cast<int32_t>(s.copy_at.size()); ++index) {
        const int32_t copy = at(s.copy_at, index);
        const cube_pos c = cell_at(size, index);
        if (request.only_z >= 0 && cell_layer(h.grid, c) != request.only_z) continue;
        if (copy >= 0) all_cells.push_back(c);
        if (copy >= 0 && at(looks, copy) != copy_look::hidden) shown.push_back({c, copy});
    }
    for (const int32_t index : s.empty_cells) {
        const cube_pos c = cell_at(size, index);
        if (request.only_z < 0 || cell_layer(h.grid, c) == request.only_z) all_cells.push_back(c);
    }
    page_extent extent;
    for (const cube_pos& c : all_cells) add_cell_extent(extent, h.grid, c, v);
    if (all_cells.empty()) extent = {0, 0, 1, 1};
    const page_point offset = {margin - extent.left, margin - extent.top};
    const view_box box = {0.0, 0.0, extent.right - extent.left + 2 * margin,
                          extent.bottom - extent.top + 2 * margin};

    std::vector<rgb_colour> colours =
        request.colour_entry >= 0
            ? std::vector<rgb_colour>(s.copies.size(), entry_colour(request.colour_entry, request.kinds))
            : copy_colours(h, s);
    std::vector<bool> full(s.copies.size());
    for (size_t i = 0; i < s.copies.size(); ++i) full[i] = looks[i] == copy_look::full;
    const auto name_of = [&](int32_t copy) { return at(h.entries, at(s.copies, copy).entry).name; };
    const std::vector<std::string> labels = copy_labels(h, s);

    const double ball_r = SPHERE_RADIUS * v.scale * std::sqrt(dot(v.page_x, v.page_x));
    if (request.box_frame && !all_cells.empty()) {
        // The outline of the box's cells as one solid, under everything:
        // seen where the box is still empty.
        std::string frame;
        if (h.grid == grid_kind::spheres) {
            for (const cube_pos& c : all_cells) {
                const page_point p = on_page(v, cell_centre(h.grid, c));
                appendf(frame, "M%.1f %.1fa%.1f %.1f 0 1 0 %.1f 0a%.1f %.1f 0 1 0 %.1f 0",
                        p.x + offset.x - ball_r, p.y + offset.y, ball_r, ball_r, 2 * ball_r, ball_r, ball_r,
                        -2 * ball_r);
            }
        } else {
            std::vector<shown_cell> box_cells;
            for (const cube_pos& c : all_cells) box_cells.push_back({c, 0});
            const drawing_parts whole = visible_faces(h.grid, box_cells, {false}, v);
            const auto whole_edges = edges_of(whole.faces);
            for (size_t i = 0; i < whole.faces.size(); ++i) {
                const drawn_face& f = whole.faces[i];
                for (const size_t k : solid_edges(whole.faces, whole_edges, i))
                    append_segment(frame, v, f.corners[k], f.corners[(k + 1) % f.corners.size()], offset);
            }
        }
        if (!frame.empty()) appendf(svg, "<path class=\"box-frame\" d=\"%s\"/>\n", frame.c_str());
    }
    // The cells that may stay empty and do, lightly dotted, under the pieces.
    std::string floors;
    for (const int32_t index : s.empty_cells) {
        const cube_pos c = cell_at(size, index);
        if (request.only_z >= 0 && cell_layer(h.grid, c) != request.only_z) continue;
        const cell_solid solid = cell_shape(h.grid, c);
        if (h.grid == grid_kind::spheres) {
            const page_point p = on_page(v, solid.corners[0]);
            appendf(floors, "M%.1f %.1fa%.1f %.1f 0 1 0 %.1f 0a%.1f %.1f 0 1 0 %.1f 0",
                    p.x + offset.x - ball_r, p.y + offset.y, ball_r, ball_r, 2 * ball_r, ball_r, ball_r,
                    -2 * ball_r);
            continue;
        }
        for (const std::vector<int32_t>& f : solid.faces) {
            for (size_t k = 0; k < f.size(); ++k) {
                append_segment(floors, v, solid.corners[static_cast<size_t>(f[k])],
                               solid.corners[static_cast<size_t>(f[(k + 1) % f.size()])], offset);
            }
        }
    }
    if (!floors.empty()) appendf(svg, "<path class=\"may-stay-empty\" d=\"%s\"/>\n", floors.c_str());

    const auto open_face_group = [&](const cube_pos& c, int32_t copy) {
        if (!request.faces_marked) return;
        appendf(svg, "<g class=\"face\" data-view=\"%s\" data-cell=\"%d,%d,%d\" data-piece=\"%c\">",
                request.view, c.x + 1, c.y + 1, c.z + 1, name_of(copy));
    };
    // The names as large, to a cell of the grid, as on a cube of the cube grid.
    const double cell_size = h.grid == grid_kind::rhombic ? 0.5 : h.grid == grid_kind::tetra_octa ? 0.7 : 1.0;
    const double font = request.cell > 0 ? request.font * v.scale * cell_size / request.cell : 0;
    // A copy's label, smaller for a numbered copy, as on cubes: at most `room` large.
    const auto label = [&](const page_point& p, rgb_colour fill, int32_t copy, double room) {
        const std::string& text = at(labels, copy);
        // About as wide as the room: a character is some 0.6 of the size wide.
        const double fits = room / (0.35 + 0.3 * static_cast<double>(text.size()));
        const double text_size = std::min(fits, text.size() <= 1   ? font
                                                : text.size() == 2 ? font * 0.78
                                                                   : font * 0.62);
        appendf(svg, "<text x=\"%.1f\" y=\"%.1f\" font-size=\"%.1f\" fill=\"%s\">%s</text>", p.x + offset.x,
                p.y + offset.y, text_size, colour_hex(label_colour(fill)).c_str(), html_escape(text).c_str());
    };
    // A face too small for the label still carries it, smaller, where it is
    // its copy's largest face in sight and no face of the copy is large enough.
    constexpr double SMALLEST_LABEL = 6.0;

    if (h.grid == grid_kind::spheres) {
        std::vector<std::pair<double, size_t>> order;
        for (size_t i = 0; i < shown.size(); ++i) {
            order.push_back({depth_of(v, cell_centre(h.grid, shown[i].cell)), i});
        }
        std::stable_sort(order.begin(), order.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& [depth, i] : order) {
            const shown_cell& c = shown[i];
            const bool is_full = full[static_cast<size_t>(c.copy)];
            const rgb_colour base = at(colours, c.copy);
            const rgb_colour fill = is_full ? base : faded(base);
            page_point p = on_page(v, cell_centre(h.grid, c.cell));
            p = {p.x + offset.x, p.y + offset.y};
            open_face_group(c.cell, c.copy);
            draw_ball(svg, p, ball_r, fill, is_full);
            if (font > 0 && is_full && ball_r >= SMALLEST_LABEL)
                label({p.x - offset.x, p.y - offset.y}, fill, c.copy, ball_r * 1.4);
            if (request.faces_marked) svg += "</g>";
            svg += "\n";
        }
        draw_grid_ghost_and_arrow(svg, h, request, v, offset);
        if (request.outline_full) {
            std::string outline;
            for (const shown_cell& c : shown) {
                if (!full[static_cast<size_t>(c.copy)]) continue;
                const page_point p = on_page(v, cell_centre(h.grid, c.cell));
                appendf(outline, "M%.1f %.1fa%.1f %.1f 0 1 0 %.1f 0a%.1f %.1f 0 1 0 %.1f 0",
                        p.x + offset.x - ball_r, p.y + offset.y, ball_r, ball_r, 2 * ball_r, ball_r, ball_r,
                        -2 * ball_r);
            }
            if (!outline.empty()) appendf(svg, "<path class=\"new-outline\" d=\"%s\"/>\n", outline.c_str());
        }
        return box;
    }

    const drawing_parts parts = visible_faces(h.grid, shown, full, v);
    const auto by_edge = edges_of(parts.faces);
    const auto room_of = [&](const drawn_face& f) { return std::sqrt(page_area(v, f.corners)) / 2; };
    std::vector<int32_t> largest(s.copies.size(), -1);  // per copy: its largest face in sight, or -1
    std::vector<bool> roomy(s.copies.size(), false);    // per copy: a face of it has room for the label
    for (size_t i = 0; i < parts.faces.size(); ++i) {
        const drawn_face& f = parts.faces[i];
        int32_t& best = largest[static_cast<size_t>(f.copy)];
        if (best < 0 || room_of(f) > room_of(parts.faces[static_cast<size_t>(best)]))
            best = static_cast<int32_t>(i);
        if (room_of(f) >= font) roomy[static_cast<size_t>(f.copy)] = true;
    }
    for (size_t i = 0; i < parts.faces.size(); ++i) {
        const drawn_face& f = parts.faces[i];
        const bool is_full = full[static_cast<size_t>(f.copy)];
        const rgb_colour base = shade_for(at(colours, f.copy), rotate(v.turn, f.normal));
        const rgb_colour fill = is_full ? base : faded(base);
        open_face_group(f.cell, f.copy);
        append_polygon(svg, v, f.corners, offset, colour_hex(fill).c_str());
        const bool own_label = roomy[static_cast<size_t>(f.copy)]
                                   ? room_of(f) >= font
                                   : largest[static_cast<size_t>(f.copy)] == static_cast<int32_t>(i) &&
                                         room_of(f) >= SMALLEST_LABEL;
        if (font > 0 && is_full && own_label) {
            point3 middle = {0, 0, 0};
            for (const point3& p : f.corners) middle = middle + p;
            label(on_page(v, (1.0 / static_cast<double>(f.corners.size())) * middle), fill, f.copy,
                  room_of(f));
        }
        if (request.faces_marked) svg += "</g>";
        // The face's edges that are its copy's, drawn with it so that nearer faces hide them.
        std::string edges;
        for (const size_t k : solid_edges(parts.faces, by_edge, i)) {
            append_segment(edges, v, f.corners[k], f.corners[(k + 1) % f.corners.size()], offset);
        }
        if (!edges.empty())
            appendf(svg, "<path class=\"%s\" d=\"%s\"/>", is_full ? "piece-edges" : "dim-edges",
                    edges.c_str());
        svg += "\n";
    }
    draw_grid_ghost_and_arrow(svg, h, request, v, offset);
    if (request.outline_full && !parts.outline.empty()) {
        const auto outline_edges = edges_of(parts.outline);
        std::string outline;
        for (size_t i = 0; i < parts.outline.size(); ++i) {
            const drawn_face& f = parts.outline[i];
            for (const size_t k : solid_edges(parts.outline, outline_edges, i)) {
                append_segment(outline, v, f.corners[k], f.corners[(k + 1) % f.corners.size()], offset);
            }
        }
        if (!outline.empty()) appendf(svg, "<path class=\"new-outline\" d=\"%s\"/>\n", outline.c_str());
    }
    return box;
}

}  // namespace

view_box draw_grid_filling(std::string& svg, const puzzle_header& header, const puzzle_solution& solution,
                           const std::vector<copy_look>& looks, const drawing_request& request,
                           double margin) {
    return draw_grid(svg, header, solution, looks, request, margin, iso_view(quarter_turns(request.turn)),
                     false);
}

view_box draw_grid_map(std::string& svg, const puzzle_header& header, const puzzle_solution& solution,
                       const std::vector<copy_look>& looks, const drawing_request& request, double margin) {
    return draw_grid(svg, header, solution, looks, request, margin, top_view(), true);
}

namespace {

view_box draw_alone(std::string& svg, grid_kind grid, const std::vector<cube_pos>& cells,
                    const puzzle_entry& entry, int32_t entry_index, int32_t kinds, double cell, double margin,
                    const rotation3& turn) {
    const piece_alone alone = piece_alone_in_its_box(grid, cells, entry.name, entry_index, kinds, cell);
    // A piece as large as a piece of cubes of about its size.
    const double per_unit = 1.7 * cell;
    return draw_grid(svg, alone.header, alone.filling, {copy_look::full}, alone.request, margin,
                     iso_view(turn), false, per_unit);
}

}  // namespace

view_box draw_grid_piece(std::string& svg, grid_kind grid, const puzzle_entry& entry, int32_t entry_index,
                         int32_t kinds, double cell, double margin) {
    const rotation3 none = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    const view_box near = draw_alone(svg, grid, entry.cells, entry, entry_index, kinds, cell, margin, none);
    // From the opposite corner (back left, below): the half turn about the
    // diagonal x = y of the floor, (x, y, z) to (y, x, -z).
    const rotation3 over = {{{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}};
    std::string far_side;
    const view_box far =
        draw_alone(far_side, grid, entry.cells, entry, entry_index, kinds, cell, margin, over);
    appendf(svg, "<g transform=\"translate(%.1f 0)\">\n", near.width);
    svg += far_side;
    svg += "</g>\n";
    return {0.0, 0.0, near.width + far.width, std::max(near.height, far.height)};
}
