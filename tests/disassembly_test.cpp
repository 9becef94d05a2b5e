// The disassembly analysis on small designs whose answers are known by hand,
// and on random small assemblies against a plain breadth-first search that
// tries every set of pieces, every direction and every distance.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "disassembly/disassembly.h"

namespace {

using cell_set = std::set<std::array<int32_t, 3>>;

// An assembly drawn as layers along z, rows along y, characters along x:
// each letter a piece (pieces in order of first appearance), '.' empty.
std::vector<assembly_piece> drawn(const std::vector<std::vector<std::string>>& layers,
                                  const std::map<char, int32_t>& groups = {}) {
    std::vector<assembly_piece> pieces;
    std::map<char, size_t> index;
    for (size_t z = 0; z < layers.size(); ++z) {
        for (size_t y = 0; y < layers[z].size(); ++y) {
            for (size_t x = 0; x < layers[z][y].size(); ++x) {
                const char c = layers[z][y][x];
                if (c == '.') continue;
                if (index.count(c) == 0) {
                    index[c] = pieces.size();
                    pieces.push_back({{}, groups.count(c) != 0 ? groups.at(c) : 0});
                }
                pieces[index[c]].cells.push_back(
                    {static_cast<int32_t>(x), static_cast<int32_t>(y), static_cast<int32_t>(z)});
            }
        }
    }
    return pieces;
}

// A move with its pieces as bits.
struct disassembly_move_mask {
    uint64_t pieces;
    move_direction direction;
    int32_t distance;
    bool removal;
};

disassembly_move_mask mask_of(const disassembly_move& move) {
    uint64_t pieces = 0;
    for (const int32_t p : move.pieces) pieces |= uint64_t{1} << p;
    return {pieces, move.direction, move.distance, move.removal};
}

std::array<int32_t, 3> step_of(move_direction d) {
    std::array<int32_t, 3> step{0, 0, 0};
    step[static_cast<size_t>(axis_of(d))] = sign_of(d);
    return step;
}

// Plays the recorded moves on the cells: every move of pieces of one subassembly,
// free of overlaps at every cell of its way; a removal splits the subassembly. At
// the end every subassembly is one piece or one group. Returns the moves of the
// first separation, or -1 when the moves do not take the assembly apart.
int32_t replay(const std::vector<assembly_piece>& pieces, const std::vector<disassembly_move>& moves) {
    std::vector<std::array<int32_t, 3>> offset(pieces.size(), {0, 0, 0});
    std::vector<uint64_t> subassemblies{(uint64_t{1} << pieces.size()) - 1};
    auto cells_of = [&](uint64_t set) {
        cell_set cells;
        for (size_t p = 0; p < pieces.size(); ++p) {
            if ((set >> p & 1) == 0) continue;
            for (const cube_pos& c : pieces[p].cells) {
                cells.insert({c.x + offset[p][0], c.y + offset[p][1], c.z + offset[p][2]});
            }
        }
        return cells;
    };
    int32_t first_separation = -1;
    int32_t made = 0;
    for (const disassembly_move& recorded : moves) {
        ++made;
        const disassembly_move_mask move = mask_of(recorded);
        auto subassembly = std::find_if(subassemblies.begin(), subassemblies.end(),
                                        [&](uint64_t p) { return (p & move.pieces) == move.pieces; });
        if (move.pieces == 0 || subassembly == subassemblies.end() || *subassembly == move.pieces) return -1;
        const uint64_t held = *subassembly & ~move.pieces;
        const cell_set still = cells_of(held);
        const int32_t distance = move.removal ? 40 : move.distance;
        const std::array<int32_t, 3> step = step_of(move.direction);
        for (int32_t k = 1; k <= distance; ++k) {
            for (size_t p = 0; p < pieces.size(); ++p) {
                if ((move.pieces >> p & 1) == 0) continue;
                for (size_t a = 0; a < 3; ++a) offset[p][a] += step[a];
            }
            for (const auto& c : cells_of(move.pieces)) {
                if (still.count(c) != 0) return -1;
            }
        }
        if (move.removal) {
            if (first_separation < 0) first_separation = made;
            *subassembly = held;
            subassemblies.push_back(move.pieces);
            // Back where it was: a subassembly is taken apart on its own.
            for (size_t p = 0; p < pieces.size(); ++p) {
                if ((move.pieces >> p & 1) == 0) continue;
                for (size_t a = 0; a < 3; ++a) offset[p][a] -= 40 * step[a];
            }
        }
    }
    for (uint64_t subassembly : subassemblies) {
        if (std::popcount(subassembly) == 1) continue;
        const int32_t group = pieces[static_cast<size_t>(std::countr_zero(subassembly))].group;
        for (size_t p = 0; p < pieces.size(); ++p) {
            if ((subassembly >> p & 1) != 0 && (group == 0 || pieces[p].group != group)) return -1;
        }
    }
    return first_separation < 0 ? 0 : first_separation;
}

disassembly_result analysed(const std::vector<assembly_piece>& pieces, int64_t memory_limit = 0) {
    disassembly_tables tables;
    if (memory_limit > 0) tables.memory_limit = memory_limit;
    return analyse_disassembly(pieces, tables);
}

// The pieces moved, as the side of the move without piece 0 of the
// assembly, with the direction that side goes.
struct moved_side {
    uint64_t pieces;
    move_direction direction;
    int32_t distance;
    bool operator==(const moved_side&) const = default;
};

moved_side side_without_first(const disassembly_move& recorded, uint64_t subassembly) {
    const disassembly_move_mask move = mask_of(recorded);
    if ((move.pieces & 1) == 0) return {move.pieces, move.direction, move.distance};
    return {subassembly & ~move.pieces, opposite(move.direction), move.distance};
}

// A cup holding a cube: the cube lifts out.
TEST(Disassembly, ACubeInACupLiftsOutAtLevelOne) {
    const std::vector<assembly_piece> pieces = drawn({{"AAA"}, {"ABA"}});
    const disassembly_result result = analysed(pieces);
    EXPECT_EQ(result.verdict, disassembly_verdict::comes_apart);
    EXPECT_EQ(result.level, "1");
    ASSERT_EQ(result.moves.size(), 1U);
    EXPECT_TRUE(result.moves[0].removal);
    EXPECT_EQ(result.moves[0].pieces, std::vector<int32_t>{1});
    EXPECT_EQ(replay(pieces, result.moves), 1);
}

// In a frame closed above and below, two hooked pieces B and C: neither
// moves alone, together they slide one cell along +x, and then B leaves
// upwards through the window; C follows in one move.
TEST(Disassembly, TwoHookedPiecesSlideTogetherFirst) {
    const std::vector<std::string> solid{"AAAAAA", "AAAAAA", "AAAAAA", "AAAAAA", "AAAAAA"};
    const std::vector<assembly_piece> pieces = drawn({solid,
                                                      {"AAAAAA",   // y = 0
                                                       "ACCC.A",   // C's bottom
                                                       "ACBC.A",   // B between C's arms
                                                       "ABBC.A",   //
                                                       "AA...A"},  // the window, open above
                                                      solid});
    ASSERT_EQ(pieces.size(), 3U);
    const disassembly_result result = analysed(pieces);
    EXPECT_EQ(result.verdict, disassembly_verdict::comes_apart);
    EXPECT_EQ(result.level, "2");
    ASSERT_EQ(result.moves.size(), 3U);
    EXPECT_EQ(side_without_first(result.moves[0], 7), (moved_side{6, move_direction::plus_x, 1}));
    // Then B goes out along +y, alone or with C: the level is the same.
    EXPECT_TRUE(result.moves[1].removal);
    EXPECT_EQ(side_without_first(result.moves[1], 7).direction, move_direction::plus_y);
    EXPECT_EQ(replay(pieces, result.moves), 2);
}

// A ring around a bar with a flange at each end, on opposite sides: the bar
// can neither slide through nor leave the ring.
const std::vector<std::vector<std::string>> RING_AND_BAR{
    {"...", ".BB", "..."}, {"AAA", "ABA", "AAA"}, {"...", "BB.", "..."}};

TEST(Disassembly, LockedDesignsDoNotComeApart) {
    struct locked_case {
        const char* what;
        std::vector<std::vector<std::string>> layers;
    };
    const locked_case cases[] = {
        {"a ring around a flanged bar", RING_AND_BAR},
        // The same with a cube on top that lifts off: what is left is locked.
        {"a cube on the locked ring",
         {{"...", ".BB", "..."}, {"AAA", "ABA", "AAA"}, {"...", "BB.", "..."}, {"...", "C..", "..."}}},
    };
    for (const locked_case& c : cases) {
        const disassembly_result result = analysed(drawn(c.layers));
        EXPECT_EQ(result.verdict, disassembly_verdict::locked) << c.what;
        EXPECT_EQ(result.level, "") << c.what;
        EXPECT_TRUE(result.moves.empty()) << c.what;
    }
}

// The locked ring and bar made one group need not come apart: the cube
// lifts off and that is all.
TEST(Disassembly, AGroupNeedNotComeApart) {
    const std::vector<std::vector<std::string>> layers{
        {"...", ".BB", "..."}, {"AAA", "ABA", "AAA"}, {"...", "BB.", "..."}, {"...", "C..", "..."}};
    const std::vector<assembly_piece> grouped = drawn(layers, {{'A', 3}, {'B', 3}});
    const disassembly_result result = analysed(grouped);
    EXPECT_EQ(result.verdict, disassembly_verdict::comes_apart);
    EXPECT_EQ(result.level, "1");
    EXPECT_EQ(replay(grouped, result.moves), 1);
    // Two groups, or a group of one of them, do not do it.
    EXPECT_EQ(analysed(drawn(layers, {{'A', 3}, {'B', 4}})).verdict, disassembly_verdict::locked);
    EXPECT_EQ(analysed(drawn(layers, {{'A', 3}})).verdict, disassembly_verdict::locked);
    // One piece, or one group, needs no move at all.
    EXPECT_EQ(analysed(drawn(RING_AND_BAR, {{'A', 1}, {'B', 1}})).level, "0");
    EXPECT_EQ(analysed(drawn({{"A"}})).level, "0");
}

// A block with a staircase tunnel for each runner (at most three): runner r
// goes one cell at a time, `steps[r]` cells in all, in layer 1 + 2r of the
// block, then leaves straight up through the layers above (the last runner)
// or down through those below. Each step is one move, the way out one more.
// The runners step in directions of their own (the first +x then +y, the
// second -x then -y, the third +x then -y), so that no move takes two of them
// forward at once, and no runner can step back from where it starts.
std::vector<assembly_piece> staircases(const std::vector<int32_t>& steps) {
    constexpr int32_t SIDE = 14;
    struct runner_way {
        std::array<int32_t, 2> start;
        std::array<int32_t, 2> step;  // along x, along y
    };
    constexpr std::array<runner_way, 3> WAYS{
        {{{1, 1}, {1, 1}}, {{SIDE - 2, SIDE - 2}, {-1, -1}}, {{1, SIDE - 2}, {1, -1}}}};
    const auto runners = static_cast<int32_t>(steps.size());
    const int32_t layers = 2 * runners + 1;
    std::vector<assembly_piece> pieces(steps.size() + 1);
    cell_set tunnel;
    for (int32_t r = 0; r < runners; ++r) {
        const runner_way& way = WAYS[static_cast<size_t>(r)];
        const int32_t z = 1 + 2 * r;
        std::array<int32_t, 3> at{way.start[0], way.start[1], z};
        pieces[static_cast<size_t>(r) + 1].cells.push_back({at[0], at[1], at[2]});
        tunnel.insert(at);
        for (int32_t s = 0; s < steps[static_cast<size_t>(r)]; ++s) {
            at[static_cast<size_t>(s % 2)] += way.step[static_cast<size_t>(s % 2)];
            tunnel.insert(at);
        }
        const bool up = r == runners - 1;
        for (int32_t out = up ? z + 1 : z - 1; out >= 0 && out < layers; out += up ? 1 : -1) {
            tunnel.insert({at[0], at[1], out});
        }
    }
    for (int32_t z = 0; z < layers; ++z) {
        for (int32_t y = 0; y < SIDE; ++y) {
            for (int32_t x = 0; x < SIDE; ++x) {
                if (tunnel.count({x, y, z}) == 0) pieces[0].cells.push_back({x, y, z});
            }
        }
    }
    return pieces;
}

TEST(Disassembly, LevelsOfStaircaseDesigns) {
    struct level_case {
        std::vector<int32_t> steps;
        const char* level;
    };
    const level_case cases[] = {
        {{0}, "1"},
        {{5}, "6"},
        {{3, 6}, "4.7"},  // the first runner out, then the second
        // The first and the third runner both step along +x first: one move
        // takes both, and so do the second's and the third's -y steps later.
        {{1, 2, 3}, "2.3.2"},
        {{0, 4}, "1.5"},
        {{4, 0}, "1.5"},  // the quicker runner leaves first, whichever it is
        {{20}, "21"},
    };
    for (const level_case& c : cases) {
        const std::vector<assembly_piece> pieces = staircases(c.steps);
        const disassembly_result result = analysed(pieces);
        EXPECT_EQ(result.verdict, disassembly_verdict::comes_apart) << c.level;
        EXPECT_EQ(result.level, c.level);
        const int32_t first = std::stoi(c.level);
        EXPECT_EQ(replay(pieces, result.moves), first) << c.level;
    }
}

// A runner in a tunnel of a 16 x 16 x 9 block: in each of the layers 1, 3,
// 5 and 7 a staircase of 26 steps across the block, along +x and +y in the
// first layer, back along -x and -y in the next, and so on; between two
// staircases a hole up through the layer between them, and after the last
// one a hole out through the top. Each step, each climb and the way out is
// one move: 4 * 26 + 3 + 1 = 108.
TEST(Disassembly, ARunnerThatNeedsAHundredAndEightMoves) {
    constexpr int32_t SIDE = 16;
    constexpr int32_t STAIRCASES = 4;
    cell_set tunnel;
    std::array<int32_t, 3> at{1, 1, 1};
    std::vector<assembly_piece> pieces(2);
    pieces[1].cells.push_back({1, 1, 1});
    for (int32_t l = 0; l < STAIRCASES; ++l) {
        at[2] = 1 + 2 * l;
        tunnel.insert(at);
        const int32_t way = l % 2 == 0 ? 1 : -1;
        for (int32_t s = 0; s < 26; ++s) {
            at[static_cast<size_t>(s % 2)] += way;
            tunnel.insert(at);
        }
        tunnel.insert({at[0], at[1], at[2] + 1});
    }
    for (int32_t z = 0; z < 2 * STAIRCASES + 1; ++z) {
        for (int32_t y = 0; y < SIDE; ++y) {
            for (int32_t x = 0; x < SIDE; ++x) {
                if (tunnel.count({x, y, z}) == 0) pieces[0].cells.push_back({x, y, z});
            }
        }
    }
    const disassembly_result result = analysed(pieces);
    EXPECT_EQ(result.level, "108");
    EXPECT_EQ(replay(pieces, result.moves), 108);
}

// With too little memory the search stops and says so, never "locked".
TEST(Disassembly, TooLittleMemoryLeavesItNotAnalysed) {
    const std::vector<assembly_piece> pieces = staircases({8});
    const disassembly_result cut = analysed(pieces, 256);
    EXPECT_EQ(cut.verdict, disassembly_verdict::not_analysed);
    EXPECT_EQ(cut.reason, not_analysed_reason::memory_bound);
    EXPECT_TRUE(cut.moves.empty());
    EXPECT_EQ(analysed(pieces, 1 << 20).level, "9");
}

// What an analysis may grow to does not depend on what the same tables
// analysed before (which, with threads, depends on the thread): after a
// large search, a smaller assembly gets the answer it gets on fresh
// tables, at every memory limit.
TEST(Disassembly, TheAnswerDoesNotDependOnTheAssemblyBefore) {
    const std::vector<assembly_piece> large = staircases({8, 8, 8});
    const std::vector<assembly_piece> small = staircases({8});
    for (int64_t limit = 4 << 10; limit <= 4 << 20; limit += limit / 4) {
        disassembly_tables used;
        used.memory_limit = limit;
        analyse_disassembly(large, used);
        const disassembly_result after = analyse_disassembly(small, used);
        const disassembly_result fresh = analysed(small, limit);
        EXPECT_EQ(after.verdict, fresh.verdict) << limit;
        EXPECT_EQ(after.level, fresh.level) << limit;
    }
}

// Unit cubes filling a box, `side_x` by `side_y` by `side_z`, one piece each.
std::vector<assembly_piece> loose_cubes(int32_t side_x, int32_t side_y, int32_t side_z) {
    std::vector<assembly_piece> pieces;
    for (int32_t z = 0; z < side_z; ++z) {
        for (int32_t y = 0; y < side_y; ++y) {
            for (int32_t x = 0; x < side_x; ++x) pieces.push_back({{{x, y, z}}, 0});
        }
    }
    return pieces;
}

// Any number of pieces: 80 loose unit cubes in a 4 x 4 x 5 box, and the
// 4,096 of a whole 16 x 16 x 16 box, come apart at level 1, each a removal
// from where the pieces stand. Shut in a closed frame, 80 loose cubes are
// too many for a search of their moves and are not analysed.
TEST(Disassembly, ManyLooseCubesComeApartAtLevelOne) {
    for (const std::array<int32_t, 3> size : {std::array<int32_t, 3>{4, 4, 5}, {16, 16, 16}}) {
        const std::vector<assembly_piece> pieces = loose_cubes(size[0], size[1], size[2]);
        const disassembly_result result = analysed(pieces);
        EXPECT_EQ(result.verdict, disassembly_verdict::comes_apart) << pieces.size();
        EXPECT_EQ(result.level, "1") << pieces.size();
        EXPECT_EQ(result.moves.size(), pieces.size() - 1);
        if (pieces.size() <= 64) {
            EXPECT_EQ(replay(pieces, result.moves), 1);
        }
    }
    std::vector<assembly_piece> shut = loose_cubes(4, 4, 5);
    for (assembly_piece& cube : shut)
        cube.cells[0] = {cube.cells[0].x + 1, cube.cells[0].y + 1, cube.cells[0].z + 1};
    assembly_piece frame;
    for (int32_t z = 0; z < 7; ++z) {
        for (int32_t y = 0; y < 6; ++y) {
            for (int32_t x = 0; x < 6; ++x) {
                if (x == 0 || x == 5 || y == 0 || y == 5 || z == 0 || z == 6)
                    frame.cells.push_back({x, y, z});
            }
        }
    }
    shut.push_back(frame);
    const disassembly_result result = analysed(shut);
    EXPECT_EQ(result.verdict, disassembly_verdict::not_analysed);
    EXPECT_EQ(result.reason, not_analysed_reason::too_many_pieces);
}

// ---------------------------------------------------------------------------
// The oracle: every subset, every direction, every distance, cell by cell.

constexpr int32_t FAR = 1000;  // a removal: no piece held still is ahead

struct oracle {
    const std::vector<assembly_piece>* pieces;

