/*
 * Builds the TOML text of a puzzle as one string in memory. Keys for the whole puzzle come first,
 * then one [[piece]] table per piece in stored order. The box and the pieces share one choice:
 * three numbers where a full cuboid says everything, otherwise a drawing of the cells. Optional
 * keys are left out when their value is empty or unset, while `mirror` is written either way.
 */
#include "formats/toml_writer.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// A TOML basic string: the name's quotes and backslashes escaped.
std::string toml_string(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

// A TOML multi-line basic string of any text: its own line ends kept, every
// other control character, backslash and quote escaped.
std::string toml_long_string(const std::string& text) {
    // TOML drops a line end right after the opening quotes, so this one adds nothing to the text,
    // and a text that itself starts with a line end keeps it.
    std::string out = "\"\"\"\n";
    for (size_t i = 0; i < text.size(); ++i) {
        // Unsigned, because the bytes of UTF-8 characters can be negative as plain char and would
        // then pass the test for control characters below.
        const auto c = static_cast<unsigned char>(text[i]);
        if (text[i] == '\n') {
            out += '\n';
        } else if (text[i] == '"' || text[i] == '\\') {
            out += '\\';
            out += text[i];
        } else if (c < 0x20 || c == 0x7F) {
            std::array<char, 8> code{};
            std::snprintf(code.data(), code.size(), "\\u%04X", static_cast<unsigned>(c));
            out += code.data();
        } else {
            out += text[i];
        }
    }
    return out + "\"\"\"";
}

// Whether the cells fill their bounding cuboid, which `size` then says.
bool fills_cuboid(const std::vector<cube_pos>& cells, const cube_pos& size) {
    // Holds only if no cell is listed twice. The product is widened to 64 bits before multiplying.
    return static_cast<int64_t>(cells.size()) == int64_t{size.x} * size.y * size.z;
}

// A shape string of cells (and, in a box, cells that may stay empty) inside
// the cuboid `size`: every row of every layer drawn, layers parted by an
// empty line, each cell's colour after it where it has one (`colours` by
// cell of `cells`, empty for none).
std::string drawing(const cube_pos& size, const std::vector<cube_pos>& cells,
                    const std::vector<uint8_t>& colours, const std::vector<cube_pos>& optional) {
    std::vector<char> mark(static_cast<size_t>(size.x * size.y * size.z), '.');
    std::vector<int32_t> colour(mark.size(), 0);
    for (const cube_pos& c : cells) mark[static_cast<size_t>(puzzle_cell_index(size, c))] = '#';
    // Marked after `cells`, so a cell in both lists is drawn as '+'.
    for (const cube_pos& c : optional) mark[static_cast<size_t>(puzzle_cell_index(size, c))] = '+';
    for (size_t i = 0; i < colours.size(); ++i)
        colour[static_cast<size_t>(puzzle_cell_index(size, cells[i]))] = colours[i];
    std::string out;
    std::array<char, 8> digits{};
    for (int32_t z = 0; z < size.z; ++z) {
        if (z > 0) out += '\n';
        for (int32_t y = 0; y < size.y; ++y) {
            for (int32_t x = 0; x < size.x; ++x) {
                const size_t at = static_cast<size_t>(puzzle_cell_index(size, {x, y, z}));
                out += mark[at];
                // 0 stands for no colour, so the mark stays bare; a cell of colour 3 becomes "#3".
                if (colour[at] == 0) continue;
                std::snprintf(digits.data(), digits.size(), "%d", static_cast<int>(colour[at]));
                out += digits.data();
            }
            out += '\n';
        }
    }
    return out;
}

// Measured from the origin, not from the lowest cell: cells at x = 0 and x = 2 give 3 x 1 x 1,
// which two cells don't fill, so the piece is drawn as "#.#". No cells give 1 x 1 x 1.
cube_pos extent_of(const std::vector<cube_pos>& cells) {
    cube_pos size{1, 1, 1};
    for (const cube_pos& c : cells)
        size = {std::max(size.x, c.x + 1), std::max(size.y, c.y + 1), std::max(size.z, c.z + 1)};
    return size;
}

}  // namespace

// Every key of the puzzle itself must be written before the first [[piece]], since TOML would
// count a later one as part of that piece.
std::string puzzle_toml_text(const puzzle_definition& puzzle) {
    std::string out = "name = " + toml_string(puzzle.name) + "\n";
    if (puzzle.grid != grid_kind::cubes) out += "grid = \"" + std::string(grid_word(puzzle.grid)) + "\"\n";
    if (!puzzle.comment.empty()) out += "comment = " + toml_long_string(puzzle.comment) + "\n";
    if (!puzzle.box_title.empty()) out += "box_title = " + toml_string(puzzle.box_title) + "\n";
    // Three numbers can't carry optional cells or colours, so either forces a drawing.
    const bool cuboid = !puzzle.box_is_shape && puzzle.optional_cells.empty() && puzzle.box_colours.empty();
    if (cuboid) {
        out += "box = [" + std::to_string(puzzle.size.x) + ", " + std::to_string(puzzle.size.y) + ", " +
               std::to_string(puzzle.size.z) + "]\n";
    } else {
        out += "box = \"\"\"\n" +
               drawing(puzzle.size, puzzle.box_cells, puzzle.box_colours, puzzle.optional_cells) + "\"\"\"\n";
    }
    // A limit of 0 is a real value and is written; only a negative one means no key.
    if (puzzle.max_holes >= 0) out += "max_holes = " + std::to_string(puzzle.max_holes) + "\n";
    out += puzzle.mirror ? "mirror = true\n" : "mirror = false\n";
    if (puzzle.colours > 0) out += "colours = " + std::to_string(puzzle.colours) + "\n";
    if (!puzzle.colour_pairs.empty()) {
        out += "allow = [";
        for (size_t i = 0; i < puzzle.colour_pairs.size(); ++i) {
            // The pairs (1, 2) and (2, 3) come out as [[1, 2], [2, 3]].
            out += (i == 0 ? "[" : ", [") + std::to_string(puzzle.colour_pairs[i].first) + ", " +
                   std::to_string(puzzle.colour_pairs[i].second) + "]";
        }
        out += "]\n";
    }
    for (const puzzle_piece& piece : puzzle.pieces) {
        out += "\n[[piece]]\nname = \"";
        out += piece.name;
        out += "\"\n";
        if (!piece.title.empty()) out += "title = " + toml_string(piece.title) + "\n";
        const cube_pos extent = extent_of(piece.cells);
        // The short form is kept to the cube grid; on other grids even a full cuboid is drawn.
        if (puzzle.grid == grid_kind::cubes && fills_cuboid(piece.cells, extent) && piece.colours.empty()) {
            out += "size = [" + std::to_string(extent.x) + ", " + std::to_string(extent.y) + ", " +
                   std::to_string(extent.z) + "]\n";
        } else {
            out += "shape = \"\"\"\n" + drawing(extent, piece.cells, piece.colours, {}) + "\"\"\"\n";
        }
        if (piece.optional_copies > 0) {
            out += "count = [" + std::to_string(piece.count) + ", " + std::to_string(piece.most_copies()) +
                   "]\n";
        } else {
            out += "count = " + std::to_string(piece.count) + "\n";
        }
        if (piece.group > 0) out += "group = " + std::to_string(piece.group) + "\n";
        if (piece.kind > 0) out += "kind = " + std::to_string(piece.kind) + "\n";
    }
    return out;
}
