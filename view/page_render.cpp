/*
 * Builds the complete HTML text of one solution's page in a single string that the drawing
 * functions append to in turn. render_solution_page writes the head with the style sheet, opens
 * the SVG, then adds the titles, the cube, the lifted layers, the file picture and the legend
 * before closing the tags. The cube and layers are drawn from the solution's cells, the file
 * picture from its text lines, and the legend from the piece tables alone. SVG paints in document
 * order, so within each part a background must be appended before the text on it.
 */
#include "view/page_render.h"

#include <array>
#include <cinttypes>

#include "view/cube_views.h"
#include "view/page_layout.h"
#include "view/piece_colours.h"
#include "view/piece_shapes.h"
#include "view/svg_text.h"

namespace {

// The picture lines as the file has them, each cell character on its piece's colour.
void draw_file_picture(std::string& svg, const solution_picture& s, const page_source& source) {
    constexpr double left = CUBE_LEFT;
    constexpr double top = FILE_PICTURE_TOP;
    // The assumed advance of one character in the 12px monospace font. Each character gets its own
    // x from it, so the columns line up whichever font the reader's system picks.
    constexpr double column = 7.4;
    constexpr double line_height = 18.0;
    appendf(svg,
            "<text class=\"caption small\" x=\"%.0f\" y=\"%.0f\">As written in %s (y = 5 at the top, z = 5 "
            "on the left)</text>\n",
            left, top - 14, html_escape(source.file_name).c_str());
    for (size_t row = 0; row < s.lines.size(); ++row) {
        const std::string& line = s.lines[row];
        const double row_top = top + static_cast<double>(row) * line_height;
        for (size_t col = 0; col < line.size(); ++col) {
            const int32_t piece = piece_from_char(line[col]);
            // A blank still uses up its column, because the position comes from col and not from a
            // count of drawn cells.
            if (piece == NOT_A_PIECE) continue;
            const rgb_colour fill = piece_colour(piece);
            // The centre of the character; its rectangle reaches one full column to either side.
            // Column 0 has its centre at 43.7 and covers 36.3 to 51.1, column 2 starts at 51.1, so
            // pieces with one blank between them meet edge to edge. In adjacent columns, a later
            // rectangle would cover half of the character before it.
            const double cx = left + (static_cast<double>(col) + 0.5) * column;
            appendf(svg,
                    "<rect class=\"file-cell\" x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"%.1f\" "
                    "fill=\"%s\"/>",
                    cx - column, row_top, 2 * column, line_height, colour_hex(fill).c_str());
            // Appended after its rectangle so that it is painted on top. The y is the middle of
            // the row, which works because the style centres this text on its y instead of
            // standing it on a baseline.
            appendf(svg, "<text class=\"file-char\" x=\"%.1f\" y=\"%.1f\" fill=\"%s\">%c</text>", cx,
                    row_top + line_height * 0.5, colour_hex(label_colour(fill)).c_str(), line[col]);
        }
        svg += "\n";
    }
}

// Runs down the right column with y as the cursor, each step moving it past what was just drawn. A
// new entry or note pushes down everything after it, and nothing here checks y against
// PAGE_HEIGHT.
void draw_legend(std::string& svg) {
    constexpr double left = LEGEND_LEFT;
    constexpr double entry_height = 29.0;
    double y = VIEW_TOP - 22;
    appendf(svg, "<text class=\"caption\" x=\"%.0f\" y=\"%.0f\">Pieces</text>\n", left, y);
    y += 14;
    constexpr std::array<const char*, FAMILY_COUNT> headings = {"2\u00d72\u00d73 blocks",
                                                                "2\u00d71\u00d74 slabs", "Unit cubes"};
    // No family has this number, so the first piece always gets a heading.
    int32_t family_shown = -1;
    for (int32_t p = 0; p < PIECE_COUNT; ++p) {
        const int32_t family = piece_family(p);
        // A heading appears whenever the family changes from one piece to the next. This gives one
        // heading per family only while the pieces of a family have consecutive numbers.
        if (family != family_shown) {
            y += 24;
            appendf(svg, "<text class=\"legend-heading\" x=\"%.0f\" y=\"%.0f\">%s</text>\n", left, y,
                    headings[static_cast<size_t>(family)]);
            y += 10;
            family_shown = family;
        }
        // A small cube in the piece's three face colours, then its character and name.
        const iso_frame icon = {left + 2, y + entry_height - 6, 13.0};
        appendf(svg, "<g class=\"legend-piece\" data-piece=\"%c\" data-family=\"%d\">", picture_char(p),
                family);
        for (int32_t face = 0; face < FACE_KINDS; ++face) {
            // The same projection as the big drawings, with a 13-pixel cell, so the icon shows its
            // faces as the cube does.
            const face_outline f = cell_face(icon, {1, 1, 1}, face);
            appendf(svg, "<polygon points=\"%.1f,%.1f %.1f,%.1f %.1f,%.1f %.1f,%.1f\" fill=\"%s\"/>",
                    f.corners[0].x, f.corners[0].y, f.corners[1].x, f.corners[1].y, f.corners[2].x,
                    f.corners[2].y, f.corners[3].x, f.corners[3].y, colour_hex(face_colour(p, face)).c_str());
        }
        appendf(svg, "<text class=\"legend-char\" x=\"%.0f\" y=\"%.1f\">%c</text>", left + 38,
                y + entry_height - 11, picture_char(p));
        // The text counts pieces from 1, while the code and the picture characters are indexed
        // from 0: index 0 reads "piece 1".
        appendf(svg, "<text class=\"legend-text\" x=\"%.0f\" y=\"%.1f\">piece %d, %s</text></g>\n", left + 58,
                y + entry_height - 11, p + 1, family_name[static_cast<size_t>(family)]);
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

// Goes into the page as a %s argument, so a percent sign in it would not be read as a format. The
// order of rules matters where an element has two classes: .small stands after .caption and so
// wins for "caption small", giving 12px normal text. The stroke of .file-cell is the page's
// background colour, which shows as a thin gap between the coloured cells.
constexpr const char* PAGE_STYLE =
    "html,body{margin:0;padding:0;background:#f6f4ef}"
    "svg{display:block;font-family:'DejaVu Sans','Liberation Sans',Arial,sans-serif}"
    ".title{font-size:26px;font-weight:700;fill:#1d2230}"
    ".subtitle{font-size:14px;fill:#5a6070}"
    ".caption{font-size:16px;font-weight:700;fill:#2b3140}"
    ".small{font-size:12px;font-weight:400;fill:#5a6070}"
    ".face polygon{stroke:rgba(20,24,36,.22);stroke-width:.7;stroke-linejoin:round}"
    ".face text{font-weight:700;text-anchor:middle;dominant-baseline:central}"
    ".piece-edges{fill:none;stroke:#1d2230;stroke-width:1.8;stroke-linecap:round}"
    ".layer-name{font-size:13px;fill:#2b3140}"
    ".axis{stroke:#2b3140;stroke-width:1.5;fill:none}"
    ".axis-name{font-size:13px;font-style:italic;fill:#2b3140;text-anchor:middle}"
    ".file-cell{stroke:#f6f4ef;stroke-width:1}"
    ".file-char{font-family:'DejaVu Sans Mono','Liberation Mono',monospace;font-size:12px;font-weight:700;"
    "text-anchor:middle;dominant-baseline:central}"
    ".legend-piece polygon{stroke:rgba(20,24,36,.35);stroke-width:.6}"
    ".legend-heading{font-size:13px;font-weight:700;fill:#5a6070}"
    ".legend-char{font-size:15px;font-weight:700;fill:#1d2230;text-anchor:middle}"
    ".legend-text{font-size:13px;fill:#2b3140}";

}  // namespace

std::string render_solution_page(const solution_picture& solution, const page_source& source) {
    std::string page;
    // Room for a typical page up front to save repeated regrowth; it is no limit, and a longer
    // page still grows the string.
    page.reserve(200000);
    const std::string file = html_escape(source.file_name);
    appendf(page,
            "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
            "<title>Pellatro solution %d, run %d</title>\n<style>%s</style>\n</head>\n<body>\n",
            solution.solution_number, solution.run_number, PAGE_STYLE);
    // The viewBox equals the width and height, so one drawing unit is one CSS pixel and the layout
    // constants can be used as they are.
    appendf(
        page,
        "<svg width=\"%d\" height=\"%d\" viewBox=\"0 0 %d %d\" role=\"img\" aria-label=\"Solution %d\">\n",
        PAGE_WIDTH, PAGE_HEIGHT, PAGE_WIDTH, PAGE_HEIGHT, solution.solution_number);
    // Draws nothing until a line refers to it by its id. The reference point is at 8 of 10 units,
    // so the tip reaches slightly past the line's end.
    page +=
        "<defs><marker id=\"arrow\" viewBox=\"0 0 10 10\" refX=\"8\" refY=\"5\" markerWidth=\"7\" "
        "markerHeight=\"7\" orient=\"auto\"><path d=\"M0 0L10 5L0 10z\" fill=\"#2b3140\"/></marker></defs>\n";
    appendf(page, "<text class=\"title\" x=\"40\" y=\"48\">Pellatro solution %d</text>\n",
            solution.solution_number);
    // PRId64 matches the 64-bit header_line; a plain %d would read the argument wrongly on common
    // platforms.
    appendf(page,
            "<text class=\"subtitle\" x=\"40\" y=\"72\">Run %d of %d in %s, line %" PRId64
            ": seventeen pieces "
            "filling the 5\u00d75\u00d75 cube</text>\n",
            solution.run_number, source.run_count, file.c_str(), solution.header_line);
    draw_assembled_cube(page, solution.cells);
    draw_lifted_layers(page, solution.cells);
    draw_file_picture(page, solution, source);
    draw_legend(page);
    page += "</svg>\n</body>\n</html>\n";
    return page;
}
