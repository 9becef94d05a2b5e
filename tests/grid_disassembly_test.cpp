// Taking assemblies apart on the prism grid: the lines a step follows,
// designs whose answers are known by hand (a triangle that may not slide
// through a neighbour's cell), the analysis of a cube assembly through the
// grid's moves against the cube analysis, and random prism assemblies
// against a plain breadth-first search that moves every set of pieces one
// step at a time, checking the cell each step sweeps through as the
// triangles' shared edges give it.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "disassembly/disassembly.h"
#include "disassembly/grid_separations.h"
#include "grid/grid_cells.h"
#include "grid/grid_moves.h"

namespace {

using position = std::array<int32_t, 3>;
using cell_set = std::set<position>;

position as_position(const cube_pos& c) { return {c.x, c.y, c.z}; }
cube_pos as_cell(const position& p) { return {p[0], p[1], p[2]}; }

std::vector<cube_pos> neighbours_of(grid_kind grid, const cube_pos& c) {
    std::array<cube_pos, GRID_MAX_NEIGHBOURS> next{};
    const int32_t n = grid_neighbours(grid, c, next);
    return std::vector<cube_pos>(next.begin(), next.begin() + n);
}

// The cell a prism sweeps through on a step from `from` to `to`: the one
// that shares an edge with both (none for a step between layers).
std::optional<cube_pos> swept_cell(const cube_pos& from, const cube_pos& to) {
    for (const cube_pos& n : neighbours_of(grid_kind::prisms, from)) {
        const std::vector<cube_pos> around = neighbours_of(grid_kind::prisms, to);
        if (std::find(around.begin(), around.end(), n) != around.end()) return n;
    }
    return std::nullopt;
}

disassembly_result analyse_on_prisms(const std::vector<assembly_piece>& pieces) {
    disassembly_tables tables;
    return analyse_disassembly(pieces, tables, grid_kind::prisms);
}

bool replays(grid_kind grid, const std::vector<assembly_piece>& pieces,
             const std::vector<disassembly_move>& moves);

const std::array<move_axis, 4> PRISM_AXES{move_axis::x, move_axis::z, move_axis::u, move_axis::v};

TEST(GridMoves, AStepGoesTwoPlacesAlongItsLineThroughTheCellBetween) {
    for (int32_t z = -1; z <= 1; ++z) {
        for (int32_t y = -2; y <= 2; ++y) {
            for (int32_t x = -3; x <= 3; ++x) {
                const cube_pos c{x, y, z};
                for (move_axis axis : PRISM_AXES) {
                    ASSERT_TRUE(grid_moves_along(grid_kind::prisms, axis));
                    const cube_pos s = grid_move_step(grid_kind::prisms, axis);
                    ASSERT_TRUE(grid_keeps(grid_kind::prisms, s));
                    const cube_pos to{x + s.x, y + s.y, z + s.z};
                    const grid_line_place here = grid_line_of(grid_kind::prisms, axis, c);
                    const grid_line_place there = grid_line_of(grid_kind::prisms, axis, to);
                    EXPECT_EQ(there.line, here.line);
                    EXPECT_EQ(there.place, here.place + 2);
                    const std::optional<cube_pos> between = swept_cell(c, to);
                    EXPECT_EQ(between.has_value(), axis != move_axis::z);
                    if (!between) continue;
                    const grid_line_place middle = grid_line_of(grid_kind::prisms, axis, *between);
                    EXPECT_EQ(middle.line, here.line);
                    EXPECT_EQ(middle.place, here.place + 1);
                }
            }
        }
    }
    EXPECT_FALSE(grid_moves_along(grid_kind::prisms, move_axis::y));
    EXPECT_FALSE(grid_has_moves(grid_kind::spheres));
    EXPECT_FALSE(grid_has_moves(grid_kind::rhombic));
    EXPECT_FALSE(grid_has_moves(grid_kind::tetra_octa));
}

// An up triangle in the middle layer of a frame: the frame covers the layers
// above and below and the three down triangles beside it, nothing else of its
// layer. Each of its six ways in the plane sweeps through one of those three
// cells, though the cells where it would land are free; the frame holds it.
std::vector<assembly_piece> caged_triangle(bool open_right) {
    assembly_piece triangle{{{2, 2, 1}}, 0, -1};
    assembly_piece frame{{}, 0, -1};
    for (int32_t z : {0, 2}) {
        for (int32_t y = 0; y <= 4; ++y) {
            for (int32_t x = 0; x <= 8; ++x) frame.cells.push_back({x, y, z});
        }
    }
    frame.cells.push_back({1, 2, 1});
    frame.cells.push_back({2, 1, 1});
    if (!open_right) frame.cells.push_back({3, 2, 1});
    return {frame, triangle};
}

TEST(GridDisassembly, ATriangleMayNotSlideThroughANeighboursCell) {
    const disassembly_result held = analyse_on_prisms(caged_triangle(false));
    EXPECT_EQ(held.verdict, disassembly_verdict::locked);
    // With the cell on its right free it slides out along +x at once.
    const disassembly_result open = analyse_on_prisms(caged_triangle(true));
    ASSERT_EQ(open.verdict, disassembly_verdict::comes_apart);
    EXPECT_EQ(open.level, "1");
    ASSERT_EQ(open.moves.size(), 1U);
    EXPECT_TRUE(open.moves[0].removal);
    EXPECT_EQ(open.moves[0].pieces, std::vector<int32_t>{1});  // the triangle, the frame's other side
    EXPECT_EQ(open.moves[0].direction, move_direction::plus_x);
}

TEST(GridDisassembly, TwoMovesAlongEdgeDirections) {
    // In a one-layer tray under a lid, a diamond slides +x by one edge, then
    // leaves along +u through the gap it has reached.
    assembly_piece diamond{{{2, 2, 1}, {3, 2, 1}}, 0, -1};
    assembly_piece tray{{}, 0, -1};
    cell_set open{{2, 2, 1}, {3, 2, 1}, {4, 2, 1}, {5, 2, 1}};
    // The way out along +u from (4,2,1) and (5,2,1): the cells of their u line.
    for (const position& p : {position{5, 3, 1}, position{6, 3, 1}, position{6, 4, 1}, position{7, 4, 1},
                              position{7, 5, 1}, position{8, 5, 1}, position{8, 6, 1}, position{9, 6, 1}}) {
        open.insert(p);
    }
    for (int32_t z = 0; z <= 2; ++z) {
        for (int32_t y = 0; y <= 6; ++y) {
            for (int32_t x = 0; x <= 9; ++x) {
                if (open.count({x, y, z}) == 0 && !(y == 6 && z == 1)) tray.cells.push_back({x, y, z});
            }
        }
    }
    const disassembly_result result = analyse_on_prisms({tray, diamond});
    ASSERT_EQ(result.verdict, disassembly_verdict::comes_apart);
    EXPECT_EQ(result.level, "2");
    ASSERT_EQ(result.moves.size(), 2U);
    EXPECT_EQ(result.moves[0].direction, move_direction::plus_x);
    EXPECT_EQ(result.moves[0].distance, 1);
    EXPECT_EQ(result.moves[1].direction, move_direction::plus_u);
    EXPECT_TRUE(result.moves[1].removal);
    EXPECT_TRUE(replays(grid_kind::prisms, {tray, diamond}, result.moves));
}

// ---------------------------------------------------------------------------
// Random assemblies

// Random face-connected pieces that share out `cells` (some cells left empty).
std::vector<assembly_piece> random_assembly(grid_kind grid, std::vector<cube_pos> cells, int32_t pieces,
                                            std::mt19937& random) {
    std::shuffle(cells.begin(), cells.end(), random);
    const size_t empty = std::uniform_int_distribution<size_t>(0, 3)(random);
    cells.resize(cells.size() - empty);
    std::map<position, int32_t> owner;
    std::vector<assembly_piece> out(static_cast<size_t>(pieces));
    for (int32_t p = 0; p < pieces; ++p) {
        owner[as_position(cells[static_cast<size_t>(p)])] = p;
        out[static_cast<size_t>(p)].cells.push_back(cells[static_cast<size_t>(p)]);
    }
    const cell_set all = [&] {
        cell_set s;
        for (const cube_pos& c : cells) s.insert(as_position(c));
        return s;
    }();
    for (bool grew = true; grew;) {
        grew = false;
        for (int32_t p = 0; p < pieces; ++p) {
            std::vector<cube_pos> free;
            for (const cube_pos& c : out[static_cast<size_t>(p)].cells) {
                for (const cube_pos& n : neighbours_of(grid, c)) {
                    if (all.count(as_position(n)) != 0 && owner.count(as_position(n)) == 0) free.push_back(n);
                }
            }
            if (free.empty()) continue;
            const cube_pos pick = free[std::uniform_int_distribution<size_t>(0, free.size() - 1)(random)];
            owner[as_position(pick)] = p;
            out[static_cast<size_t>(p)].cells.push_back(pick);
            grew = true;
        }
    }
    return out;
}

// The plain search: every set of the part's pieces without its first, every
// direction, one step at a time, each step free of the pieces held still at
// the cell it lands on and the cell it sweeps through. Returns the moves of
// the first separation (0: nothing to do, -1: locked) and, through `apart`,
// whether the parts then come apart too.
struct plain_search {
    grid_kind grid;
    const std::vector<assembly_piece>& pieces;

