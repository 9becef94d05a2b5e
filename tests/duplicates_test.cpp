// Recognising rotations and piece exchanges of stored solutions, and the store.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <string>

#include "builtin/dedupe/duplicates.h"
#include "builtin/dedupe/solution_store.h"
#include "builtin/pieces/catalogue.h"
#include "builtin/run_state/board_state.h"
#include "builtin/run_state/run_stats.h"
#include "tests/test_support.h"

namespace {

int32_t& cell_of(board_cells& cells, int32_t x, int32_t y, int32_t z) {
    return cells[static_cast<size_t>(cell_index(x, y, z))];
}

// Walls around 125 empty cells, built here so that the helpers below leave the
// program's board alone.
board_cells fresh_cells() {
    board_cells cells{};
    for (int32_t x = 0; x < BOARD_SIDE; ++x) {
        for (int32_t y = 0; y < BOARD_SIDE; ++y) {
            for (int32_t z = 0; z < BOARD_SIDE; ++z)
                cell_of(cells, x, y, z) = is_inner({x, y, z}) ? CELL_EMPTY : CELL_WALL;
        }
    }
    return cells;
}

board_cells example_filling() {
    board_cells cells = fresh_cells();
    write_example_filling(cells);
    return cells;
}

// A full board of pseudo-random piece numbers: it has no rotational symmetry
// and is not its own mirror image (the tests check both before relying on it).
board_cells scrambled_board(uint32_t seed) {
    board_cells cells = fresh_cells();
    uint32_t state = seed;
    for (int32_t x = 1; x <= 5; ++x) {
        for (int32_t y = 1; y <= 5; ++y) {
            for (int32_t z = 1; z <= 5; ++z) {
                state = state * 1664525U + 1013904223U;
                cell_of(cells, x, y, z) = static_cast<int32_t>((state >> 16) % 17U);
            }
        }
    }
    return cells;
}

board_cells exchanged(const board_cells& cells, int32_t a, int32_t b) {
    board_cells out = cells;
    for (int32_t& code : out) {
        if (code == a) {
            code = b;
        } else if (code == b) {
            code = a;
        }
    }
    return out;
}

board_cells mirrored(const board_cells& cells) {
    board_cells out = cells;
    for (int32_t x = 1; x <= 5; ++x) {
        for (int32_t y = 1; y <= 5; ++y) {
            for (int32_t z = 1; z <= 5; ++z)
                cell_of(out, 6 - x, y, z) = cells[static_cast<size_t>(cell_index(x, y, z))];
        }
    }
    return out;
}

// --- An independent account of the cube's rotations, for checking the tests'
// own claims: the 24 signed permutations of the axes with determinant +1,
// turning about the centre cell (3, 3, 3).
struct cube_rotation {
    std::array<int32_t, 3> axis;
    std::array<int32_t, 3> sign;
};

std::array<cube_rotation, 24> cube_rotations() {
    constexpr std::array<std::array<int32_t, 3>, 6> perms{
        {{0, 1, 2}, {1, 2, 0}, {2, 0, 1}, {0, 2, 1}, {2, 1, 0}, {1, 0, 2}}};
    std::array<cube_rotation, 24> out{};
    size_t n = 0;
    for (size_t p = 0; p < perms.size(); ++p) {
        const int32_t parity = p < 3 ? 1 : -1;
        for (int32_t s = 0; s < 8; ++s) {
            const std::array<int32_t, 3> sign{(s & 1) != 0 ? -1 : 1, (s & 2) != 0 ? -1 : 1,
                                              (s & 4) != 0 ? -1 : 1};
            if (parity * sign[0] * sign[1] * sign[2] == 1) out[n++] = {perms[p], sign};
        }
    }
    return out;
}

board_cells turned(const board_cells& cells, const cube_rotation& r) {
    board_cells out = cells;
    for (int32_t x = 1; x <= 5; ++x) {
        for (int32_t y = 1; y <= 5; ++y) {
            for (int32_t z = 1; z <= 5; ++z) {
                const std::array<int32_t, 3> u{x - 3, y - 3, z - 3};
                std::array<int32_t, 3> v{};
                for (size_t i = 0; i < 3; ++i) v[i] = r.sign[i] * u[static_cast<size_t>(r.axis[i])] + 3;
                cell_of(out, v[0], v[1], v[2]) = cells[static_cast<size_t>(cell_index(x, y, z))];
            }
        }
    }
    return out;
}

int32_t shape_of(int32_t code) {
    if (code < 0) return code;
    return code <= 5 ? 0 : (code <= 11 ? 6 : 12);
}

bool same_shapes(const board_cells& a, const board_cells& b) {
    for (size_t i = 0; i < a.size(); ++i) {
        if (shape_of(a[i]) != shape_of(b[i])) return false;
    }
    return true;
}

bool is_rotation_of(const board_cells& candidate, const board_cells& original) {
    for (const cube_rotation& r : cube_rotations()) {
        if (same_shapes(turned(original, r), candidate)) return true;
    }
    return false;
}

int32_t count_distinct_rotations(const board_cells& cells) {
    std::array<board_cells, 24> seen{};
    int32_t n = 0;
    for (const cube_rotation& r : cube_rotations()) {
        const board_cells t = turned(cells, r);
        bool known = false;
        for (int32_t i = 0; i < n; ++i) known = known || same_shapes(seen[static_cast<size_t>(i)], t);
        if (!known) seen[static_cast<size_t>(n++)] = t;
    }
    return n;
}

// A sequence of quarter turns of the board: i about z, then j about y, then k about x.
struct turn_sequence {
    int32_t about_z;
    int32_t about_y;
    int32_t about_x;
};

void apply_turns(const turn_sequence& s) {
    for (int32_t n = 0; n < s.about_z; ++n) rotate_board(2);
    for (int32_t n = 0; n < s.about_y; ++n) rotate_board(1);
    for (int32_t n = 0; n < s.about_x; ++n) rotate_board(0);
}

// A board whose 125 inner cells all hold different codes, to tell turns apart.
board_cells labelled_board() {
    board_cells cells = fresh_cells();
    for (int32_t x = 1; x <= 5; ++x) {
        for (int32_t y = 1; y <= 5; ++y) {
            for (int32_t z = 1; z <= 5; ++z) cell_of(cells, x, y, z) = 100 + cell_index(x, y, z);
        }
    }
    return cells;
}

// 24 sequences of rotate_board calls that give 24 different turns of the cube.
std::array<turn_sequence, 24> distinct_turn_sequences() {
    std::array<turn_sequence, 24> out{};
    std::array<board_cells, 24> results{};
    int32_t n = 0;
    for (int32_t i = 0; i < 4; ++i) {
        for (int32_t j = 0; j < 4; ++j) {
            for (int32_t k = 0; k < 4; ++k) {
                board = labelled_board();
                apply_turns({i, j, k});
                bool known = false;
                for (int32_t m = 0; m < n; ++m) known = known || results[static_cast<size_t>(m)] == board;
                if (known) continue;
                EXPECT_LT(n, 24) << "more than 24 different turns of a cube";
                if (n == 24) return out;
                results[static_cast<size_t>(n)] = board;
                out[static_cast<size_t>(n++)] = {i, j, k};
            }
        }
    }
    EXPECT_EQ(n, 24);
    return out;
}

class DuplicatesTest : public testing::Test {
  protected:
    void SetUp() override { reset_program_state(); }

