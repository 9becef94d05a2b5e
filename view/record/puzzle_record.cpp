/*
 * Turns the text of a puzzle run's record into a header and solutions, and refuses text that
 * contradicts itself. read_puzzle_header comes first: its box, grid and pieces are what
 * read_puzzle_filling checks each solution against. A solution is read in the order of its lines:
 * the picture gives the piece at each cell, the placements split those cells into copies, and the
 * disassembly then refers to the copies. Cells are numbered x + size.x * (y + size.y * z)
 * throughout. touching_copies and steps_beyond answer questions about copies and cells once they
 * are read.
 */
#include "view/record/puzzle_record.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "geometry/index.h"
#include "geometry/puzzle.h"
#include "view/record/puzzle_moves.h"
#include "view/record/vector_at.h"

namespace {

// Reads a line left to right, one expected part at a time.
struct cursor {
    // What is still unread. A part that does not match leaves it as it was, but a chain of parts
    // that fails midway has already consumed the earlier ones, so optional clauses are tried on a
    // copy of the cursor.
    std::string_view rest;

    bool literal(std::string_view word) {
        if (rest.substr(0, word.size()) != word) return false;
        rest.remove_prefix(word.size());
        return true;
    }

    // Plain decimal digits, no leading zero, at most 9 of them.
    bool number(int32_t& value) {
        size_t n = 0;
        value = 0;
        while (n < rest.size() && rest[n] >= '0' && rest[n] <= '9') {
            // Nine digits reach 999999999 at most, which fits in 32 bits, so the sum cannot
            // overflow. A tenth digit refuses the number.
            if (n == 9) return false;
            value = value * 10 + (rest[n] - '0');
            ++n;
        }
        // "0" is a number, while "07" and an empty text are not. `value` may have been changed
        // even when the result is false.
        if (n == 0 || (n > 1 && rest[0] == '0')) return false;
        rest.remove_prefix(n);
        return true;
    }