    cell_set cells_of(uint64_t set, const std::vector<position>& offsets) const {
        cell_set out;
        for (size_t p = 0; p < pieces.size(); ++p) {
            if ((set >> p & 1) == 0) continue;
            for (const cube_pos& c : pieces[p].cells) {
                out.insert({c.x + offsets[p][0], c.y + offsets[p][1], c.z + offsets[p][2]});
            }
        }
        return out;
    }

    bool step_free(uint64_t moving, uint64_t held, const std::vector<position>& offsets,
                   const position& step) const {
        const cell_set still = cells_of(held, offsets);
        for (const position& c : cells_of(moving, offsets)) {
            const position to{c[0] + step[0], c[1] + step[1], c[2] + step[2]};
            if (still.count(to) != 0) return false;
            if (grid == grid_kind::prisms) {
                const std::optional<cube_pos> between = swept_cell(as_cell(c), as_cell(to));
                if (between && still.count(as_position(*between)) != 0) return false;
            }
        }
        return true;
    }

    std::vector<position> steps() const {
        std::vector<position> out;
        for (int32_t a = 0; a < MOVE_AXES; ++a) {
            if (!grid_moves_along(grid, static_cast<move_axis>(a))) continue;
            const cube_pos s = grid_move_step(grid, static_cast<move_axis>(a));
            out.push_back({s.x, s.y, s.z});
            out.push_back({-s.x, -s.y, -s.z});
        }
        return out;
    }