    // Stores `cells` as a new solution, as the search would on a full board.
    void store(const board_cells& cells) {
        board = cells;
        ASSERT_EQ(record_if_unique(), 1);
    }

    // record_if_unique on `cells`; the board must be unchanged afterwards.
    int32_t check(const board_cells& cells) {
        board = cells;
        const int32_t result = record_if_unique();
        EXPECT_EQ(board, cells) << "the board must be left as it was found";
        return result;
    }
};

TEST_F(DuplicatesTest, ExampleIsACompleteFillingOfTheCube) {
    // The fixture's own premise: each piece covers a box of its shape.
    const board_cells cells = example_filling();
    for (int32_t p = 0; p <= 16; ++p) {
        SCOPED_TRACE(p);
        std::array<int32_t, 3> low{9, 9, 9};
        std::array<int32_t, 3> high{0, 0, 0};
        int32_t count = 0;
        for (int32_t x = 1; x <= 5; ++x) {
            for (int32_t y = 1; y <= 5; ++y) {
                for (int32_t z = 1; z <= 5; ++z) {
                    if (cells[static_cast<size_t>(cell_index(x, y, z))] != p) continue;
                    ++count;
                    const std::array<int32_t, 3> c{x, y, z};
                    for (size_t i = 0; i < 3; ++i) {
                        low[i] = std::min(low[i], c[i]);
                        high[i] = std::max(high[i], c[i]);
                    }
                }
            }
        }
        const int32_t box = (high[0] - low[0] + 1) * (high[1] - low[1] + 1) * (high[2] - low[2] + 1);
        EXPECT_EQ(count, p <= 5 ? 12 : (p <= 11 ? 8 : 1));
        EXPECT_EQ(box, count);
    }
}

TEST_F(DuplicatesTest, FirstFillingIsStoredAndTheSameAgainIsADuplicate) {
    const board_cells filling = example_filling();
    board_cells marker;
    marker.fill(77);
    solution_store()[1] = marker;

    EXPECT_EQ(check(filling), 1);
    EXPECT_EQ(run_stats.solutions, 1);
    EXPECT_EQ(solution_store()[0], filling);
    EXPECT_EQ(stored_solution_count(), 1);

    EXPECT_EQ(check(filling), 0);
    EXPECT_EQ(run_stats.solutions, 1);
    EXPECT_EQ(solution_store()[0], filling);
    EXPECT_EQ(solution_store()[1], marker) << "a duplicate is not stored";
    EXPECT_EQ(run_stats.duplicates, 0) << "the duplicates counter belongs to the driver";
}

struct exchange_case {
    int32_t a;
    int32_t b;
    int32_t result;
};

constexpr std::array<exchange_case, 6> exchange_cases{{
    {2, 4, 0},
    {13, 16, 0},
    {0, 5, 0},
    {6, 11, 0},
    {4, 9, 1},  // a block and a slab are not interchangeable
    {11, 12, 1},
}};

TEST_F(DuplicatesTest, ExchangesWithinAClassAreDuplicates) {
    for (const exchange_case& c : exchange_cases) {
        SCOPED_TRACE(testing::Message() << c.a << " with " << c.b);
        reset_program_state();
        const board_cells filling = example_filling();
        store(filling);
        EXPECT_EQ(check(exchanged(filling, c.a, c.b)), c.result);
        EXPECT_EQ(run_stats.solutions, 1 + c.result);
        EXPECT_EQ(solution_store()[0], filling) << "the stored copy keeps its real piece numbers";
    }
}

TEST_F(DuplicatesTest, ARegionOfOneClassDividedDifferentlyIsADuplicate) {
    // A 4x2x2 region, x 2-5, y 1-2, z 1-2, laid over the example filling as two
    // slabs: split across y in one board, across z (and renumbered) in the other.
    const board_cells base = example_filling();
    board_cells across_y = base;
    board_cells across_z = base;
    board_cells mixed = base;
    for (int32_t x = 2; x <= 5; ++x) {
        for (int32_t y = 1; y <= 2; ++y) {
            for (int32_t z = 1; z <= 2; ++z) {
                cell_of(across_y, x, y, z) = y == 1 ? 6 : 7;
                cell_of(across_z, x, y, z) = z == 1 ? 7 : 6;
                cell_of(mixed, x, y, z) = y == 1 ? 6 : 0;  // half of it a block instead
            }
        }
    }
    ASSERT_NE(across_y, across_z);
    ASSERT_FALSE(is_rotation_of(mixed, across_y));

    store(across_y);
    EXPECT_EQ(check(across_z), 0);
    EXPECT_EQ(run_stats.solutions, 1);
    EXPECT_EQ(check(mixed), 1);
    EXPECT_EQ(run_stats.solutions, 2);
}

TEST_F(DuplicatesTest, QuarterTurnsMoveCellsToTheirImagesAndFourTurnsRestore) {
    struct image_case {
        int32_t axis;
        cube_pos from;
        cube_pos to;
    };
    constexpr std::array<image_case, 6> images{{
        {0, {1, 2, 3}, {1, 3, 4}},  // (x, z, 6 - y)
        {1, {1, 2, 3}, {3, 2, 1}},  // (6 - z, y, x)
        {2, {1, 2, 3}, {2, 5, 3}},  // (y, 6 - x, z)
        {0, {3, 3, 3}, {3, 3, 3}},  // the centre stays
        {1, {5, 5, 5}, {1, 5, 5}},
        {2, {5, 1, 1}, {1, 1, 1}},
    }};
    const board_cells labelled = labelled_board();
    for (const image_case& c : images) {
        SCOPED_TRACE(testing::Message() << "axis " << c.axis << " from " << c.from.x << c.from.y << c.from.z);
        board = labelled;
        rotate_board(c.axis);
        EXPECT_EQ(board[static_cast<size_t>(cell_index(c.to))],
                  labelled[static_cast<size_t>(cell_index(c.from))]);
    }
    for (int32_t axis = 0; axis < 3; ++axis) {
        SCOPED_TRACE(testing::Message() << "axis " << axis);
        board = labelled;
        for (int32_t turn = 1; turn <= 4; ++turn) {
            rotate_board(axis);
            for (int32_t x = 0; x < BOARD_SIDE; ++x) {
                for (int32_t y = 0; y < BOARD_SIDE; ++y) {
                    for (int32_t z = 0; z < BOARD_SIDE; ++z) {
                        if (is_inner({x, y, z})) continue;
                        ASSERT_EQ(board[static_cast<size_t>(cell_index(x, y, z))], CELL_WALL)
                            << "turn " << turn;
                    }
                }
            }
            if (turn < 4) {
                EXPECT_NE(board, labelled) << "turn " << turn;
            }
        }
        EXPECT_EQ(board, labelled);
    }
}

TEST_F(DuplicatesTest, TurnSequencesGiveTheCubesTwentyFourRotationsAndNoMirror) {
    const std::array<turn_sequence, 24> sequences = distinct_turn_sequences();
    const board_cells labelled = labelled_board();
    for (const turn_sequence& s : sequences) {
        SCOPED_TRACE(testing::Message() << s.about_z << s.about_y << s.about_x);
        board = labelled;
        apply_turns(s);
        bool proper = false;
        for (const cube_rotation& r : cube_rotations()) proper = proper || turned(labelled, r) == board;
        EXPECT_TRUE(proper) << "every turn sequence is a rotation, never a reflection";
    }
}

TEST_F(DuplicatesTest, EveryRotationOfAStoredFillingIsADuplicate) {
    const std::array<turn_sequence, 24> sequences = distinct_turn_sequences();
    // The real filling repeats itself under some turns; the scrambled board
    // under none, so every one of its 24 turns is a different board.
    const board_cells scrambled = scrambled_board(12345U);
    ASSERT_EQ(count_distinct_rotations(scrambled), 24);
    const std::array<board_cells, 2> originals{example_filling(), scrambled};
    for (size_t o = 0; o < originals.size(); ++o) {
        for (const turn_sequence& s : sequences) {
            SCOPED_TRACE(testing::Message()
                         << "board " << o << " turns " << s.about_z << s.about_y << s.about_x);
            reset_program_state();
            store(originals[o]);
            board = originals[o];
            apply_turns(s);
            const board_cells rotation = board;
            EXPECT_EQ(check(rotation), 0);
            EXPECT_EQ(run_stats.solutions, 1);
        }
    }
}

TEST_F(DuplicatesTest, EveryStoredSolutionIsSearched) {
    const board_cells first = scrambled_board(99U);
    const board_cells second = example_filling();
    const board_cells third = scrambled_board(4242U);
    ASSERT_FALSE(is_rotation_of(third, first));
    store(first);
    store(second);
    store(third);
    ASSERT_EQ(run_stats.solutions, 3);
    for (const board_cells& stored : {first, second, third}) {
        board = stored;
        rotate_board(1);
        rotate_board(2);
        const board_cells rotation = board;
        EXPECT_EQ(check(rotation), 0);
    }
    EXPECT_EQ(run_stats.solutions, 3);
}

TEST_F(DuplicatesTest, AMirrorImageIsNewUnlessItIsAlsoARotation) {
    // The scrambled board's mirror image is no rotation of it: new.
    const board_cells scrambled = scrambled_board(777U);
    ASSERT_FALSE(is_rotation_of(mirrored(scrambled), scrambled));
    store(scrambled);
    EXPECT_EQ(check(mirrored(scrambled)), 1);
    EXPECT_EQ(run_stats.solutions, 2);

    // The puzzle's own filling: its mirror image fills the cube too, and every
    // filling of the cube is a rotation of every other, so it is a duplicate.
    reset_program_state();
    const board_cells filling = example_filling();
    ASSERT_NE(mirrored(filling), filling);
    ASSERT_TRUE(is_rotation_of(mirrored(filling), filling));
    store(filling);
    EXPECT_EQ(check(mirrored(filling)), 0);
    EXPECT_EQ(run_stats.solutions, 1);
}

TEST_F(DuplicatesTest, BoardDiffersComparesClassesAndChangesNothing) {
    const board_cells filling = example_filling();
    board_cells one_cell = filling;
    cell_of(one_cell, 5, 5, 5) = 0;  // a slab cell shown as a block
    const board_cells quarter_turn = turned(filling, {{0, 2, 1}, {1, 1, -1}});  // (x, z, -y) about the centre
    struct differs_case {
        const char* name;
        board_cells on_board;
        board_cells stored;
        bool differs;
    };
    const std::array<differs_case, 5> cases{{
        {"the same filling", filling, filling, false},
        {"blocks 1 and 3 exchanged", filling, exchanged(filling, 1, 3), false},
        {"unit cubes 12 and 14 exchanged", exchanged(filling, 12, 14), filling, false},
        {"one cell of another class", filling, one_cell, true},
        {"a quarter turn is compared as it stands", quarter_turn, filling, true},
    }};
    for (const differs_case& c : cases) {
        SCOPED_TRACE(c.name);
        board = c.on_board;
        const board_cells stored = c.stored;
        EXPECT_EQ(board_differs(stored), c.differs);
        EXPECT_EQ(board, c.on_board);
        EXPECT_EQ(stored, c.stored);
    }
}

TEST_F(DuplicatesTest, FullStoreReportsNewFillingsWithoutStoringThem) {
    // Every slot holds a board that no full board can equal (its wall corner is 0).
    board_cells filler;
    filler.fill(0);
    solution_store().fill(filler);
    const board_cells filling = example_filling();
    run_stats.solutions = SOLUTION_STORE_CAPACITY;

    // A stored solution is still found when the store is full.
    solution_store()[12345] = filling;
    board = filling;
    rotate_board(2);
    const board_cells rotation = board;
    int32_t result = -1;
    EXPECT_EQ(capture_console([&] { result = check(rotation); }), "");
    EXPECT_EQ(result, 0);
    EXPECT_EQ(run_stats.solutions, SOLUTION_STORE_CAPACITY);
    solution_store()[12345] = filler;

    // A new filling is reported as new, counted, and not stored; a notice says so once.
    EXPECT_EQ(capture_console([&] { result = check(filling); }),
              "Solution store full at 50000 solutions; later solutions are not checked against new ones\n");
    EXPECT_EQ(result, 1);
    EXPECT_EQ(run_stats.solutions, SOLUTION_STORE_CAPACITY + 1);
    EXPECT_EQ(stored_solution_count(), SOLUTION_STORE_CAPACITY);

    const board_cells another = scrambled_board(31U);
    EXPECT_EQ(capture_console([&] { result = check(another); }), "") << "the notice is printed once";
    EXPECT_EQ(result, 1);
    EXPECT_EQ(run_stats.solutions, SOLUTION_STORE_CAPACITY + 2);

    int32_t changed_slots = 0;
    for (const board_cells& slot : solution_store()) changed_slots += slot == filler ? 0 : 1;
    EXPECT_EQ(changed_slots, 0);
}

// --- Every complete filling of the cube, found by shape rather than by piece
// number: at the first empty cell in scan order, each shape with pieces left, in
// each of its box orientations anchored at its least corner. Pieces of a shape
// are numbered in the order they are placed.
struct box_size {
    int32_t dx;
    int32_t dy;
    int32_t dz;
};

struct shape_kind {
    int32_t first_number;
    int32_t pieces;
    int32_t box_count;
    std::array<box_size, 6> boxes;
};

constexpr std::array<shape_kind, 3> SHAPES{{
    {0, 6, 3, {{{3, 2, 2}, {2, 3, 2}, {2, 2, 3}}}},
    {6, 6, 6, {{{4, 2, 1}, {4, 1, 2}, {2, 4, 1}, {1, 4, 2}, {2, 1, 4}, {1, 2, 4}}}},
    {12, 5, 1, {{{1, 1, 1}}}},
}};

constexpr int32_t MAX_FILLINGS = 32;

// The cells of the cube as 125 bits, bit n for the cell of scan position n.
struct cell_set {
    uint64_t low = 0;   // positions 0-63
    uint64_t high = 0;  // positions 64-124
};

constexpr int32_t scan_position(int32_t x, int32_t y, int32_t z) {
    return ((z - 1) * 5 + (y - 1)) * 5 + (x - 1);
}

struct filling_finder {
    // The boxes that fit in the cube when anchored at a scan position, with the
    // cells each covers.
    struct anchored_box {
        int32_t shape;
        int32_t box;
        cell_set cells;
    };
    struct boxes_at {
        int32_t count;
        std::array<anchored_box, 10> boxes;
    };
    std::array<boxes_at, INNER_CELLS> fitting{};

