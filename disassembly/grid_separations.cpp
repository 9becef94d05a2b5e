#include "disassembly/grid_separations.h"

#include <algorithm>
#include <array>
#include <bit>
#include <string>
#include <unordered_map>

#include "grid/grid_moves.h"

namespace {

constexpr int32_t FREE = INT32_MAX;
constexpr size_t MAX_PIECES = SEARCH_MAX_PIECES;

constexpr uint64_t bit(int32_t i) { return uint64_t{1} << i; }
constexpr size_t at(int32_t i) { return static_cast<size_t>(i); }
int32_t lowest(uint64_t set) { return std::countr_zero(set); }
uint64_t all_of(int32_t count) { return count == 64 ? ~uint64_t{0} : bit(count) - 1; }

// The grid's move directions in the order tried, +a then -a for each axis.
struct directions {
    std::vector<move_direction> list;
    std::vector<move_axis> axes;
};

directions directions_of(grid_kind grid) {
    directions out;
    for (int32_t a = 0; a < MOVE_AXES; ++a) {
        const auto axis = static_cast<move_axis>(a);
        if (!grid_moves_along(grid, axis)) continue;
        out.axes.push_back(axis);
        out.list.push_back(static_cast<move_direction>(2 * a));
        out.list.push_back(static_cast<move_direction>(2 * a + 1));
    }
    return out;
}

// A cell of the subassembly on a line of the axis being measured.
struct placed_cell {
    std::array<int32_t, 3> line;
    int32_t place;
    int32_t piece;
    bool operator<(const placed_cell& o) const {
        return line != o.line ? line < o.line : place != o.place ? place < o.place : piece < o.piece;
    }
};

struct search {
    grid_kind grid;
    directions dirs;
    const std::vector<assembly_piece>* assembly;
    std::vector<int32_t> members;  // the assembly's index of each piece of the subassembly
    int32_t count = 0;
    size_t key_length = 0;      // 3 * (count - 1): the offsets after the first, relative to it
    std::vector<int32_t> keys;  // per state
    std::vector<int32_t> depth;
    std::vector<state_link> links;
    std::unordered_map<std::string, uint32_t> seen;
    int64_t bytes_per_state = 0;
    int64_t memory_limit = 0;
    // Of the state being expanded: each piece's offset (the first at 0), and
    // how far piece i may go along direction d before it meets piece j.
    std::vector<piece_offset> here;
    std::vector<int32_t> distance;  // [(d * count + i) * count + j]
    std::vector<std::array<uint64_t, MAX_PIECES>> touching;
    std::vector<std::array<uint64_t, MAX_PIECES>> in_the_way;
    std::vector<placed_cell> cells;

