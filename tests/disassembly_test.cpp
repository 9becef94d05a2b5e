// The disassembly analysis on small designs whose answers are known by hand,
// and on random small assemblies against a plain breadth-first search that
// tries every set of pieces, every direction and every distance.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <map>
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

std::array<int32_t, 3> step_of(move_direction d) {
    std::array<int32_t, 3> step{0, 0, 0};
    step[static_cast<size_t>(axis_of(d))] = sign_of(d);
    return step;
}

// Plays the recorded moves on the cells: every move of pieces of one part,
// free of overlaps at every cell of its way; a removal splits the part. At
// the end every part is one piece or one group. Returns the moves of the
// first separation, or -1 when the moves do not take the assembly apart.
int32_t replay(const std::vector<assembly_piece>& pieces, const std::vector<disassembly_move>& moves) {
    std::vector<std::array<int32_t, 3>> offset(pieces.size(), {0, 0, 0});
    std::vector<uint64_t> parts{(uint64_t{1} << pieces.size()) - 1};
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
    for (const disassembly_move& move : moves) {
        ++made;
        auto part = std::find_if(parts.begin(), parts.end(),
                                 [&](uint64_t p) { return (p & move.pieces) == move.pieces; });
        if (move.pieces == 0 || part == parts.end() || *part == move.pieces) return -1;
        const uint64_t held = *part & ~move.pieces;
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
            *part = held;
            parts.push_back(move.pieces);
            // Back where it was: a part is taken apart on its own.
            for (size_t p = 0; p < pieces.size(); ++p) {
                if ((move.pieces >> p & 1) == 0) continue;
                for (size_t a = 0; a < 3; ++a) offset[p][a] -= 40 * step[a];
            }
        }
    }
    for (uint64_t part : parts) {
        if (std::popcount(part) == 1) continue;
        const int32_t group = pieces[static_cast<size_t>(std::countr_zero(part))].group;
        for (size_t p = 0; p < pieces.size(); ++p) {
            if ((part >> p & 1) != 0 && (group == 0 || pieces[p].group != group)) return -1;
        }
    }
    return first_separation < 0 ? 0 : first_separation;
}

