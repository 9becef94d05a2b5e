/*
 * Builds the part of a solution's page that shows it in three dimensions: the stage and its
 * controls as HTML, and the model as JSON in a script element for the view's script to read.
 * view3d_section writes the box's outline, then each copy with its colour, centre and faces, then
 * the frames of the timeline as changes from one to the next. Copies are known by their position
 * in the solution throughout, so labels, colours, the places in each frame and the checkboxes must
 * all keep that order.
 */
#include "view/output/view3d_section.h"

#include <algorithm>

#include "view/drawing/cell_shape.h"
#include "view/drawing/svg_text.h"
#include "view/record/vector_at.h"

// Made at build time from three.js, its orbit controls and the view's own
// script (view/web/).
extern const char VIEW3D_SCRIPT_TEXT[];
extern const size_t VIEW3D_SCRIPT_SIZE;

// touch-action:none keeps the browser from scrolling or zooming the page when a finger drags on
// the stage. The !important sizes win over any inline size set on the canvas, and the print rule
// takes the whole section off paper.
const char* const VIEW3D_STYLE =
    ".view3d-stage{position:relative;width:100%;height:min(70vh,560px);min-height:280px;background:#fff;"
    "border:1px solid #d9d5cc;border-radius:4px;touch-action:none}"
    ".view3d-stage canvas{display:block;width:100%!important;height:100%!important;cursor:grab}"
    ".view3d-controls{display:flex;flex-wrap:wrap;align-items:center;gap:6px 12px;margin:8px 0}"
    ".view3d-controls input[type=range]{flex:1 1 220px;min-width:160px}"
    ".view3d-controls button,.view3d-pieces button{font:inherit;font-size:13px;padding:3px 10px}"
    ".view3d-caption{flex:1 1 100%;font-size:14px;min-height:1.4em}"
    ".view3d-pieces{border:1px solid #d9d5cc;border-radius:4px;margin:0;padding:6px 10px;font-size:13px;"
    "display:flex;flex-wrap:wrap;gap:4px 12px;align-items:center}"
    ".view3d-pieces label{white-space:nowrap}"
    ".view3d-swatch{display:inline-block;width:.9em;height:.9em;border:1px solid #555;vertical-align:-1px;"
    "margin:0 3px}"
    ".view3d-note{color:#8a2a12}"
    "@media print{.view3d{display:none!important}}";

std::string_view view3d_script() { return {VIEW3D_SCRIPT_TEXT, VIEW3D_SCRIPT_SIZE}; }

namespace {

// A JSON string that cannot close the script element it stands in.
std::string json_string(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '<' || c == '>' || c == '&' || u < 0x20) {
            appendf(out, "\\u%04x", static_cast<unsigned>(u));
        } else {
            out += c;
        }
    }
    return out + "\"";
}

bool inside(const cube_pos& size, const cube_pos& c) {
    return c.x >= 0 && c.y >= 0 && c.z >= 0 && c.x < size.x && c.y < size.y && c.z < size.z;
}

// Numbers the cells with x running fastest, then y, then z; cell_of undoes it. In a box of 3 by 4
// by 5, the cell (2, 1, 2) is 2 + 3 * (1 + 4 * 2) = 29, and back again 29 % 3 = 2, 29 / 3 % 4 = 1
// and 29 / 12 = 2. The cell must be inside the box, or its number would belong to another cell.
int32_t index_of(const cube_pos& size, const cube_pos& c) { return c.x + size.x * (c.y + size.y * c.z); }

cube_pos cell_of(const cube_pos& size, int32_t index) {
    return {index % size.x, (index / size.x) % size.y, index / (size.x * size.y)};
}

