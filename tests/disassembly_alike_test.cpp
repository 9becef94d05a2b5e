// Alike pieces in the disassembly's searches: which pieces are alike, and
// that taking the states where alike pieces trade places as one changes no
// verdict, level or move, only the work.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "disassembly/alike_pieces.h"
#include "disassembly/disassembly.h"

namespace {

using cell = std::array<int32_t, 3>;

assembly_piece piece_of(const std::vector<cell>& cells, int32_t group = 0) {
    assembly_piece piece;
    for (const cell& c : cells) piece.cells.push_back({c[0], c[1], c[2]});
    piece.group = group;
    return piece;
}

TEST(AlikePieces, TheSameCellsUpToATranslationInTheSameGroup) {
    const std::vector<assembly_piece> pieces{
        piece_of({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}),   // 0: an L
        piece_of({{5, 5, 5}}),                         // 1: a cube
        piece_of({{3, 4, 2}, {4, 4, 2}, {3, 5, 2}}),   // 2: the L moved
        piece_of({{0, 3, 0}, {1, 3, 0}, {1, 4, 0}}),   // 3: the L turned
        piece_of({{9, 9, 9}}),                         // 4: a cube
        piece_of({{7, 0, 0}}, 1),                      // 5: a cube of group 1
        piece_of({{8, 2, 0}}, 1),                      // 6: a cube of group 1
        piece_of({{0, 7, 0}, {1, 7, 0}}),              // 7: a domino along x
        piece_of({{3, 7, 0}, {3, 8, 0}}),              // 8: a domino along y
        piece_of({{5, 7, 3}, {6, 7, 3}}),              // 9: a domino along x
        piece_of({{0, 0, 9}, {1, 0, 9}, {0, 1, 10}}),  // 10: the L's cells with one lifted
    };
    std::vector<int32_t> groups;
    for (const assembly_piece& p : pieces) groups.push_back(p.group);
    std::vector<int32_t> first_alike;
    find_alike_pieces(lines_of_pieces(pieces), groups, first_alike);
    EXPECT_EQ(first_alike, (std::vector<int32_t>{0, 1, 0, 3, 1, 5, 5, 7, 8, 7, 10}));
}

// A frame around a cavity of at most 4 x 3 x 2 cells, with up to two ways
// out straight through its walls or a way out through a lid two cells thick
// that bends (up, along x, up), and up to five copies of one to three small
// shapes in the cavity; now and then a group, another order of the pieces or
// the mirror image.
std::vector<assembly_piece> random_cavity(std::mt19937& random) {
    const bool flat = random() % 2 == 0;
    const cell size{2 + static_cast<int32_t>(random() % (flat ? 3 : 2)),
                    1 + static_cast<int32_t>(random() % 3), flat ? 1 : 2};
    std::set<cell> room;
    for (int32_t z = 1; z <= size[2]; ++z) {
        for (int32_t y = 1; y <= size[1]; ++y) {
            for (int32_t x = 1; x <= size[0]; ++x) room.insert({x, y, z});
        }
    }
    const std::vector<cell> cavity(room.begin(), room.end());
    std::set<cell> open;
    const bool bent = random() % 3 == 0;
    if (bent) {
        const cell below = cavity[random() % cavity.size()];
        const int32_t aside = below[0] > 1 ? below[0] - 1 : below[0] + 1;
        open.insert({below[0], below[1], size[2] + 1});
        open.insert({aside, below[1], size[2] + 1});
        open.insert({aside, below[1], size[2] + 2});
    }
    for (auto w = bent ? 0 : random() % 3; w > 0; --w) {
        cell c = cavity[random() % cavity.size()];
        const auto axis = static_cast<size_t>(random() % 3);
        const int32_t step = random() % 2 == 0 ? 1 : -1;
        for (c[axis] += step; c[axis] > 0 && c[axis] <= size[axis]; c[axis] += step) {
        }
        open.insert(c);
    }
    const std::vector<std::vector<cell>> shapes{
        {{0, 0, 0}}, {{0, 0, 0}, {1, 0, 0}}, {{0, 0, 0}, {0, 1, 0}}, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}};
    std::vector<size_t> kinds;
    for (auto k = 1 + random() % 3; k > 0; --k) kinds.push_back(random() % shapes.size());
    std::vector<assembly_piece> pieces;
    std::set<cell> taken;
    const size_t wanted = 2 + random() % 4;
    for (int32_t tries = 0; tries < 100 && pieces.size() < wanted; ++tries) {
        const std::vector<cell>& shape = shapes[kinds[random() % kinds.size()]];
        const cell at = cavity[random() % cavity.size()];
        std::vector<cell> cells;
        for (const cell& c : shape) cells.push_back({at[0] + c[0], at[1] + c[1], at[2] + c[2]});
        if (!std::all_of(cells.begin(), cells.end(),
                         [&](const cell& c) { return room.count(c) != 0 && taken.count(c) == 0; })) {
            continue;
        }
        taken.insert(cells.begin(), cells.end());
        pieces.push_back(piece_of(cells, random() % 8 == 0 ? 1 : 0));
    }
    std::vector<cell> frame;
    for (int32_t z = 0; z <= size[2] + (bent ? 2 : 1); ++z) {
        for (int32_t y = 0; y <= size[1] + 1; ++y) {
            for (int32_t x = 0; x <= size[0] + 1; ++x) {
                if (room.count({x, y, z}) == 0 && open.count({x, y, z}) == 0) frame.push_back({x, y, z});
            }
        }
    }
    pieces.insert(pieces.begin(), piece_of(frame, random() % 10 == 0 ? 1 : 0));
    if (random() % 3 == 0) std::shuffle(pieces.begin(), pieces.end(), random);
    if (random() % 4 == 0) {
        for (assembly_piece& p : pieces) {
            for (cube_pos& c : p.cells) c.x = size[0] + 1 - c.x;
        }
    }
    return pieces;
}