disassembly_result analysed(const std::vector<assembly_piece>& pieces, int32_t max_states = 0) {
    disassembly_tables tables;
    if (max_states > 0) tables.max_states = max_states;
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

moved_side side_without_first(const disassembly_move& move, uint64_t part) {
    if ((move.pieces & 1) == 0) return {move.pieces, move.direction, move.distance};
    return {part & ~move.pieces, opposite(move.direction), move.distance};
}

// A cup holding a cube: the cube lifts out.
TEST(Disassembly, ACubeInACupLiftsOutAtLevelOne) {
    const std::vector<assembly_piece> pieces = drawn({{"AAA"}, {"ABA"}});
    const disassembly_result result = analysed(pieces);
    EXPECT_EQ(result.verdict, disassembly_verdict::comes_apart);
    EXPECT_EQ(result.level, "1");
    ASSERT_EQ(result.moves.size(), 1U);
    EXPECT_TRUE(result.moves[0].removal);
    EXPECT_EQ(result.moves[0].pieces, 2U);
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
    EXPECT_EQ(side_without_first(result.moves[1], 7), (moved_side{4, move_direction::plus_y, 0}));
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
        {{0}, "1"},           {{5}, "6"},      {{3, 6}, "4.7"},  // the first runner out, then the second
        {{1, 2, 3}, "2.3.4"},                                    // each part left behind needs its own
        {{0, 4}, "1.5"},      {{4, 0}, "1.5"},  // the quicker runner leaves first, whichever it is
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

// With too small a bound the search stops and says so, never "locked".
TEST(Disassembly, TheBoundOfStatesLeavesItNotAnalysed) {
    const std::vector<assembly_piece> pieces = staircases({8});
    const disassembly_result cut = analysed(pieces, 5);
    EXPECT_EQ(cut.verdict, disassembly_verdict::not_analysed);
    EXPECT_EQ(cut.reason, not_analysed_reason::state_bound);
    EXPECT_TRUE(cut.moves.empty());
    EXPECT_EQ(analysed(pieces, 10).level, "9");
    std::vector<assembly_piece> too_many(DISASSEMBLY_MAX_PIECES + 1);
    for (size_t p = 0; p < too_many.size(); ++p) {
        too_many[p].cells.push_back({static_cast<int32_t>(p % 16), static_cast<int32_t>(p / 16), 0});
    }
    EXPECT_EQ(analysed(too_many).reason, not_analysed_reason::too_many_pieces);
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

    // Every level the part may be given, by any first separation with the
    // fewest moves; empty when it does not come apart. "" for a part that
    // needs nothing.
    std::set<std::string> levels(const std::vector<size_t>& members,
                                 const std::vector<std::array<int32_t, 3>>& start) const {
        if (needs_nothing(members)) return {""};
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
            std::set<std::string> found;
            bool separates = false;
            std::vector<std::vector<std::array<int32_t, 3>>> next;
            for (const auto& at : level) {
                for (uint64_t moving = 2; moving < all; moving += 2) {  // never piece 0
                    for (uint8_t d = 0; d < 6; ++d) {
                        const auto direction = static_cast<move_direction>(d);
                        const int32_t far = reach(members, at, moving, direction);
                        if (far == FAR) {
                            separates = true;
                            add_split_levels(members, at, moving, depth + 1, found);
                            continue;
                        }
                        for (int32_t k = 1; k <= far; ++k) {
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
            if (separates) return found;
            level = std::move(next);
        }
        return {};
    }

    // The levels of the part split into `moving` and the rest at `at`,
    // after `moves` moves, with the smaller side removed.
    void add_split_levels(const std::vector<size_t>& members, const std::vector<std::array<int32_t, 3>>& at,
                          uint64_t moving, int32_t moves, std::set<std::string>& found) const {
        const size_t n = members.size();
        const uint64_t all = (uint64_t{1} << n) - 1;
        const uint64_t removed = 2 * static_cast<size_t>(std::popcount(moving)) > n ? all & ~moving : moving;
        std::array<std::set<std::string>, 2> sides;  // left behind, removed
        for (size_t s = 0; s < 2; ++s) {
            const uint64_t side = s == 0 ? all & ~removed : removed;
            std::vector<size_t> part;
            std::vector<std::array<int32_t, 3>> where;
            for (size_t m = 0; m < n; ++m) {
                if ((side >> m & 1) == 0) continue;
                part.push_back(members[m]);
                where.push_back(at[m]);
            }
            sides[s] = levels(part, where);
        }
        for (const std::string& left : sides[0]) {
            for (const std::string& gone : sides[1]) {
                std::string level = std::to_string(moves);
                if (!left.empty() && left != "1") level += "." + left;
                if (!gone.empty() && gone != "1") level += "." + gone;
                found.insert(level);
            }
        }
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

TEST(Disassembly, AgreesWithEveryMoveTriedOnRandomAssemblies) {
    std::mt19937 random(20270102);
    std::map<std::string, int32_t> seen;  // how many of each outcome, to see the cases spread
    for (int32_t trial = 0; trial < 1000; ++trial) {
        const std::vector<assembly_piece> pieces = random_assembly(random);
        std::vector<size_t> members(pieces.size());
        for (size_t p = 0; p < members.size(); ++p) members[p] = p;
        const std::set<std::string> expected =
            oracle{&pieces}.levels(members, std::vector<std::array<int32_t, 3>>(pieces.size(), {0, 0, 0}));
        const disassembly_result result = analysed(pieces);
        if (expected.empty()) {
            EXPECT_EQ(result.verdict, disassembly_verdict::locked) << "trial " << trial;
            ++seen["locked"];
            continue;
        }
        ASSERT_EQ(result.verdict, disassembly_verdict::comes_apart) << "trial " << trial;
        EXPECT_EQ(expected.count(result.level), 1U) << "trial " << trial << ": " << result.level;
        EXPECT_EQ(replay(pieces, result.moves), std::stoi(result.level)) << "trial " << trial;
        ++seen[result.level];
    }
    // The trials hold locked assemblies and levels beyond 1.
    EXPECT_GT(seen["locked"], 0);
    EXPECT_GT(seen.size(), 3U);
    for (const auto& [level, times] : seen) std::printf("level %s: %d\n", level.c_str(), times);
}

}  // namespace