    bool take(char& c) {
        if (rest.empty()) return false;
        c = rest[0];
        rest.remove_prefix(1);
        return true;
    }
};

bool is_piece_name(char c) {
    return (c >= '1' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The 24 rotations of space, as a permutation of the axes and their signs.
struct rotation {
    std::array<int32_t, 3> axis;
    std::array<int32_t, 3> sign;
};

// Goes through the 6 orders of the axes with 8 choices of signs each, 48 in all, and keeps the
// half with determinant 1. The other half are mirror images, which no turn of a solid piece can
// reach.
std::array<rotation, 24> make_rotations() {
    std::array<rotation, 24> out{};
    size_t n = 0;
    // next_permutation visits all 6 orders only when it starts from the sorted one.
    std::array<int32_t, 3> perm = {0, 1, 2};
    do {
        // The sign of the permutation, by counting inversions.
        int32_t parity = 1;
        for (size_t i = 0; i < 3; ++i) {
            for (size_t j = i + 1; j < 3; ++j) {
                if (perm[i] > perm[j]) parity = -parity;
            }
        }
        for (int32_t s = 0; s < 8; ++s) {
            const std::array<int32_t, 3> sign = {(s & 1) != 0 ? -1 : 1, (s & 2) != 0 ? -1 : 1,
                                                 (s & 4) != 0 ? -1 : 1};
            // The determinant is the parity times the three signs. Swapping x and y has parity -1,
            // so it needs an odd number of minus signs to be a rotation.
            if (parity * sign[0] * sign[1] * sign[2] == 1) out.at(n++) = {perm, sign};
        }
    } while (std::next_permutation(perm.begin(), perm.end()));
    return out;
}

const std::array<rotation, 24>& rotations() {
    static const std::array<rotation, 24> all = make_rotations();
    return all;
}

// Each coordinate is below this base once the shape is moved to 0, so different cells cannot share
// a key.
constexpr int64_t KEY_BASE = BOX_MAX_CELLS;

// Cells moved so that their smallest x, y and z are 0, as sorted keys.
std::vector<int64_t> shape_keys(const std::vector<cube_pos>& cells) {
    cube_pos low = cells.empty() ? cube_pos{0, 0, 0} : cells[0];
    for (const cube_pos& c : cells) low = {std::min(low.x, c.x), std::min(low.y, c.y), std::min(low.z, c.z)};
    std::vector<int64_t> keys;
    keys.reserve(cells.size());
    for (const cube_pos& c : cells) {
        keys.push_back((c.x - low.x) + KEY_BASE * ((c.y - low.y) + KEY_BASE * int64_t{c.z - low.z}));
    }
    std::sort(keys.begin(), keys.end());
    return keys;
}

// The distinct shapes a cube piece takes under the 24 rotations, as sorted keys. A symmetric piece
// has fewer than 24: a bar of two cubes gives three, one along each axis.
std::vector<std::vector<int64_t>> rotated_shapes(const std::vector<cube_pos>& cells) {
    std::vector<std::vector<int64_t>> out;
    for (const rotation& r : rotations()) {
        std::vector<cube_pos> turned;
        turned.reserve(cells.size());
        for (const cube_pos& c : cells) {
            const std::array<int32_t, 3> v = {c.x, c.y, c.z};
            // Negative signs give negative coordinates here, which is why the keys are taken only
            // after shape_keys has moved the cells back to 0.
            turned.push_back({r.sign[0] * v.at(static_cast<size_t>(r.axis[0])),
                              r.sign[1] * v.at(static_cast<size_t>(r.axis[1])),
                              r.sign[2] * v.at(static_cast<size_t>(r.axis[2]))});
        }
        std::vector<int64_t> keys = shape_keys(turned);
        if (std::find(out.begin(), out.end(), keys) == out.end()) out.push_back(std::move(keys));
    }
    return out;
}

// The attribute lets the compiler check the arguments against the format, which a variadic
// function otherwise takes unchecked.
read_error fault_at(int64_t line, const char* format, ...) __attribute__((format(printf, 2, 3)));

read_error fault_at(int64_t line, const char* format, ...) {
    // Longer messages are cut at 199 characters, not overrun.
    char what[200];
    va_list args;
    va_start(args, format);
    std::vsnprintf(what, sizeof what, format, args);
    va_end(args);
    return {line, what};
}

// Reads the box line part by part. The grid must be known before this, as it decides which limits
// apply to the size.
bool parse_box_line(std::string_view line, puzzle_header& h) {
    cursor c{line};
    int32_t x = 0;
    int32_t y = 0;
    int32_t z = 0;
    if (!c.literal("Box ") || !c.number(x) || !c.literal("x") || !c.number(y) || !c.literal("x") ||
        !c.number(z) || !c.literal(", ") || !c.number(h.box_cells) || !c.literal(" cells, ")) {
        return false;
    }
    // Cells that may stay empty: ", M to fill and K that may stay empty".
    int32_t to_fill = 0;
    // Tried on a copy, since the same number may belong to the next part: in "27 cells, 24
    // rotations" the 24 is first taken for `to_fill`, no " to fill and " follows, and `c` reads it
    // again as the rotations.
    if (cursor more = c; more.number(to_fill) && more.literal(" to fill and ") &&
                         more.number(h.optional_cells) && more.literal(" that may stay empty, ")) {
        // The two counts must add up to the box: 25 to fill and 2 that may stay empty make 27
        // cells.
        if (h.optional_cells < 1 || int64_t{to_fill} + h.optional_cells != h.box_cells) return false;
        c = more;
        // A limit on them: "at most H left empty, ", H below K.
        int32_t holes = 0;
        if (cursor limit = c; limit.literal("at most ") && limit.number(holes)) {
            // Once "at most H" is there the clause has to be complete. With 2 cells that may stay
            // empty, H can be 0 or 1, since a limit of 2 would limit nothing.
            if (!limit.literal(" left empty, ") || holes >= h.optional_cells) return false;
            h.max_holes = holes;
            c = limit;
        }
    }
    if (!c.number(h.rotations) || !c.literal(" rotations, mirror images counted ")) return false;
    if (c.literal("as one")) {
        h.mirror_as_one = true;
    } else if (!c.literal("apart")) {
        return false;
    }
    if (!c.rest.empty()) return false;
    if (h.grid != grid_kind::cubes) {
        if (x > GRID_BOX_MAX_SIDE || y > GRID_BOX_MAX_SIDE || z > GRID_BOX_MAX_SIDE) return false;
        h.size = {x, y, z};
        // The product is compared in 64 bits first. Only when it is within the limit does the
        // 32-bit product on the next line get evaluated. A box may have fewer cells than
        // positions, the rest being holes or positions that are no cell of the grid.
        return int64_t{x} * y * z <= GRID_BOX_MAX_POSITIONS && h.box_cells <= BOX_MAX_CELLS &&
               h.box_cells <= x * y * z;
    }
    // The sides are bounded one by one before they are multiplied, so that three numbers of nine
    // digits cannot overflow even the 64-bit product.
    if (x > BOX_MAX_CELLS || y > BOX_MAX_CELLS || z > BOX_MAX_CELLS) return false;
    h.size = {x, y, z};
    return int64_t{x} * y * z <= BOX_MAX_CELLS && h.box_cells <= x * y * z;
}

// The "Grid" line of a record on a grid other than cubes, which are never named.
bool parse_grid_line(std::string_view line, puzzle_header& h) {
    cursor c{line};
    return c.literal("Grid ") && grid_of_word(c.rest, h.grid) && h.grid != grid_kind::cubes;
}

// The most a piece's listed cells may start from 0,0,0 along each axis: the
// grids other than cubes move shapes by whole periods of their lattice only.
constexpr int32_t GRID_MAX_LOW = 5;

// A piece line: its entry, or an empty text with `error` set.
bool parse_piece_line(std::string_view line, int64_t line_number, puzzle_header& h, read_error& error) {
    cursor c{line};
    puzzle_entry e;
    int32_t count = 0;
    int32_t orientations = 0;
    int32_t placements = 0;
    bool head = c.literal("Piece ") && c.take(e.name) && c.literal(" has ") && c.number(count) &&
                c.literal(" cells, ") && c.number(e.fewest_copies);
    // "K copy" or "K copies", or a range "A to B copies".
    if (head && c.literal(" to ")) {
        head = c.number(e.copies) && e.copies > e.fewest_copies && c.literal(" copies, ");
    } else if (head) {
        e.copies = e.fewest_copies;
        head = e.copies >= 1 && c.literal(e.copies == 1 ? " copy, " : " copies, ");
    }
    head = head && c.number(orientations) && c.literal(" orientations, ") && c.number(placements) &&
           c.literal(" placements");
    if (!head) {
        error =
            fault_at(line_number, "malformed piece line: expected \"Piece C has N cells, K copies, ...\"");
        return false;
    }
    if (!is_piece_name(e.name) || entry_named(h, e.name) >= 0) {
        error = fault_at(line_number, "piece name %s is not a new name of 1-9, A-Z or a-z",
                         shown_char(e.name).c_str());
        return false;
    }
    char same = 0;
    // The named piece is only checked to be on the list; its shape is not compared, and this
    // piece's own cells are what counts later.
    if (c.literal(", same shape as ") && (!c.take(same) || entry_named(h, same) < 0)) {
        error = fault_at(line_number, "piece %c is said to have the shape of a piece not listed before it",
                         e.name);
        return false;
    }
    if (!c.literal(", cells")) {
        error = fault_at(line_number, "piece %c: expected its cells after \", cells\"", e.name);
        return false;
    }
    // Starts above every coordinate the loop accepts, so the first cell replaces it in all three
    // axes.
    cube_pos low = {BOX_MAX_CELLS, BOX_MAX_CELLS, BOX_MAX_CELLS};
    while (!c.rest.empty()) {
        cube_pos p{};
        if (!c.literal(" ") || !c.number(p.x) || !c.literal(",") || !c.number(p.y) || !c.literal(",") ||
            !c.number(p.z) || p.x >= BOX_MAX_CELLS || p.y >= BOX_MAX_CELLS || p.z >= BOX_MAX_CELLS ||
            static_cast<int32_t>(e.cells.size()) >= count) {
            error = fault_at(line_number, "piece %c: its cells must be %d of \"x,y,z\", one blank apart",
                             e.name, count);
            return false;
        }
        if (!is_grid_cell(h.grid, p)) {
            error = fault_at(line_number, "piece %c: %d,%d,%d is no cell of the %s grid", e.name, p.x, p.y,
                             p.z, std::string(grid_word(h.grid)).c_str());
            return false;
        }
        if (std::find(e.cells.begin(), e.cells.end(), p) != e.cells.end()) {
            error = fault_at(line_number, "piece %c lists cell %d,%d,%d twice", e.name, p.x, p.y, p.z);
            return false;
        }
        low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
        e.cells.push_back(p);
    }
    // Cubes can be moved by single steps, so their cells must start at 0 along each axis. On the
    // other grids such a move could turn a cell into one of another kind, hence the slack.
    const int32_t most_low = h.grid == grid_kind::cubes ? 0 : GRID_MAX_LOW;
    if (static_cast<int32_t>(e.cells.size()) != count || low.x > most_low || low.y > most_low ||
        low.z > most_low) {
        error = fault_at(line_number, "piece %c: %d cells listed, from %d,%d,%d; expected %d from 0,0,0",
                         e.name, static_cast<int32_t>(e.cells.size()), low.x, low.y, low.z, count);
        return false;
    }
    // Worked out once here because each copy in each solution is looked up in it. The other grids
    // have no such table and go through congruent_cells instead.
    if (h.grid == grid_kind::cubes) e.rotations = rotated_shapes(e.cells);
    // The table holds the entry's index plus 1, so that 0 can stand for a character that names no
    // piece. It is set before the entry is appended, while size() is still the new entry's index.
    at(h.entry_of_char, static_cast<unsigned char>(e.name)) = static_cast<int8_t>(h.entries.size() + 1);
    h.entries.push_back(std::move(e));
    return true;
}

}  // namespace

// The index of the piece with this name, or -1. Going through unsigned char keeps characters above
// 127 from becoming negative indexes, and one past the table's end is simply not a name.
int32_t entry_named(const puzzle_header& h, char c) {
    const auto u = static_cast<unsigned char>(c);
    return u < h.entry_of_char.size() ? at(h.entry_of_char, u) - 1 : -1;
}

// Looks at the neighbours of each cell of the copy and collects the copies found there, each once
// and in rising order. The solution's copy_at must be filled, which read_placements does.
std::vector<int32_t> touching_copies(const puzzle_header& header, const puzzle_solution& solution,
                                     int32_t copy) {
    const cube_pos size = header.size;
    std::vector<int32_t> out;
    for (const int32_t index : at(solution.copies, copy).cells) {
        // Undoes the cell numbering: in a 3x3x3 box, cell 14 has x = 14 % 3 = 2, y = 4 % 3 = 1 and
        // z = 14 / 9 = 1.
        const cube_pos c = {index % size.x, (index / size.x) % size.y, index / (size.x * size.y)};
        for (const cube_pos& n : face_neighbours(header.grid, c)) {
            if (n.x < 0 || n.y < 0 || n.z < 0 || n.x >= size.x || n.y >= size.y || n.z >= size.z) continue;
            const int32_t other = at(solution.copy_at, n.x + size.x * (n.y + size.y * n.z));
            // Below 0 is a position no copy fills. The copy's own cells are neighbours of each
            // other and are skipped.
            if (other >= 0 && other != copy) out.push_back(other);
        }
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

// How many steps carry the moving cells past the still ones, measured along the direction of the
// step. `step` must not be zero, since its squared length is the divisor.
int32_t steps_beyond(const std::vector<cube_pos>& moving, const std::vector<cube_pos>& still,
                     const cube_pos& step, int32_t sign) {
    const auto reach = [&](const cube_pos& c) { return sign * (c.x * step.x + c.y * step.y + c.z * step.z); };
    int64_t nearest = INT64_MAX;
    int64_t farthest = INT64_MIN;
    for (const cube_pos& c : moving) nearest = std::min<int64_t>(nearest, reach(c));
    for (const cube_pos& c : still) farthest = std::max<int64_t>(farthest, reach(c));
    // Without this return an untouched INT64_MIN or INT64_MAX would go into the subtraction below
    // and overflow it.
    if (moving.empty() || still.empty()) return 1;
    // A step moves a cell's reach by the step's length squared.
    const int64_t length = int64_t{step.x} * step.x + int64_t{step.y} * step.y + int64_t{step.z} * step.z;
    const int64_t gap = farthest - nearest;
    // The gap divided by the length, rounded up, plus 2 steps to spare. With step 1,0,0, a moving
    // cell at x = 0 and a still one at x = 3, the gap is 3 and the result 5. With step 2,0,0 the
    // same cells have a gap of 6 and a length of 4, which gives 2 + 2 = 4. Cells already well past
    // give a negative number, raised to 1.
    return static_cast<int32_t>(std::max<int64_t>(1, (gap + length - 1) / length + 2));
}

bool is_puzzle_banner(std::string_view line) { return line.substr(0, PUZZLE_BANNER.size()) == PUZZLE_BANNER; }

// Expects `banner` to begin with PUZZLE_BANNER, as is_puzzle_banner tells, and the source to stand
// just after that line. Reads up to and including the blank line that closes the piece list.
bool read_puzzle_header(line_source& source, std::string_view banner, puzzle_header& h, read_error& error) {
    h = {};
    // Copied before the first call of next_line, because a view of the banner line need not
    // outlive that call.
    h.name = std::string(banner.substr(PUZZLE_BANNER.size()));
    const int64_t banner_line = source.line_number;
    std::string_view line;
    // A line that is missing, or is the next record's banner: the record is cut in its header.
    const auto cut = [&](line_status got, const char* where) {
        if (got == line_status::fault) {
            error = {source.fault_line, source.fault};
            return false;
        }
        // The line just read belongs to the next record, so it is put back for whoever reads that
        // one. At the end of the input there is nothing to put back.
        if (got == line_status::line) unread_line(source);
        error = fault_at(banner_line, "the record of puzzle run is cut short in its %s", where);
        return false;
    };
    line_status got = next_line(source, line);
    if (got != line_status::line || line.substr(0, RUN_BANNER.size()) == RUN_BANNER)
        return cut(got, "box line");
    // The grid line is optional but has to come before the box and the pieces, whose checks both
    // depend on h.grid.
    if (line.substr(0, 5) == "Grid ") {
        if (!parse_grid_line(line, h)) {
            error = fault_at(source.line_number,
                             "malformed grid line: expected \"Grid prisms\", \"Grid spheres\", \"Grid "
                             "rhombic\" or \"Grid tetra-octa\"");
            return false;
        }
        got = next_line(source, line);
        if (got != line_status::line || line.substr(0, RUN_BANNER.size()) == RUN_BANNER)
            return cut(got, "box line");
    }
    if (!parse_box_line(line, h)) {
        if (h.grid != grid_kind::cubes) {
            error = fault_at(source.line_number,
                             "malformed box line: expected \"Box XxYxZ, N cells, [M to fill and K that may "
                             "stay empty, ]R rotations, mirror images counted ...\", at most %d cells in at "
                             "most %d positions",
                             BOX_MAX_CELLS, GRID_BOX_MAX_POSITIONS);
            return false;
        }
        error = fault_at(source.line_number,
                         "malformed box line: expected \"Box XxYxZ, N cells, [M to fill and K that may stay "
                         "empty, ]R rotations, mirror images counted ...\", at most %d cells",
                         BOX_MAX_CELLS);
        return false;
    }
    for (;;) {
        got = next_line(source, line);
        if (got != line_status::line || line.substr(0, RUN_BANNER.size()) == RUN_BANNER) {
            return cut(got, "piece list");
        }
        // A blank line ends the piece list; the end of the input or a new banner before it means
        // the header is cut.
        if (line.empty()) break;
        if (!parse_piece_line(line, source.line_number, h, error)) return false;
        if (h.entries.size() > static_cast<size_t>(PUZZLE_MAX_ENTRIES)) {
            error = fault_at(source.line_number, "more than %d pieces: each needs a name of its own",
                             PUZZLE_MAX_ENTRIES);
            return false;
        }
    }
    if (h.entries.empty()) {
        error = fault_at(source.line_number, "the record lists no piece");
        return false;
    }
    return true;
}

namespace {

// Reads the picture lines into `entry_at` (entry index per cell, -1 for a hole,
// -2 for a cell that may stay empty and does).
bool read_picture(line_source& source, const puzzle_header& h, puzzle_solution& s,
                  std::vector<int32_t>& entry_at, read_error& error) {
    const cube_pos size = h.size;
    const auto width = static_cast<size_t>(puzzle_picture_width(size));
    // Holes keep this -1, so the loop below has nothing to store for them.
    entry_at.assign(static_cast<size_t>(cuboid_cells(size)), -1);
    s.lines.assign(static_cast<size_t>(size.y), std::string());
    s.empty_cells.clear();
    std::string_view line;
    for (int32_t row = 0; row < size.y; ++row) {
        const line_status got = next_line(source, line);
        if (got == line_status::fault) {
            error = {source.fault_line, source.fault};
            return false;
        }
        if (got == line_status::end || line.substr(0, RUN_BANNER.size()) == RUN_BANNER) {
            // Put back so that the next record can still be read after this solution is given up.
            if (got == line_status::line) unread_line(source);
            error = fault_at(s.header_line, "Solution %d is truncated: %s after %d of its %d picture lines",
                             s.solution_number,
                             got == line_status::line ? "the next run record starts" : "the file ends", row,
                             size.y);
            return false;
        }
        if (line.size() != width) {
            error = fault_at(source.line_number,
                             "picture line %d of Solution %d has %zu characters, expected %zu", row + 1,
                             s.solution_number, line.size(), width);
            return false;
        }
        // The picture's top row is the highest y: in a box 3 high, row 0 shows y = 2 and row 2
        // shows y = 0.
        const int32_t y = size.y - 1 - row;
        // Becomes the line as it should look: each cell's column takes the character read, and the
        // columns between cells stay blank. Comparing it with the line afterwards finds stray
        // characters there.
        std::string expected_blank(width, ' ');
        for (int32_t z = 0; z < size.z; ++z) {
            for (int32_t x = 0; x < size.x; ++x) {
                const auto col = static_cast<size_t>(puzzle_picture_column(size, x, z));
                const char c = line[col];
                expected_blank[col] = c;
                const int32_t index = x + size.x * (y + size.y * z);
                // Tested before is_grid_cell, so a position that is no cell of the grid is
                // accepted when it is drawn as a hole, and only then.
                if (c == HOLE_CHAR) continue;
                if (!is_grid_cell(h.grid, {x, y, z})) {
                    error = fault_at(source.line_number, "column %zu: %d,%d,%d is no cell of the %s grid",
                                     col + 1, x, y, z, std::string(grid_word(h.grid)).c_str());
                    return false;
                }
                // In a puzzle without optional cells this character gets no special meaning and is
                // looked up as a piece name like any other.
                if (c == EMPTY_CHAR && h.optional_cells > 0) {
                    at(entry_at, index) = -2;
                    s.empty_cells.push_back(index);
                    continue;
                }
                const int32_t entry = entry_named(h, c);
                if (entry < 0) {
                    error = fault_at(source.line_number, "column %zu: %s is no piece of this puzzle", col + 1,
                                     shown_char(c).c_str());
                    return false;
                }
                at(entry_at, index) = entry;
            }
        }
        if (line != expected_blank) {
            // Both strings have the same width and are known to differ, so the search for the
            // first difference stops inside them.
            size_t col = 0;
            while (line[col] == expected_blank[col]) ++col;
            error = fault_at(source.line_number, "column %zu must be blank", col + 1);
            return false;
        }
        at(s.lines, row) = std::string(line);
    }
    return true;
}

// Reads the "Placed" line: every copy's cells, checked against the picture and its piece.
bool read_placements(line_source& source, const puzzle_header& h, const std::vector<int32_t>& entry_at,
                     puzzle_solution& s, read_error& error) {
    std::string_view line;
    const line_status got = next_line(source, line);
    if (got == line_status::fault) {
        error = {source.fault_line, source.fault};
        return false;
    }
    if (got == line_status::end || line.substr(0, RUN_BANNER.size()) == RUN_BANNER) {
        if (got == line_status::line) unread_line(source);
        error = fault_at(s.header_line, "Solution %d is truncated: no \"Placed\" line", s.solution_number);
        return false;
    }
    const int64_t n = source.line_number;
    const cube_pos size = h.size;
    const int32_t total = cuboid_cells(size);
    // Filled with -1 for cells in no copy. The checks below use it to catch a cell placed twice
    // and one never placed.
    s.copy_at.assign(static_cast<size_t>(total), -1);
    s.copies.clear();
    std::vector<int32_t> copies_of(h.entries.size(), 0);
    cursor c{line};
    if (!c.literal("Placed")) {
        error = fault_at(n, "expected the \"Placed\" line of Solution %d", s.solution_number);
        return false;
    }
    std::vector<cube_pos> cells;
    while (!c.rest.empty()) {
        char name = 0;
        if (!c.literal(" ") || !c.take(name) || !c.literal(":")) {
            error = fault_at(n, "malformed placement: expected \" C:i,j,...\"");
            return false;
        }
        const int32_t entry = entry_named(h, name);
        if (entry < 0) {
            error = fault_at(n, "placement of a piece this puzzle has not: %s", shown_char(name).c_str());
            return false;
        }
        placed_copy copy{entry, {}};
        // The copy's index once it is appended below, which is what copy_at stores.
        const auto copy_number = static_cast<int32_t>(s.copies.size());
        do {
            int32_t index = 0;
            if (!c.number(index)) {
                error = fault_at(n, "placement of %c: expected cell numbers separated by commas", name);
                return false;
            }
            // Cell numbers must rise strictly within a copy, which also rules out a repeated one.
            // The bound on `total` is tested here, before the number is used as an index.
            if (index >= total || (!copy.cells.empty() && index <= copy.cells.back())) {
                error =
                    fault_at(n, "placement of %c: cell %d is outside the box or out of order", name, index);
                return false;
            }
            // Holes and empty cells are negative in entry_at and so never equal an entry, which
            // means a copy cannot cover them.
            if (at(entry_at, index) != entry || at(s.copy_at, index) >= 0) {
                error = fault_at(n, "placement of %c: cell %d is not %c's in the picture, or is placed twice",
                                 name, index, name);
                return false;
            }
            at(s.copy_at, index) = copy_number;
            copy.cells.push_back(index);
        } while (c.literal(","));
        // Each copy has at least one cell, because the loop above reads a number before it looks
        // for a comma, so cells[0] exists.
        if (!s.copies.empty() && copy.cells[0] < s.copies.back().cells[0]) {
            error = fault_at(n, "placements out of order: each copy's first cell must follow the one before");
            return false;
        }
        cells.clear();
        for (const int32_t index : copy.cells) {
            cells.push_back({index % size.x, (index / size.x) % size.y, index / (size.x * size.y)});
        }
        const puzzle_entry& e = at(h.entries, entry);
        // On cubes the copy's keys are looked up among the piece's rotated shapes. These hold no
        // reflections, so a mirror image passes only if a turn gives it as well.
        const bool same_shape = h.grid == grid_kind::cubes ? std::find(e.rotations.begin(), e.rotations.end(),
                                                                       shape_keys(cells)) != e.rotations.end()
                                                           : congruent_cells(h.grid, e.cells, cells);
        if (!same_shape) {
            error = fault_at(n, "a copy of piece %c at cell %d is not the piece's shape, turned", name,
                             copy.cells[0]);
            return false;
        }
        ++at(copies_of, entry);
        s.copies.push_back(std::move(copy));
    }
    // Counted by entry, so a piece that was never placed is noticed too, unless its range starts
    // at 0.
    for (size_t e = 0; e < h.entries.size(); ++e) {
        const puzzle_entry& entry = h.entries[e];
        if (copies_of[e] < entry.fewest_copies || copies_of[e] > entry.copies) {
            if (entry.fewest_copies == entry.copies) {
                error = fault_at(n, "Solution %d places %d copies of piece %c, the puzzle has %d",
                                 s.solution_number, copies_of[e], entry.name, entry.copies);
            } else {
                error =
                    fault_at(n, "Solution %d places %d copies of piece %c, the puzzle has %d to %d",
                             s.solution_number, copies_of[e], entry.name, entry.fewest_copies, entry.copies);
            }
            return false;
        }
    }
    // The loop above proved that each placed cell agrees with the picture; this proves the
    // reverse, so the two describe the same filling.
    for (int32_t i = 0; i < total; ++i) {
        if (at(entry_at, i) >= 0 && at(s.copy_at, i) < 0) {
            error = fault_at(n, "cell %d of Solution %d is in the picture but in no placement", i,
                             s.solution_number);
            return false;
        }
    }
    return true;
}

}  // namespace

// Reads one solution from its picture to its disassembly. `holes` is shared by the solutions of a
// record: the caller passes it empty for the first, which fills it, and unchanged for the later
// ones.
bool read_puzzle_filling(line_source& source, const puzzle_header& h, std::vector<bool>& holes,
                         puzzle_solution& s, read_error& error) {
    std::vector<int32_t> entry_at;
    if (!read_picture(source, h, s, entry_at, error)) return false;
    int32_t filled = 0;
    std::vector<bool> these(entry_at.size());
    for (size_t i = 0; i < entry_at.size(); ++i) {
        // Only true holes are marked. Cells that may stay empty are -2 and are left out, as they
        // can differ from one solution to the next.
        these[i] = entry_at[i] == -1;
        if (entry_at[i] >= 0) ++filled;
    }
    const auto empty = static_cast<int32_t>(s.empty_cells.size());
    // In a box of 26 cells, 25 filled and 1 empty add up, provided at least 1 cell may stay empty.
    if (filled + empty != h.box_cells || empty > h.optional_cells) {
        if (h.optional_cells == 0) {
            error = fault_at(s.header_line, "Solution %d fills %d cells, the box has %d", s.solution_number,
                             filled, h.box_cells);
        } else {
            error =
                fault_at(s.header_line,
                         "Solution %d fills %d cells and leaves %d empty, the box has %d (%d may stay empty)",
                         s.solution_number, filled, empty, h.box_cells, h.optional_cells);
        }
        return false;
    }
    if (holes.empty()) {
        holes = these;
    } else if (holes != these) {
        error = fault_at(s.header_line, "Solution %d has its holes where the first solution has none",
                         s.solution_number);
        return false;
    }
    // The placements have to be read first: the disassembly checks the copy numbers in its moves
    // against the copies they add to `s`.
    return read_placements(source, h, entry_at, s, error) &&
           read_puzzle_disassembly(source, s, error, h.grid);
}
