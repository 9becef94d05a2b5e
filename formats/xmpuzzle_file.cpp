#include "formats/xmpuzzle_file.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <pugixml.hpp>
#include <set>
#include <vector>

#include "formats/burr_pieces.h"
#include "grid/grid_cells.h"
#include "grid/grid_shapes.h"
#include "pieces/coloured_shape.h"
#include "pieces/polycube.h"
#include "process/quoting.h"

namespace {

// The most a decompressed file may take, as much as a puzzle file may.
constexpr size_t MAX_XML_BYTES = size_t{16} << 20;

constexpr const char* XMPUZZLE_EXTENSION = ".xmpuzzle";

// ---------------------------------------------------------------------------
// gzip

bool is_gzip(std::string_view bytes) {
    return bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0x1f &&
           static_cast<unsigned char>(bytes[1]) == 0x8b;
}

bool fail(std::string what, puzzle_file_error& error) {
    error = {0, 0, std::move(what)};
    return false;
}

// The text of a gzip stream: its members one after another, as gzip reads
// a file of several (what `cat a.gz b.gz` makes); bytes after the last
// member are refused, not passed over.
bool gunzip(std::string_view bytes, std::string& text, puzzle_file_error& error) {
    z_stream stream{};
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK)
        return fail("cannot decompress it: out of memory", error);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    std::array<char, 65536> chunk{};
    int status = Z_OK;
    text.clear();
    for (;;) {
        stream.next_out = reinterpret_cast<Bytef*>(chunk.data());
        stream.avail_out = static_cast<uInt>(chunk.size());
        status = inflate(&stream, Z_NO_FLUSH);
        text.append(chunk.data(), chunk.size() - stream.avail_out);
        if (text.size() > MAX_XML_BYTES) {
            inflateEnd(&stream);
            return fail("more than 16 MiB when decompressed: not a puzzle file", error);
        }
        if (status == Z_STREAM_END && stream.avail_in > 0) {
            const std::string_view rest(reinterpret_cast<const char*>(stream.next_in), stream.avail_in);
            if (!is_gzip(rest)) {
                inflateEnd(&stream);
                return fail("its gzip data is followed by " + std::to_string(rest.size()) +
                                (rest.size() == 1 ? " byte" : " bytes") + " that are not gzip data",
                            error);
            }
            status = inflateReset(&stream);  // the next member
        }
        // Z_BUF_ERROR: no progress, the input ended early.
        if (status != Z_OK) break;
    }
    const char* message = stream.msg;
    inflateEnd(&stream);
    if (status == Z_STREAM_END) return true;
    if (status == Z_BUF_ERROR) return fail("its gzip data is cut short", error);
    return fail(
        "its gzip data is damaged: " + escaped_controls(message != nullptr ? message : "unknown fault"),
        error);
}

// ---------------------------------------------------------------------------
// Places and values in the XML text

struct xml_source {
    std::string_view text;
    puzzle_file_error& error;
};

// Line and column (in characters) of byte `offset` of the text.
void place_of(std::string_view text, ptrdiff_t offset, puzzle_file_error& error) {
    if (offset < 0 || static_cast<size_t>(offset) > text.size()) {
        error.line = 0;
        error.column = 0;
        return;
    }
    int32_t line = 1;
    int32_t column = 1;
    for (size_t i = 0; i < static_cast<size_t>(offset); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else if ((static_cast<unsigned char>(text[i]) & 0xC0U) != 0x80U) {
            ++column;
        }
    }
    error.line = line;
    error.column = column;
}

// At the element's opening '<' (pugixml gives the place of its name).
bool fail_at(const xml_source& source, const pugi::xml_node& node, std::string what) {
    ptrdiff_t offset = node.offset_debug();
    if (offset > 0 && static_cast<size_t>(offset) <= source.text.size() &&
        source.text[static_cast<size_t>(offset) - 1] == '<')
        --offset;
    place_of(source.text, offset, source.error);
    source.error.what = std::move(what);
    return false;
}

std::string shape_label(size_t shape) { return "shape " + std::to_string(shape); }

// A whole number in decimal digits alone.
bool whole_number(const char* text, int64_t& value) {
    if (*text == '\0') return false;
    value = 0;
    for (const char* c = text; *c != '\0'; ++c) {
        if (*c < '0' || *c > '9' || value > (int64_t{1} << 40)) return false;
        value = value * 10 + (*c - '0');
    }
    return true;
}