// The faces of `cells` that do not face another of `cells`, as the view reads
// them: the number of corners, then each corner's x, y, z.
std::string outer_faces(grid_kind grid, const cube_pos& size, const std::vector<int32_t>& cells,
                        const std::vector<bool>& member) {
    // One flat array without a bracket for each face: a face of four corners takes 1 + 4 * 3 = 13
    // numbers, and its leading count tells where the next begins. `member` must mark the same
    // cells that `cells` lists.
    std::string out = "[";
    bool first = true;
    for (const int32_t index : cells) {
        for (const solid_face& face : cell_faces(grid, cell_of(size, index))) {
            // The range test comes first, because a neighbour beyond the box has no place in
            // `member`; such a face is written as an outer one.
            if (inside(size, face.neighbour) && member[static_cast<size_t>(index_of(size, face.neighbour))])
                continue;
            appendf(out, "%s%zu", first ? "" : ",", face.corners.size());
            first = false;
            for (const space_point& p : face.corners) appendf(out, ",%.6g,%.6g,%.6g", p.x, p.y, p.z);
        }
    }
    return out + "]";
}

// A move of stored positions as the view moves a copy: in space, on the
// grids other than cubes.
std::string offset_text(grid_kind grid, const cube_pos& o) {
    // On cubes a stored step is already a step in space and is written as whole numbers.
    if (grid == grid_kind::cubes)
        return std::to_string(o.x) + "," + std::to_string(o.y) + "," + std::to_string(o.z);
    const point3 p = offset_in_space(grid, o);
    std::string out;
    appendf(out, "%.6g,%.6g,%.6g", p.x, p.y, p.z);
    return out;
}

}  // namespace

