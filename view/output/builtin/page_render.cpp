/*
 * Builds the HTML text of one solution's page in a single string, appended front to back. Each
 * drawing is an inline SVG: open_drawing writes its opening tag, a drawing function appends the
 * shapes, and render_solution_page writes the closing tag, so those three must stay in that order.
 * The solution's cells feed the cube, layer, corner and step drawings, while its text lines feed
 * only the copy of the file's picture. The steps also need the plan worked out from the cells, so
 * planning comes before them. Shapes carry class names instead of most of their styling, which
 * PAGE_STYLE supplies once for the whole page.
 */
#include "view/output/builtin/page_render.h"

#include <array>
#include <cinttypes>
#include <cstdio>

#include "geometry/index.h"
#include "view/drawing/builtin/cube_views.h"
#include "view/drawing/page_layout.h"
#include "view/drawing/piece_colours.h"
#include "view/drawing/svg_text.h"
#include "view/record/builtin/piece_shapes.h"
#include "view/steps/builtin/assembly_plan.h"

namespace {

// The picture lines as the file has them, each cell character on its piece's colour.
void draw_file_picture(std::string& svg, const solution_picture& s, const page_source& source) {
    // Positions are in the units of the drawing's viewBox, not screen pixels, so the column width
    // and line height keep their proportion at any displayed size.
    constexpr double left = CUBE_LEFT;
    constexpr double top = FILE_PICTURE_TOP;
    constexpr double column = 7.4;
    constexpr double line_height = 18.0;
    appendf(svg,
            "<text class=\"caption small\" x=\"%.0f\" y=\"%.0f\">As written in %s (y = 5 at the top, z = 5 "
            "on the left)</text>\n",
            left, top - 14, html_escape(source.file_name).c_str());
    // Rows and columns are placed by their index in the text, so blank lines and skipped
    // characters still take up their room and the picture keeps its alignment.
    for (size_t row = 0; row < s.lines.size(); ++row) {
        const std::string& line = s.lines[row];
        const double row_top = top + static_cast<double>(row) * line_height;
        for (size_t col = 0; col < line.size(); ++col) {
            const int32_t piece = piece_from_char(line[col]);
            if (piece == NOT_A_PIECE) continue;
            const rgb_colour fill = piece_colour(piece);
            const double cx = left + (static_cast<double>(col) + 0.5) * column;
            // The rectangle is two columns wide and centred on its character, so it also covers
            // half of the column on either side. Characters in columns 0 and 2 are centred at left
            // + 3.7 and left + 18.5; their rectangles run from left - 3.7 to left + 11.1 and from
            // there to left + 25.9, meeting without a gap. Piece characters in adjacent columns
            // would overlap by half.
            appendf(svg,
                    "<rect class=\"file-cell\" x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"%.1f\" "
                    "fill=\"%s\"/>",
                    cx - column, row_top, 2 * column, line_height, colour_hex(fill).c_str());
            // Written after its rectangle because SVG paints in document order. The y given is the
            // middle of the row, which relies on the file-char style centring the text both ways;
            // without that style the characters would sit too high and to the right.
            appendf(svg, "<text class=\"file-char\" x=\"%.1f\" y=\"%.1f\" fill=\"%s\">%c</text>", cx,
                    row_top + line_height * 0.5, colour_hex(label_colour(fill)).c_str(), line[col]);
        }
        svg += "\n";
    }
}

// Lays the legend out from top to bottom with y as a running position: text uses it as a baseline,
// piece rows as their top edge. The first heading lands at VIEW_TOP + 16, the first row starts at
// VIEW_TOP + 26 and the next at VIEW_TOP + 55, if it has the same shape.
void draw_legend(std::string& svg) {
    constexpr double left = LEGEND_LEFT;
    constexpr double entry_height = 29.0;
    double y = VIEW_TOP - 22;
    appendf(svg, "<text class=\"caption\" x=\"%.0f\" y=\"%.0f\">Pieces</text>\n", left, y);
    y += 14;
    constexpr std::array<const char*, SHAPE_COUNT> headings = {"2\u00d72\u00d73 blocks",
                                                               "2\u00d71\u00d74 slabs", "Unit cubes"};
    // No array index is -1, so the first piece always gets a heading.
    int32_t shape_shown = -1;
    for (int32_t p = 0; p < PIECE_COUNT; ++p) {
        const int32_t shape = shape_of(p);
        // A heading is written whenever the shape differs from the previous piece's. This gives
        // one heading per shape only while pieces of the same shape have consecutive numbers.
        if (shape != shape_shown) {
            y += 24;
            appendf(svg, "<text class=\"legend-heading\" x=\"%.0f\" y=\"%.0f\">%s</text>\n", left, y,
                    at(headings, shape));
            y += 10;
            shape_shown = shape;
        }
        // A small cube in the piece's three face colours, then its character and name.
        const iso_frame icon = {left + 2, y + entry_height - 6, 13.0};
        // The group opened here is closed at the end of the legend-text line below, so whatever
        // belongs to this piece's entry must be appended between the two.
        appendf(svg, "<g class=\"legend-piece\" data-piece=\"%c\" data-family=\"%d\">", picture_char(p),
                shape);
        for (int32_t face = 0; face < FACE_KINDS; ++face) {
            const face_outline f = cell_face(icon, {1, 1, 1}, face);
            appendf(svg, "<polygon points=\"%.1f,%.1f %.1f,%.1f %.1f,%.1f %.1f,%.1f\" fill=\"%s\"/>",
                    f.corners[0].x, f.corners[0].y, f.corners[1].x, f.corners[1].y, f.corners[2].x,
                    f.corners[2].y, f.corners[3].x, f.corners[3].y, colour_hex(face_colour(p, face)).c_str());
        }
        appendf(svg, "<text class=\"legend-char\" x=\"%.0f\" y=\"%.1f\">%c</text>", left + 38,
                y + entry_height - 11, picture_char(p));
        // Pieces count from 0 in the code and from 1 for the reader: p = 0 is shown as piece 1.
        appendf(svg, "<text class=\"legend-text\" x=\"%.0f\" y=\"%.1f\">piece %d, %s</text></g>\n", left + 58,
                y + entry_height - 11, p + 1, at(shape_name, shape));
        y += entry_height;
    }
    y += 30;
    constexpr std::array<const char*, 3> notes = {"Every cell face carries its piece's character,",
                                                  "as in the picture of the solutions file.",
                                                  "Pieces are outlined in dark lines."};
    for (const char* note : notes) {
        appendf(svg, "<text class=\"small\" x=\"%.0f\" y=\"%.0f\">%s</text>\n", left, y, note);
        y += 17;
    }
}

// The selectors are tied to the class names and ids written elsewhere in the page: #cube, #layers,
// #legend and #picture match the ids given to open_drawing, so renaming one side alone loses the
// size limits. The corner and step drawings have numbered ids and are sized through their
// containers' classes instead.
constexpr const char* PAGE_STYLE =
    "html{background:#f6f4ef}"
    "body{margin:0 auto;padding:16px 20px 40px;max-width:1160px;color:#2b3140;"
    "font-family:'DejaVu Sans','Liberation Sans',Arial,sans-serif}"
    "h1{font-size:26px;margin:12px 0 4px;color:#1d2230}"
    "h2{font-size:20px;margin:28px 0 6px;color:#1d2230}"
    "p{font-size:14px;line-height:1.45;margin:0 0 12px;max-width:48em}"
    ".subtitle{color:#5a6070}"
    "svg{display:block;width:100%;height:auto;font-family:'DejaVu Sans','Liberation Sans',Arial,sans-serif}"
    "figure{margin:0}"
    "figcaption{font-size:13px;line-height:1.4;margin-top:4px}"
    ".overview{display:flex;flex-wrap:wrap;gap:8px 24px;align-items:flex-start}"
    ".overview>svg{flex:1 1 240px}"
    "#cube{max-width:470px;flex-basis:300px}#layers{max-width:330px}#legend{max-width:310px}"
    "#picture{max-width:500px;flex-basis:300px}"
    ".corner-views{display:grid;grid-template-columns:repeat(auto-fill,minmax(160px,1fr));gap:12px 20px}"
    ".corner-views svg{max-width:228px}"
    ".step-list{list-style:none;margin:0;padding:0;display:grid;"
    "grid-template-columns:repeat(auto-fill,minmax(180px,1fr));gap:20px 20px}"
    ".step svg{max-width:220px}"
    ".step,figure,.overview>svg{break-inside:avoid}"
    ".caption{font-size:16px;font-weight:700;fill:#2b3140}"
    ".small{font-size:12px;font-weight:400;fill:#5a6070}"
    ".face polygon{stroke:rgba(20,24,36,.22);stroke-width:.7;stroke-linejoin:round}"
    ".face text{font-weight:700;text-anchor:middle;dominant-baseline:central}"
    ".piece-edges{fill:none;stroke:#1d2230;stroke-width:1.8;stroke-linecap:round}"
    ".step .piece-edges{stroke-width:1.4}"
    ".dim-edges{fill:none;stroke:#a9adb6;stroke-width:1;stroke-linecap:round}"
    ".new-outline{fill:none;stroke:#1d2230;stroke-width:1.2;stroke-dasharray:3 2.5}"
    ".step-number{font-size:20px;font-weight:700;fill:#1d2230}"
    ".layer-name{font-size:13px;fill:#2b3140}"
    ".axis{stroke:#2b3140;stroke-width:1.5;fill:none}"
    ".axis-name{font-size:13px;font-style:italic;fill:#2b3140;text-anchor:middle}"
    ".file-cell{stroke:#f6f4ef;stroke-width:1}"
    ".file-char{font-family:'DejaVu Sans Mono','Liberation Mono',monospace;font-size:12px;font-weight:700;"
    "text-anchor:middle;dominant-baseline:central}"
    ".legend-piece polygon{stroke:rgba(20,24,36,.35);stroke-width:.6}"
    ".legend-heading{font-size:13px;font-weight:700;fill:#5a6070}"
    ".legend-char{font-size:15px;font-weight:700;fill:#1d2230;text-anchor:middle}"
    ".legend-text{font-size:13px;fill:#2b3140}"
    // On paper: white, the whole width, four steps to a row, and no drawing
    // or step split by a page break.
    "@page{margin:14mm}"
    "@media "
    "print{html{background:#fff}body{max-width:none;padding:0}h2,h2+p{break-after:avoid}h2+p{break-inside:"
    "avoid}"
    ".step-list{display:block}"
    ".step{display:inline-block;box-sizing:border-box;width:24%;padding:0 10px 14px 0;vertical-align:top}"
    ".step figcaption{font-size:10px}svg{max-height:235mm}}";

// The opening tag of one drawing: its viewBox, no fixed size, so it scales to
// the width it is given.
void open_drawing(std::string& page, const char* id, const view_box& box, const std::string& label) {
    // Leaves the svg element open for the caller to close. The label is escaped here, so callers
    // pass it plain; the id is written as it is and must be unique in the page.
    appendf(page, "<svg id=\"%s\" viewBox=\"%.0f %.0f %.0f %.0f\" role=\"img\" aria-label=\"%s\">\n", id,
            box.x, box.y, box.width, box.height, html_escape(label).c_str());
}

// Indexed by the turn that draw_corner_view is given, so the order must match the views it draws.
constexpr std::array<const char*, VIEW_TURNS> corner_names = {
    "From the front right: the corner at x = 5, y = 1", "From the back right: the corner at x = 5, y = 5",
    "From the back left: the corner at x = 1, y = 5", "From the front left: the corner at x = 1, y = 1"};

}  // namespace