// Attribute `name` of `node` as a whole number from `low` to `high`; `value`
// unchanged when the attribute is absent.
bool read_number(const xml_source& source, const pugi::xml_node& node, const char* name, int64_t low,
                 int64_t high, int64_t& value) {
    const pugi::xml_attribute attribute = node.attribute(name);
    if (!attribute) return true;
    int64_t read = 0;
    if (!whole_number(attribute.value(), read) || read < low || read > high) {
        return fail_at(source, node,
                       std::string("<") + node.name() + "> " + name + " must be a whole number from " +
                           std::to_string(low) + " to " + std::to_string(high) + ", not " +
                           quoted_always(attribute.value()));
    }
    value = read;
    return true;
}

// Whether `text` is well-formed UTF-8 (no overlong form, surrogate or code
// point past U+10FFFF), as a TOML file must be: a name read here can be
// written into one.
bool valid_utf8(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        size_t length = 1;
        uint32_t code = lead;
        if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            code = lead & 0x07U;
        } else if (lead >= 0xE0) {
            length = lead <= 0xEF ? 3 : 0;
            code = lead & 0x0FU;
        } else if (lead >= 0xC2) {
            length = 2;
            code = lead & 0x1FU;
        } else if (lead >= 0x80) {
            return false;
        }
        if (length == 0 || i + length > text.size()) return false;
        for (size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0U) != 0x80U) return false;
            code = (code << 6) | (next & 0x3FU);
        }
        const uint32_t least = length == 4 ? 0x10000 : length == 3 ? 0x800 : length == 2 ? 0x80 : 0;
        if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        i += length;
    }
    return true;
}

// The offset of the first character reference to U+0000 (&#0;, &#x00;...)
// outside comments, CDATA sections and processing instructions, or npos.
// XML allows no such character, and the parser would take it for the end of
// the name or text it stands in.
size_t nul_reference(std::string_view text) {
    const auto skip_to = [&](size_t from, std::string_view end) {
        const size_t at = text.find(end, from);
        return at == std::string_view::npos ? text.size() : at + end.size() - 1;
    };
    for (size_t i = 0; i < text.size(); ++i) {
        if (text.substr(i, 4) == "<!--") {
            i = skip_to(i + 4, "-->");
        } else if (text.substr(i, 9) == "<![CDATA[") {
            i = skip_to(i + 9, "]]>");
        } else if (text.substr(i, 2) == "<?") {
            i = skip_to(i + 2, "?>");
        } else if (text.substr(i, 2) == "&#") {
            size_t at = i + 2;
            if (at < text.size() && text[at] == 'x') ++at;
            const size_t digits = at;
            while (at < text.size() && text[at] == '0') ++at;
            if (at > digits && at < text.size() && text[at] == ';') return i;
        }
    }
    return std::string_view::npos;
}

// ---------------------------------------------------------------------------
// Shapes

// A shape's cells, each '#' (filled) or '+' (may stay empty), 0-based with
// the least x, y and z 0.
struct voxel_cells {
    std::vector<cube_pos> filled;
    std::vector<cube_pos> optional;
    cube_pos size{0, 0, 0};  // the bounding cuboid of both
    // The colour of each cell of `filled` and of `optional` (0 neutral), and
    // the highest colour of any cell (at most 1000: more is as bad).
    std::vector<uint8_t> filled_colours;
    std::vector<uint8_t> optional_colours;
    int64_t highest_colour = 0;
};

// The cells of a shape of these sides; false when the product would not fit.
bool product_of_sides(const std::array<int64_t, 3>& sides, int64_t& cells) {
    return !__builtin_mul_overflow(sides[0], sides[1], &cells) &&
           !__builtin_mul_overflow(cells, sides[2], &cells);
}

bool within_cell_limit(const cube_pos& size) { return int64_t{size.x} * size.y * size.z <= PUZZLE_MAX_CELLS; }