bool same_moves(const std::vector<disassembly_move>& a, const std::vector<disassembly_move>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const disassembly_move& x, const disassembly_move& y) {
                          return x.pieces == y.pieces && x.direction == y.direction &&
                                 x.distance == y.distance && x.removal == y.removal;
                      });
}

bool has_alike(const std::vector<assembly_piece>& pieces) {
    std::vector<int32_t> groups;
    for (const assembly_piece& p : pieces) groups.push_back(p.group);
    std::vector<int32_t> first_alike;
    find_alike_pieces(lines_of_pieces(pieces), groups, first_alike);
    for (size_t p = 0; p < first_alike.size(); ++p) {
        if (first_alike[p] != static_cast<int32_t>(p)) return true;
    }
    return false;
}

// Every search with its alike states taken as one and every state on its
// own: the same verdict, level and moves, move for move. Only a search of
// every state may run out of memory where the other does not.
TEST(AlikePieces, MergingTheirStatesChangesNoAnswerAndNoMove) {
    std::mt19937 random(20270104);
    int32_t deeper = 0;  // alike pieces and a level beyond one move
    int32_t locked = 0;
    for (int32_t trial = 0; trial < 600; ++trial) {
        const std::vector<assembly_piece> pieces = random_cavity(random);
        disassembly_tables merged;
        disassembly_tables apart;
        merged.memory_limit = 64 << 20;
        apart.memory_limit = 64 << 20;
        apart.merge_alike_states = false;
        const disassembly_result one = analyse_disassembly(pieces, merged);
        const disassembly_result other = analyse_disassembly(pieces, apart);
        ASSERT_NE(one.verdict, disassembly_verdict::not_analysed) << "trial " << trial;
        if (other.verdict == disassembly_verdict::not_analysed) continue;
        EXPECT_EQ(one.verdict, other.verdict) << "trial " << trial;
        EXPECT_EQ(one.level, other.level) << "trial " << trial;
        EXPECT_TRUE(same_moves(one.moves, other.moves)) << "trial " << trial << " level " << one.level;
        if (one.verdict == disassembly_verdict::locked) ++locked;
        if (has_alike(pieces) && one.level.find('.') != std::string::npos && one.level[0] != '1') ++deeper;
    }
    EXPECT_GT(locked, 0);
    EXPECT_GT(deeper, 10);
}

}  // namespace