    // The first separation's moves; the parts then analysed in turn.
    int32_t level(uint64_t part, std::vector<position> start, bool& apart) const {
        apart = true;
        if (std::popcount(part) <= 1) return 0;
        const int32_t first = std::countr_zero(part);
        std::map<std::vector<position>, int32_t> depth_of;
        std::vector<std::vector<position>> queue{start};
        depth_of[start] = 0;
        constexpr int32_t FAR = 24;
        for (size_t at = 0; at < queue.size(); ++at) {
            const std::vector<position> offsets = queue[at];
            const int32_t depth = depth_of[offsets];
            for (uint64_t moving = part & (part - 1); moving != 0;
                 moving = (moving - 1) & part & ~(uint64_t{1} << first)) {
                const uint64_t held = part & ~moving;
                for (const position& step : steps()) {
                    std::vector<position> now = offsets;
                    int32_t k = 0;
                    for (; k < FAR && step_free(moving, held, now, step); ++k) {
                        for (size_t p = 0; p < pieces.size(); ++p) {
                            if ((moving >> p & 1) == 0) continue;
                            for (size_t a = 0; a < 3; ++a) now[p][a] += step[a];
                        }
                    }
                    if (k == FAR) {
                        bool left = true;
                        bool taken = true;
                        level(held, offsets, left);
                        level(moving, offsets, taken);
                        apart = left && taken;
                        return depth + 1;
                    }
                }
            }
            for (uint64_t moving = part & (part - 1); moving != 0;
                 moving = (moving - 1) & part & ~(uint64_t{1} << first)) {
                const uint64_t held = part & ~moving;
                for (const position& step : steps()) {
                    std::vector<position> now = offsets;
                    while (step_free(moving, held, now, step)) {
                        for (size_t p = 0; p < pieces.size(); ++p) {
                            if ((moving >> p & 1) == 0) continue;
                            for (size_t a = 0; a < 3; ++a) now[p][a] += step[a];
                        }
                        // Relative to the first piece, as the analysis keeps states.
                        std::vector<position> relative = now;
                        for (size_t p = 0; p < pieces.size(); ++p) {
                            for (size_t a = 0; a < 3; ++a)
                                relative[p][a] -= now[static_cast<size_t>(first)][a];
                        }
                        if (depth_of.emplace(relative, depth + 1).second) queue.push_back(relative);
                    }
                }
            }
        }
        apart = false;
        return -1;
    }
};

// Plays the recorded moves: each moves pieces of one subassembly, all of it
// but not none, one step at a time, free of the others at the cell each step
// lands on and the cell it sweeps through; a removal goes far and splits the
// subassembly. At the end every subassembly is one piece or one group.
bool replays(grid_kind grid, const std::vector<assembly_piece>& pieces,
             const std::vector<disassembly_move>& moves) {
    const plain_search plain{grid, pieces};
    std::vector<position> offsets(pieces.size(), position{0, 0, 0});
    std::vector<uint64_t> parts{(uint64_t{1} << pieces.size()) - 1};
    for (const disassembly_move& move : moves) {
        uint64_t moving = 0;
        for (const int32_t p : move.pieces) moving |= uint64_t{1} << p;
        const auto part = std::find_if(parts.begin(), parts.end(),
                                       [&](uint64_t q) { return moving != 0 && (q & moving) == moving; });
        if (part == parts.end() || *part == moving) return false;
        const uint64_t held = *part & ~moving;
        const cube_pos unit = grid_move_step(grid, static_cast<move_axis>(axis_of(move.direction)));
        const int32_t sign = sign_of(move.direction);
        const position step{sign * unit.x, sign * unit.y, sign * unit.z};
        const int32_t steps = move.removal ? 24 : move.distance;
        for (int32_t k = 0; k < steps; ++k) {
            if (!plain.step_free(moving, held, offsets, step)) return false;
            for (size_t p = 0; p < pieces.size(); ++p) {
                if ((moving >> p & 1) == 0) continue;
                for (size_t a = 0; a < 3; ++a) offsets[p][a] += step[a];
            }
        }
        if (move.removal) {
            *part = held;
            parts.push_back(moving);
        }
    }
    return std::all_of(parts.begin(), parts.end(), [&](uint64_t part) {
        const int32_t group = pieces[static_cast<size_t>(std::countr_zero(part))].group;
        return std::popcount(part) == 1 ||
               (group != 0 && std::all_of(pieces.begin(), pieces.end(), [&](const auto& p) {
                    return (part >> (&p - pieces.data()) & 1) == 0 || p.group == group;
                }));
    });
}

int32_t first_number(const std::string& level) { return std::stoi(level.substr(0, level.find('.'))); }

// A frame around one layer of positions `width` by `depth` (the layers
// below and above and a ring around it), open at one to three random cells of
// the ring, holding random pieces of that layer: pieces that must slide in
// the layer to the opening before they leave.
std::vector<assembly_piece> framed_assembly(grid_kind grid, int32_t width, int32_t depth, int32_t count,
                                            std::mt19937& random) {
    std::vector<cube_pos> inside;
    std::vector<cube_pos> ring;
    assembly_piece frame{{}, 0, -1};
    for (int32_t z = 0; z <= 2; ++z) {
        for (int32_t y = 0; y <= depth + 1; ++y) {
            for (int32_t x = 0; x <= width + 1; ++x) {
                const bool in_layer = z == 1;
                const bool interior = in_layer && x >= 1 && x <= width && y >= 1 && y <= depth;
                if (interior) {
                    inside.push_back({x, y, z});
                } else if (in_layer) {
                    ring.push_back({x, y, z});
                } else {
                    frame.cells.push_back({x, y, z});
                }
            }
        }
    }
    std::shuffle(ring.begin(), ring.end(), random);
    ring.resize(ring.size() - std::uniform_int_distribution<size_t>(1, 3)(random));
    frame.cells.insert(frame.cells.end(), ring.begin(), ring.end());
    std::vector<assembly_piece> pieces{frame};
    for (const assembly_piece& p : random_assembly(grid, inside, count, random)) pieces.push_back(p);
    return pieces;
}

void compare_with_plain_search(grid_kind grid, int32_t width, int32_t depth, int32_t trials, uint32_t seed) {
    std::mt19937 random(seed);
    int32_t apart = 0;
    int32_t locked = 0;
    int32_t moves_before = 0;
    for (int32_t t = 0; t < trials; ++t) {
        const int32_t count = std::uniform_int_distribution<int32_t>(1, 3)(random);
        const std::vector<assembly_piece> pieces = framed_assembly(grid, width, depth, count, random);
        const plain_search plain{grid, pieces};
        bool comes_apart = false;
        const int32_t moves =
            plain.level((uint64_t{1} << pieces.size()) - 1,
                        std::vector<position>(pieces.size(), position{0, 0, 0}), comes_apart);
        disassembly_tables tables;
        const disassembly_result result = analyse_disassembly(pieces, tables, grid);
        ASSERT_NE(result.verdict, disassembly_verdict::not_analysed) << "trial " << t;
        ASSERT_EQ(result.verdict == disassembly_verdict::comes_apart, comes_apart) << "trial " << t;
        if (comes_apart) {
            ++apart;
            EXPECT_EQ(first_number(result.level), moves) << "trial " << t << " level " << result.level;
            EXPECT_TRUE(replays(grid, pieces, result.moves)) << "trial " << t << " level " << result.level;
            moves_before += result.level != "1" ? 1 : 0;
        } else {
            ++locked;
        }
    }
    // Both answers were met, and levels beyond a single removal.
    EXPECT_GT(apart, 0);
    EXPECT_GT(locked, 0);
    EXPECT_GT(moves_before, 0);
}

TEST(GridDisassembly, RandomPrismAssembliesAgreeWithThePlainSearch) {
    compare_with_plain_search(grid_kind::prisms, 5, 2, 400, 7);
}

// On cubes the search along the grid's lines finds what the cube's search
// finds: the same fewest moves and the same ways to split, from the same
// states.
TEST(GridDisassembly, CubeSearchAlongLinesFindsTheCubeSearchsSplits) {
    std::mt19937 random(11);
    int32_t multi_move = 0;
    int32_t separated = 0;
    for (int32_t t = 0; t < 300; ++t) {
        const int32_t count = std::uniform_int_distribution<int32_t>(1, 3)(random);
        const std::vector<assembly_piece> pieces = framed_assembly(grid_kind::cubes, 3, 3, count, random);
        disassembly_tables tables;
        load_assembly(tables, pieces);
        std::vector<int32_t> all;
        for (size_t p = 0; p < pieces.size(); ++p) all.push_back(static_cast<int32_t>(p));
        const std::vector<piece_offset> start(pieces.size(), piece_offset{0, 0, 0});
        const subassembly_separations cube = find_separations(tables, all, start);
        const subassembly_separations lines =
            find_grid_separations(grid_kind::cubes, pieces, all, start, tables.memory_limit);
        ASSERT_EQ(lines.outcome, cube.outcome) << "trial " << t;
        if (cube.outcome != search_outcome::separated) continue;
        ++separated;
        EXPECT_EQ(lines.moves, cube.moves) << "trial " << t;
        multi_move += cube.moves > 1 ? 1 : 0;
        const auto splits = [](const subassembly_separations& found) {
            std::set<std::pair<std::vector<piece_offset>, uint64_t>> out;
            for (const separation_candidate& c : found.candidates)
                out.insert({found.states[c.state].offsets, c.removed});
            return out;
        };
        EXPECT_EQ(splits(lines), splits(cube)) << "trial " << t;
        release_separations(tables, const_cast<subassembly_separations&>(cube));
    }
    EXPECT_GT(separated, 10);
    EXPECT_GT(multi_move, 0);
}

}  // namespace