// Whether the bounding box from `low` to `high` of a shape's stored positions
// is within the limit of its grid: 4096 positions on cubes, on the others
// PUZZLE_MAX_POSITIONS (their cells are counted apart).
bool within_grid_limit(grid_kind grid, const std::array<int64_t, 3>& low,
                       const std::array<int64_t, 3>& high) {
    if (grid == grid_kind::cubes) {
        return high[0] - low[0] < PUZZLE_MAX_CELLS && high[1] - low[1] < PUZZLE_MAX_CELLS &&
               high[2] - low[2] < PUZZLE_MAX_CELLS &&
               (high[0] - low[0] + 1) * (high[1] - low[1] + 1) * (high[2] - low[2] + 1) <= PUZZLE_MAX_CELLS;
    }
    // Blocks start the box on the rhombic and tetra-octa grids: a whole block more a side.
    const int64_t spare = 2 * 5;
    for (size_t a = 0; a < 3; ++a) {
        if (high[a] - low[a] + spare >= PUZZLE_MAX_SIDE) return false;
    }
    return (high[0] - low[0] + 1 + spare) * (high[1] - low[1] + 1 + spare) * (high[2] - low[2] + 1 + spare) <=
           PUZZLE_MAX_POSITIONS;
}

// The stored positions of a shape as the grid has them: each one a cell of
// the grid, the shape moved home by a translation of the grid
// (grid/grid_cells.h), so that a position keeps its meaning.
bool place_on_grid(const xml_source& source, const pugi::xml_node& voxel, const std::string& label,
                   grid_kind grid, std::vector<std::pair<cube_pos, bool>>& found, voxel_cells& out) {
    std::vector<cube_pos> all;
    int64_t cells = 0;
    for (const auto& [cell, optional] : found) {
        if (!grid_has_cell(grid, cell)) {
            return fail_at(source, voxel,
                           label + " has a cell at " + std::to_string(cell.x) + "," + std::to_string(cell.y) +
                               "," + std::to_string(cell.z) + ", which is not a cell of the " +
                               std::string(grid_word(grid)) + " grid: " + grid_cell_rule(grid));
        }
        all.push_back(cell);
        ++cells;
    }
    if (cells > PUZZLE_MAX_CELLS) {
        return fail_at(source, voxel, label + " has more than the limit of 4096 cells");
    }
    const cube_pos shift = grid_home_shift(grid, all);
    out.size = {0, 0, 0};
    for (const auto& [cell, optional] : found) {
        const cube_pos moved{cell.x + shift.x, cell.y + shift.y, cell.z + shift.z};
        out.size = {std::max(out.size.x, moved.x + 1), std::max(out.size.y, moved.y + 1),
                    std::max(out.size.z, moved.z + 1)};
        (optional ? out.optional : out.filled).push_back(moved);
    }
    return true;
}

