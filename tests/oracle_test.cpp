// The slow independent counter itself, on puzzles whose counts are known
// apart from any program: published counts, and small boxes with cells that
// may stay empty and pieces with a range of copies, counted by hand.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/packing_support.h"

namespace {

std::string puzzle_file(const std::string& name) {
    std::ifstream in(std::string(PELLATRO_SOURCE_DIR) + "/puzzles/" + name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct counted_case {
    const char* name;
    std::string file;
    int64_t fillings;
    int64_t solutions;
};

// The Soma cube with its left-handed screw allowed a second copy: no filling
// has room for it, so every filling's mirror image (one screw of each hand)
// is a filling too, and mirror images still count as one, though the two
// screws' ranges differ.
std::string soma_with_unequal_screws() {
    std::string text = puzzle_file("soma-cube-mirror.toml");
    const size_t screw = text.find("name = \"B\"\nshape = \"\"\"\n");
    const size_t shape_end = text.find("\"\"\"\n", text.find('\n', text.find("shape", screw)));
    if (screw == std::string::npos || shape_end == std::string::npos) return "";
    return text.insert(shape_end + 4, "count = [1, 2]\n");
}

const counted_case CASES[] = {
    // Published: the Soma cube 480 solutions, 240 with mirror images as one,
    // 11,520 fillings (480 times the 24 rotations); the Slothouber-Graatsma
    // puzzle one solution (8 fillings); the pentominoes in 3x20 two (each
    // taking the 4 symmetries of the rectangle).
    {"Soma cube", puzzle_file("soma-cube.toml"), 11520, 480},
    {"Soma cube, mirror", puzzle_file("soma-cube-mirror.toml"), 11520, 240},
    {"Soma cube, mirror, the screws' ranges unequal", soma_with_unequal_screws(), 11520, 240},
    {"Slothouber-Graatsma", puzzle_file("slothouber-graatsma.toml"), 8, 1},
    {"pentominoes 3x20", puzzle_file("pentominoes-3x20.toml"), 8, 2},
    // A row '+#+' of unit cubes, 1 to 3 of them: the middle one always, each
    // end or not (4 fillings); the end ones are turns of one another (3).
    {"a row with cells that may stay empty",
     "box = \"+#+\"\n[[piece]]\nname = \"u\"\nsize = [1, 1, 1]\ncount = [1, 3]\n", 4, 3},
    // The row '##+' with a domino and at most one unit cube: the domino on
    // the '#' cells with the '+' cell filled or not, or on the second cell
    // and the '+' one with the cube on the first (3); no turn keeps the marks.
    {"a row whose turn moves the empty cell",
     "box = \"##+\"\n[[piece]]\nname = \"d\"\nsize = [2, 1, 1]\n"
     "[[piece]]\nname = \"u\"\nsize = [1, 1, 1]\ncount = [0, 1]\n",
     3, 3},
    // A 2x2 square of up to 2 dominoes and up to 4 unit cubes: none (1), one
    // in 4 places (turns of one another), two in 2 ways (a quarter turn
    // apart).
    {"a square, ranges from 0",
     "box = [2, 2, 1]\n[[piece]]\nname = \"d\"\nsize = [2, 1, 1]\ncount = [0, 2]\n"
     "[[piece]]\nname = \"u\"\nsize = [1, 1, 1]\ncount = [0, 4]\n",
     7, 3},
    // The same with at least 2 unit cubes: two dominoes are no longer enough.
    {"a square, a range's least count binding",
     "box = [2, 2, 1]\n[[piece]]\nname = \"d\"\nsize = [2, 1, 1]\ncount = [0, 2]\n"
     "[[piece]]\nname = \"u\"\nsize = [1, 1, 1]\ncount = [2, 4]\n",
     5, 2},
    // Two entries of one shape are one class whose range is their sum: 0 to
    // 2 dominoes, as in the square above.
    {"a square, entries of one shape",
     "box = [2, 2, 1]\n[[piece]]\nname = \"d\"\nsize = [2, 1, 1]\ncount = [0, 1]\n"
     "[[piece]]\nname = \"e\"\nshape = \"#\\n#\"\ncount = [0, 1]\n"
     "[[piece]]\nname = \"u\"\nsize = [1, 1, 1]\ncount = [0, 4]\n",
     7, 3},
};

void PrintTo(const counted_case& c, std::ostream* out) { *out << c.name; }

class IndependentCounter : public testing::TestWithParam<counted_case> {};

TEST_P(IndependentCounter, GivesTheKnownCounts) {
    const counted_case& c = GetParam();
    ASSERT_FALSE(c.file.empty()) << "the puzzle file could not be read or changed";
    const auto [fillings, solutions] = oracle_counts_of_file(c.file);
    EXPECT_EQ(fillings, c.fillings);
    EXPECT_EQ(solutions, c.solutions);
}

INSTANTIATE_TEST_SUITE_P(Puzzles, IndependentCounter, testing::ValuesIn(CASES),
                         [](const testing::TestParamInfo<counted_case>& param) {
                             std::string out;
                             for (const char* ch = param.param.name; *ch != '\0'; ++ch)
                                 out += std::isalnum(static_cast<unsigned char>(*ch)) ? *ch : '_';
                             return out;
                         });

// A counter that is not there, or a file it cannot read, fails the test that
// asked instead of letting it pass on nothing.
TEST(IndependentCounterMissing, FailsTheTestThatAsked) {
    EXPECT_NONFATAL_FAILURE(
        oracle_counts_of_file("box = [1, 1, 1]\n[[piece]]\nname = \"u\"\nsize = [1, 1, 1]\n",
                              "/nonexistent/count_puzzle"),
        "did not count the puzzle");
    EXPECT_NONFATAL_FAILURE(oracle_counts_of_file("box = [1, 1, 1]\n"), "no [[piece]]");
}

}  // namespace
