/*
 * Turns the bytes of a TOML file into a puzzle_definition, or into one error with its line and
 * column. The text is parsed into a tree first; then the grid and the colours are read, because
 * they decide how the box and the pieces are understood, and the totals of cells are compared
 * last. Box and pieces share one path: a drawing or three sizes become a list of cells, which is
 * then moved to its home place on the grid. Helpers return false as soon as they have filled the
 * shared error, so the first fault found ends the reading.
 */
#include "formats/puzzle_file.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

// The TOML reader, header-only, in this one source: parse results instead of
// exceptions, so that a fault is one more error value like the program's own.
#define TOML_EXCEPTIONS 0
// Both macros must stand before the include, since toml++ reads them there. Without exceptions
// toml::parse returns a result that tests false on a syntax fault, which parse_puzzle_text depends
// on.
#define TOML_HEADER_ONLY 1
#include <toml++/toml.h>

#include "formats/toml_syntax.h"
#include "grid/grid_cells.h"
#include "pieces/coloured_shape.h"
#include "process/quoting.h"

namespace {

// No puzzle file comes near this; it keeps /dev/zero and the like from
// filling the memory.
constexpr size_t MAX_FILE_BYTES = size_t{16} << 20;

// The limits are kept as text too, so that messages can be joined from them; the assertions stop
// the build when a number changes and its text does not.
constexpr const char* CELL_LIMIT_TEXT = "4096";
static_assert(PUZZLE_MAX_CELLS == 4096, "CELL_LIMIT_TEXT spells the limit");
constexpr const char* ENTRY_LIMIT_TEXT = "61";
static_assert(PUZZLE_MAX_ENTRIES == 61, "ENTRY_LIMIT_TEXT spells the limit");
constexpr const char* NAME_LIMIT_TEXT = "1024";
static_assert(PUZZLE_MAX_NAME_BYTES == 1024, "NAME_LIMIT_TEXT spells the limit");
constexpr const char* GROUP_LIMIT_TEXT = "4096";
static_assert(PUZZLE_MAX_GROUP == 4096, "GROUP_LIMIT_TEXT spells the limit");

// The TOML reader counts in unsigned 32 bits and the error holds signed ones, so a larger value is
// held at the greatest int32_t instead of turning negative.
int32_t clamp_position(uint32_t value) {
    return value > 0x7fffffffU ? 0x7fffffff : static_cast<int32_t>(value);
}

// Returns false in each case, so that a bool reader can fill the error and leave in one statement.
// parse_puzzle_text, which returns an optional, drops the result and returns nullopt itself.
bool fail_at(const toml::source_position& where, std::string what, puzzle_file_error& error) {
    error.line = clamp_position(where.line);
    error.column = clamp_position(where.column);
    error.what = std::move(what);
    return false;
}

bool fail_at(const toml::node& node, std::string what, puzzle_file_error& error) {
    return fail_at(node.source().begin, std::move(what), error);
}

// ---------------------------------------------------------------------------
// Places inside a string value

bool is_continuation_byte(char c) { return (static_cast<unsigned char>(c) & 0xC0U) == 0x80U; }

// Byte offset in `text` of a line and column as the TOML reader counts them;
// npos when the text has no such place.
size_t offset_of(std::string_view text, uint32_t line, uint32_t column) {
    size_t at = 0;
    for (uint32_t l = 1; l < line; ++l) {
        at = text.find('\n', at);
        if (at == std::string_view::npos) return at;
        ++at;
    }
    // A column is a character and not a byte, so each step also passes the continuation bytes of a
    // UTF-8 sequence.
    for (uint32_t c = 1; c < column; ++c) {
        // The place just after the last character of the text is still returned, so a caller must
        // compare the offset with the text's size before reading there.
        if (at >= text.size() || text[at] == '\n') return std::string_view::npos;
        ++at;
        while (at < text.size() && is_continuation_byte(text[at])) ++at;
    }
    return at;
}

// Bytes that UTF-8 takes for code point `code`.
size_t utf8_length(uint32_t code) { return code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4; }

// The code point of the hexadecimal digits text[begin, end); false for a non-digit.
bool read_hex(std::string_view text, size_t begin, size_t end, uint32_t& code) {
    // Callers pass 4 or 8 digits, which fit in 32 bits: "00E9" gives 233. The digits are not
    // checked for being a valid code point.
    code = 0;
    for (size_t d = begin; d < end; ++d) {
        const char c = text[d];
        const int digit = c >= '0' && c <= '9'   ? c - '0'
                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                 : -1;
        if (digit < 0) return false;
        code = code * 16 + static_cast<uint32_t>(digit);
    }
    return true;
}

bool blank_or_line_end(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The place in the file of byte `target` of the string value `node` (whose
// text is `value`): the file's own text is walked from the opening quote
// alongside the value, an escape sequence standing at its backslash for the
// bytes it makes. Where the two cannot be matched, the place of the opening
// quote stands for the whole string.
toml::source_position place_in_string(std::string_view text, const toml::node& node, std::string_view value,
                                      size_t target) {
    const toml::source_position start = node.source().begin;
    size_t at = offset_of(text, start.line, start.column);
    if (at == std::string_view::npos || at >= text.size()) return start;
    const char quote = text[at];
    // A value that does not begin with a quote cannot be walked, so its own start is the best
    // place to give.
    if (quote != '"' && quote != '\'') return start;
    const bool literal = quote == '\'';
    toml::source_position here = start;
    // Three equal quotes open a multi-line string. compare stops at the end of the text, so a
    // quote near the end is no trouble.
    const bool multi_line = text.compare(at, 3, std::string(3, quote)) == 0;
    at += multi_line ? 3 : 1;
    here.column += multi_line ? 3 : 1;
    // A line end right after the opening quotes of a multi-line string is not part of it.
    if (multi_line && text.compare(at, 2, "\r\n") == 0) ++at;
    // `here` moves along with `at` throughout; at this line end it goes to column 1 of the next
    // line, while no byte of the value is used up.
    if (multi_line && at < text.size() && text[at] == '\n') {
        ++at;
        ++here.line;
        here.column = 1;
    }
    size_t i = 0;  // the byte of the value that text[at] makes
    // `at` walks the file and `i` the value. They advance by different amounts at escapes and line
    // ends, and by one byte each elsewhere.
    while (i <= target && i < value.size() && at < text.size()) {
        const char raw = text[at];
        // Where the value has a bare newline for the file's "\r\n", the carriage return is passed
        // over alone. If the value kept it, the plain comparison further down matches it instead.
        if (raw == '\r' && value[i] == '\n') {
            ++at;
            continue;
        }
        if (!literal && raw == '\\' && at + 1 < text.size()) {
            const char kind = text[at + 1];
            if (multi_line && blank_or_line_end(kind)) {
                // A backslash that ends a line: it and the blanks and line ends after it make nothing.
                ++at;
                ++here.column;
                // `i` stays as it is here, because the value has no byte for what is skipped; only
                // the place in the file moves on.
                for (; at < text.size() && blank_or_line_end(text[at]); ++at) {
                    if (text[at] == '\n') {
                        ++here.line;
                        here.column = 1;
                    } else if (text[at] != '\r') {
                        ++here.column;
                    }
                }
                continue;
            }
            size_t raw_length = 2;
            size_t made = 1;
            if (kind == 'u' || kind == 'U') {
                raw_length = kind == 'u' ? 6 : 10;
                uint32_t code = 0;
                if (at + raw_length > text.size() || !read_hex(text, at + 2, at + raw_length, code))
                    return start;
                made = utf8_length(code);
            } else if (std::strchr("btnfr\"\\", kind) == nullptr) {
                return start;
            }
            if (target < i + made) return here;
            i += made;
            at += raw_length;
            here.column += static_cast<uint32_t>(raw_length);
            continue;
        }
        // The walk has lost step with the value, so a place computed from here on would be wrong;
        // the opening quote is given instead.
        if (raw != value[i]) return start;
        if (i == target) return here;
        if (raw == '\n') {
            ++here.line;
            here.column = 1;
        } else if (!is_continuation_byte(raw)) {
            // Continuation bytes leave the column alone, which keeps it a count of characters as
            // in offset_of.
            ++here.column;
        }
        ++i;
        ++at;
    }
    // Reached when the value or the file's text ends before the target byte, for instance with a
    // target beyond the value.
    return start;
}

// The character at byte `at` of `value`, for a message: itself when printable,
// its code point otherwise.
std::string character_at(std::string_view value, size_t at) {
    // `at` must be the first byte of a character and inside `value`. A tab comes out as U+0009,
    // since the character itself would not show in a message.
    const auto lead = static_cast<unsigned char>(value[at]);
    if (lead >= 0x20 && lead < 0x7F) return std::string("'") + value[at] + "'";
    if (lead < 0x80) {
        std::array<char, 16> code{};
        std::snprintf(code.data(), code.size(), "U+%04X", static_cast<unsigned>(lead));
        return code.data();
    }
    // A character of several bytes is taken whole, as half of it would make the message invalid
    // UTF-8.
    size_t end = at + 1;
    while (end < value.size() && is_continuation_byte(value[end])) ++end;
    return "'" + std::string(value.substr(at, end - at)) + "'";
}

// ---------------------------------------------------------------------------
// Shapes and sizes

struct shape_cells {
    std::vector<cube_pos> cells;     // 0-based, the smallest x, y and z all 0, in scan order
    std::vector<cube_pos> optional;  // those of `cells` drawn '+', in the same order
    cube_pos size;                   // the bounding cuboid
    cube_pos origin{0, 0, 0};        // where the drawing had the cells' least corner
    std::vector<uint8_t> colours;    // by cell of `cells`; empty where every cell is neutral
};

// What a shape string may hold: a piece's cells are all filled; a box's may
// be cells that may stay empty as well.
enum class shape_kind { piece, box };

// Cells of a bounding cuboid with sides `sides`, when it is within the limit:
// 4096 cells on cubes; on the other grids, whose drawings hold positions
// that are not cells, 262144 positions (the cells are counted apart).
bool within_cell_limit(grid_kind grid, const std::array<int64_t, 3>& sides) {
    // Each side is bounded before the three are multiplied, so huge sizes from a file cannot
    // overflow the product. On cubes 16x16x16 is exactly 4096 and passes, while 17x16x16 is 4352
    // and fails.
    const int64_t side_limit = grid == grid_kind::cubes ? PUZZLE_MAX_CELLS : PUZZLE_MAX_SIDE;
    for (int64_t side : sides) {
        if (side < 1 || side > side_limit) return false;
    }
    return sides[0] * sides[1] * sides[2] <=
           (grid == grid_kind::cubes ? PUZZLE_MAX_CELLS : PUZZLE_MAX_POSITIONS);
}

std::string beyond_limit(grid_kind grid, const char* what, const std::array<int64_t, 3>& sides) {
    char text[160];
    // The temporary string behind c_str() lives until the call ends. Even three sizes of 19 digits
    // after "the piece" stay below the 160 bytes.
    std::snprintf(
        text, sizeof text, "%s %lldx%lldx%lld is beyond the limit of %s in its bounding box", what,
        static_cast<long long>(sides[0]), static_cast<long long>(sides[1]), static_cast<long long>(sides[2]),
        grid == grid_kind::cubes ? (std::string(CELL_LIMIT_TEXT) + " cells").c_str() : "262144 positions");
    return text;
}

// A shape string: `#` a cell, `.` a hole, and in a box `+` a cell that may
// stay empty; a line is a row along x, lines go along y, an empty line starts
// the next layer along z. Empty lines at either end are left out.
bool read_shape(std::string_view text, grid_kind grid, const toml::node& node, shape_kind kind,
                int32_t colours_defined, shape_cells& shape, puzzle_file_error& error) {
    const char* what = kind == shape_kind::box ? "the box" : "the piece";
    // The caller must have checked that the node is a string, because as_string() gives null for
    // other types.
    const std::string_view value = node.as_string()->get();
    size_t begin = 0;
    size_t end = value.size();
    // Whole empty lines at the ends only ("\n", or "\r\n" as a Windows editor writes it).
    while (begin < end && (value[begin] == '\n' || value.compare(begin, 2, "\r\n") == 0)) {
        begin += value[begin] == '\n' ? size_t{1} : size_t{2};
    }
    // The carriage return is taken off only together with its newline, so a lone one is left for
    // the character check to report.
    while (end > begin && value[end - 1] == '\n') {
        --end;
        if (end > begin && value[end - 1] == '\r') --end;
    }
    int64_t x = 0;
    int64_t y = 0;
    int64_t z = 0;
    std::array<int64_t, 3> low{PUZZLE_MAX_CELLS, PUZZLE_MAX_CELLS, PUZZLE_MAX_CELLS};
    std::array<int64_t, 3> high{-1, -1, -1};
    shape.cells.clear();
    shape.optional.clear();
    std::vector<uint8_t> colours;
    for (size_t i = begin; i < end; ++i) {
        const char c = value[i];
        if (c == '\r' && i + 1 < end && value[i + 1] == '\n') continue;
        if (c == '\n') {
            // x is 0 when the line held no characters. In "##\n##\n\n##" the empty line sets z to
            // 1 and y back to 0, so the last row lies over the first. A second empty line in a row
            // raises z again and leaves a layer without cells; a line of dots is an ordinary row.
            if (x == 0) {
                ++z;  // an empty line: the next layer
                y = 0;
            } else {
                ++y;
            }
            x = 0;
            continue;
        }
        // In a piece '+' does not count as optional and so falls into the error below.
        const bool optional = c == '+' && kind == shape_kind::box;
        if (c != '#' && c != '.' && !optional) {
            const char* drawn =
                kind == shape_kind::box
                    ? "the box is drawn with # (a cell to fill), + (a cell that may stay empty) "
                      "and . (a hole) only, not "
                    : "a shape is drawn with # (a cell) and . (a hole) only, not ";
            // `i` counts bytes of the value, which differ from the file's where there are escapes
            // or dropped line ends, so the place is worked out from the file's text.
            return fail_at(place_in_string(text, node, value, i), drawn + character_at(value, i), error);
        }
        if (c != '.') {
            const std::array<int64_t, 3> cell{x, y, z};
            for (size_t a = 0; a < 3; ++a) {
                low[a] = std::min(low[a], cell[a]);
                high[a] = std::max(high[a], cell[a]);
            }
            const std::array<int64_t, 3> sides{high[0] - low[0] + 1, high[1] - low[1] + 1,
                                               high[2] - low[2] + 1};
            // Tested as the cuboid grows, so a drawing that spreads too far is refused at the cell
            // that does it, before more cells are stored.
            if (!within_cell_limit(grid, sides)) return fail_at(node, beyond_limit(grid, what, sides), error);
            shape.cells.push_back(
                {static_cast<int32_t>(x), static_cast<int32_t>(y), static_cast<int32_t>(z)});
            // An optional cell stands in both lists. pieces_match_box relies on that when it
            // subtracts the one count from the other.
            if (optional) shape.optional.push_back(shape.cells.back());
            // The cell's colour, if any, follows it.
            int64_t colour = 0;
            // The digits move `i` forward, so the cell's own byte is kept for the error's place.
            const size_t at = i;
            while (i + 1 < end && value[i + 1] >= '0' && value[i + 1] <= '9') {
                // The cap stops a long row of digits from overflowing, and 1000 is still beyond
                // the highest colour, so such a number is refused below. In "#12." the cell gets
                // colour 12.
                colour = std::min<int64_t>(colour * 10 + (value[i + 1] - '0'), 1000);
                ++i;
            }
            // Without `colours` a cell's colour constrains nothing but still
            // tells a shape's turns apart, as in a BurrTools file.
            if (colour > (colours_defined > 0 ? colours_defined : MAX_COLOURS)) {
                return fail_at(
                    place_in_string(text, node, value, at),
                    "a cell of colour " + std::to_string(colour) +
                        (colours_defined == 0 ? std::string(", beyond the limit of 63")
                                              : ", but the file defines " + std::to_string(colours_defined)),
                    error);
            }
            // One entry is pushed for each cell, 0 where no digits follow, which keeps this list
            // in step with shape.cells. The test above makes the narrowing lossless.
            colours.push_back(static_cast<uint8_t>(colour));
        }
        // Counts one step for a cell with its colour digits, so coloured and plain rows line up by
        // cell and not by character.
        ++x;
    }
    if (shape.cells.empty()) {
        return fail_at(node,
                       std::string(what) +
                           (kind == shape_kind::box ? " has no cells (no # or +)" : " has no cells (no #)"),
                       error);
    }
    const cube_pos origin{static_cast<int32_t>(low[0]), static_cast<int32_t>(low[1]),
                          static_cast<int32_t>(low[2])};
    shape.origin = origin;
    // Cells drawn at x 2 to 4 move to 0 to 2, with origin.x 2 and size.x 3. The origin is kept
    // because place_on_grid needs the drawn positions back.
    for (cube_pos& cell : shape.cells) cell = {cell.x - origin.x, cell.y - origin.y, cell.z - origin.z};
    for (cube_pos& cell : shape.optional) cell = {cell.x - origin.x, cell.y - origin.y, cell.z - origin.z};
    shape.size = {static_cast<int32_t>(high[0] - low[0] + 1), static_cast<int32_t>(high[1] - low[1] + 1),
                  static_cast<int32_t>(high[2] - low[2] + 1)};
    // A shape without any colour leaves the list empty, the form that stands for all neutral.
    if (std::any_of(colours.begin(), colours.end(), [](uint8_t c) { return c != 0; }))
        shape.colours = std::move(colours);
    return true;
}

// Three sizes [X, Y, Z]: whole numbers from 1, their product within the limit.
bool read_sizes(grid_kind grid, const toml::node& node, const char* what, const char* expected,
                shape_cells& shape, puzzle_file_error& error) {
    // The caller must have checked that the node is an array. `expected` is the message for a
    // wrong form, which differs between box and piece.
    const toml::array* sizes = node.as_array();
    if (sizes->size() != 3) return fail_at(node, expected, error);
    std::array<int64_t, 3> sides{};
    for (size_t a = 0; a < 3; ++a) {
        const toml::node& side = *sizes->get(a);
        if (!side.is_integer()) return fail_at(side, expected, error);
        sides[a] = side.as_integer()->get();
        if (sides[a] < 1) return fail_at(side, "a size is at least 1", error);
    }
    // Must come before the sizes are narrowed to 32 bits and before the loops, whose work grows
    // with the product.
    if (!within_cell_limit(grid, sides)) return fail_at(node, beyond_limit(grid, what, sides), error);
    shape.origin = {0, 0, 0};
    shape.size = {static_cast<int32_t>(sides[0]), static_cast<int32_t>(sides[1]),
                  static_cast<int32_t>(sides[2])};
    shape.cells.clear();
    shape.optional.clear();
    shape.colours.clear();
    // x runs fastest, then y, then z, the same order in which a drawing is scanned.
    for (int32_t z = 0; z < shape.size.z; ++z) {
        for (int32_t y = 0; y < shape.size.y; ++y) {
            for (int32_t x = 0; x < shape.size.x; ++x) {
                // On a grid where not each position is a cell the list is shorter than the cuboid,
                // and may be empty; place_on_grid refuses an empty one.
                if (grid_has_cell(grid, {x, y, z})) shape.cells.push_back({x, y, z});
            }
        }
    }
    return true;
}

// A shape drawn on a grid other than cubes: its positions are those of the
// drawing (the first character at 0,0,0), each must be a cell of the grid,
// and the shape is moved home by a translation of the grid, which keeps each
// cell's kind. On cubes the shape stays as read.
bool place_on_grid(grid_kind grid, const toml::node& node, const char* what, shape_cells& shape,
                   puzzle_file_error& error) {
    if (grid == grid_kind::cubes) return true;
    // This can happen with sizes alone, since read_shape has already refused a drawing without
    // cells.
    if (shape.cells.empty()) return fail_at(node, std::string(what) + " has no cell of the grid", error);
    // Off the cube grid the earlier limit is on positions, which is far higher, so the cells
    // themselves are counted here.
    if (shape.cells.size() > static_cast<size_t>(PUZZLE_MAX_CELLS)) {
        return fail_at(node, std::string(what) + " has more than the limit of " + CELL_LIMIT_TEXT + " cells",
                       error);
    }
    std::vector<cube_pos> drawn;
    for (const cube_pos& c : shape.cells) {
        // Adds back the corner that read_shape subtracted: whether a position is a cell of the
        // grid depends on where it was drawn, not on its distance from the shape's corner.
        const cube_pos at{c.x + shape.origin.x, c.y + shape.origin.y, c.z + shape.origin.z};
        if (!grid_has_cell(grid, at)) {
            return fail_at(node,
                           std::string(what) + " has a cell at " + std::to_string(at.x) + "," +
                               std::to_string(at.y) + "," + std::to_string(at.z) +
                               ", which is not a cell of the " + std::string(grid_word(grid)) +
                               " grid: " + grid_cell_rule(grid),
                           error);
        }
        drawn.push_back(at);
    }
    // The shift is found from the drawn positions, so each move below adds both the origin and the
    // shift.
    const cube_pos shift = grid_home_shift(grid, drawn);
    const auto move = [&](cube_pos& c) {
        c = {c.x + shape.origin.x + shift.x, c.y + shape.origin.y + shift.y, c.z + shape.origin.z + shift.z};
    };
    for (cube_pos& c : shape.cells) move(c);
    // Optional cells take the same move as the others, or they would no longer match entries of
    // shape.cells.
    for (cube_pos& c : shape.optional) move(c);
    // The size is measured from 0 and not from the least coordinate, so an index made with it
    // covers each cell even if the shift leaves a gap: a greatest x of 5 gives size.x 6.
    shape.size = {0, 0, 0};
    for (const cube_pos& c : shape.cells)
        shape.size = {std::max(shape.size.x, c.x + 1), std::max(shape.size.y, c.y + 1),
                      std::max(shape.size.z, c.z + 1)};
    // The coordinates now include the origin, so it is cleared; adding it again would move the
    // shape twice.
    shape.origin = {0, 0, 0};
    return true;
}

}  // namespace

namespace {

// ---------------------------------------------------------------------------
// The tables

const char* const TOP_KEYS_TEXT =
    "a puzzle file has name, grid, box, mirror, max_holes, colours, allow, comment, box_title and [[piece]]";
const char* const PIECE_KEYS_TEXT = "a piece has name, shape or size, count, group, kind and title";
const char* const BOX_EXPECTED = "box must be three sizes [X, Y, Z] or a shape string";
const char* const SIZE_EXPECTED = "size must be three sizes [X, Y, Z]";

bool check_keys(const toml::table& table, std::initializer_list<std::string_view> known, const char* where,
                const char* known_text, puzzle_file_error& error) {
    // The table's own order is by key; the first unknown key in the file is the one reported.
    const toml::key* first = nullptr;
    for (auto&& [key, value] : table) {
        if (std::find(known.begin(), known.end(), key.str()) != known.end()) continue;
        const toml::source_position at = key.source().begin;
        // Compares line first and column second, which also orders several unknown keys written on
        // one line.
        if (first == nullptr || at.line < first->source().begin.line ||
            (at.line == first->source().begin.line && at.column < first->source().begin.column)) {
            first = &key;
        }
    }
    if (first == nullptr) return true;
    return fail_at(first->source().begin,
                   "unknown key " + quoted_always(first->str()) + where + " (" + known_text + ")", error);
}

// What the readers of box and pieces need from the file as a whole. `text` is the complete source,
// used to place faults inside strings, and both it and `error` belong to the caller and must
// outlive this. It can be built only once grid and colours are known; `colours` is 0 when the file
// defines none.
struct read_context {
    std::string_view text;
    puzzle_file_error& error;
    grid_kind grid;
    int32_t colours;  // the colours the file defines
};

std::string count_beyond_limit(int64_t copies) {
    return "count " + std::to_string(copies) + " is beyond the limit of " + CELL_LIMIT_TEXT + " cells";
}

// `count = N`, at least 1, or `count = [MIN, MAX]` with 0 <= MIN <= MAX and MAX >= 1.
bool read_count(const toml::node& count, puzzle_piece& piece, puzzle_file_error& error) {
    const char* const EXPECTED = "count must be a whole number or a range [MIN, MAX]";
    // A range is stored as its lower end and the number of copies beyond it: [2, 5] gives count 2
    // and optional_copies 3.
    if (const toml::array* range = count.as_array()) {
        if (range->size() != 2) return fail_at(count, EXPECTED, error);
        std::array<int64_t, 2> bounds{};
        for (size_t i = 0; i < 2; ++i) {
            const toml::node& bound = *range->get(i);
            if (!bound.is_integer()) return fail_at(bound, EXPECTED, error);
            bounds[i] = bound.as_integer()->get();
            if (bounds[i] < 0) {
                return fail_at(bound, "a count's range starts at 0 or more, not " + std::to_string(bounds[i]),
                               error);
            }
            // Both bounds are limited here, before the narrowing below. A copy takes at least one
            // cell, so more copies than a box may have cells could not be placed.
            if (bounds[i] > PUZZLE_MAX_CELLS) return fail_at(bound, count_beyond_limit(bounds[i]), error);
        }
        // The second test refuses [0, 0], a piece that could not be used at all.
        if (bounds[0] > bounds[1] || bounds[1] < 1) {
            return fail_at(count,
                           "a count's range [MIN, MAX] has MIN <= MAX and MAX >= 1, not [" +
                               std::to_string(bounds[0]) + ", " + std::to_string(bounds[1]) + "]",
                           error);
        }
        piece.count = static_cast<int32_t>(bounds[0]);
        piece.optional_copies = static_cast<int32_t>(bounds[1] - bounds[0]);
        return true;
    }
    if (!count.is_integer()) return fail_at(count, EXPECTED, error);
    const int64_t copies = count.as_integer()->get();
    if (copies < 1) return fail_at(count, "count must be at least 1, not " + std::to_string(copies), error);
    if (copies > PUZZLE_MAX_CELLS) return fail_at(count, count_beyond_limit(copies), error);
    // optional_copies is left as it was in the fresh piece that read_pieces passes in.
    piece.count = static_cast<int32_t>(copies);
    return true;
}

// A shape's own name: one line of printable characters, up to the limit of a
// puzzle's name.
bool read_title(const toml::node& node, std::string& title, puzzle_file_error& error) {
    if (!node.is_string()) return fail_at(node, "a title must be a string", error);
    title = node.as_string()->get();
    // printable_line also refuses an empty string, so a title that is given must have some text.
    if (!printable_line(title))
        return fail_at(node, "a title must be one line of printable characters", error);
    if (title.size() > static_cast<size_t>(PUZZLE_MAX_NAME_BYTES)) {
        return fail_at(node,
                       "the title has " + std::to_string(title.size()) + " bytes, beyond the limit of " +
                           NAME_LIMIT_TEXT,
                       error);
    }
    return true;
}

// Checks the keys first, then reads name, shape and the optional values in a fixed order. Values
// are stored as they are read, so after false `piece` and `shape` may be half filled and must be
// dropped, as read_pieces does.
bool read_piece(const read_context& context, const toml::table& table, puzzle_piece& piece,
                shape_cells& shape) {
    puzzle_file_error& error = context.error;
    if (!check_keys(table, {"name", "shape", "size", "count", "group", "kind", "title"}, " in a piece",
                    PIECE_KEYS_TEXT, error))
        return false;
    const toml::node* name = table.get("name");
    if (name == nullptr) return fail_at(table, "a piece needs a name", error);
    if (!name->is_string()) return fail_at(*name, "a piece's name must be a string", error);
    const std::string_view name_text = name->as_string()->get();
    // The length is in bytes, so a single letter outside ASCII is refused by the first test, and
    // '0' by the second.
    if (name_text.size() != 1 || !piece_name_character(name_text[0])) {
        return fail_at(*name,
                       "a piece's name is one character, 1-9, A-Z or a-z, not " + quoted_always(name_text),
                       error);
    }
    piece.name = name_text[0];

    const toml::node* drawn = table.get("shape");
    const toml::node* sized = table.get("size");
    if (drawn != nullptr && sized != nullptr) {
        // The fault is put at the key that came second. When both are on one line, as in an inline
        // table, `size` is named.
        const toml::node& later = drawn->source().begin.line > sized->source().begin.line ? *drawn : *sized;
        return fail_at(later, "a piece has a shape or a size, not both", error);
    }
    if (drawn == nullptr && sized == nullptr) return fail_at(table, "a piece needs a shape or a size", error);
    if (drawn != nullptr) {
        if (!drawn->is_string()) return fail_at(*drawn, "shape must be a string", error);
        if (!read_shape(context.text, context.grid, *drawn, shape_kind::piece, context.colours, shape, error))
            return false;
        if (!place_on_grid(context.grid, *drawn, "the piece", shape, error)) return false;
        // Must follow place_on_grid, which may change both the cells and the size.
        // connected_face_to_face needs at least one cell, and read_shape has made sure of that.
        const bool connected = context.grid == grid_kind::cubes
                                   ? connected_face_to_face(shape.cells, shape.size)
                                   : grid_connected(context.grid, shape.cells);
        if (!connected) return fail_at(*drawn, "the piece is not connected face to face", error);
    } else {
        if (!sized->is_array()) return fail_at(*sized, SIZE_EXPECTED, error);
        if (!read_sizes(context.grid, *sized, "the piece", SIZE_EXPECTED, shape, error)) return false;
        if (!place_on_grid(context.grid, *sized, "the piece", shape, error)) return false;
        // A filled cuboid of cubes is connected, but on the other grids the positions left after
        // the choice of cells need not be, so sizes are tested too.
        if (!grid_connected(context.grid, shape.cells)) {
            return fail_at(*sized, "the piece is not connected face to face", error);
        }
    }
    piece.cells = shape.cells;
    piece.colours = shape.colours;

    // A piece without a count is a single copy.
    piece.count = 1;
    if (const toml::node* count = table.get("count")) {
        if (!read_count(*count, piece, error)) return false;
    }

    piece.group = 0;
    if (const toml::node* group = table.get("group")) {
        // A value that is no integer becomes 0, which lies outside the range, so one test and one
        // message serve for both faults.
        const int64_t number = group->is_integer() ? group->as_integer()->get() : 0;
        if (number < 1 || number > PUZZLE_MAX_GROUP) {
            return fail_at(*group, std::string("group must be a whole number from 1 to ") + GROUP_LIMIT_TEXT,
                           error);
        }
        piece.group = static_cast<int32_t>(number);
    }

    // 0 stands for no kind given, which is why a file may not write it.
    piece.kind = 0;
    if (const toml::node* kind = table.get("kind")) {
        const int64_t number = kind->is_integer() ? kind->as_integer()->get() : 0;
        if (number < 1 || number > PUZZLE_MAX_ENTRIES) {
            return fail_at(*kind, std::string("kind must be a whole number from 1 to ") + ENTRY_LIMIT_TEXT,
                           error);
        }
        piece.kind = static_cast<int32_t>(number);
    }
    if (const toml::node* title = table.get("title")) {
        if (!read_title(*title, piece.title, error)) return false;
    }
    return true;
}

bool read_box(const read_context& context, const toml::node& box, puzzle_definition& puzzle) {
    shape_cells shape;
    if (box.is_string()) {
        if (!read_shape(context.text, context.grid, box, shape_kind::box, context.colours, shape,
                        context.error))
            return false;
        // Set for a drawing even when it fills its whole cuboid.
        puzzle.box_is_shape = true;
    } else if (box.is_array()) {
        if (!read_sizes(context.grid, box, "the box", BOX_EXPECTED, shape, context.error)) return false;
        // Sizes count as a shape when the grid has no cell at some positions. On cubes 3x3x3 gives
        // 27 cells for 27 positions, so false. The product is taken in 64 bits.
        puzzle.box_is_shape =
            static_cast<int64_t>(shape.cells.size()) != int64_t{shape.size.x} * shape.size.y * shape.size.z;
    } else {
        return fail_at(box, BOX_EXPECTED, context.error);
    }
    if (!place_on_grid(context.grid, box, "the box", shape, context.error)) return false;
    // Read after place_on_grid, because that may change the size. The lists are moved out, so
    // `shape` is of no use afterwards.
    puzzle.size = shape.size;
    puzzle.box_cells = std::move(shape.cells);
    puzzle.optional_cells = std::move(shape.optional);
    puzzle.box_colours = std::move(shape.colours);
    return true;
}

bool read_pieces(const read_context& context, const toml::node& pieces, puzzle_definition& puzzle) {
    puzzle_file_error& error = context.error;
    const toml::array* entries = pieces.as_array();
    // An empty array gets its own message here, since is_array_of_tables() is false for it and the
    // next test would call it the wrong type.
    if (entries != nullptr && entries->empty())
        return fail_at(pieces, "a puzzle needs at least one piece", error);
    if (entries == nullptr || !entries->is_array_of_tables()) {
        return fail_at(pieces, "piece must be tables, each begun with [[piece]]", error);
    }
    // Before the pieces themselves: the names alone would run out first.
    if (entries->size() > static_cast<size_t>(PUZZLE_MAX_ENTRIES)) {
        // Index 61 is the 62nd entry, the first one beyond the limit.
        return fail_at(*entries->get(static_cast<size_t>(PUZZLE_MAX_ENTRIES)),
                       std::string("more than ") + ENTRY_LIMIT_TEXT + " pieces ([[piece]] entries)", error);
    }
    // 128 places are enough because read_piece accepts ASCII names alone, and it has to succeed
    // before the name is used as an index.
    std::array<int32_t, 128> line_of_name{};  // where each name was first given, 0 when not yet
    for (size_t e = 0; e < entries->size(); ++e) {
        const toml::table& table = *entries->get(e)->as_table();
        puzzle_piece piece{};
        shape_cells shape;
        if (!read_piece(context, table, piece, shape)) return false;
        int32_t& seen = line_of_name[static_cast<unsigned char>(piece.name)];
        if (seen != 0) {
            return fail_at(*table.get("name"),
                           std::string("the name ") + piece.name + " is taken by the piece at line " +
                               std::to_string(seen),
                           error);
        }
        // Lines count from 1, so a stored line cannot be mistaken for the 0 that marks a free
        // name.
        seen = clamp_position(table.get("name")->source().begin.line);
        // Pieces keep the order of the file.
        puzzle.pieces.push_back(std::move(piece));
    }
    return true;
}

// The colours the file defines (`colours = N`, 1 to 63) and the pairs that
// let a piece's colour lie on a box colour (`allow = [[P, Q], ...]`).
bool read_colour_keys(const toml::table& top, puzzle_definition& puzzle, puzzle_file_error& error) {
    if (const toml::node* colours = top.get("colours")) {
        const int64_t number = colours->is_integer() ? colours->as_integer()->get() : 0;
        if (number < 1 || number > MAX_COLOURS)
            return fail_at(*colours, "colours must be a whole number from 1 to 63", error);
        // Set before the box and the pieces are read, as read_shape checks each cell's colour
        // against it.
        puzzle.colours = static_cast<int32_t>(number);
    }
    const toml::node* allow = top.get("allow");
    if (allow == nullptr) return true;
    // Without this test each pair would be refused with a range from 1 to 0, which says nothing
    // about the missing key.
    if (puzzle.colours == 0)
        return fail_at(*allow, "allow needs colours = N: the file defines no colours", error);
    constexpr const char* EXPECTED = "allow must be pairs of colours [[PIECE, BOX], ...]";
    const toml::array* pairs = allow->as_array();
    if (pairs == nullptr) return fail_at(*allow, EXPECTED, error);
    for (const toml::node& pair : *pairs) {
        const toml::array* two = pair.as_array();
        if (two == nullptr || two->size() != 2) return fail_at(pair, EXPECTED, error);
        std::array<int32_t, 2> colour{};
        for (size_t i = 0; i < 2; ++i) {
            const toml::node& value = *two->get(i);
            // As for the other numbers, a wrong type becomes 0 and fails the range test with the
            // same message.
            const int64_t number = value.is_integer() ? value.as_integer()->get() : 0;
            if (number < 1 || number > puzzle.colours) {
                return fail_at(
                    value, "a colour of allow is a whole number from 1 to " + std::to_string(puzzle.colours),
                    error);
            }
            colour[i] = static_cast<int32_t>(number);
        }
        const std::pair<int32_t, int32_t> allowed{colour[0], colour[1]};
        // A repeated pair is dropped silently. The order inside a pair matters: [1, 2] lets piece
        // colour 1 lie on box colour 2, and [2, 1] is a different pair.
        if (std::find(puzzle.colour_pairs.begin(), puzzle.colour_pairs.end(), allowed) ==
            puzzle.colour_pairs.end())
            puzzle.colour_pairs.push_back(allowed);
    }
    return true;
}

// The designer's comment and the box's own name, which nothing counts but a
// conversion keeps.
bool read_words(const toml::table& top, puzzle_definition& puzzle, puzzle_file_error& error) {
    if (const toml::node* comment = top.get("comment")) {
        if (!comment->is_string()) return fail_at(*comment, "comment must be a string", error);
        // Unlike a name or a title, a comment may have several lines and control characters, so
        // its size is the sole thing checked.
        puzzle.comment = comment->as_string()->get();
        if (puzzle.comment.size() > PUZZLE_MAX_COMMENT_BYTES) {
            return fail_at(*comment,
                           "the comment has " + std::to_string(puzzle.comment.size()) +
                               " bytes, beyond the limit of 65536",
                           error);
        }
    }
    if (const toml::node* title = top.get("box_title")) return read_title(*title, puzzle.box_title, error);
    return true;
}

}  // namespace

// Takes the last part of the path without ".toml": "puzzles/cube.toml" gives "cube". A file called
// just ".toml" keeps that name, as the length test is strict, since cutting it would leave
// nothing.
std::string default_puzzle_name(std::string_view path) {
    const size_t slash = path.rfind('/');
    std::string_view base = slash == std::string_view::npos ? path : path.substr(slash + 1);
    constexpr std::string_view EXTENSION = ".toml";
    if (base.size() > EXTENSION.size() && base.substr(base.size() - EXTENSION.size()) == EXTENSION) {
        base.remove_suffix(EXTENSION.size());
    }
    return std::string(base);
}

// `text` must stay alive during the call, because faults are placed by reading it again.
// `default_name` is used only when the file has no name key. On nullopt `error` is filled; on
// success it is left untouched.
std::optional<puzzle_definition> parse_puzzle_text(std::string_view text, std::string_view default_name,
                                                   puzzle_file_error& error) {
    // The result owns the tree that the node pointers below point into, so it has to live to the
    // end of the function.
    toml::parse_result parsed = toml::parse(text);
    if (!parsed) {
        const toml::parse_error& fault = parsed.error();
        // The parser's own words and place are passed through explain_toml_syntax_fault, and what
        // that returns is reported.
        const toml_syntax_fault said =
            explain_toml_syntax_fault(text, clamp_position(fault.source().begin.line),
                                      clamp_position(fault.source().begin.column), fault.description());
        error.line = said.line;
        error.column = said.column;
        error.what = said.what;
        return std::nullopt;
    }
    const toml::table& top = parsed.table();
    if (!check_keys(top,
                    {"name", "grid", "box", "mirror", "max_holes", "colours", "allow", "comment", "box_title",
                     "piece"},
                    "", TOP_KEYS_TEXT, error))
        return std::nullopt;

    puzzle_definition puzzle{};
    // Without a grid key the puzzle keeps the default of puzzle_definition.
    if (const toml::node* grid = top.get("grid")) {
        if (!grid->is_string() || !grid_of_word(grid->as_string()->get(), puzzle.grid)) {
            fail_at(*grid, "grid must be \"cubes\", \"prisms\", \"spheres\", \"rhombic\" or \"tetra-octa\"",
                    error);
            return std::nullopt;
        }
    }
    if (!read_colour_keys(top, puzzle, error)) return std::nullopt;
    // Copies the grid and the number of colours, so both have to be final by now; a later change
    // would not reach the readers.
    const read_context context{text, error, puzzle.grid, puzzle.colours};
    if (const toml::node* name = top.get("name")) {
        if (!name->is_string()) {
            fail_at(*name, "name must be a string", error);
            return std::nullopt;
        }
        puzzle.name = name->as_string()->get();
        if (!printable_line(puzzle.name)) {
            fail_at(*name, "the name must be one line of printable characters", error);
            return std::nullopt;
        }
        if (puzzle.name.size() > static_cast<size_t>(PUZZLE_MAX_NAME_BYTES)) {
            fail_at(*name,
                    "the name has " + std::to_string(puzzle.name.size()) + " bytes, beyond the limit of " +
                        NAME_LIMIT_TEXT,
                    error);
            return std::nullopt;
        }
    } else {
        puzzle.name = default_name;
        // A file name can hold characters that a puzzle name may not, so the default gets the same
        // test. There is no node to blame, hence the start of the top table.
        if (!printable_line(puzzle.name)) {
            fail_at(top.source().begin, "the file's name is no puzzle name: give one with name = \"...\"",
                    error);
            return std::nullopt;
        }
    }

    const toml::node* box = top.get("box");
    if (box == nullptr) {
        fail_at(top.source().begin, "no box: give box = [X, Y, Z] or a shape string", error);
        return std::nullopt;
    }
    if (!read_box(context, *box, puzzle)) return std::nullopt;

    puzzle.mirror = false;
    if (const toml::node* mirror = top.get("mirror")) {
        if (!mirror->is_boolean()) {
            fail_at(*mirror, "mirror must be true or false", error);
            return std::nullopt;
        }
        puzzle.mirror = mirror->as_boolean()->get();
    }

    // At most so many of the cells that may stay empty do.
    if (const toml::node* holes = top.get("max_holes")) {
        // The upper bound of 2^30 keeps the value within an int32_t when it is stored.
        if (!holes->is_integer() || holes->as_integer()->get() < 0 ||
            holes->as_integer()->get() > (int64_t{1} << 30)) {
            fail_at(*holes, "max_holes must be a whole number of cells from 0", error);
            return std::nullopt;
        }
        const int64_t limit = holes->as_integer()->get();
        // A limit that the optional cells cannot exceed rules nothing out and is not stored. With
        // 3 optional cells, 2 is kept while 3 and 5 are ignored. The box must have been read
        // before this for the count to be right.
        if (limit < static_cast<int64_t>(puzzle.optional_cells.size()))
            puzzle.max_holes = static_cast<int32_t>(limit);
    }

    if (!read_words(top, puzzle, error)) return std::nullopt;

    const toml::node* pieces = top.get("piece");
    if (pieces == nullptr) {
        fail_at(top.source().begin, "no pieces: give each one in a [[piece]] table", error);
        return std::nullopt;
    }
    if (!read_pieces(context, *pieces, puzzle)) return std::nullopt;

    std::string mismatch;
    // Needs the box, the pieces and max_holes, so it comes last. No single piece is at fault when
    // the totals disagree, so the error points at the box.
    if (!pieces_match_box(puzzle, mismatch)) {
        fail_at(*box, mismatch, error);
        return std::nullopt;
    }
    return puzzle;
}

bool read_file_bytes(const char* path, std::string& text, puzzle_file_error& error) {
    std::FILE* in = std::fopen(path, "rb");
    if (in == nullptr) {
        error = {0, 0, std::string("cannot read it: ") + std::strerror(errno)};
        return false;
    }
    text.clear();
    std::array<char, 65536> chunk{};
    size_t got = 0;
    while ((got = std::fread(chunk.data(), 1, chunk.size(), in)) > 0) {
        text.append(chunk.data(), got);
        // Stops one chunk past the limit at most, so an endless input ends here; the size is
        // tested again after the loop to make the error.
        if (text.size() > MAX_FILE_BYTES) break;
    }
    // errno is saved before fclose, which may overwrite it.
    const int read_error = std::ferror(in) != 0 ? errno : 0;
    std::fclose(in);
    if (read_error != 0) {
        error = {0, 0, std::string("cannot read it: ") + std::strerror(read_error)};
        return false;
    }
    if (text.size() > MAX_FILE_BYTES) {
        error = {0, 0, "more than 16 MiB: not a puzzle file"};
        return false;
    }
    return true;
}

std::optional<puzzle_definition> read_puzzle_file(const char* path, puzzle_file_error& error) {
    std::string text;
    if (!read_file_bytes(path, text, error)) return std::nullopt;
    return parse_puzzle_text(text, default_puzzle_name(path), error);
}

// Writes one line to standard error, with the file's name quoted by quoted_name. Places come out
// as name:line:column.
void report_puzzle_file_error(const char* path, const puzzle_file_error& error) {
    if (error.line == 0) {
        std::fprintf(stderr, "pellatro: %s: %s\n", quoted_name(path).c_str(), error.what.c_str());
    } else {
        std::fprintf(stderr, "pellatro: %s:%d:%d: %s\n", quoted_name(path).c_str(), error.line, error.column,
                     error.what.c_str());
    }
}