bool read_voxel(const xml_source& source, const pugi::xml_node& voxel, size_t number, grid_kind grid,
                voxel_cells& out) {
    const std::string label = shape_label(number);
    std::array<int64_t, 3> sides{0, 0, 0};
    const std::array<const char*, 3> names{"x", "y", "z"};
    for (size_t a = 0; a < 3; ++a) {
        if (!voxel.attribute(names[a])) return fail_at(source, voxel, label + " has no size " + names[a]);
        if (!read_number(source, voxel, names[a], 1, int64_t{1} << 24, sides[a])) return false;
    }
    int64_t type = static_cast<int64_t>(grid);  // a shape that says no type is of the file's grid
    if (!read_number(source, voxel, "type", 0, int64_t{1} << 24, type)) return false;
    if (type != static_cast<int64_t>(grid)) {
        return fail_at(source, voxel,
                       label + " is of grid type " + std::to_string(type) + ", not the puzzle's grid type " +
                           std::to_string(static_cast<int32_t>(grid)) + " (" + std::string(grid_word(grid)) +
                           ")");
    }
    int64_t cells = 0;
    if (!product_of_sides(sides, cells) || cells > static_cast<int64_t>(MAX_XML_BYTES)) {
        return fail_at(source, voxel, label + " has more cells than the file could hold");
    }
    const std::string_view text = voxel.text().get();
    int64_t index = 0;
    std::array<int64_t, 3> low{INT32_MAX, INT32_MAX, INT32_MAX};
    std::array<int64_t, 3> high{-1, -1, -1};
    std::vector<std::pair<cube_pos, bool>> found;  // cell, may stay empty
    std::vector<uint8_t> found_colours;
    int64_t highest_colour = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') continue;
        if (c != '_' && c != '#' && c != '+') {
            // The whole character, where it is one of several bytes.
            size_t end = i + 1;
            while (end < text.size() && end < i + 4 &&
                   (static_cast<unsigned char>(text[end]) & 0xC0U) == 0x80U)
                ++end;
            return fail_at(source, voxel,
                           label + " has a cell " + quoted_always(text.substr(i, end - i)) +
                               ": cells are _ (empty), # (filled) and + (may stay empty)");
        }
        // The cell's colour, if any, follows it.
        int64_t colour = 0;
        while (i + 1 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '9') {
            colour = std::min<int64_t>(colour * 10 + (text[i + 1] - '0'), 1000);
            ++i;
        }
        if (index >= cells) {
            return fail_at(source, voxel, label + " holds more than its " + std::to_string(cells) + " cells");
        }
        if (c != '_') {
            const std::array<int64_t, 3> at{index % sides[0], (index / sides[0]) % sides[1],
                                            index / (sides[0] * sides[1])};
            for (size_t a = 0; a < 3; ++a) {
                low[a] = std::min(low[a], at[a]);
                high[a] = std::max(high[a], at[a]);
            }
            if (!within_grid_limit(grid, low, high)) {
                return fail_at(
                    source, voxel,
                    grid == grid_kind::cubes
                        ? label + "'s cells are beyond the limit of 4096 cells in their bounding box"
                        : label +
                              "'s cells are beyond the limit of 262144 positions in their "
                              "bounding box");
            }
            found.push_back(
                {{static_cast<int32_t>(at[0]), static_cast<int32_t>(at[1]), static_cast<int32_t>(at[2])},
                 c == '+'});
            found_colours.push_back(static_cast<uint8_t>(std::min<int64_t>(colour, 255)));
            highest_colour = std::max(highest_colour, colour);
        }
        ++index;
    }
    if (index != cells) {
        return fail_at(
            source, voxel,
            label + " holds " + std::to_string(index) + " cells, not its " + std::to_string(cells));
    }
    out = {};
    if (found.empty()) return true;
    if (!place_on_grid(source, voxel, label, grid, found, out)) return false;
    // place_on_grid keeps the cells' order.
    for (size_t i = 0; i < found.size(); ++i)
        (found[i].second ? out.optional_colours : out.filled_colours).push_back(found_colours[i]);
    out.highest_colour = highest_colour;
    return true;
}

// ---------------------------------------------------------------------------
// Colours

// Sorts the cells in scan order, their colours along into `sorted_colours`
// (left empty where every cell is neutral).
void sort_with_colours(std::vector<cube_pos>& cells, const std::vector<uint8_t>& colours,
                       std::vector<uint8_t>& sorted_colours) {
    std::vector<std::pair<cube_pos, uint8_t>> both;
    for (size_t i = 0; i < cells.size(); ++i) both.push_back({cells[i], colours[i]});
    std::sort(both.begin(), both.end(),
              [](const auto& a, const auto& b) { return cell_before(a.first, b.first); });
    sorted_colours.clear();
    const bool coloured = std::any_of(colours.begin(), colours.end(), [](uint8_t c) { return c != 0; });
    for (size_t i = 0; i < both.size(); ++i) {
        cells[i] = both[i].first;
        if (coloured) sorted_colours.push_back(both[i].second);
    }
}

// A shape's cells use only the colours the file defines (any of 1 to 63
// where it defines none: they then constrain nothing, but still tell a
// shape's turns apart).
bool colours_defined(const xml_source& source, const pugi::xml_node& voxel, size_t shape, int64_t highest,
                     int32_t defined) {
    if (highest <= (defined > 0 ? defined : MAX_COLOURS)) return true;
    return fail_at(
        source, voxel,
        shape_label(shape) + " has a cell of colour " + std::to_string(highest) + ", but the file " +
            (defined == 0 ? std::string("allows at most 63") : "defines " + std::to_string(defined)));
}