std::string view3d_section(const puzzle_header& h, const puzzle_solution& s,
                           const std::vector<rgb_colour>& colours, const std::vector<std::string>& labels,
                           const motion_timeline& timeline) {
    const cube_pos size = h.size;
    const auto cells = static_cast<size_t>(cuboid_cells(size));
    std::string data;
    if (h.grid == grid_kind::cubes) {
        appendf(data, "{\"grid\":\"%s\",\"size\":[%d,%d,%d],", grid_name(h.grid), size.x, size.y, size.z);
    } else {
        // The far corner of the box's cells in space, for the view to frame them.
        point3 far = {0, 0, 0};
        // Only cells held by a copy are measured here, while the outline below takes in the empty
        // ones too.
        for (size_t i = 0; i < cells; ++i) {
            if (s.copy_at[i] < 0) continue;
            for (const solid_face& face : cell_faces(h.grid, cell_of(size, static_cast<int32_t>(i)))) {
                for (const point3& p : face.corners)
                    far = {std::max(far.x, p.x), std::max(far.y, p.y), std::max(far.z, p.z)};
            }
        }
        appendf(data, "{\"grid\":\"%s\",\"size\":[%.6g,%.6g,%.6g],", grid_name(h.grid), far.x, far.y, far.z);
    }
    // The box's outline: every cell of the box, filled or left empty.
    std::vector<bool> in_box(cells, false);
    std::vector<int32_t> box_cells;
    for (size_t i = 0; i < cells; ++i) {
        // A cell that is neither held by a copy nor listed as empty is no part of the box, which
        // is how a box that is not a full cuboid gets its outline. The binary search needs
        // empty_cells in ascending order.
        const bool empty =
            std::binary_search(s.empty_cells.begin(), s.empty_cells.end(), static_cast<int32_t>(i));
        if (s.copy_at[i] >= 0 || empty) {
            in_box[i] = true;
            box_cells.push_back(static_cast<int32_t>(i));
        }
    }
    data += "\"box\":" + outer_faces(h.grid, size, box_cells, in_box) + ",\"copies\":[";
    for (size_t c = 0; c < s.copies.size(); ++c) {
        std::vector<bool> mine(cells, false);
        space_point centre = {0, 0, 0};
        for (const int32_t index : s.copies[c].cells) {
            mine[static_cast<size_t>(index)] = true;
            const space_point p = cell_centre(h.grid, cell_of(size, index));
            centre = {centre.x + p.x, centre.y + p.y, centre.z + p.z};
        }
        // The centre is the mean of the cells' centres: two cells at x 0.5 and 1.5 give 1. The
        // lower bound of 1 keeps a copy without cells from dividing by zero.
        const double n = static_cast<double>(std::max<size_t>(1, s.copies[c].cells.size()));
        appendf(data, "%s{\"label\":%s,\"piece\":%s,\"colour\":\"%s\",\"centre\":[%.4g,%.4g,%.4g],\"faces\":",
                c == 0 ? "" : ",", json_string(at(labels, c)).c_str(),
                json_string(std::string(1, at(h.entries, s.copies[c].entry).name)).c_str(),
                colour_hex(at(colours, c)).c_str(), centre.x / n, centre.y / n, centre.z / n);
        data += outer_faces(h.grid, size, s.copies[c].cells, mine) + "}";
    }
    // Each frame as what changed since the one before: copy, shown, offset,
    // and where it comes in from.
    data += "],\"frames\":[";
    const motion_frame* before = nullptr;
    for (size_t f = 0; f < timeline.frames.size(); ++f) {
        const motion_frame& frame = timeline.frames[f];
        appendf(data, "%s{\"caption\":%s,\"changes\":[", f == 0 ? "" : ",",
                json_string(frame.caption).c_str());
        bool first = true;
        for (size_t c = 0; c < frame.places.size(); ++c) {
            const copy_place& p = frame.places[c];
            // The first frame has none before it and so lists every copy; later ones list a copy
            // only when it is shown, hidden or moved. A difference in comes_from alone writes
            // nothing. On cubes, copy 3 shown one step up in z and coming in from 0,0,0 is written
            // as [3,1,0,0,1,0,0,0]. To show a frame on its own, the changes of all frames up to it
            // have to be applied in order.
            const bool same = before != nullptr && before->places[c].shown == p.shown &&
                              before->places[c].offset == p.offset;
            if (same) continue;
            appendf(data, "%s[%zu,%d,%s,%s]", first ? "" : ",", c, p.shown ? 1 : 0,
                    offset_text(h.grid, p.offset).c_str(), offset_text(h.grid, frame.comes_from[c]).c_str());
            first = false;
        }
        data += "]}";
        before = &frame;
    }
    appendf(data, "],\"whole\":%d}", timeline.whole);

    std::string out;
    // The slider runs over the frame numbers from 0 to the last and starts at timeline.whole, the
    // same number the JSON carries.
    const auto last = static_cast<int32_t>(timeline.frames.size()) - 1;
    appendf(
        out,
        "<section class=\"view3d\" id=\"view3d\" hidden>\n<h2>Turn it round</h2>\n"
        "<p>Drag to turn the model, use the wheel or two fingers to zoom, drag with the right button to "
        "move it. The slider steps through the build%s; the boxes hide and show pieces.</p>\n"
        "<div class=\"view3d-stage\" id=\"view3d-stage\"></div>\n"
        "<div class=\"view3d-controls\">\n<button type=\"button\" id=\"view3d-play\">Play</button>\n"
        "<input type=\"range\" id=\"view3d-step\" min=\"0\" max=\"%d\" step=\"1\" value=\"%d\" "
        "aria-label=\"Step\">\n<output class=\"view3d-caption\" id=\"view3d-caption\" for=\"view3d-step\">"
        "</output>\n</div>\n<fieldset class=\"view3d-pieces\" id=\"view3d-pieces\">\n<legend>Pieces "
        "shown</legend>\n<button type=\"button\" data-all=\"1\">all</button> <button type=\"button\" "
        "data-all=\"0\">none</button>\n<label><input type=\"checkbox\" checked id=\"view3d-names\"> "
        "names</label>\n",
        s.moves.empty() ? "" : " and then taking it apart", last, timeline.whole);
    // data-copy holds the copy's position in the JSON array. The label goes through html_escape
    // here, as it stands in markup, and through json_string in the data.
    for (size_t c = 0; c < s.copies.size(); ++c) {
        appendf(out,
                "<label><input type=\"checkbox\" checked data-copy=\"%zu\"><span class=\"view3d-swatch\" "
                "style=\"background:%s\"></span>%s</label>\n",
                c, colour_hex(at(colours, c)).c_str(), html_escape(at(labels, c)).c_str());
    }
    // The data goes in as it is, since HTML escapes are not decoded inside a script element;
    // json_string has already dealt with the characters that matter. The view's script comes after
    // it, so the stage, the controls and the data are all parsed by the time it runs.
    out += "</fieldset>\n<script type=\"application/json\" id=\"view3d-data\">";
    out += data;
    out += "</script>\n</section>\n<script src=\"";
    out += VIEW3D_SCRIPT_FILE;
    out += "\"></script>\n";
    return out;
}
