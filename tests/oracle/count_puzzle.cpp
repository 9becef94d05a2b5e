// count_puzzle FILE.toml: a slow counter of puzzle files, written apart from
// the program so that the tests have a second opinion. It shares none of the
// program's code: it reads the file itself (with toml++ only), turns shapes by
// quarter turns of their coordinates, lists every filling by plain exact cover
// over sets of cells, and counts the classes of fillings under the box's
// symmetries by moving each filling's cells. It prints
// "fillings N, solutions M" and nothing else; a file it cannot read is one
// line on standard error and status 1.
//
// What it counts: a filling covers every '#' cell of the box once and each
// '+' cell at most once (with `max_holes = H`, leaving at most H of them
// empty), with each class of identical pieces (pieces that are
// turns of one another; their counts added up) used within its range, as a set
// of (class, cells) pairs. A solution is a class of fillings under the
// rotations of the box that map '#' cells onto '#' and '+' onto '+', and with
// `mirror = true` under its reflections too, for a filling whose mirror image
// is a filling as well (mirror_image_is_filling). Entries of different `kind`
// numbers are different classes, congruent or not.
#include <toml++/toml.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

namespace {

using point = std::array<int64_t, 3>;
using shape = std::map<point, int64_t>;  // cells, any position, and their colours (0 neutral)

struct bad_file : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// --- Turning ---------------------------------------------------------------

// A quarter turn about the x axis and one about the y axis; together they
// reach all 24 rotations of a cube.
point turn_about_x(const point& p) { return {p[0], -p[2], p[1]}; }
point turn_about_y(const point& p) { return {p[2], p[1], -p[0]}; }
point mirror_x(const point& p) { return {-p[0], p[1], p[2]}; }

// A rotation told by where it takes the three unit steps.
using frame = std::array<point, 3>;

point frame_image(const frame& f, const point& p) {
    point out{0, 0, 0};
    for (size_t axis = 0; axis < 3; ++axis)
        for (size_t i = 0; i < 3; ++i) out[i] += p[axis] * f[axis][i];
    return out;
}

// Every rotation, found by turning the unit steps about x and y until no
// new frame appears.
std::vector<frame> all_rotations() {
    const frame identity{point{1, 0, 0}, point{0, 1, 0}, point{0, 0, 1}};
    std::set<frame> seen{identity};
    std::vector<frame> todo{identity};
    while (!todo.empty()) {
        const frame f = todo.back();
        todo.pop_back();
        for (int which = 0; which < 2; ++which) {
            frame g;
            for (size_t axis = 0; axis < 3; ++axis)
                g[axis] = which == 0 ? turn_about_x(f[axis]) : turn_about_y(f[axis]);
            if (seen.insert(g).second) todo.push_back(g);
        }
    }
    if (seen.size() != 24) throw std::logic_error("the turns did not give 24 rotations");
    return {seen.begin(), seen.end()};
}

const std::vector<frame>& rotations() {
    static const std::vector<frame> all = all_rotations();
    return all;
}

template <typename Move>
shape moved(const shape& cells, Move move) {
    shape out;
    for (const auto& [p, colour] : cells) out[move(p)] = colour;
    return out;
}

// The shape shifted so that its least x, y and z are 0.
shape at_origin(const shape& cells) {
    point least = cells.begin()->first;
    for (const auto& [p, colour] : cells)
        for (size_t i = 0; i < 3; ++i) least[i] = std::min(least[i], p[i]);
    return moved(cells, [&](const point& p) {
        return point{p[0] - least[0], p[1] - least[1], p[2] - least[2]};
    });
}

std::set<shape> orientations(const shape& cells) {
    std::set<shape> out;
    for (const frame& f : rotations())
        out.insert(at_origin(moved(cells, [&](const point& p) { return frame_image(f, p); })));
    return out;
}

// One name for all turns of a shape, colours and all: the least of its orientations.
shape canonical(const shape& cells) { return *orientations(cells).begin(); }

// --- Reading the file ------------------------------------------------------

// A cell's mark ('#' or '+') and its colour: the number written after the
// mark in a drawing, 0 without one.
using marked = std::pair<char, int64_t>;

// A drawing: rows along x, lines along y, an empty line before each next layer
// along z. Returns each cell with its mark.
std::map<point, marked> drawing_cells(const std::string& text, const std::string& marks) {
    std::vector<std::string> lines;
    std::string line;
    for (char c : text) {
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    lines.push_back(line);
    while (!lines.empty() && lines.front().empty()) lines.erase(lines.begin());
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    std::map<point, marked> out;
    int64_t y = 0;
    int64_t z = 0;
    for (const std::string& row : lines) {
        if (row.empty()) {
            ++z;
            y = 0;
            continue;
        }
        int64_t x = 0;
        for (size_t i = 0; i < row.size(); ++i, ++x) {
            if (marks.find(row[i]) != std::string::npos) {
                const char mark = row[i];
                int64_t colour = 0;
                for (; i + 1 < row.size() && std::isdigit(static_cast<unsigned char>(row[i + 1])) != 0; ++i)
                    colour = colour * 10 + (row[i + 1] - '0');
                out[{x, y, z}] = {mark, colour};
            } else if (row[i] != '.') {
                throw bad_file(std::string("a drawing holds '") + row[i] + "'");
            }
        }
        ++y;
    }
    if (out.empty()) throw bad_file("a drawing has no cell");
    return out;
}

std::array<int64_t, 3> three_sizes(const toml::node& node, const char* what) {
    const toml::array* sizes = node.as_array();
    if (sizes == nullptr || sizes->size() != 3) throw bad_file(std::string(what) + " is not [X, Y, Z]");
    std::array<int64_t, 3> out{};
    for (size_t i = 0; i < 3; ++i) {
        const std::optional<int64_t> n = (*sizes)[i].value<int64_t>();
        if (!n || *n < 1 || *n > 64) throw bad_file(std::string(what) + " has a size out of 1 to 64");
        out[i] = *n;
    }
    return out;
}

std::map<point, marked> block(const std::array<int64_t, 3>& size, char mark) {
    std::map<point, marked> out;
    for (int64_t x = 0; x < size[0]; ++x)
        for (int64_t y = 0; y < size[1]; ++y)
            for (int64_t z = 0; z < size[2]; ++z) out[{x, y, z}] = {mark, 0};
    return out;
}

struct piece_class {
    shape name_shape;  // canonical
    int64_t least = 0;
    int64_t most = 0;
    int64_t kind = 0;  // the entries' kind number: congruent classes of different kinds are apart
    // The class its mirror image is counted as: itself for a shape that is its
    // own mirror image, else the first later class not yet taken whose shape
    // is the mirror image; none where there is no such class.
    std::optional<size_t> mirror;
};

struct puzzle {
    std::map<point, char> box;  // '#' or '+', at the origin
    bool mirror = false;
    int64_t max_holes = -1;  // `max_holes = H`: at most H '+' cells stay empty
    std::vector<piece_class> classes;
    std::map<point, int64_t> box_colour;  // at the origin, as the box
    // `colours = N`: with colours defined, a piece's cell of colour P lies on
    // a box cell of colour Q only where P or Q is 0 or [P, Q] is in `allow`.
    int64_t colours = 0;
    std::set<std::pair<int64_t, int64_t>> allow;

    bool colour_fits(int64_t piece, int64_t goal) const {
        return colours == 0 || piece == 0 || goal == 0 || allow.count({piece, goal}) != 0;
    }
};

puzzle read_puzzle(const char* path) {
    toml::table file;
    try {
        file = toml::parse_file(path);
    } catch (const toml::parse_error& e) {
        throw bad_file(std::string(e.description()));
    }
    puzzle p;
    p.colours = file["colours"].value_or(int64_t{0});
    if (const toml::array* allow = file["allow"].as_array()) {
        for (const toml::node& pair : *allow) {
            const toml::array* two = pair.as_array();
            if (two == nullptr || two->size() != 2 || !(*two)[0].value<int64_t>() ||
                !(*two)[1].value<int64_t>())
                throw bad_file("allow is not [[P, Q], ...]");
            p.allow.insert({*(*two)[0].value<int64_t>(), *(*two)[1].value<int64_t>()});
        }
    }
    const toml::node* box = file.get("box");
    if (box == nullptr) throw bad_file("no box");
    const std::map<point, marked> drawn_box = box->is_string()
                                                  ? drawing_cells(*box->value<std::string>(), "#+")
                                                  : block(three_sizes(*box, "box"), '#');
    // The box moved to the origin, as its turned images will be.
    point corner = drawn_box.begin()->first;
    for (const auto& [cell, mark] : drawn_box)
        for (size_t i = 0; i < 3; ++i) corner[i] = std::min(corner[i], cell[i]);
    for (const auto& [cell, mark] : drawn_box) {
        const point at{cell[0] - corner[0], cell[1] - corner[1], cell[2] - corner[2]};
        p.box[at] = mark.first;
        p.box_colour[at] = mark.second;
    }
    p.mirror = file["mirror"].value_or(false);
    p.max_holes = file["max_holes"].value_or(int64_t{-1});

    const toml::array* pieces = file["piece"].as_array();
    if (pieces == nullptr || pieces->empty()) throw bad_file("no [[piece]]");
    for (const toml::node& entry : *pieces) {
        const toml::table* piece = entry.as_table();
        if (piece == nullptr) throw bad_file("a piece is not a table");
        shape cells;
        if (const toml::node* size = piece->get("size")) {
            for (const auto& [cell, mark] : block(three_sizes(*size, "a piece's size"), '#')) cells[cell] = 0;
        } else if (const std::optional<std::string> drawn = (*piece)["shape"].value<std::string>()) {
            for (const auto& [cell, mark] : drawing_cells(*drawn, "#")) cells[cell] = mark.second;
        } else {
            throw bad_file("a piece has neither size nor shape");
        }
        int64_t least = 1;
        int64_t most = 1;
        if (const toml::node* count = piece->get("count")) {
            if (const toml::array* range = count->as_array()) {
                const std::optional<int64_t> a =
                    range->size() == 2 ? (*range)[0].value<int64_t>() : std::nullopt;
                const std::optional<int64_t> b =
                    range->size() == 2 ? (*range)[1].value<int64_t>() : std::nullopt;
                if (!a || !b) throw bad_file("a count is not [MIN, MAX]");
                least = *a;
                most = *b;
            } else if (const std::optional<int64_t> n = count->value<int64_t>()) {
                least = most = *n;
            } else {
                throw bad_file("a count is neither N nor [MIN, MAX]");
            }
        }
        if (least < 0 || most < least) throw bad_file("a count is out of order");
        const int64_t kind = (*piece)["kind"].value_or(int64_t{0});
        const shape name_shape = canonical(cells);
        auto same = std::find_if(p.classes.begin(), p.classes.end(), [&](const piece_class& c) {
            return c.name_shape == name_shape && c.kind == kind;
        });
        if (same == p.classes.end()) {
            p.classes.push_back({name_shape, least, most, kind, std::nullopt});
        } else {
            same->least += least;
            same->most += most;
        }
    }
    for (size_t k = 0; k < p.classes.size(); ++k) {
        if (p.classes[k].mirror) continue;
        const shape image = canonical(moved(p.classes[k].name_shape, mirror_x));
        if (image == p.classes[k].name_shape) {
            p.classes[k].mirror = k;
            continue;
        }
        for (size_t j = k + 1; j < p.classes.size(); ++j) {
            if (!p.classes[j].mirror && p.classes[j].name_shape == image) {
                p.classes[k].mirror = j;
                p.classes[j].mirror = k;
                break;
            }
        }
    }
    return p;
}

// --- Exact cover -----------------------------------------------------------

// One way to put a piece: its class and the box cells it covers (indices
// into the sorted box cells).
struct placement {
    size_t klass;
    std::vector<size_t> cells;
    std::vector<int64_t> colours;  // the piece's colour on each of `cells`
    bool operator<(const placement& other) const {
        return std::tie(klass, cells, colours) < std::tie(other.klass, other.cells, other.colours);
    }
};

// A placement of class k on the given (box cell, colour) pairs.
placement placement_on(size_t k, std::vector<std::pair<size_t, int64_t>> covered) {
    std::sort(covered.begin(), covered.end());
    placement row{k, {}, {}};
    for (const auto& [cell, colour] : covered) {
        row.cells.push_back(cell);
        row.colours.push_back(colour);
    }
    return row;
}
using filling = std::set<placement>;

struct counter {
    const puzzle& p;
    std::vector<point> cells;     // the box's cells, sorted
    std::vector<bool> must;       // '#' rather than '+'
    std::vector<int64_t> colour;  // the box's colour there
    std::vector<placement> rows;  // every placement, sorted
    std::vector<std::vector<size_t>> rows_of_cell;
    std::vector<size_t> optional_only;  // rows on '+' cells alone
    std::vector<bool> covered;
    std::vector<int64_t> used;
    std::vector<size_t> chosen;
    std::set<filling> fillings;

    explicit counter(const puzzle& puzzle_) : p(puzzle_) {
        std::map<point, size_t> index;
        for (const auto& [cell, mark] : p.box) {
            index[cell] = cells.size();
            cells.push_back(cell);
            must.push_back(mark == '#');
            colour.push_back(p.box_colour.at(cell));
        }
        std::set<placement> unique;
        for (size_t k = 0; k < p.classes.size(); ++k) {
            for (const shape& o : orientations(p.classes[k].name_shape)) {
                const point anchor = o.begin()->first;
                for (const point& target : cells) {
                    std::vector<std::pair<size_t, int64_t>> on;
                    bool inside = true;
                    for (const auto& [c, piece_colour] : o) {
                        const point at{c[0] - anchor[0] + target[0], c[1] - anchor[1] + target[1],
                                       c[2] - anchor[2] + target[2]};
                        const auto found = index.find(at);
                        if (found == index.end() || !p.colour_fits(piece_colour, colour[found->second])) {
                            inside = false;
                            break;
                        }
                        on.push_back({found->second, piece_colour});
                    }
                    if (!inside) continue;
                    unique.insert(placement_on(k, on));
                }
            }
        }
        rows.assign(unique.begin(), unique.end());
        rows_of_cell.resize(cells.size());
        for (size_t r = 0; r < rows.size(); ++r) {
            bool on_must = false;
            for (size_t c : rows[r].cells) {
                rows_of_cell[c].push_back(r);
                on_must = on_must || must[c];
            }
            if (!on_must) optional_only.push_back(r);
        }
        covered.assign(cells.size(), false);
        used.assign(p.classes.size(), 0);
    }

    bool fits(size_t r) const {
        const placement& row = rows[r];
        if (used[row.klass] >= p.classes[row.klass].most) return false;
        return std::none_of(row.cells.begin(), row.cells.end(), [&](size_t c) { return covered[c]; });
    }

    void put(size_t r, bool on) {
        used[rows[r].klass] += on ? 1 : -1;
        for (size_t c : rows[r].cells) covered[c] = on;
        if (on) {
            chosen.push_back(r);
        } else {
            chosen.pop_back();
        }
    }

    // With every '#' cell covered: pieces wholly on '+' cells, taken in row
    // order so that each set of them comes once.
    void add_optional(size_t from) {
        bool enough = true;
        for (size_t k = 0; k < p.classes.size(); ++k) enough = enough && used[k] >= p.classes[k].least;
        if (p.max_holes >= 0)
            enough = enough && std::count(covered.begin(), covered.end(), false) <= p.max_holes;
        if (enough) {
            filling f;
            for (size_t r : chosen) f.insert(rows[r]);
            fillings.insert(f);
        }
        for (size_t i = from; i < optional_only.size(); ++i) {
            if (!fits(optional_only[i])) continue;
            put(optional_only[i], true);
            add_optional(i + 1);
            put(optional_only[i], false);
        }
    }

    // Covers the first '#' cell still open in every way, then the next.
    void cover() {
        size_t open = 0;
        while (open < cells.size() && (!must[open] || covered[open])) ++open;
        if (open == cells.size()) {
            add_optional(0);
            return;
        }
        for (size_t r : rows_of_cell[open]) {
            if (!fits(r)) continue;
            put(r, true);
            cover();
            put(r, false);
        }
    }
};

// --- Classes of fillings ---------------------------------------------------

struct motion {
    std::vector<size_t> image_of_cell;  // box cell index to box cell index
    bool reflection;
};

// The rotations and reflections that take the box onto itself, each cell's
// mark kept.
std::vector<motion> box_motions(const counter& search) {
    std::vector<std::pair<std::function<point(const point&)>, bool>> moves;
    for (const frame& f : rotations()) {
        moves.push_back({[f](const point& q) { return frame_image(f, q); }, false});
        moves.push_back({[f](const point& q) { return frame_image(f, mirror_x(q)); }, true});
    }
    std::map<point, size_t> index;
    for (size_t i = 0; i < search.cells.size(); ++i) index[search.cells[i]] = i;
    std::vector<motion> out;
    for (const auto& [move, reflection] : moves) {
        std::set<point> images;
        for (const point& c : search.cells) images.insert(move(c));
        point least = *images.begin();
        for (const point& q : images)
            for (size_t i = 0; i < 3; ++i) least[i] = std::min(least[i], q[i]);
        motion m{{}, reflection};
        bool keeps_box = true;
        for (size_t i = 0; i < search.cells.size() && keeps_box; ++i) {
            const point q = move(search.cells[i]);
            const auto found = index.find({q[0] - least[0], q[1] - least[1], q[2] - least[2]});
            keeps_box = found != index.end() && search.must[found->second] == search.must[i] &&
                        search.colour[found->second] == search.colour[i];
            if (keeps_box) m.image_of_cell.push_back(found->second);
        }
        if (keeps_box) out.push_back(m);
    }
    return out;
}

// With `mirror = true`, a filling and its mirror image are one solution
// where the mirror image, each piece counted as the class of its mirror
// image, is a filling too: every piece has such a class, and each class
// keeps within its range.
bool mirror_image_is_filling(const puzzle& p, const filling& f) {
    if (!p.mirror) return false;
    std::vector<int64_t> copies(p.classes.size(), 0);
    for (const placement& piece : f) {
        if (!p.classes[piece.klass].mirror) return false;
        ++copies[*p.classes[piece.klass].mirror];
    }
    for (size_t k = 0; k < p.classes.size(); ++k) {
        if (copies[k] < p.classes[k].least || copies[k] > p.classes[k].most) return false;
    }
    return true;
}

int64_t count_classes(const puzzle& p, const counter& search) {
    const std::vector<motion> motions = box_motions(search);
    std::set<filling> seen;
    int64_t classes = 0;
    for (const filling& f : search.fillings) {
        if (seen.count(f) != 0) continue;
        ++classes;
        const bool mirrored = mirror_image_is_filling(p, f);
        for (const motion& m : motions) {
            if (m.reflection && !mirrored) continue;
            filling image;
            for (const placement& piece : f) {
                std::vector<std::pair<size_t, int64_t>> covered;
                for (size_t i = 0; i < piece.cells.size(); ++i)
                    covered.push_back({m.image_of_cell[piece.cells[i]], piece.colours[i]});
                image.insert(
                    placement_on(m.reflection ? *p.classes[piece.klass].mirror : piece.klass, covered));
            }
            if (search.fillings.count(image) == 0) throw std::logic_error("a motion of a filling is none");
            seen.insert(image);
        }
    }
    return classes;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: count_puzzle FILE.toml\n");
        return 2;
    }
    try {
        const puzzle p = read_puzzle(argv[1]);
        counter search(p);
        search.cover();
        const int64_t solutions = count_classes(p, search);
        std::printf("fillings %zu, solutions %lld\n", search.fillings.size(),
                    static_cast<long long>(solutions));
        return std::fflush(stdout) == 0 && std::ferror(stdout) == 0 ? 0 : 1;
    } catch (const bad_file& e) {
        std::fprintf(stderr, "count_puzzle: %s: %s\n", argv[1], e.what());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "count_puzzle: %s\n", e.what());
    }
    return 1;
}