// The colours the file defines (<colors>) and the problem's pairs that let a
// piece's colour lie on a goal colour (<bitmap>, the colours counted from 0
// there), after the goal shape's colours are checked.
bool read_colours(const xml_source& source, const pugi::xml_node& root, const pugi::xml_node& problem,
                  const pugi::xml_node& goal, size_t goal_shape, int64_t goal_highest,
                  puzzle_definition& puzzle) {
    int64_t defined = 0;
    for (const pugi::xml_node& colour : root.child("colors").children("color")) {
        (void)colour;
        ++defined;
    }
    if (defined > MAX_COLOURS) {
        return fail_at(source, root.child("colors"),
                       "the file defines " + std::to_string(defined) + " colours, beyond the limit of 63");
    }
    puzzle.colours = static_cast<int32_t>(defined);
    if (!colours_defined(source, goal, goal_shape, goal_highest, puzzle.colours)) return false;
    for (const pugi::xml_node& pair : problem.child("bitmap").children("pair")) {
        if (defined == 0) return fail_at(source, pair, "a colour pair, but the file defines no colours");
        int64_t piece = -1;
        int64_t goal_colour = -1;
        if (!pair.attribute("piece") || !pair.attribute("result"))
            return fail_at(source, pair, "a <pair> needs a piece and a result colour");
        if (!read_number(source, pair, "piece", 0, defined - 1, piece) ||
            !read_number(source, pair, "result", 0, defined - 1, goal_colour))
            return false;
        const std::pair<int32_t, int32_t> allowed{static_cast<int32_t>(piece + 1),
                                                  static_cast<int32_t>(goal_colour + 1)};
        if (std::find(puzzle.colour_pairs.begin(), puzzle.colour_pairs.end(), allowed) ==
            puzzle.colour_pairs.end())
            puzzle.colour_pairs.push_back(allowed);
    }
    return true;
}

// ---------------------------------------------------------------------------
// Problems

// The problem `wanted` names (number from 1 or name; empty: the first).
bool find_problem(const xml_source& source, const pugi::xml_node& puzzle, std::string_view wanted,
                  pugi::xml_node& problem) {
    std::vector<pugi::xml_node> problems;
    for (pugi::xml_node p : puzzle.child("problems").children("problem")) problems.push_back(p);
    if (problems.empty()) return fail_at(source, puzzle, "the file has no problem to solve");
    if (wanted.empty()) {
        problem = problems.front();
        return true;
    }
    int64_t number = 0;
    if (whole_number(std::string(wanted).c_str(), number)) {
        if (number < 1 || number > static_cast<int64_t>(problems.size())) {
            return fail("there is no problem " + std::string(wanted) + ": the file has " +
                            std::to_string(problems.size()) +
                            (problems.size() == 1 ? " problem" : " problems"),
                        source.error);
        }
        problem = problems[static_cast<size_t>(number - 1)];
        return true;
    }
    for (const pugi::xml_node& p : problems) {
        if (wanted == p.attribute("name").value()) {
            problem = p;
            return true;
        }
    }
    return fail("there is no problem named " + quoted_always(wanted), source.error);
}

// One <shape> of a problem: the piece entries it makes (more than one when
// its copies go to several groups). Entries of no copies are left out.
bool read_problem_shape(const xml_source& source, const pugi::xml_node& entry, size_t shapes,
                        std::vector<std::pair<size_t, puzzle_piece>>& out) {
    int64_t id = -1;
    if (!entry.attribute("id")) return fail_at(source, entry, "a problem's <shape> has no id");
    if (!read_number(source, entry, "id", 0, static_cast<int64_t>(shapes) - 1, id)) return false;
    int64_t fewest = 1;
    int64_t most = 1;
    if (entry.attribute("count")) {
        if (!read_number(source, entry, "count", 0, PUZZLE_MAX_CELLS, fewest)) return false;
        most = fewest;
    } else if (entry.attribute("min") || entry.attribute("max")) {
        fewest = 0;
        if (!read_number(source, entry, "min", 0, PUZZLE_MAX_CELLS, fewest)) return false;
        most = fewest;
        if (!read_number(source, entry, "max", 0, PUZZLE_MAX_CELLS, most)) return false;
        if (most < fewest) {
            return fail_at(source, entry,
                           "a problem's <shape> has min " + std::to_string(fewest) + " above max " +
                               std::to_string(most));
        }
    }
    if (most == 0) return true;
    int64_t group = 0;
    if (!read_number(source, entry, "group", 0, PUZZLE_MAX_GROUP, group)) return false;
    puzzle_piece piece{};
    piece.count = static_cast<int32_t>(fewest);
    piece.optional_copies = static_cast<int32_t>(most - fewest);
    piece.group = static_cast<int32_t>(group);
    // Copies given to groups one by one: an entry for each group, the rest in the entry's own group.
    int64_t left = fewest;
    size_t given = 0;     // the entries made for groups so far
    int64_t claimed = 0;  // the copies given to groups so far
    for (const pugi::xml_node& split : entry.children("group")) {
        if (most != fewest) {
            return fail_at(source, split, "copies of a piece with a range (min and max) given to groups");
        }
        int64_t number = 0;
        int64_t copies = 0;
        if (!read_number(source, split, "group", 1, PUZZLE_MAX_GROUP, number)) return false;
        if (!read_number(source, split, "count", 0, PUZZLE_MAX_CELLS, copies)) return false;
        if (claimed + copies > fewest) {
            return fail_at(source, split,
                           "more copies given to groups than the piece has (" + std::to_string(fewest) + ")");
        }
        claimed += copies;
        // Copies of the entry's own group stay with the rest; copies of a
        // group named twice make one piece entry.
        if (copies == 0 || number == group) continue;
        left -= copies;
        const size_t first = out.size() - given;
        auto same = std::find_if(out.begin() + static_cast<ptrdiff_t>(first), out.end(),
                                 [&](const auto& e) { return e.second.group == number; });
        if (same != out.end()) {
            same->second.count += static_cast<int32_t>(copies);
            continue;
        }
        puzzle_piece part = piece;
        part.count = static_cast<int32_t>(copies);
        part.group = static_cast<int32_t>(number);
        out.push_back({static_cast<size_t>(id), part});
        ++given;
    }
    if (left > 0 || most != fewest) {
        piece.count = static_cast<int32_t>(most == fewest ? left : fewest);
        out.push_back({static_cast<size_t>(id), piece});
    }
    return true;
}