// Returns the page as text and writes no file itself.
std::string render_solution_page(const solution_picture& solution, const page_source& source) {
    std::string page;
    // Room set aside up front to spare repeated copying as the page grows; it is not a limit,
    // since the string can still grow past it.
    page.reserve(400000);
    // Escaped once for use in the subtitle. draw_file_picture takes the plain name from source and
    // escapes it itself; passing it this text would show the escapes to the reader.
    const std::string file = html_escape(source.file_name);
    // The style goes in as a %s argument because it contains percent signs, as in width:100%,
    // which would be read as conversions if it were part of the format.
    appendf(page,
            "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
            "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
            "<title>Pellatro solution %d, run %d</title>\n<style>%s</style>\n</head>\n<body>\n",
            solution.solution_number, solution.run_number, PAGE_STYLE);
    appendf(page, "<h1>Pellatro solution %d</h1>\n", solution.solution_number);
    // The piece count and cube size are fixed words here and do not follow PIECE_COUNT.
    appendf(page,
            "<p class=\"subtitle\">Run %d of %d in %s, line %" PRId64
            ": seventeen pieces filling the "
            "5\u00d75\u00d75 cube</p>\n",
            solution.run_number, source.run_count, file.c_str(), solution.header_line);
    if (!source.finished) {
        // Styled here, so that the page of a finished run stays as it was.
        appendf(page, "<p class=\"unfinished\" style=\"color:#8a2a12;font-weight:700\">%s</p>\n",
                unfinished_note(source).c_str());
    }

    page += "<section class=\"overview\">\n";
    open_drawing(page, "cube", CUBE_BOX, "The assembled cube");
    page +=
        "<defs><marker id=\"arrow\" viewBox=\"0 0 10 10\" refX=\"8\" refY=\"5\" markerWidth=\"7\" "
        "markerHeight=\"7\" orient=\"auto\"><path d=\"M0 0L10 5L0 10z\" fill=\"#2b3140\"/></marker></defs>\n";
    draw_assembled_cube(page, solution.cells);
    page += "</svg>\n";
    open_drawing(page, "layers", LAYERS_BOX, "The five z-layers, lifted apart");
    draw_lifted_layers(page, solution.cells);
    page += "</svg>\n";
    open_drawing(page, "legend", LEGEND_BOX, "The pieces");
    draw_legend(page);
    page += "</svg>\n";
    open_drawing(page, "picture", PICTURE_BOX, "The picture as the solutions file has it");
    draw_file_picture(page, solution, source);
    page += "</svg>\n</section>\n";

    page +=
        "<section class=\"sides\">\n<h2>Every side</h2>\n<p>The cube seen from each of its four upper "
        "corners, so that no side stays hidden. The arrows show the axes of the picture.</p>\n"
        "<div class=\"corner-views\">\n";
    // The turn picks both the view and its name, and makes the ids corner-0, corner-1 and so on.
    for (int32_t turn = 0; turn < VIEW_TURNS; ++turn) {
        const std::string id = "corner-" + std::to_string(turn);
        page += "<figure>\n";
        open_drawing(page, id.c_str(), CORNER_BOX, at(corner_names, turn));
        draw_corner_view(page, solution.cells, turn);
        appendf(page, "</svg>\n<figcaption>%s</figcaption>\n</figure>\n", at(corner_names, turn));
    }
    page += "</div>\n</section>\n";

    // Every filling the reader lets through has a plan (see check_piece_boxes).
    assembly_plan plan{};
    int32_t stuck_step = 0;
    // If no plan is found, the loop below does not run: the section keeps its heading and
    // introduction, with an empty list.
    const bool planned = plan_assembly(solution.cells, plan, stuck_step);
    page +=
        "<section class=\"steps\">\n<h2>Building it, step by step</h2>\n<p>Build the cube from the bottom "
        "layer (z = 1) up, on a flat table, with x running to the right and y away from you as in the "
        "drawings. In each step lower the new piece straight down into its place; it passes no piece placed "
        "before it and comes to rest on the table or on pieces already placed. Each drawing shows the new "
        "piece in its colour and the pieces already placed faded; a dashed line marks the new piece's "
        "outline where nearer pieces hide it. Cells are given as (x, y, z), each from 1 to 5.</p>\n"
        "<ol class=\"step-list\">\n";
    // Steps count from 1 for the reader and for draw_assembly_step, while plan.steps counts from
    // 0, so step 1 reads entry 0.
    for (int32_t step = 1; planned && step <= PIECE_COUNT; ++step) {
        const piece_place& place = at(plan.steps, step - 1);
        const std::string id = "step-" + std::to_string(step);
        char title[64];
        // Serves as both the drawing's label and the caption. A title such as "Step 17 of 17:
        // piece A" takes 22 characters of the 64, and snprintf would cut a longer one short and
        // still end it with a null.
        std::snprintf(title, sizeof title, "Step %d of %d: piece %c", step, PIECE_COUNT,
                      picture_char(place.piece));
        appendf(page, "<li class=\"step\">\n<figure>\n");
        open_drawing(page, id.c_str(), STEP_BOX, title);
        draw_assembly_step(page, solution.cells, plan, step);
        appendf(page, "</svg>\n<figcaption><b>%s</b>, %s</figcaption>\n</figure>\n</li>\n", title,
                html_escape(step_instructions(place)).c_str());
    }
    page += "</ol>\n</section>\n</body>\n</html>\n";
    return page;
}
