/*
 * Renders one solution of a packing puzzle as a complete HTML page held in a string.
 * render_puzzle_page writes head, notes, overview drawing and legend, then plans how the pieces go
 * together or come apart, and passes that plan to the 3-D view and to the drawn steps, so both
 * tell the same story. The small text helpers phrase counts and names, while the section writers
 * fill a drawing_request, let the drawing functions append to a body, and wrap it as SVG. Copies
 * are referred to by their index throughout, which ties solution, labels and looks together.
 */
#include "view/output/puzzle_page.h"

#include <algorithm>
#include <array>
#include <cinttypes>
#include <climits>
#include <cstdio>

#include "geometry/index.h"
#include "view/drawing/piece_colours.h"
#include "view/drawing/puzzle_drawing.h"
#include "view/drawing/svg_text.h"
#include "view/output/view3d_section.h"
#include "view/record/copy_labels.h"
#include "view/record/solution_code.h"
#include "view/record/vector_at.h"
#include "view/steps/apart_steps.h"
#include "view/steps/motion_frames.h"
#include "view/steps/piece_turn.h"
#include "view/steps/puzzle_assembly.h"

namespace {

// Joined with VIEW3D_STYLE in the page head and passed through %s, so percent signs are written
// once. The narrow-window rule for the steps needs !important because wrap_drawing sets max-width
// in the element's own style, which would otherwise win.
constexpr const char* PUZZLE_STYLE =
    "html{background:#f6f4ef}"
    "body{margin:0 auto;padding:16px 20px 40px;max-width:1160px;color:#2b3140;"
    "font-family:'DejaVu Sans','Liberation Sans',Arial,sans-serif}"
    "h1{font-size:26px;margin:12px 0 4px;color:#1d2230;overflow-wrap:anywhere}"
    "h2{font-size:20px;margin:28px 0 6px;color:#1d2230}"
    "p{font-size:14px;line-height:1.45;margin:0 0 12px;max-width:48em}"
    ".level{font-size:16px;font-weight:700}"
    ".subtitle{color:#5a6070}.uses "
    ".allowed{color:#5a6070;font-size:12px}a{color:#1f5fa8}nav.pages{font-size:14px;margin:0 0 "
    "12px}.unfinished{color:#8a2a12;font-weight:700}"
    "svg{display:block;width:100%;height:auto}"
    "figure{margin:0}"
    "figcaption{font-size:13px;line-height:1.4;margin-top:4px}"
    ".overview{display:flex;flex-wrap:wrap;gap:8px 28px;align-items:flex-start}"
    ".overview>figure{flex:1 1 300px}"
    ".legend{flex:1 1 240px;display:grid;grid-template-columns:repeat(auto-fill,minmax(150px,1fr));gap:10px "
    "14px;"
    "align-content:start}"
    ".legend figcaption{font-size:12px}"
    ".layers{display:grid;gap:12px 20px}"
    ".corner-views{display:grid;grid-template-columns:repeat(auto-fill,minmax(160px,1fr));gap:12px 20px}"
    ".step-list{list-style:none;margin:0;padding:0;display:grid;"
    "grid-template-columns:repeat(auto-fill,minmax(180px,1fr));gap:20px 20px}"
    ".step,figure{break-inside:avoid}"
    ".picture{overflow-x:auto;max-width:100%}"
    ".picture pre{font-family:'DejaVu Sans Mono','Liberation Mono',monospace;font-size:13px;line-height:1.35;"
    "margin:0;font-weight:700}"
    ".face polygon,svg>polygon,.cells{stroke:rgba(20,24,36,.22);stroke-width:.6;stroke-linejoin:round}"
    "svg text{font-family:'DejaVu Sans','Liberation "
    "Sans',Arial,sans-serif;font-weight:700;text-anchor:middle;"
    "dominant-baseline:central}"
    ".piece-edges{fill:none;stroke:#1d2230;stroke-width:1.6;stroke-linecap:round}"
    ".step .piece-edges{stroke-width:1.2}"
    ".dim-edges{fill:none;stroke:#a9adb6;stroke-width:.8;stroke-linecap:round}"
    ".new-outline{fill:none;stroke:#1d2230;stroke-width:1;stroke-dasharray:3 2.5}"
    ".may-stay-empty{fill:none;stroke:#8a93a6;stroke-width:.8;stroke-dasharray:1.5 2}"
    ".move{font-weight:700}"
    ".box-frame{fill:none;stroke:#8d929c;stroke-width:.9}"
    ".ghost{fill:none;stroke:#1d2230;stroke-width:1.1;stroke-dasharray:2 2}"
    ".move-arrow path{fill:none;stroke:#c0392b;stroke-width:2.2;stroke-linecap:round}"
    ".move-arrow polygon{fill:#c0392b}"
    ".legend-note{grid-column:1/-1;font-size:12px;margin:0}"
    "@media (max-width:600px){.step-list{grid-template-columns:repeat(auto-fill,minmax(150px,1fr))}"
    ".step svg{max-width:none!important}}"
    ".step-number{font-size:14px;fill:#1d2230;text-anchor:start}"
    "@page{margin:14mm}"
    "@media "
    "print{html{background:#fff}body{max-width:none;padding:0}h2,h2+p{break-after:avoid}h2+p,.legend{break-"
    "inside:avoid}"
    ".step-list{display:block}"
    ".step{display:inline-block;box-sizing:border-box;width:24%;padding:0 10px 14px 0;vertical-align:top}"
    ".step figcaption{font-size:10px}svg{max-height:200mm}.picture{overflow:visible}}";

// An SVG element around a drawing, at most its natural size wide.
std::string wrap_drawing(const std::string& id, const view_box& box, const std::string& label,
                         const std::string& body) {
    // The viewBox holds the drawing's size, and the inline max-width stops the stylesheet's
    // width:100% from enlarging it beyond that. The label is escaped here, so callers pass plain
    // text; the body is markup already and goes in unchanged.
    std::string out;
    appendf(out,
            "<svg id=\"%s\" viewBox=\"0 0 %.0f %.0f\" style=\"max-width:%.0fpx\" role=\"img\" "
            "aria-label=\"%s\">\n",
            id.c_str(), box.width, box.height, box.width, html_escape(label).c_str());
    out += body;
    out += "</svg>\n";
    return out;
}

// The singular is used for exactly 1, so zero reads "0 copies".
std::string counted(int32_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// "1 copy", "3 copies", or a range: "0 to 6 copies".
std::string copies_text(const puzzle_entry& entry) {
    if (entry.fewest_copies == entry.copies) return counted(entry.copies, "copy", "copies");
    return std::to_string(entry.fewest_copies) + " to " + std::to_string(entry.copies) + " copies";
}

// Where a copy lies, 1-based, for a step's caption.
std::string copy_extent(const cube_pos& size, const placed_copy& copy) {
    // The bounds start outside the box on the wrong sides, so the first cell sets both. An index
    // is taken apart with x fastest: in a 5x5x5 box 37 gives x = 37 % 5 = 2, y = 7 % 5 = 2, z = 37
    // / 25 = 1.
    cube_pos low = {size.x, size.y, size.z};
    cube_pos high = {-1, -1, -1};
    for (const int32_t index : copy.cells) {
        const cube_pos c = {index % size.x, (index / size.x) % size.y, index / (size.x * size.y)};
        low = {std::min(low.x, c.x), std::min(low.y, c.y), std::min(low.z, c.z)};
        high = {std::max(high.x, c.x), std::max(high.y, c.y), std::max(high.z, c.z)};
    }
    char text[160];
    // Cells count from 0 inside and from 1 in the caption: 0 and 2 give "1 to 3", and equal ends
    // give a single number.
    const auto span = [](int32_t a, int32_t b) {
        return a == b ? std::to_string(a + 1) : std::to_string(a + 1) + " to " + std::to_string(b + 1);
    };
    std::snprintf(text, sizeof text, "it takes x %s, y %s, z %s", span(low.x, high.x).c_str(),
                  span(low.y, high.y).c_str(), span(low.z, high.z).c_str());
    return text;
}

// The names of the placed copies that touch copy `copy` face to face, in the
// order of the copies: those to move together with it.
std::string touching_pieces(const puzzle_header& h, const puzzle_solution& s, int32_t copy,
                            const std::vector<copy_look>& looks, const std::vector<std::string>& labels) {
    std::string out;
    // Copies still hidden in looks are skipped, so the result depends on the step reached:
    // write_build_steps must have updated looks for the current step before it asks.
    for (const int32_t other : touching_copies(h, s, copy)) {
        if (at(looks, other) == copy_look::hidden) continue;
        if (!out.empty()) out += ", ";
        out += at(labels, other);
    }
    return out.empty() ? "none placed yet" : "touching " + out;
}

// The cells straight under a copy that the box leaves empty ('+' cells not
// filled), which it spans instead of resting on.
int32_t empty_cells_below(const puzzle_header& h, const puzzle_solution& s, int32_t copy) {
    const int32_t layer = h.size.x * h.size.y;
    int32_t open = 0;
    for (const int32_t index : at(s.copies, copy).cells) {
        // One layer down is size.x * size.y less: in a 4x4 layer cell 21 lies above cell 5. In the
        // bottom layer the result is negative, and nothing counts as being below. The search needs
        // empty_cells in ascending order.
        const int32_t below = index - layer;
        if (below >= 0 && at(s.copy_at, below) != copy &&
            std::binary_search(s.empty_cells.begin(), s.empty_cells.end(), below))
            ++open;
    }
    return open;
}

// "L1 to L12" for the `used` copies of a piece that may have more than one:
// the names its copies go by, in the legend; "" for a piece of one copy.
std::string numbered_names(const puzzle_entry& entry, int32_t used) {
    // A piece that can have only one copy carries no number. Where more are allowed, even a single
    // used copy is numbered: of up to 4 copies, 1 used gives "L1", 2 give "L1 and L2" and 3 give
    // "L1 to L3".
    if (entry.copies <= 1 || used < 1) return "";
    const std::string name(1, entry.name);
    if (used == 1) return name + "1";
    return used == 2 ? name + "1 and " + name + "2" : name + "1 to " + name + std::to_string(used);
}

// What the legend says of a piece's copies: "12 copies, L1 to L12"; with a
// range, what this solution uses of it too: "0 to 4 copies, here 3: I1 to I3".
std::string legend_copies(const puzzle_entry& entry, int32_t used) {
    const std::string numbered = numbered_names(entry, used);
    // With a fixed count the solution uses them all, so only the names are added; with a range the
    // number actually used has to be said too, "here none" included.
    if (entry.fewest_copies == entry.copies)
        return copies_text(entry) + (numbered.empty() ? "" : ", " + numbered);
    if (used == 0) return copies_text(entry) + ", here none";
    return copies_text(entry) + ", here " + std::to_string(used) + (numbered.empty() ? "" : ": " + numbered);
}

// With counts that are ranges: what this solution uses of each piece, for
// the top of its page ("7 of L (L1 to L7), none of u").
std::string uses_note(const puzzle_header& h, const puzzle_solution& s) {
    // One piece with a range is enough for the note, and it then names every piece, those with
    // fixed counts as well. With fixed counts throughout it would say nothing new, so it is left
    // out.
    bool ranges = false;
    for (const puzzle_entry& entry : h.entries) ranges = ranges || entry.fewest_copies != entry.copies;
    if (!ranges) return "";
    const std::vector<int32_t> used = copies_used(h, s);
    std::string out = "<p class=\"uses\">This solution uses ";
    for (size_t e = 0; e < h.entries.size(); ++e) {
        const puzzle_entry& entry = h.entries[e];
        const std::string name = html_escape(std::string(1, entry.name));
        if (e > 0) out += e + 1 == h.entries.size() ? " and " : ", ";
        const int32_t n = used[e];
        if (n == 0) {
            out += "none of <b>" + name + "</b>";
        } else if (entry.copies == 1) {
            out += "<b>" + name + "</b>";
        } else {
            // The first name is always written, the rest depends on the count: 1 gives "(L1)", 2
            // gives "(L1 and L2)" and 7 gives "(L1 to L7)".
            appendf(out, "%d of <b>%s</b> (%s1%s%s)", n, name.c_str(), name.c_str(),
                    n == 1   ? ""
                    : n == 2 ? " and "
                             : " to ",
                    n == 1 ? "" : (name + std::to_string(n)).c_str());
        }
        appendf(out, " <span class=\"allowed\">[%s]</span>", copies_text(entry).c_str());
    }
    return out + ".</p>\n";
}

// Indexed by the turn in corner_views, so the order here has to follow the order of the turns.
constexpr std::array<const char*, 4> CORNER_NAMES = {
    "From the front right (the corner of largest x, smallest y)",
    "From the back right (largest x, largest y)",
    "From the back left (smallest x, largest y)",
    "From the front left (smallest x, smallest y)",
};

void write_picture(std::string& page, const puzzle_solution& s, const puzzle_header& h) {
    page += "<div class=\"picture\"><pre>";
    for (const std::string& line : s.lines) {
        for (const char c : line) {
            // The record's own lines are shown again, each letter that names a piece on that
            // piece's colour. Characters that name none, such as the dot of a hole, pass through
            // without colour.
            const int32_t entry = entry_named(h, c);
            if (entry < 0) {
                page += c == '<' ? std::string("&lt;") : std::string(1, c);
                continue;
            }
            const rgb_colour fill = entry_colour(entry, static_cast<int32_t>(h.entries.size()));
            appendf(page, "<span style=\"background:%s;color:%s\">%c</span>", colour_hex(fill).c_str(),
                    colour_hex(label_colour(fill)).c_str(), c);
        }
        page += "\n";
    }
    page += "</pre></div>\n";
}

// The layers, lifted apart, of a box more than one layer high.
void draw_layers(std::string& page, const puzzle_header& h, const puzzle_solution& s,
                 const std::vector<copy_look>& all) {
    const cube_pos size = h.size;
    const double layer_cell = cell_for_width(size, 440.0, 8.0, 40.0);
    // The slanted layer is (x + y) cells times cos 30 wide, plus a margin of 6 on both sides. A
    // 5x5 layer has cells of 40, hence 10 * 40 * 0.866 + 12, about 358, and columns at least 0.55
    // of that, about 197 pixels, wide.
    const double layer_width = layer_cell * (size.x + size.y) * 0.8660254 + 12.0;
    appendf(page,
            "<section>\n<h2>The layers, lifted apart</h2>\n<div class=\"layers\" "
            "style=\"grid-template-columns:repeat(auto-fill,minmax(%.0fpx,1fr))\">\n",
            std::clamp(layer_width * 0.55, 150.0, 440.0));
    // Counted by layer_count and not by size.z, because the number of layers to draw depends on
    // the grid as well. They are drawn from the top down.
    const int32_t layers = layer_count(h.grid, size);
    for (int32_t z = layers - 1; z >= 0; --z) {
        drawing_request r;
        r.view = "layers";
        r.cell = layer_cell;
        r.font = r.cell * 0.5;
        r.only_z = z;
        std::string body;
        const view_box box = draw_filling(body, h, s, all, r, 6.0);
        appendf(page, "<figure>\n");
        page +=
            wrap_drawing("layer-" + std::to_string(z + 1), box, "Layer z = " + std::to_string(z + 1), body);
        // The test for the top comes first, so a single layer would be called top. Names count
        // from 1 while only_z counts from 0.
        appendf(page, "<figcaption>%s %d%s</figcaption>\n</figure>\n",
                h.grid == grid_kind::rhombic || h.grid == grid_kind::tetra_octa ? "cube layer" : "z =", z + 1,
                z == layers - 1 ? " (top)"
                : z == 0        ? " (bottom)"
                                : "");
    }
    page += "</div>\n</section>\n";
}

// The box from its four upper corners.
std::string corner_views(const puzzle_header& h, const puzzle_solution& s,
                         const std::vector<copy_look>& all) {
    const cube_pos size = h.size;
    std::string page;
    page +=
        "<section>\n<h2>Every side</h2>\n<p>The box seen from each of its four upper corners.</p>\n"
        "<div class=\"corner-views\">\n";
    for (int32_t turn = 0; turn < 4; ++turn) {
        drawing_request r;
        r.view = turn == 0 ? "corner-0" : turn == 1 ? "corner-1" : turn == 2 ? "corner-2" : "corner-3";
        r.turn = turn;
        // The cell size is worked out for the box as turned, since its sides may change places.
        // Below 12 pixels the font is 0 and the faces go without names: a 5x5 base gets about 25
        // pixels, a 12x12 one about 10.6.
        r.cell = cell_for_width(turned_size(size, turn), 220.0, 5.0, 34.0);
        r.font = r.cell >= 12.0 ? r.cell * 0.42 : 0.0;
        std::string body;
        const view_box box = draw_filling(body, h, s, all, r, 6.0);
        page += "<figure>\n";
        page += wrap_drawing(r.view, box, at(CORNER_NAMES, turn), body);
        appendf(page, "<figcaption>%s</figcaption>\n</figure>\n", at(CORNER_NAMES, turn));
    }
    page += "</div>\n</section>\n";

    return page;
}

// What the run found of whether the solution comes apart, for the top of its page.
std::string apart_note(const puzzle_solution& s, grid_kind grid) {
    // Must come before the switch: there the same verdict is explained by a search that reached
    // its bound, which would be untrue for a grid on which no moves are tried.
    if (s.apart == apart_verdict::not_analysed && grid != grid_kind::cubes && grid != grid_kind::prisms) {
        return "<p class=\"level\">Not analysed: no moves on this grid, so whether it comes apart is not "
               "known.</p>\n";
    }
    switch (s.apart) {
        case apart_verdict::comes_apart:
            return "<p class=\"level\">Comes apart, level " + html_escape(s.level) + "</p>\n";
        case apart_verdict::locked:
            return "<p class=\"level\">Does not come apart: no sequence of moves takes its pieces apart, so "
                   "the "
                   "real pieces cannot be put together this way. The steps below place them one by one, as a "
                   "box is packed.</p>\n";
        case apart_verdict::not_analysed:
            return "<p class=\"level\">Not analysed: the search for its disassembly stopped at its bound, so "
                   "whether it comes apart is not known.</p>\n";
        case apart_verdict::not_asked: break;
    }
    return "";
}

// The cells of copy `c` of `s` at offset `o`, in the frame whose lowest cell is `low`.
std::vector<int32_t> cells_in_frame(const puzzle_header& h, const puzzle_solution& s, size_t c,
                                    const cube_pos& o, const cube_pos& low, const cube_pos& frame) {
    // Takes each index apart in the box, shifts it and numbers it anew in the frame. In a 4x4x4
    // box cell 21 is (1,1,1); offset (2,0,0) and low (-1,0,0) make it (4,1,1), which in an 8x4x4
    // frame is 4 + 8 * (1 + 4 * 1) = 44. The frame must contain the shifted cell, or the index
    // would name a different one.
    std::vector<int32_t> out;
    for (const int32_t index : s.copies[c].cells) {
        const cube_pos p = {index % h.size.x + o.x - low.x, (index / h.size.x) % h.size.y + o.y - low.y,
                            index / (h.size.x * h.size.y) + o.z - low.z};
        out.push_back(p.x + frame.x * (p.y + frame.y * p.z));
    }
    return out;
}

// Where the copies of a drawn move stand before and after it: `from` and `to`.
struct drawn_move {
    // Both lists hold one offset per copy of the solution, measured from its place in the filled
    // box; for a copy that does not move the two are equal.
    std::vector<cube_pos> from;
    std::vector<cube_pos> to;
};

// The move of step `step` done: its copies go its distance, or for a
// removal one cell beyond the rest of their subassembly.
drawn_move move_done(const puzzle_header& h, const puzzle_solution& s, const apart_step& step,
                     const recorded_move& move) {
    // Both ends start as the offsets before the move, so only the copies that move need changing
    // further down.
    drawn_move d{step.offset, step.offset};
    int32_t distance = move.distance;
    if (move.removal) {
        // As far as the part reaches along the way, and one step more.
        int64_t low = INT64_MAX;
        int64_t high = INT64_MIN;
        const cube_pos& u = move.step;
        for (size_t c = 0; c < s.copies.size(); ++c) {
            // Only the group that is being split counts; pieces removed earlier stand elsewhere
            // and would make the distance too long.
            if (!step.in_subassembly[c]) continue;
            for (const int32_t index : s.copies[c].cells) {
                const cube_pos p = {index % h.size.x + step.offset[c].x,
                                    (index / h.size.x) % h.size.y + step.offset[c].y,
                                    index / (h.size.x * h.size.y) + step.offset[c].z};
                // The position along the way is the dot product with the step, taken in 64 bits so
                // that the products cannot overflow.
                const int64_t reach = int64_t{p.x} * u.x + int64_t{p.y} * u.y + int64_t{p.z} * u.z;
                low = std::min(low, reach);
                high = std::max(high, reach);
            }
        }
        // One step raises the reach by the squared length of the step vector, so the span is
        // divided by that and rounded up. Along x with cells 0 to 3: (3 + 1 - 1) / 1 + 2 = 5, so a
        // cell at 0 lands on 5, leaving one free cell after 3.
        const int64_t length = int64_t{u.x} * u.x + int64_t{u.y} * u.y + int64_t{u.z} * u.z;
        distance = static_cast<int32_t>((high - low + length - 1) / length + 2);
    }
    // The sign gives the sense along the step. For a removal the recorded distance has been
    // replaced by the one worked out above.
    for (const int32_t c : move.copies) {
        cube_pos& o = d.to[static_cast<size_t>(c)];
        o = {o.x + move.sign * distance * move.step.x, o.y + move.sign * distance * move.step.y,
             o.z + move.sign * distance * move.step.z};
    }
    return d;
}

// One drawing per move of `steps` (plan_apart_steps's, the last move first).
// Forward: the moves that take it apart in the order made, each drawn once
// made; else the same played backwards, each drawn once undone. The pieces
// that move are drawn in their colours with their names, a dashed outline
// where they stood and an arrow to where they go; the other pieces of their
// subassembly faded; the pieces of other subassemblies not at all.
void write_move_steps(std::string& page, const puzzle_header& h, const puzzle_solution& s,
                      const std::vector<apart_step>& steps, bool forward) {
    const size_t count = steps.size();
    std::vector<drawn_move> drawn;  // in the order shown
    for (size_t k = 0; k < count; ++k) {
        // The list runs from the last move to the first, so going forward reads it from its end.
        // The same choice is made in each loop of this function and has to stay alike, because
        // drawn is indexed by the order shown.
        const apart_step& step = forward ? steps[count - 1 - k] : steps[k];
        drawn_move d = move_done(h, s, step, s.moves[static_cast<size_t>(step.move)]);
        // A move undone starts where the move ended. After the swap the code below can treat both
        // directions alike: from is the dashed outline, to the drawn place.
        if (!forward) std::swap(d.from, d.to);
        drawn.push_back(std::move(d));
    }
    // The frame starts as the box itself and grows over both ends of every step. All drawings thus
    // share one origin and one scale, and no shifted cell falls outside the frame.
    cube_pos low = {0, 0, 0};
    cube_pos high = {h.size.x - 1, h.size.y - 1, h.size.z - 1};
    for (size_t k = 0; k < count; ++k) {
        const apart_step& step = forward ? steps[count - 1 - k] : steps[k];
        for (size_t c = 0; c < s.copies.size(); ++c) {
            if (!step.in_subassembly[c]) continue;
            for (const cube_pos& o : {drawn[k].from[c], drawn[k].to[c]}) {
                for (const int32_t index : s.copies[c].cells) {
                    const cube_pos p = {index % h.size.x + o.x, (index / h.size.x) % h.size.y + o.y,
                                        index / (h.size.x * h.size.y) + o.z};
                    low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
                    high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
                }
            }
        }
    }
    // The frame's cells moved along the grid only, so that each keeps its kind.
    low = lattice_floor(h.grid, low);
    // A copy of the header with only the size changed, so entries, colours and grid stay while the
    // drawing covers the whole frame. It has to be measured after low has been brought down to the
    // grid, or the frame could end short.
    puzzle_header frame = h;
    frame.size = {high.x - low.x + 1, high.y - low.y + 1, high.z - low.z + 1};
    const std::vector<std::string> labels = copy_labels(h, s);
    if (forward) {
        page +=
            "<section class=\"steps apart\">\n<h2>Taking it apart, step by step</h2>\n<p>The moves the run "
            "found, in the order made: each step moves the pieces drawn in their colours, with their names, "
            "along the arrow, from where the dashed outline shows them, the other pieces of the same group "
            "held still and drawn faded; the largest piece of a group stays where it is. A piece taken out "
            "is "
            "drawn just beyond the rest, and is then taken apart on its own, in later steps. Directions are "
            "those of the drawings: x runs to the right and down, y to the right and up, z up.</p>\n"
            "<ol class=\"step-list\">\n";
    } else {
        page +=
            "<section class=\"steps\">\n<h2>Putting it together, step by step</h2>\n<p>The moves that take "
            "it apart, played backwards: each step moves the pieces drawn in their colours, with their "
            "names, "
            "the way the caption says, along the arrow from the dashed outline, the other pieces of the same "
            "group held still and drawn faded. Pieces that are not drawn are put together on their own, in "
            "other steps. Directions are those of the drawings: x runs to the right and down, y to the right "
            "and up, z up.</p>\n<ol class=\"step-list\">\n";
    }
    // Has to happen before any step is appended: rfind looks for the last closing paragraph tag on
    // the whole page, which at this point is that of the introduction just written.
    if (h.grid == grid_kind::prisms) {
        // The prisms' other two directions, after the paragraph's last sentence.
        page.insert(page.rfind("</p>"),
                    " On prisms a step is one edge of a triangle, and u and v run along the triangles' other "
                    "two edges, a sixth and a third of a turn counter-clockwise from x seen from above.");
    }
    for (size_t k = 0; k < count; ++k) {
        const apart_step& step = forward ? steps[count - 1 - k] : steps[k];
        const recorded_move& move = s.moves[static_cast<size_t>(step.move)];
        puzzle_solution placed;
        // Every frame cell starts at -1, meaning no copy; the cells of the drawn copies are filled
        // in below.
        placed.copy_at.assign(static_cast<size_t>(cuboid_cells(frame.size)), -1);
        std::vector<copy_look> looks(s.copies.size(), copy_look::hidden);
        std::vector<bool> moving(s.copies.size(), false);
        for (const int32_t c : move.copies) moving[static_cast<size_t>(c)] = true;
        std::string names;
        std::vector<int32_t> ghost;
        std::array<double, 3> from_sum{};
        std::array<double, 3> to_sum{};
        double moved_cells = 0.0;
        for (size_t c = 0; c < s.copies.size(); ++c) {
            // Each copy gets its place in the list even when it is not drawn, with no cells.
            // Otherwise the copy numbers would no longer match looks, labels and copy_at.
            placed.copies.push_back({s.copies[c].entry, {}});
            if (!step.in_subassembly[c]) continue;
            looks[c] = moving[c] ? copy_look::full : copy_look::faded;
            // The pieces are placed where the step leaves them; the cells they came from go only
            // into ghost, for the dashed outline.
            for (const int32_t at_frame : cells_in_frame(h, s, c, drawn[k].to[c], low, frame.size)) {
                placed.copy_at[static_cast<size_t>(at_frame)] = static_cast<int32_t>(c);
                placed.copies[c].cells.push_back(at_frame);
            }
            if (!moving[c]) continue;
            for (const int32_t at_frame : cells_in_frame(h, s, c, drawn[k].from[c], low, frame.size)) {
                ghost.push_back(at_frame);
            }
            for (const int32_t index : s.copies[c].cells) {
                const std::array<int32_t, 3> p = {index % h.size.x, (index / h.size.x) % h.size.y,
                                                  index / (h.size.x * h.size.y)};
                const std::array<int32_t, 3> f = {drawn[k].from[c].x, drawn[k].from[c].y, drawn[k].from[c].z};
                const std::array<int32_t, 3> t = {drawn[k].to[c].x, drawn[k].to[c].y, drawn[k].to[c].z};
                const std::array<int32_t, 3> l = {low.x, low.y, low.z};
                for (size_t a = 0; a < 3; ++a) {
                    // Adds up the centres of the moving cells, hence the half: cells at x = 0 and
                    // 1 average to 1.0, the middle of the pair, and after a move of 3 to 4.0.
                    // These averages become the two ends of the arrow.
                    from_sum[a] += p[a] + f[a] - l[a] + 0.5;
                    to_sum[a] += p[a] + t[a] - l[a] + 0.5;
                }
                moved_cells += 1.0;
            }
            if (!names.empty()) names += ", ";
            names += labels[c];
        }
        drawing_request r;
        r.view = "step";
        r.outline_full = true;
        r.faces_marked = false;
        r.cell = cell_for_width(frame.size, 170.0, 3.0, 24.0);
        r.font = r.cell >= 12.0 ? r.cell * 0.5 : 0.0;
        r.ghost = &ghost;
        // Without a moving cell there is no arrow, and the divisor below is kept at 1 or more so
        // that the averages stay finite.
        r.arrow = moved_cells > 0.0;
        for (size_t a = 0; a < 3; ++a) {
            r.arrow_from[a] = from_sum[a] / std::max(moved_cells, 1.0);
            r.arrow_to[a] = to_sum[a] / std::max(moved_cells, 1.0);
        }
        std::string body;
        appendf(body, "<text class=\"step-number\" x=\"4\" y=\"14\">%zu</text>\n", k + 1);
        const view_box box = draw_filling(body, frame, placed, looks, r, 4.0);
        // The title stays plain text, since it is used twice and escaped each time: by
        // wrap_drawing for the label and again for the caption.
        const std::string title = std::string(forward ? "Move " : "Step ") + std::to_string(k + 1) + " of " +
                                  std::to_string(count) +
                                  (move.copies.size() == 1 ? ": piece " : ": pieces ") + names;
        // data-move is the move's place in the record's list, counted from 1, whereas the number
        // shown is the place in this section; played backwards, the two differ.
        appendf(page, "<li class=\"step\" data-move=\"%d\">\n<figure>\n", step.move + 1);
        // The page can hold both directions, so each needs its own prefix to keep the ids unique.
        // "step-" is shared with write_build_steps, which is never used together with the backward
        // moves.
        page += wrap_drawing((forward ? "apart-" : "step-") + std::to_string(k + 1), box, title, body);
        appendf(
            page, "<figcaption><b>%s</b>, <span class=\"move\">%s</span>.</figcaption>\n</figure>\n</li>\n",
            html_escape(title).c_str(), (forward ? move_done_words(move) : undone_move_words(move)).c_str());
    }
    page += "</ol>\n</section>\n";
}

// The steps of building a filling one copy at a time, as `steps` order them.
void write_build_steps(std::string& page, const puzzle_header& h, const puzzle_solution& s,
                       const std::vector<assembly_step>& steps) {
    const cube_pos size = h.size;
    const auto copies = static_cast<int32_t>(s.copies.size());
    const bool flat = size.z == 1;
    const std::vector<std::string> labels = copy_labels(h, s);
    page +=
        "<section class=\"steps\">\n<h2>Building it, step by step</h2>\n<p>Build the box on a flat table, "
        "with x running to the right and y away from you as in the drawings. Each step says how the new "
        "piece goes in: lowered straight down where nothing placed before lies above it, else slid in from "
        "a side where its path is free, else together with the pieces around it. Each drawing shows the new "
        "piece in its colours, with its name, and the pieces already placed faded, inside the outline of the "
        "box; a dashed line marks the new piece's outline where nearer pieces hide it. Each caption says how "
        "the piece is turned from the way the legend shows it, and the cells it takes, counted from 1.</p>\n"
        "<ol class=\"step-list\">\n";
    std::vector<copy_look> looks(static_cast<size_t>(copies), copy_look::hidden);
    for (size_t k = 0; k < steps.size(); ++k) {
        const assembly_step& step = steps[k];
        // looks carries over from step to step: the piece added last fades, the new one is shown
        // in full, and those still to come remain hidden. The steps therefore have to be drawn in
        // order.
        if (k > 0) looks[static_cast<size_t>(steps[k - 1].copy)] = copy_look::faded;
        looks[static_cast<size_t>(step.copy)] = copy_look::full;
        const placed_copy& copy = at(s.copies, step.copy);
        drawing_request r;
        r.view = "step";
        r.outline_full = true;
        r.box_frame = true;
        r.faces_marked = false;
        std::string body;
        // The step's number at the top left, where the drawing leaves room.
        appendf(body, "<text class=\"step-number\" x=\"4\" y=\"14\">%zu</text>\n", k + 1);
        view_box box{};
        if (flat) {
            // The longer side sets the scale of a flat box: 6x10 gives 170 / 10 = 17 pixels a cell
            // and a font of 9.35. Below 10 pixels the names are left out.
            r.cell = std::clamp(170.0 / std::max(size.x, size.y), 6.0, 28.0);
            r.font = r.cell >= 10.0 ? r.cell * 0.55 : 0.0;
            box = draw_map(body, h, s, looks, r, 18.0);
        } else {
            r.cell = cell_for_width(size, 170.0, 3.0, 24.0);
            // The new piece's name on its faces, where they are large enough to read.
            r.font = r.cell >= 12.0 ? r.cell * 0.5 : 0.0;
            box = draw_filling(body, h, s, looks, r, 4.0);
        }
        char title[96];
        std::snprintf(title, sizeof title, "Step %zu of %zu: piece %s", k + 1, steps.size(),
                      at(labels, step.copy).c_str());
        appendf(page, "<li class=\"step\" data-copy=\"%d\" data-move=\"%d\">\n<figure>\n", step.copy,
                static_cast<int32_t>(step.move));
        page += wrap_drawing("step-" + std::to_string(k + 1), box, title, body);
        // Only a piece that cannot go in alone names its neighbours, and only those drawn by now.
        std::string around = step.move == step_move::together
                                 ? " (" + touching_pieces(h, s, step.copy, looks, labels) + ")"
                                 : "";
        // Only on the cube grid does one layer down in the index mean the cell straight below, so
        // other grids report no open cells. The same test decides whether the caption can put the
        // turn into words.
        const int32_t open_below = h.grid == grid_kind::cubes ? empty_cells_below(h, s, step.copy) : 0;
        if (open_below > 0) {
            around += open_below == 1 ? std::string(", over a cell that stays empty")
                                      : ", over " + std::to_string(open_below) + " cells that stay empty";
        }
        appendf(page,
                "<figcaption><b>%s</b>, <span class=\"move\">%s</span>%s; %s, "
                "%s.</figcaption>\n</figure>\n</li>\n",
                title, move_words(step.move), around.c_str(),
                h.grid == grid_kind::cubes ? turn_words(h, s, step.copy).c_str() : "as the drawing shows it",
                copy_extent(size, copy).c_str());
    }
    page += "</ol>\n</section>\n";
}
// Links to the solutions before and after this one and to the index.
std::string page_navigation(const puzzle_solution& s, const page_links& links) {
    // With nothing to link to, not even an empty nav element is written. Below, each separator is
    // added only if a link stands before it, whichever of the three are there.
    if (links.index.empty() && links.previous.empty() && links.next.empty()) return "";
    std::string nav = "<nav class=\"pages\">";
    if (!links.previous.empty()) {
        appendf(nav, "<a href=\"%s\" rel=\"prev\">\u2190 solution %d</a>",
                html_escape(links.previous).c_str(), s.solution_number - 1);
    }
    if (!links.index.empty()) {
        appendf(nav, "%s<a href=\"%s\">All solutions</a>", links.previous.empty() ? "" : " \u00b7 ",
                html_escape(links.index).c_str());
    }
    if (!links.next.empty()) {
        appendf(nav, "%s<a href=\"%s\" rel=\"next\">solution %d \u2192</a>",
                links.previous.empty() && links.index.empty() ? "" : " \u00b7 ",
                html_escape(links.next).c_str(), s.solution_number + 1);
    }
    return nav + "</nav>\n";
}

}  // namespace

double cell_for_width(const cube_pos& size, double width, double smallest, double largest) {
    constexpr double COS30 = 0.86602540378443864676;
    // In the slanted view a box is (x + y) cells times cos 30 wide, whatever its height. For 5x5
    // and 170 pixels that is 170 / 8.66, about 19.6 a cell, then held between the given bounds. At
    // least one of x and y has to be above zero.
    const double across = (size.x + size.y) * COS30;
    return std::clamp(width / across, smallest, largest);
}

std::string render_puzzle_page(const puzzle_solution& s, const puzzle_header& h, const page_source& source,
                               const std::string& index_page) {
    // An index link alone: with empty neighbours page_navigation leaves those two links out.
    return render_puzzle_page(s, h, source, page_links{index_page, "", ""});
}

std::string render_puzzle_page(const puzzle_solution& s, const puzzle_header& h, const page_source& source,
                               const page_links& links) {
    std::string page;
    const std::string name = html_escape(h.name);
    const std::string file = html_escape(source.file_name);
    const cube_pos size = h.size;
    const auto copies = static_cast<int32_t>(s.copies.size());
    char box_words[96];
    std::snprintf(box_words, sizeof box_words, "%d\u00d7%d\u00d7%d", size.x, size.y, size.z);
    appendf(page,
            "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
            "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
            "<title>%s: solution %d, run %d</title>\n<style>%s%s</style>\n</head>\n<body>\n",
            name.c_str(), s.solution_number, s.run_number, PUZZLE_STYLE, VIEW3D_STYLE);
    appendf(page, "<h1>%s: solution %d</h1>\n", name.c_str(), s.solution_number);
    // The parts in the brackets depend on the header: cells that may stay empty are mentioned only
    // if there are some, and the limit on them only if max_holes is not negative.
    appendf(
        page, "<p class=\"subtitle\">Run %d of %d in %s, line %" PRId64 ": %s filling the %s box (%s).",
        s.run_number, source.run_count, file.c_str(), s.header_line,
        counted(copies, "piece", "pieces").c_str(), box_words,
        (counted(h.box_cells, "cell", "cells") +
         (h.optional_cells > 0 ? ", " + std::to_string(h.optional_cells) + " of them may stay empty" : "") +
         (h.max_holes >= 0 ? ", at most " + std::to_string(h.max_holes) + " of them empty" : ""))
            .c_str());
    appendf(page, " Code <code class=\"solution-code\">%s</code>.</p>\n", solution_code(h, s).c_str());
    page += page_navigation(s, links);
    if (!source.finished) {
        appendf(page, "<p class=\"unfinished\">%s</p>\n", html_escape(unfinished_note(source)).c_str());
    }
    page += apart_note(s, h.grid);
    page += uses_note(h, s);
    const std::vector<std::string> labels = copy_labels(h, s);

    const std::vector<copy_look> all(static_cast<size_t>(copies), copy_look::full);
    const bool flat = size.z == 1;
    page += "<section class=\"overview\">\n";
    if (flat) {
        // One layer: a plain map from above says it all.
        drawing_request r;
        r.view = "box";
        // A 6x10 box would get 60 pixels a cell and is held at 48, while a side of more than about
        // 42 cells stays at 14 and makes the drawing wider than 600.
        r.cell = std::clamp(600.0 / std::max(size.x, size.y), 14.0, 48.0);
        r.font = r.cell * 0.5;
        std::string body;
        const view_box box = draw_map(body, h, s, all, r, 4.0);
        appendf(page, "<figure style=\"flex-basis:%.0fpx\">\n", std::min(box.width, 640.0));
        page += wrap_drawing("box", box, "The filled box from above", body);
        page +=
            "<figcaption>The filled box seen from straight above: x runs to the right, y up the page. Every "
            "cell carries its piece's name.</figcaption>\n</figure>\n";
    } else {
        // A large box takes the whole width, its legend below it.
        drawing_request r;
        r.view = "box";
        // A 5x5 base would get 900 / 8.66, about 104 pixels a cell, and is held at 70. The basis
        // of at most 640 set below lets the legend stand beside a small box and wrap under it in a
        // narrow window.
        r.cell = cell_for_width(size, 900.0, 14.0, 70.0);
        r.font = r.cell * 0.42;
        std::string body;
        const view_box box = draw_filling(body, h, s, all, r, 12.0);
        appendf(page, "<figure style=\"flex-basis:%.0fpx\">\n", std::min(box.width, 640.0));
        page += wrap_drawing("box", box, "The assembled box", body);
        page +=
            "<figcaption>The assembled box, seen from the front right: x runs to the right and down, y to "
            "the right and up, z up. Every cell face carries its piece's name.</figcaption>\n</figure>\n";
    }
    page +=
        "<div class=\"legend\" id=\"legend\">\n<p class=\"legend-note\">Each piece seen from the front right "
        "above and, beside it, from the back left below.</p>\n";
    const auto kinds = static_cast<int32_t>(h.entries.size());
    const std::vector<int32_t> used = copies_used(h, s);
    for (size_t e = 0; e < h.entries.size(); ++e) {
        const puzzle_entry& entry = h.entries[e];
        std::string body;
        // The piece's place among the entries and their total number go along with it, the same
        // pair that write_picture takes its colours from.
        const view_box box = draw_piece(body, entry, static_cast<int32_t>(e), kinds, 16.0, 4.0, h.grid);
        appendf(page, "<figure class=\"legend-piece\" data-piece=\"%c\">\n", entry.name);
        page +=
            wrap_drawing(std::string("piece-") + entry.name, box, std::string("Piece ") + entry.name, body);
        appendf(page, "<figcaption><b>%c</b>: %s, %s</figcaption>\n</figure>\n", entry.name,
                counted(static_cast<int32_t>(entry.cells.size()), "cell", "cells").c_str(),
                legend_copies(entry, at(used, e)).c_str());
    }
    page += "</div>\n</section>\n";

    // The steps, played in the 3-D view and drawn below: the recorded
    // disassembly where it can be played, else the order found to build it.
    // The moves with the largest piece of each group held still.
    puzzle_solution played = s;
    // plan_apart_steps fills both: apart with the steps, and why with the reason if the moves
    // cannot be played. If it is never called, why stays empty and no message appears at the end.
    std::vector<apart_step> apart;
    std::string why;
    bool apart_played = false;
    if (s.apart == apart_verdict::comes_apart && !s.moves.empty()) {
        // Only the copy gets the changed moves. Steps refer to moves by index, so everything that
        // plays them has to receive played, the solution they were planned from, and not s.
        played.moves = moves_with_largest_still(s);
        apart_played = plan_apart_steps(h, played, apart, why);
    }
    // Planned in every case, since the way these steps turn out decides below whether the build or
    // the reversed moves are shown.
    const std::vector<assembly_step> steps = plan_puzzle_assembly(h, s);
    // Built by lowering and sliding in where every piece can go so; else,
    // where the moves play, by undoing them.
    const bool built_piece_by_piece = std::none_of(steps.begin(), steps.end(), [](const assembly_step& step) {
        return step.move == step_move::together;
    });
    // The 3-D view plays the build as the steps below draw it, then the
    // disassembly where there is one.
    motion_timeline timeline = apart_played && !built_piece_by_piece ? apart_timeline(h, played, labels)
                                                                     : build_timeline(h, s, steps, labels);
    if (apart_played && built_piece_by_piece) add_disassembly(timeline, h, played, labels);
    page += view3d_section(h, s, copy_colours(h, s), labels, timeline);

    // Layers of a large box two to a row in a wide window, so that their
    // names stay readable; small ones four or more. A flat box has no more
    // to show than its map.
    if (!flat) draw_layers(page, h, s, all);

    page +=
        "<section>\n<h2>As written in the file</h2>\n<p>One line per y, y = " + std::to_string(size.y) +
        " first; the layers side by side, z = " + std::to_string(size.z) +
        " on the left; a dot is a hole of the box" +
        (h.optional_cells > 0 ? std::string(", a + a cell that may stay empty and does") : std::string()) +
        ".</p>\n";
    write_picture(page, s, h);
    page += "</section>\n";
    if (!flat) page += corner_views(h, s, all);

    // The sections follow the same two conditions as the timeline above, so the drawn steps match
    // what the 3-D view plays. Change them together.
    if (apart_played) {
        if (built_piece_by_piece) {
            write_build_steps(page, h, s, steps);
        } else {
            write_move_steps(page, h, played, apart, false);
        }
        // The disassembly is drawn in both cases, after the steps that put the box together, and
        // the page ends here.
        write_move_steps(page, h, played, apart, true);
        page += "</body>\n</html>\n";
        return page;
    }
    // Reached only if no moves were played. A reason is there just when they were tried and
    // refused; the build steps then follow as for a solution without moves.
    if (!why.empty()) {
        appendf(page, "<p class=\"unfinished\">The record's moves cannot be played: %s.</p>\n",
                html_escape(why).c_str());
    }
    write_build_steps(page, h, s, steps);
    page += "</body>\n</html>\n";
    return page;
}