// Names for the pieces: a shape's own name where it is one character a
// piece may be named, else its first character where that is one and free,
// else the next free one of A-Z, a-z, 1-9.
bool name_pieces(const xml_source& source, const pugi::xml_node& problem,
                 const std::vector<std::string>& shape_names, const std::vector<size_t>& shape_of_entry,
                 std::vector<puzzle_piece>& pieces) {
    std::set<char> taken;
    std::vector<char> names(pieces.size(), '\0');
    for (size_t e = 0; e < pieces.size(); ++e) {
        const std::string& own = shape_names[shape_of_entry[e]];
        if (own.size() == 1 && piece_name_character(own[0]) && taken.insert(own[0]).second) names[e] = own[0];
    }
    // A longer name's first character, where it is free.
    for (size_t e = 0; e < pieces.size(); ++e) {
        const std::string& own = shape_names[shape_of_entry[e]];
        if (names[e] == '\0' && !own.empty() && piece_name_character(own[0]) && taken.insert(own[0]).second)
            names[e] = own[0];
    }
    const std::string free_names = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz123456789";
    size_t next = 0;
    for (size_t e = 0; e < pieces.size(); ++e) {
        if (names[e] != '\0') continue;
        while (next < free_names.size() && taken.count(free_names[next]) != 0) ++next;
        if (next == free_names.size()) {
            return fail_at(source, problem,
                           "more pieces than names for them (" + std::to_string(free_names.size()) + ")");
        }
        names[e] = free_names[next];
        taken.insert(names[e]);
    }
    for (size_t e = 0; e < pieces.size(); ++e) pieces[e].name = names[e];
    return true;
}

// A name or comment of the file as the puzzle keeps it: whole, where it is
// UTF-8; else its bytes read as Latin-1, as older files wrote them.
std::string utf8_text(std::string_view text) {
    if (valid_utf8(text)) return std::string(text);
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            out += c;
        } else {
            out += static_cast<char>(0xC0 | (byte >> 6));
            out += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    return out;
}

// The shapes' own names, where longer than one character (a piece's name
// says one already), the box's, and the file's comment, kept for a
// conversion.
void keep_names_and_comment(const pugi::xml_node& root, const std::vector<pugi::xml_node>& voxels,
                            size_t box_shape, const std::vector<size_t>& shape_of_entry,
                            puzzle_definition& puzzle) {
    auto title_of = [&](size_t shape) {
        const std::string name = utf8_text(voxels[shape].attribute("name").value());
        return printable_line(name) && name.size() <= static_cast<size_t>(PUZZLE_MAX_NAME_BYTES)
                   ? name
                   : std::string();
    };
    puzzle.box_title = title_of(box_shape);
    for (size_t e = 0; e < puzzle.pieces.size(); ++e) {
        std::string title = title_of(shape_of_entry[e]);
        if (title.size() > 1) puzzle.pieces[e].title = std::move(title);
    }
    puzzle.comment = utf8_text(root.child("comment").text().get());
    if (puzzle.comment.size() > PUZZLE_MAX_COMMENT_BYTES) {
        size_t cut = PUZZLE_MAX_COMMENT_BYTES;
        while (cut > 0 && (static_cast<unsigned char>(puzzle.comment[cut]) & 0xC0U) == 0x80U) --cut;
        puzzle.comment.resize(cut);
    }
}

}  // namespace