    cell_set cells(const std::vector<size_t>& members, const std::vector<std::array<int32_t, 3>>& at,
                   uint64_t which) const {
        cell_set out;
        for (size_t m = 0; m < members.size(); ++m) {
            if ((which >> m & 1) == 0) continue;
            for (const cube_pos& c : (*pieces)[members[m]].cells) {
                out.insert({c.x + at[m][0], c.y + at[m][1], c.z + at[m][2]});
            }
        }
        return out;
    }

    // How far the pieces of `moving` go along d, cell by cell; FAR when no
    // piece held still lies anywhere ahead of them, in any of their lines.
    int32_t reach(const std::vector<size_t>& members, const std::vector<std::array<int32_t, 3>>& at,
                  uint64_t moving, move_direction d) const {
        const uint64_t all = (uint64_t{1} << members.size()) - 1;
        const cell_set still = cells(members, at, all & ~moving);
        const cell_set mine = cells(members, at, moving);
        const auto axis = static_cast<size_t>(axis_of(d));
        bool ahead = false;
        for (const auto& c : mine) {
            for (const auto& h : still) {
                bool same_line = true;
                for (size_t i = 0; i < 3; ++i) same_line = same_line && (i == axis || c[i] == h[i]);
                ahead = ahead || (same_line && (h[axis] - c[axis]) * sign_of(d) > 0);
            }
        }
        if (!ahead) return FAR;
        const std::array<int32_t, 3> step = step_of(d);
        for (int32_t k = 1;; ++k) {
            for (const auto& c : mine) {
                if (still.count({c[0] + k * step[0], c[1] + k * step[1], c[2] + k * step[2]}) != 0) {
                    return k - 1;
                }
            }
        }
    }