    int32_t& gap(size_t d, int32_t i, int32_t j) {
        return distance[(d * at(count) + at(i)) * at(count) + at(j)];
    }
};

// Adds a state unless the search has it; false when the memory would run out.
bool add_state(search& s, const int32_t* key, const state_link& link, int32_t depth) {
    std::string text(reinterpret_cast<const char*>(key), s.key_length * sizeof(int32_t));
    if (s.seen.count(text) != 0) return true;
    if (static_cast<int64_t>(s.links.size() + 1) * s.bytes_per_state > s.memory_limit) return false;
    s.seen.emplace(std::move(text), static_cast<uint32_t>(s.links.size()));
    s.keys.insert(s.keys.end(), key, key + s.key_length);
    s.links.push_back(link);
    s.depth.push_back(depth);
    return true;
}

void load_state(search& s, size_t state) {
    const int32_t* key = s.keys.data() + state * s.key_length;
    s.here.assign(at(s.count), piece_offset{0, 0, 0});
    for (int32_t i = 1; i < s.count; ++i) {
        for (size_t a = 0; a < 3; ++a) s.here[at(i)][a] = key[3 * at(i - 1) + a];
    }
}

// The distances of every pair along every direction: a piece whose nearest
// cell before another's on a line is k places back meets it after
// (k - 1) / 2 free steps, a step going two places on.
void measure(search& s) {
    const size_t dirs = s.dirs.list.size();
    s.distance.assign(dirs * at(s.count) * at(s.count), FREE);
    s.touching.assign(dirs, {});
    s.in_the_way.assign(dirs, {});
    std::vector<int32_t> last(at(s.count));
    for (size_t a = 0; a < s.dirs.axes.size(); ++a) {
        s.cells.clear();
        for (int32_t i = 0; i < s.count; ++i) {
            const piece_offset& o = s.here[at(i)];
            for (const cube_pos& c : (*s.assembly)[at(s.members[at(i)])].cells) {
                const grid_line_place p =
                    grid_line_of(s.grid, s.dirs.axes[a], {c.x + o[0], c.y + o[1], c.z + o[2]});
                s.cells.push_back({p.line, p.place, i});
            }
        }
        std::sort(s.cells.begin(), s.cells.end());
        const size_t plus = 2 * a;
        for (size_t k = 0; k < s.cells.size(); ++k) {
            if (k == 0 || s.cells[k].line != s.cells[k - 1].line)
                std::fill(last.begin(), last.end(), INT32_MIN);
            const placed_cell& c = s.cells[k];
            for (int32_t i = 0; i < s.count; ++i) {
                if (i == c.piece || last[at(i)] == INT32_MIN) continue;
                const int32_t free_steps = (c.place - last[at(i)] - 1) / 2;
                int32_t& forward = s.gap(plus, i, c.piece);
                forward = std::min(forward, free_steps);
                int32_t& backward = s.gap(plus + 1, c.piece, i);
                backward = std::min(backward, free_steps);
            }
            last[at(c.piece)] = c.place;
        }
    }
    for (size_t d = 0; d < dirs; ++d) {
        for (int32_t i = 0; i < s.count; ++i) {
            for (int32_t j = 0; j < s.count; ++j) {
                if (i == j || s.gap(d, i, j) == FREE) continue;
                s.in_the_way[d][at(i)] |= bit(j);
                if (s.gap(d, i, j) == 0) s.touching[d][at(i)] |= bit(j);
            }
        }
    }
}

struct expansion {
    search* s;
    size_t state;
    size_t d;
    uint64_t movable;
    std::array<uint64_t, MAX_PIECES> pushes;
};

// Every state one move of `moving` along direction d reaches: 1, 2, ... steps.
bool add_moves_of(expansion& e, uint64_t moving) {
    search& s = *e.s;
    int32_t farthest = FREE;
    for (uint64_t rest = moving; rest != 0; rest &= rest - 1) {
        for (uint64_t held = all_of(s.count) & ~moving; held != 0; held &= held - 1) {
            farthest = std::min(farthest, s.gap(e.d, lowest(rest), lowest(held)));
        }
    }
    if (farthest == FREE) return true;  // a removal, which the expansion looked for first
    const move_direction direction = s.dirs.list[e.d];
    const cube_pos unit = grid_move_step(s.grid, static_cast<move_axis>(axis_of(direction)));
    const int32_t sign = sign_of(direction);
    std::vector<int32_t> key(s.keys.begin() + static_cast<std::ptrdiff_t>(e.state * s.key_length),
                             s.keys.begin() + static_cast<std::ptrdiff_t>((e.state + 1) * s.key_length));
    for (int32_t k = 1; k <= farthest; ++k) {
        for (uint64_t rest = moving; rest != 0; rest &= rest - 1) {
            int32_t* value = key.data() + 3 * at(lowest(rest) - 1);
            value[0] += sign * unit.x;
            value[1] += sign * unit.y;
            value[2] += sign * unit.z;
        }
        const state_link link{moving, static_cast<uint32_t>(e.state), static_cast<int16_t>(k),
                              static_cast<uint8_t>(direction)};
        if (!add_state(s, key.data(), link, s.depth[e.state] + 1)) return false;
    }
    return true;
}

// Every set of movable pieces closed under pushing, holding `included` and
// none of `excluded`.
bool add_moving_sets(expansion& e, uint64_t included, uint64_t excluded) {
    const uint64_t open = e.movable & ~included & ~excluded;
    if (open == 0) return included == 0 || add_moves_of(e, included);
    const int32_t p = lowest(open);
    const uint64_t with_p = e.pushes[at(p)];
    if ((with_p & excluded) == 0 && !add_moving_sets(e, included | with_p, excluded)) return false;
    return add_moving_sets(e, included, excluded | bit(p));
}

// The removals from the state being expanded: a piece with every piece in
// its way, all pieces but not none; named by the side without the first
// piece (the other side going the other way), each side once.
std::vector<std::pair<uint64_t, move_direction>> removals(const search& s) {
    std::vector<std::pair<uint64_t, move_direction>> out;
    const uint64_t all = all_of(s.count);
    for (size_t d = 0; d < s.dirs.list.size(); ++d) {
        for (int32_t i = 0; i < s.count; ++i) {
            uint64_t side = closure(bit(i), s.in_the_way[d]);
            if (side == all) continue;
            move_direction direction = s.dirs.list[d];
            if ((side & 1) != 0) {
                side = all & ~side;
                direction = opposite(direction);
            }
            const bool known =
                std::any_of(out.begin(), out.end(), [&](const auto& r) { return r.first == side; });
            if (!known) out.push_back({side, direction});
        }
    }
    return out;
}

// The state `state` with the moves that reach it, its offsets moved back by `origin`.
separation_state state_of(const search& s, size_t state, const piece_offset& origin) {
    separation_state out;
    out.offsets = s.here;
    for (piece_offset& o : out.offsets) {
        for (size_t a = 0; a < 3; ++a) o[a] += origin[a];
    }
    for (size_t now = state; now != 0; now = s.links[now].parent) out.path.push_back(s.links[now]);
    std::reverse(out.path.begin(), out.path.end());
    return out;
}

}  // namespace