    struct placement {
        int32_t position;
        int32_t shape;
        int32_t box;
    };
    std::array<placement, PIECE_COUNT> stack{};
    int32_t depth = 0;
    cell_set covered{};
    std::array<int32_t, 3> pieces_left{};

    std::array<board_cells, MAX_FILLINGS> found{};
    int32_t found_count = 0;

    filling_finder() {
        for (size_t s = 0; s < SHAPES.size(); ++s) pieces_left[s] = SHAPES[s].pieces;
        for (int32_t position = 0; position < INNER_CELLS; ++position) {
            const int32_t x = position % 5 + 1;
            const int32_t y = position / 5 % 5 + 1;
            const int32_t z = position / 25 + 1;
            boxes_at& here = fitting[static_cast<size_t>(position)];
            for (size_t s = 0; s < SHAPES.size(); ++s) {
                for (int32_t o = 0; o < SHAPES[s].box_count; ++o) {
                    const box_size& b = SHAPES[s].boxes[static_cast<size_t>(o)];
                    if (x + b.dx - 1 > 5 || y + b.dy - 1 > 5 || z + b.dz - 1 > 5) continue;
                    anchored_box& entry = here.boxes[static_cast<size_t>(here.count++)];
                    entry = {static_cast<int32_t>(s), o, {}};
                    for (int32_t i = 0; i < b.dx; ++i) {
                        for (int32_t j = 0; j < b.dy; ++j) {
                            for (int32_t k = 0; k < b.dz; ++k) {
                                const int32_t bit = scan_position(x + i, y + j, z + k);
                                if (bit < 64) {
                                    entry.cells.low |= uint64_t{1} << bit;
                                } else {
                                    entry.cells.high |= uint64_t{1} << (bit - 64);
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    // Writes the pieces on the stack onto a board, each shape numbered from its
    // first number in the order its pieces were placed.
    board_cells drawn() const {
        board_cells cells = fresh_cells();
        std::array<int32_t, 3> next{};
        for (int32_t d = 0; d < depth; ++d) {
            const placement& p = stack[static_cast<size_t>(d)];
            const shape_kind& shape = SHAPES[static_cast<size_t>(p.shape)];
            const box_size& b = shape.boxes[static_cast<size_t>(p.box)];
            const int32_t code = shape.first_number + next[static_cast<size_t>(p.shape)]++;
            const int32_t x = p.position % 5 + 1;
            const int32_t y = p.position / 5 % 5 + 1;
            const int32_t z = p.position / 25 + 1;
            for (int32_t i = 0; i < b.dx; ++i) {
                for (int32_t j = 0; j < b.dy; ++j) {
                    for (int32_t k = 0; k < b.dz; ++k) cell_of(cells, x + i, y + j, z + k) = code;
                }
            }
        }
        return cells;
    }

    void fill_next() {
        // The first empty cell in scan order.
        const int32_t position = covered.low != ~uint64_t{0} ? std::countr_zero(~covered.low)
                                                             : 64 + std::countr_zero(~covered.high);
        if (position >= INNER_CELLS) {
            if (found_count < MAX_FILLINGS) found[static_cast<size_t>(found_count)] = drawn();
            ++found_count;
            return;
        }
        const boxes_at& here = fitting[static_cast<size_t>(position)];
        for (int32_t n = 0; n < here.count; ++n) {
            const anchored_box& b = here.boxes[static_cast<size_t>(n)];
            int32_t& left = pieces_left[static_cast<size_t>(b.shape)];
            if (left == 0 || (b.cells.low & covered.low) != 0 || (b.cells.high & covered.high) != 0) continue;
            covered.low |= b.cells.low;
            covered.high |= b.cells.high;
            --left;
            stack[static_cast<size_t>(depth++)] = {position, b.shape, b.box};
            fill_next();
            --depth;
            ++left;
            covered.low &= ~b.cells.low;
            covered.high &= ~b.cells.high;
        }
    }
};

TEST_F(DuplicatesTest, TheCubesEightFillingsAreOneSolution) {
    static filling_finder finder;  // too large for the stack of a sanitizer build
    finder.fill_next();
    ASSERT_EQ(finder.found_count, 8);

    // Check the finder's answer on its own terms: every filling is a rotation of
    // the first, and the example filling is one of them.
    const board_cells& first = finder.found[0];
    for (int32_t i = 0; i < finder.found_count; ++i) {
        EXPECT_TRUE(is_rotation_of(finder.found[static_cast<size_t>(i)], first)) << "filling " << i;
    }
    bool example_found = false;
    for (int32_t i = 0; i < finder.found_count; ++i) {
        example_found = example_found || same_shapes(finder.found[static_cast<size_t>(i)], example_filling());
    }
    EXPECT_TRUE(example_found);

    for (int32_t i = 0; i < finder.found_count; ++i) {
        SCOPED_TRACE(testing::Message() << "filling " << i);
        EXPECT_EQ(check(finder.found[static_cast<size_t>(i)]), i == 0 ? 1 : 0);
    }
    EXPECT_EQ(run_stats.solutions, 1);
    EXPECT_EQ(solution_store()[0], first);
}

}  // namespace