    bool needs_nothing(const std::vector<size_t>& members) const {
        if (members.size() == 1) return true;
        const int32_t group = (*pieces)[members[0]].group;
        return group != 0 && std::all_of(members.begin(), members.end(),
                                         [&](size_t m) { return (*pieces)[m].group == group; });
    }

    // The least level of the subassembly, "" for a subassembly that needs nothing; none
    // when it does not come apart. Of the separations with the fewest moves
    // (a set that nothing ahead of it stops, and that is a piece with every
    // piece in its way: every set that can go along that direction and holds
    // the piece holds it), the one whose sides have the least levels, the
    // greater side first, each level compared number by number.
    std::optional<std::string> least(const std::vector<size_t>& members,
                                     const std::vector<std::array<int32_t, 3>>& start) const {
        if (needs_nothing(members)) return std::string();
        const size_t n = members.size();
        const uint64_t all = (uint64_t{1} << n) - 1;
        auto relative = [&](std::vector<std::array<int32_t, 3>> at) {
            const std::array<int32_t, 3> base = at[0];
            for (auto& a : at) {
                for (size_t i = 0; i < 3; ++i) a[i] -= base[i];
            }
            return at;
        };
        std::set<std::vector<std::array<int32_t, 3>>> seen{relative(start)};
        std::vector<std::vector<std::array<int32_t, 3>>> level{relative(start)};
        for (int32_t depth = 0; !level.empty(); ++depth) {
            bool separates = false;
            std::optional<std::pair<std::vector<int32_t>, std::vector<int32_t>>> best;
            std::vector<std::vector<std::array<int32_t, 3>>> next;
            for (const auto& at : level) {
                for (uint8_t d = 0; d < 6; ++d) {
                    const auto direction = static_cast<move_direction>(d);
                    std::vector<uint64_t> free_sets;
                    for (uint64_t set = 1; set < all; ++set) {
                        if (reach(members, at, set, direction) == FAR) free_sets.push_back(set);
                    }
                    for (const uint64_t set : free_sets) {
                        bool smallest = false;
                        for (size_t i = 0; i < n && !smallest; ++i) {
                            if ((set >> i & 1) == 0) continue;
                            smallest = std::all_of(free_sets.begin(), free_sets.end(), [&](uint64_t other) {
                                return (other >> i & 1) == 0 || (other & set) == set;
                            });
                        }
                        if (!smallest) continue;
                        separates = true;
                        std::array<std::vector<int32_t>, 2> sides;
                        for (size_t s = 0; s < 2; ++s) {
                            const uint64_t side = s == 0 ? set : all & ~set;
                            std::vector<size_t> side_pieces;
                            std::vector<std::array<int32_t, 3>> where;
                            for (size_t m = 0; m < n; ++m) {
                                if ((side >> m & 1) == 0) continue;
                                side_pieces.push_back(members[m]);
                                where.push_back(at[m]);
                            }
                            const std::optional<std::string> found = least(side_pieces, where);
                            if (!found) return std::nullopt;  // a side locked: all of it locked
                            sides[s] = numbers(*found == "1" ? "" : *found);
                        }
                        if (sides[0] < sides[1]) std::swap(sides[0], sides[1]);
                        const std::pair<std::vector<int32_t>, std::vector<int32_t>> value{sides[0], sides[1]};
                        if (!best || value < *best) best = value;
                    }
                    for (uint64_t moving = 2; moving < all; moving += 2) {  // never piece 0
                        const int32_t far = reach(members, at, moving, direction);
                        for (int32_t k = 1; far != FAR && k <= far; ++k) {
                            auto moved = at;
                            for (size_t m = 0; m < n; ++m) {
                                if ((moving >> m & 1) == 0) continue;
                                for (size_t i = 0; i < 3; ++i) moved[m][i] += k * step_of(direction)[i];
                            }
                            if (seen.insert(moved).second) next.push_back(moved);
                        }
                    }
                }
            }
            if (separates) {
                std::string out = std::to_string(depth + 1);
                for (const std::vector<int32_t>* side : {&best->first, &best->second}) {
                    for (const int32_t number : *side) out += "." + std::to_string(number);
                }
                return out;
            }
            level = std::move(next);
        }
        return std::nullopt;
    }