subassembly_separations find_grid_separations(grid_kind grid, const std::vector<assembly_piece>& assembly,
                                              const std::vector<int32_t>& pieces,
                                              const std::vector<piece_offset>& offsets,
                                              int64_t memory_limit) {
    subassembly_separations found;
    search s;
    s.grid = grid;
    s.dirs = directions_of(grid);
    s.assembly = &assembly;
    s.members = pieces;
    s.count = static_cast<int32_t>(pieces.size());
    s.key_length = 3 * at(s.count - 1);
    // A state's key, its link and depth, and its place in the hash map.
    s.bytes_per_state = static_cast<int64_t>(2 * s.key_length * sizeof(int32_t) + sizeof(state_link) + 64);
    s.memory_limit = memory_limit;
    std::vector<int32_t> start;
    for (int32_t i = 1; i < s.count; ++i) {
        for (size_t a = 0; a < 3; ++a) start.push_back(offsets[at(i)][a] - offsets[0][a]);
    }
    if (!add_state(s, start.data(), {0, 0, 0, 0}, 0)) {
        found.outcome = search_outcome::memory_bound;
        return found;
    }
    int32_t found_depth = -1;
    for (size_t state = 0; state < s.links.size(); ++state) {
        if (found_depth >= 0 && s.depth[state] > found_depth) break;
        load_state(s, state);
        measure(s);
        const std::vector<std::pair<uint64_t, move_direction>> ways = removals(s);
        if (!ways.empty()) {
            found_depth = s.depth[state];
            const auto number = static_cast<uint32_t>(found.states.size());
            found.states.push_back(state_of(s, state, offsets[0]));
            for (const auto& [set, direction] : ways) found.candidates.push_back({number, set, direction});
            continue;
        }
        if (found_depth >= 0) continue;  // states of the same depth are weighed, none further
        for (size_t d = 0; d < s.dirs.list.size(); ++d) {
            expansion e{&s, state, d, 0, {}};
            for (int32_t i = 0; i < s.count; ++i) {
                e.pushes[at(i)] = closure(bit(i), s.touching[d]);
                if (i > 0 && (e.pushes[at(i)] & 1) == 0) e.movable |= bit(i);
            }
            if (!add_moving_sets(e, 0, 0)) {
                found.outcome = search_outcome::memory_bound;
                found.candidates.clear();
                found.states.clear();
                return found;
            }
        }
    }
    if (found_depth < 0) return found;  // locked
    found.outcome = search_outcome::separated;
    found.moves = found_depth + 1;
    return found;
}