bool looks_like_xmpuzzle(std::string_view bytes) {
    if (is_gzip(bytes)) return true;
    const size_t start = bytes.find_first_not_of(" \t\r\n");
    if (start != std::string_view::npos && bytes[start] == '<') return true;
    // UTF-8's byte order mark before the XML.
    return bytes.substr(0, 3) == "\xEF\xBB\xBF" && bytes.size() > 3 && bytes[3] == '<';
}

std::string default_xmpuzzle_name(std::string_view path) {
    const size_t slash = path.rfind('/');
    std::string_view base = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const std::string_view extension = XMPUZZLE_EXTENSION;
    if (base.size() > extension.size() && base.substr(base.size() - extension.size()) == extension) {
        base.remove_suffix(extension.size());
    }
    return std::string(base);
}

std::optional<puzzle_definition> parse_xmpuzzle(std::string_view bytes, std::string_view default_name,
                                                std::string_view problem_wanted, puzzle_file_error& error) {
    std::string unpacked;
    if (is_gzip(bytes)) {
        if (!gunzip(bytes, unpacked, error)) return std::nullopt;
        bytes = unpacked;
    }
    const xml_source source{bytes, error};
    pugi::xml_document document;
    const pugi::xml_parse_result parsed =
        document.load_buffer(bytes.data(), bytes.size(), pugi::parse_default);
    if (!parsed) {
        place_of(bytes, parsed.offset, error);
        error.what = std::string("not well-formed XML: ") + parsed.description();
        return std::nullopt;
    }
    if (const size_t nul = nul_reference(bytes); nul != std::string_view::npos) {
        place_of(bytes, static_cast<ptrdiff_t>(nul), error);
        error.what = "not well-formed XML: a reference to character 0, which XML does not allow";
        return std::nullopt;
    }
    const pugi::xml_node root = document.document_element();
    if (std::strcmp(root.name(), "puzzle") != 0) {
        fail_at(source, root,
                "not a BurrTools puzzle: the XML's root is <" + escaped_controls(root.name()) +
                    ">, not <puzzle>");
        return std::nullopt;
    }
    grid_kind grid_type = grid_kind::cubes;
    if (const pugi::xml_node grid = root.child("gridType")) {
        int64_t type = 0;
        if (!read_number(source, grid, "type", 0, int64_t{1} << 24, type)) return std::nullopt;
        if (type >= GRID_KINDS) {
            fail_at(source, grid,
                    "the puzzle is on grid type " + std::to_string(type) +
                        ": the grids are 0 (cubes), 1 (prisms), 2 (spheres), 3 (rhombic) and 4 (tetra-octa)");
            return std::nullopt;
        }
        grid_type = static_cast<grid_kind>(type);
    }
    std::vector<pugi::xml_node> voxels;
    for (pugi::xml_node v : root.child("shapes").children("voxel")) voxels.push_back(v);
    std::vector<std::string> shape_names;
    for (const pugi::xml_node& v : voxels) shape_names.emplace_back(v.attribute("name").value());

    pugi::xml_node problem;
    if (!find_problem(source, root, problem_wanted, problem)) return std::nullopt;
    int64_t max_holes = -1;
    if (!read_number(source, problem, "maxHoles", 0, int64_t{1} << 30, max_holes)) return std::nullopt;

    puzzle_definition puzzle{};
    puzzle.mirror = true;
    puzzle.grid = grid_type;
    const std::string own_name = problem.attribute("name").value();
    puzzle.name = own_name.empty() ? std::string(default_name) : own_name;
    if (!printable_line(puzzle.name) || !valid_utf8(puzzle.name)) {
        if (own_name.empty()) {
            fail("the file's name is no puzzle name: give the problem a name", error);
        } else {
            fail_at(source, problem, "the problem's name must be one line of printable characters");
        }
        return std::nullopt;
    }

    // The goal shape: the box.
    const pugi::xml_node result = problem.child("result");
    if (!result || !result.attribute("id")) {
        fail_at(source, problem, "the problem has no <result id=\"...\"/>, the shape to fill");
        return std::nullopt;
    }
    if (voxels.empty()) {
        fail_at(source, root, "the file has no shapes");
        return std::nullopt;
    }
    int64_t result_id = 0;
    if (!read_number(source, result, "id", 0, static_cast<int64_t>(voxels.size()) - 1, result_id))
        return std::nullopt;
    voxel_cells box;
    const size_t box_shape = static_cast<size_t>(result_id);
    if (!read_voxel(source, voxels[box_shape], box_shape, grid_type, box)) return std::nullopt;
    if (box.filled.empty() && box.optional.empty()) {
        fail_at(source, voxels[box_shape], shape_label(box_shape) + ", the goal, has no cells");
        return std::nullopt;
    }
    puzzle.size = box.size;
    puzzle.box_cells = box.filled;
    puzzle.box_cells.insert(puzzle.box_cells.end(), box.optional.begin(), box.optional.end());
    std::vector<uint8_t> box_colours = box.filled_colours;
    box_colours.insert(box_colours.end(), box.optional_colours.begin(), box.optional_colours.end());
    if (!read_colours(source, root, problem, voxels[box_shape], box_shape, box.highest_colour, puzzle))
        return std::nullopt;
    sort_with_colours(puzzle.box_cells, box_colours, puzzle.box_colours);
    puzzle.optional_cells = box.optional;
    std::sort(puzzle.optional_cells.begin(), puzzle.optional_cells.end(), cell_before);
    if (max_holes >= 0 && max_holes < static_cast<int64_t>(puzzle.optional_cells.size()))
        puzzle.max_holes = static_cast<int32_t>(max_holes);
    puzzle.box_is_shape = !box.optional.empty() || static_cast<int64_t>(box.filled.size()) !=
                                                       int64_t{box.size.x} * box.size.y * box.size.z;

    // The pieces.
    std::vector<std::pair<size_t, puzzle_piece>> entries;
    std::vector<int32_t> part_of_entry;
    int32_t parts = 0;
    for (const pugi::xml_node& entry : problem.child("shapes").children("shape")) {
        if (!read_problem_shape(source, entry, voxels.size(), entries)) return std::nullopt;
        if (part_of_entry.size() < entries.size()) {
            part_of_entry.resize(entries.size(), parts);
            ++parts;
        }
        if (entries.size() > static_cast<size_t>(PUZZLE_MAX_ENTRIES)) {
            fail_at(
                source, entry,
                "more than " + std::to_string(PUZZLE_MAX_ENTRIES) + " pieces (shape entries of the problem)");
            return std::nullopt;
        }
    }
    if (entries.empty()) {
        fail_at(source, problem, "the problem has no pieces");
        return std::nullopt;
    }
    std::vector<size_t> shape_of_entry;
    for (auto& [shape, piece] : entries) {
        voxel_cells cells;
        if (!read_voxel(source, voxels[shape], shape, grid_type, cells)) return std::nullopt;
        if (!cells.optional.empty()) {
            fail_at(source, voxels[shape],
                    shape_label(shape) + ", a piece, has cells that may stay empty (+)");
            return std::nullopt;
        }
        if (cells.filled.empty()) {
            fail_at(source, voxels[shape], shape_label(shape) + ", a piece, has no cells");
            return std::nullopt;
        }
        const bool connected =
            grid_type == grid_kind::cubes
                ? within_cell_limit(cells.size) && connected_face_to_face(cells.filled, cells.size)
                : grid_connected(grid_type, cells.filled);
        if (!connected) {
            fail_at(source, voxels[shape], shape_label(shape) + ", a piece, is not connected face to face");
            return std::nullopt;
        }
        if (!colours_defined(source, voxels[shape], shape, cells.highest_colour, puzzle.colours))
            return std::nullopt;
        piece.cells = std::move(cells.filled);
        sort_with_colours(piece.cells, cells.filled_colours, piece.colours);
        shape_of_entry.push_back(shape);
        puzzle.pieces.push_back(std::move(piece));
    }
    if (!name_pieces(source, problem, shape_names, shape_of_entry, puzzle.pieces)) return std::nullopt;
    read_burr_parts(puzzle.grid, puzzle.pieces, part_of_entry);
    keep_names_and_comment(root, voxels, box_shape, shape_of_entry, puzzle);
    std::string mismatch;
    if (!pieces_match_box(puzzle, mismatch)) {
        fail_at(source, result, mismatch);
        return std::nullopt;
    }
    return puzzle;
}