    static std::vector<int32_t> numbers(const std::string& level) {
        std::vector<int32_t> out;
        for (size_t at = 0; at < level.size();) {
            const size_t dot = std::min(level.find('.', at), level.size());
            out.push_back(std::stoi(level.substr(at, dot - at)));
            at = dot + 1;
        }
        return out;
    }
};

// Pieces grown at random over the cells of `room` from as many seeds, each
// new cell joined to a piece beside it, until `cover` cells are taken.
std::vector<assembly_piece> grown_pieces(std::mt19937& random, std::vector<std::array<int32_t, 3>> room,
                                         int32_t count, size_t cover) {
    std::map<std::array<int32_t, 3>, int32_t> owner;
    std::shuffle(room.begin(), room.end(), random);
    for (int32_t p = 0; p < count; ++p) owner[room[static_cast<size_t>(p)]] = p;
    for (size_t tries = 0; owner.size() < cover && tries < 4000; ++tries) {
        const auto& cell = room[random() % room.size()];
        if (owner.count(cell) != 0) continue;
        std::array<int32_t, 3> near = cell;
        near[random() % 3] += random() % 2 == 0 ? 1 : -1;
        if (owner.count(near) == 0) continue;
        owner[cell] = owner[near];
    }
    std::vector<assembly_piece> pieces(static_cast<size_t>(count));
    for (const auto& [cell, p] : owner) {
        pieces[static_cast<size_t>(p)].cells.push_back({cell[0], cell[1], cell[2]});
    }
    return pieces;
}

// Up to four pieces at random: either grown over a small box with up to
// three cells left empty, or a frame around a flat cavity with one or two
// windows in its lid, and up to three pieces grown in the cavity with room
// to move. Sometimes the first two pieces share a group.
std::vector<assembly_piece> random_assembly(std::mt19937& random) {
    std::vector<assembly_piece> pieces;
    if (random() % 2 == 0) {
        const std::array<int32_t, 3> size{3, 2 + static_cast<int32_t>(random() % 2),
                                          2 + static_cast<int32_t>(random() % 2)};
        std::vector<std::array<int32_t, 3>> room;
        for (int32_t z = 0; z < size[2]; ++z) {
            for (int32_t y = 0; y < size[1]; ++y) {
                for (int32_t x = 0; x < size[0]; ++x) room.push_back({x, y, z});
            }
        }
        const size_t cover = room.size() - random() % 4;
        pieces = grown_pieces(random, room, 2 + static_cast<int32_t>(random() % 3), cover);
    } else {
        const int32_t long_side = 3 + static_cast<int32_t>(random() % 2);  // the cavity's, along x
        std::vector<std::array<int32_t, 3>> cavity;
        for (int32_t y = 1; y <= 2; ++y) {
            for (int32_t x = 1; x <= long_side; ++x) cavity.push_back({x, y, 1});
        }
        cell_set windows;
        for (int32_t w = 0; w < 1 + static_cast<int32_t>(random() % 2); ++w) {
            const auto& below = cavity[random() % cavity.size()];
            windows.insert({below[0], below[1], 2});
        }
        const size_t cover = cavity.size() - 1 - random() % 3;
        pieces = grown_pieces(random, cavity, 1 + static_cast<int32_t>(random() % 3), cover);
        assembly_piece frame;
        for (int32_t z = 0; z < 3; ++z) {
            for (int32_t y = 0; y < 4; ++y) {
                for (int32_t x = 0; x < long_side + 2; ++x) {
                    const bool inside = z == 1 && y >= 1 && y <= 2 && x >= 1 && x <= long_side;
                    if (!inside && windows.count({x, y, z}) == 0) frame.cells.push_back({x, y, z});
                }
            }
        }
        pieces.insert(pieces.begin(), frame);
    }
    if (pieces.size() >= 3 && random() % 3 == 0) {
        pieces[0].group = 1;
        pieces[1].group = 1;
    }
    return pieces;
}

// The assembly with its pieces in the order `order` and, with `mirrored`,
// reflected across x.
std::vector<assembly_piece> reordered(const std::vector<assembly_piece>& pieces,
                                      const std::vector<size_t>& order, bool mirrored) {
    std::vector<assembly_piece> out;
    int32_t high = 0;
    for (const assembly_piece& p : pieces) {
        for (const cube_pos& c : p.cells) high = std::max(high, c.x);
    }
    for (const size_t p : order) {
        assembly_piece piece = pieces[p];
        if (mirrored) {
            for (cube_pos& c : piece.cells) c.x = high - c.x;
        }
        out.push_back(piece);
    }
    return out;
}

// One level string whatever the order of the pieces and in the mirror
// image, and moves that replay in each.
void expect_one_level(const std::vector<assembly_piece>& pieces, const std::string& level, const char* what) {
    std::vector<size_t> order(pieces.size());
    for (size_t p = 0; p < order.size(); ++p) order[p] = p;
    int32_t orders = 0;
    do {
        for (const bool mirrored : {false, true}) {
            const std::vector<assembly_piece> other = reordered(pieces, order, mirrored);
            const disassembly_result result = analysed(other);
            EXPECT_EQ(result.level, level) << what << ", order " << orders << (mirrored ? ", mirrored" : "");
            EXPECT_EQ(replay(other, result.moves), std::stoi(level)) << what;
        }
        ++orders;
    } while (std::next_permutation(order.begin(), order.end()) && orders < 24);
}

// An 8 x 8 x 8 frame with three runners in staircase tunnels of their own,
// in layers 1, 3 and 5; the first two step along +x and +y and so can be
// moved together, the third along -x and +y; the first leaves downwards,
// the others upwards, the second through the third's layer once the third
// has gone. Each runner has `steps` steps.
std::vector<assembly_piece> eight_cube_burr(int32_t steps) {
    constexpr int32_t SIDE = 8;
    struct runner_way {
        std::array<int32_t, 3> start;
        std::array<int32_t, 2> step;
        int32_t out;  // the direction of its way out along z
    };
    const std::array<runner_way, 3> ways{
        {{{0, 0, 1}, {1, 1}, -1}, {{0, 0, 3}, {1, 1}, 1}, {{7, 0, 5}, {-1, 1}, 1}}};
    std::vector<assembly_piece> pieces(4);
    cell_set tunnel;
    for (size_t r = 0; r < ways.size(); ++r) {
        std::array<int32_t, 3> at = ways[r].start;
        at[0] += ways[r].step[0] > 0 ? 1 : -1;
        at[1] += 1;
        pieces[r + 1].cells.push_back({at[0], at[1], at[2]});
        tunnel.insert(at);
        for (int32_t s = 0; s < steps; ++s) {
            at[static_cast<size_t>(s % 2)] += ways[r].step[static_cast<size_t>(s % 2)];
            tunnel.insert(at);
        }
        for (int32_t z = at[2] + ways[r].out; z >= 0 && z < SIDE; z += ways[r].out)
            tunnel.insert({at[0], at[1], z});
    }
    for (int32_t z = 0; z < SIDE; ++z) {
        for (int32_t y = 0; y < SIDE; ++y) {
            for (int32_t x = 0; x < SIDE; ++x) {
                if (tunnel.count({x, y, z}) == 0) pieces[0].cells.push_back({x, y, z});
            }
        }
    }
    return pieces;
}

TEST(Disassembly, OneLevelWhateverThePieceOrderOrTheMirrorImage) {
    expect_one_level(staircases({1, 2, 3}), "2.3.2", "three staircases");
    expect_one_level(staircases({3, 6}), "4.7", "two staircases");
    // The least level, as the plain search finds it, in every order and mirrored.
    const std::vector<assembly_piece> burr = eight_cube_burr(9);
    std::vector<size_t> members{0, 1, 2, 3};
    const std::optional<std::string> least =
        oracle{&burr}.least(members, std::vector<std::array<int32_t, 3>>(burr.size(), {0, 0, 0}));
    ASSERT_TRUE(least.has_value());
    expect_one_level(burr, *least, "the 8 x 8 x 8 burr");
    EXPECT_EQ(*least, "10.1.10");
}

// A frame of the cells of its box but `room` (a cavity and the way out of
// it), and a unit cube in each cell of `cubes`.
std::vector<assembly_piece> cubes_in_frame(const std::array<int32_t, 3>& box, const cell_set& room,
                                           const std::vector<std::array<int32_t, 3>>& cubes) {
    std::vector<assembly_piece> pieces(1);
    for (int32_t z = 0; z < box[2]; ++z) {
        for (int32_t y = 0; y < box[1]; ++y) {
            for (int32_t x = 0; x < box[0]; ++x) {
                if (room.count({x, y, z}) == 0) pieces[0].cells.push_back({x, y, z});
            }
        }
    }
    for (const auto& c : cubes) pieces.push_back({{{c[0], c[1], c[2]}}, 0});
    return pieces;
}

// Ten unit cubes in a closed row of ten cells, whose far end opens into a
// bent way out: along +x, up, along +y, and up out of the frame. Each cube
// needs four moves, the row behind it pushed along with it.
TEST(Disassembly, TenCubesLeaveACavityByABentWayOut) {
    cell_set room;
    std::vector<std::array<int32_t, 3>> cubes;
    for (int32_t x = 1; x <= 10; ++x) {
        room.insert({x, 1, 1});
        cubes.push_back({x, 1, 1});
    }
    for (const std::array<int32_t, 3> c :
         {std::array<int32_t, 3>{11, 1, 1}, {11, 1, 2}, {11, 2, 2}, {11, 2, 3}}) {
        room.insert(c);
    }
    const std::vector<assembly_piece> pieces = cubes_in_frame({13, 4, 4}, room, cubes);
    const disassembly_result result = analysed(pieces);
    EXPECT_EQ(result.level, "4.4.4.4.4.4.4.4.4.4");
    EXPECT_EQ(replay(pieces, result.moves), 4);
    // Mirrored, with the cubes first, the same.
    std::vector<size_t> order(pieces.size());
    for (size_t p = 0; p < order.size(); ++p) order[p] = (p + 1) % order.size();
    EXPECT_EQ(analysed(reordered(pieces, order, true)).level, result.level);
}

// Six unit cubes shut in a closed cavity of 3 x 3 cells: they move about
// in it every way there is, and none gets out.
TEST(Disassembly, SixCubesShutInACavityDoNotComeApart) {
    cell_set room;
    std::vector<std::array<int32_t, 3>> cubes;
    for (int32_t y = 1; y <= 3; ++y) {
        for (int32_t x = 1; x <= 3; ++x) {
            room.insert({x, y, 1});
            if (cubes.size() < 6) cubes.push_back({x, y, 1});
        }
    }
    const disassembly_result result = analysed(cubes_in_frame({5, 5, 3}, room, cubes));
    EXPECT_EQ(result.verdict, disassembly_verdict::locked);
}

TEST(Disassembly, AgreesWithEveryMoveTriedOnRandomAssemblies) {
    std::mt19937 random(20270102);
    std::map<std::string, int32_t> seen;  // how many of each outcome, to see the cases spread
    for (int32_t trial = 0; trial < 1000; ++trial) {
        const std::vector<assembly_piece> pieces = random_assembly(random);
        std::vector<size_t> members(pieces.size());
        for (size_t p = 0; p < members.size(); ++p) members[p] = p;
        const std::optional<std::string> expected =
            oracle{&pieces}.least(members, std::vector<std::array<int32_t, 3>>(pieces.size(), {0, 0, 0}));
        const disassembly_result result = analysed(pieces);
        if (!expected) {
            EXPECT_EQ(result.verdict, disassembly_verdict::locked) << "trial " << trial;
            ++seen["locked"];
            continue;
        }
        ASSERT_EQ(result.verdict, disassembly_verdict::comes_apart) << "trial " << trial;
        EXPECT_EQ(result.level, expected->empty() ? "0" : *expected) << "trial " << trial;
        EXPECT_EQ(replay(pieces, result.moves), std::stoi(result.level)) << "trial " << trial;
        // The same level with the pieces in the reverse order, mirrored.
        std::vector<size_t> reverse(pieces.size());
        for (size_t p = 0; p < reverse.size(); ++p) reverse[p] = reverse.size() - 1 - p;
        EXPECT_EQ(analysed(reordered(pieces, reverse, true)).level, result.level) << "trial " << trial;
        ++seen[result.level];
    }
    // The trials hold locked assemblies and levels beyond 1.
    EXPECT_GT(seen["locked"], 0);
    EXPECT_GT(seen.size(), 3U);
    for (const auto& [level, times] : seen) std::printf("level %s: %d\n", level.c_str(), times);
}

}  // namespace
