// BurrTools files counted as their designers count them, and converted so
// that the other format counts the same: mirror images of unequal ranges,
// mirror pairs that the order of the pieces cuts short, congruent entries
// that are different pieces. The designs in tests/fixtures/designs/ are held out for
// these tests; their counts were measured with an independent counter of
// BurrTools files, written from the format's notes alone, and the TOML
// conversions are counted again by tests/oracle/count_puzzle.cpp.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <sstream>
#include <string>

#include "formats/burr_pieces.h"
#include "formats/puzzle_file.h"
#include "formats/xmpuzzle_file.h"
#include "tests/packing_support.h"

namespace {

std::string design_bytes(const std::string& name) {
    std::ifstream in(std::string(PELLATRO_SOURCE_DIR) + "/tests/fixtures/designs/" + name, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

puzzle_definition read_design(const std::string& bytes, const std::string& problem) {
    puzzle_file_error error;
    const std::optional<puzzle_definition> puzzle = parse_xmpuzzle(bytes, "design", problem, error);
    if (!puzzle) {
        ADD_FAILURE() << error.line << ":" << error.column << ": " << error.what;
        return {};
    }
    return *puzzle;
}

puzzle_definition read_toml(const std::string& text) {
    puzzle_file_error error;
    const std::optional<puzzle_definition> puzzle = parse_puzzle_text(text, "design", error);
    if (!puzzle) {
        ADD_FAILURE() << error.line << ":" << error.column << ": " << error.what << "\n" << text;
        return {};
    }
    return *puzzle;
}

struct design_case {
    const char* file;
    const char* problem;
    int64_t solutions;  // as the independent counter of BurrTools files counts them
    int64_t fillings;
    bool toml_can_say;  // false: the pairing cut short by the order of the pieces
};

const design_case DESIGNS[] = {
    // Two right-hand screws may go in and one left-hand: a filling with
    // one of each is one with its mirror image, one with two right-hand
    // screws is not (its image would need two left-hand ones).
    {"screw-tower.xmpuzzle", "1", 188, 1861, true},
    // A second chiral pair after the screws: the second right-hand screw
    // finds no partner and stops the pairing before the pair P, Q, whose
    // fillings then count apart from their mirror images (17); with P and Q
    // first they pair (16).
    {"two-screw-pairs.xmpuzzle", "1", 17, 148, false},
    {"two-screw-pairs.xmpuzzle", "2", 16, 148, true},
    // Two entries of one L shape are two pieces: swapping them is another
    // filling.
    {"two-l-tables.xmpuzzle", "1", 55, 832, true},
    {"two-l-tables.xmpuzzle", "2", 4, 144, true},
    // Red and blue cells on a box with red and blue cells: with no pair a
    // coloured piece cell never lies on a coloured box cell; with the pairs
    // red on red and blue on blue, or red on blue alone, more do.
    {"coloured-boxes.xmpuzzle", "1", 4353, 8679, true},
    {"coloured-boxes.xmpuzzle", "2", 12125, 24213, true},
    {"coloured-boxes.xmpuzzle", "3", 8325, 16618, true},
    // A domino with one coloured end has six turns, not three, and the box's
    // two coloured corners leave it 6 of its 24 rotations.
    {"coloured-boxes.xmpuzzle", "4", 35, 324, true},
    {"coloured-boxes.xmpuzzle", "5", 75, 729, true},
    // The same without colours defined: nothing is constrained, but the
    // colours still tell the turns and the box's symmetries apart.
    {"colours-without-palette.xmpuzzle", "1", 75, 729, true},
    // A floor to fill under a lid of cells that may stay empty: with a
    // limit on the empty ones, a filling counts only if it leaves no more
    // (9 is all of them, so no limit).
    {"tray-with-a-lid.xmpuzzle", "1", 47415, 282979, true},
    {"tray-with-a-lid.xmpuzzle", "2", 4694, 26919, true},
    {"tray-with-a-lid.xmpuzzle", "3", 16251, 94299, true},
    {"tray-with-a-lid.xmpuzzle", "4", 39764, 235167, true},
    {"tray-with-a-lid.xmpuzzle", "5", 47415, 282979, true},
};

void PrintTo(const design_case& c, std::ostream* out) { *out << c.file << " problem " << c.problem; }

class DesignerCounts : public testing::TestWithParam<design_case> {};

TEST_P(DesignerCounts, TheFileAndItsConversionsCountAsTheDesignerCounts) {
    const design_case& c = GetParam();
    const std::string bytes = design_bytes(c.file);
    ASSERT_FALSE(bytes.empty()) << c.file;
    const puzzle_definition puzzle = read_design(bytes, c.problem);
    const packing_run run = run_solver(puzzle, 2);
    EXPECT_EQ(run.result.solutions, c.solutions);
    EXPECT_EQ(run.result.fillings, c.fillings);

    // Written again as a BurrTools file, it counts the same.
    std::string why;
    const std::string again = xmpuzzle_text(puzzle, why);
    ASSERT_FALSE(again.empty()) << why;
    const packing_run run_again = run_solver(read_design(again, ""), 1);
    EXPECT_EQ(run_again.result.solutions, c.solutions);
    EXPECT_EQ(run_again.result.fillings, c.fillings);

    EXPECT_EQ(mirror_copies_limited(puzzle), !c.toml_can_say);
    if (!c.toml_can_say) return;
    // As a TOML file: the same counts in the program and in the independent
    // counter of TOML files, and back as a BurrTools file again.
    const std::string text = puzzle_toml_text(puzzle);
    const puzzle_definition via_toml = read_toml(text);
    const packing_run toml_run = run_solver(via_toml, 1);
    EXPECT_EQ(toml_run.result.solutions, c.solutions);
    EXPECT_EQ(toml_run.result.fillings, c.fillings);
    const auto [oracle_fillings, oracle_solutions] = oracle_counts_of_file(text);
    EXPECT_EQ(oracle_solutions, c.solutions) << text;
    EXPECT_EQ(oracle_fillings, c.fillings);
    const std::string back = xmpuzzle_text(via_toml, why);
    ASSERT_FALSE(back.empty()) << why;
    const packing_run back_run = run_solver(read_design(back, ""), 1);
    EXPECT_EQ(back_run.result.solutions, c.solutions);
    EXPECT_EQ(back_run.result.fillings, c.fillings);
}

INSTANTIATE_TEST_SUITE_P(HeldOut, DesignerCounts, testing::ValuesIn(DESIGNS),
                         [](const testing::TestParamInfo<design_case>& param) {
                             std::string out;
                             for (const char* ch = param.param.file; *ch != '.'; ++ch)
                                 out += std::isalnum(static_cast<unsigned char>(*ch)) ? *ch : '_';
                             return out + "_" + param.param.problem;
                         });

// Colours in a TOML file: a number after a cell, `colours = N` and the
// allowing pairs; counted by the program and by the independent counter.
struct colour_case {
    const char* name;
    const char* text;
    int64_t solutions;
    int64_t fillings;
};

const colour_case COLOUR_CASES[] = {
    // One red cell to fill with a red cube: only a pair lets it lie there.
    {"red on red, no pair",
     "mirror = true\ncolours = 1\nbox = \"#1\"\n[[piece]]\nname = \"r\"\nshape = \"#1\"\n", 0, 0},
    {"red on red, allowed",
     "mirror = true\ncolours = 1\nallow = [[1, 1]]\nbox = \"#1\"\n[[piece]]\nname = \"r\"\nshape = \"#1\"\n",
     1, 1},
    // A neutral cell fits anywhere: the plain cube on the red cell.
    {"neutral on red",
     "mirror = true\ncolours = 1\nbox = \"#1#\"\n[[piece]]\nname = \"u\"\nsize = [1, 1, 1]\ncount = 2\n", 1,
     1},
    // A domino red at one end in a row of three whose middle is blue: with
    // red allowed on blue only, the red end goes on the middle or an end
    // cell (neutral), the unit cube takes the rest: 4 fillings, the row's
    // turn taking each to another.
    {"red end on blue",
     "mirror = true\ncolours = 2\nallow = [[1, 2]]\nbox = \"##2#\"\n[[piece]]\nname = \"d\"\nshape = "
     "\"#1#\"\n"
     "[[piece]]\nname = \"u\"\nsize = [1, 1, 1]\n",
     2, 4},
};

TEST(DesignerCounts, ColoursInATomlFile) {
    for (const colour_case& c : COLOUR_CASES) {
        SCOPED_TRACE(c.name);
        const puzzle_definition puzzle = read_toml(c.text);
        const packing_run run = run_solver(puzzle, 1);
        EXPECT_EQ(run.result.solutions, c.solutions);
        EXPECT_EQ(run.result.fillings, c.fillings);
        const auto [fillings, solutions] = oracle_counts_of_file(c.text);
        EXPECT_EQ(solutions, c.solutions);
        EXPECT_EQ(fillings, c.fillings);
        // Through a BurrTools file and back.
        std::string why;
        const std::string bytes = xmpuzzle_text(puzzle, why);
        ASSERT_FALSE(bytes.empty()) << why;
        const puzzle_definition back = read_design(bytes, "");
        EXPECT_EQ(back.colours, puzzle.colours);
        EXPECT_EQ(back.colour_pairs, puzzle.colour_pairs);
        EXPECT_EQ(run_solver(back, 1).result.fillings, c.fillings);
    }
    // A colour beyond those defined, and pairs without colours, are faults.
    puzzle_file_error error;
    EXPECT_FALSE(parse_puzzle_text("colours = 1\nbox = \"#2\"\n[[piece]]\nname = \"u\"\nsize = [1, 1, 1]\n",
                                   "f", error));
    EXPECT_EQ(error.what, "a cell of colour 2, but the file defines 1");
    EXPECT_EQ(error.line, 2);
    EXPECT_EQ(error.column, 8);
    EXPECT_FALSE(parse_puzzle_text(
        "allow = [[1, 1]]\nbox = [1, 1, 1]\n[[piece]]\nname = \"u\"\nsize = [1, 1, 1]\n", "f", error));
    EXPECT_EQ(error.what, "allow needs colours = N: the file defines no colours");
    EXPECT_FALSE(parse_puzzle_text(
        "colours = 2\nallow = [[1, 3]]\nbox = [1, 1, 1]\n[[piece]]\nname = \"u\"\nsize = [1, "
        "1, 1]\n",
        "f", error));
    EXPECT_EQ(error.what, "a colour of allow is a whole number from 1 to 2");
}

// A TOML file pairs kinds, whatever their order: written as a BurrTools file,
// its pieces go in an order that pairs them the same (the kinds of the
// screws first would cut the pairing short).
TEST(DesignerCounts, TomlPiecesReorderedSoThatTheBurrToolsFilePairsThemTheSame) {
    puzzle_definition puzzle = read_design(design_bytes("two-screw-pairs.xmpuzzle"), "2");
    ASSERT_EQ(puzzle.pieces.size(), 5U);
    // From P, Q, R, L, u to R, L, P, Q, u, and through a TOML file (no order kept).
    std::swap(puzzle.pieces[0], puzzle.pieces[2]);
    std::swap(puzzle.pieces[1], puzzle.pieces[3]);
    const puzzle_definition via_toml = read_toml(puzzle_toml_text(puzzle));
    EXPECT_EQ(run_solver(via_toml, 1).result.solutions, 16);
    std::string why;
    const std::string bytes = xmpuzzle_text(via_toml, why);
    ASSERT_FALSE(bytes.empty()) << why;
    EXPECT_EQ(run_solver(read_design(bytes, ""), 1).result.solutions, 16);
}

// Congruent entries of a TOML file are one kind, their copies added up, and
// a BurrTools file says so with one entry; kind numbers keep them apart.
TEST(DesignerCounts, CongruentTomlEntriesAreOneEntryOfABurrToolsFileUnlessTheirKindsDiffer) {
    const puzzle_definition apart = read_design(design_bytes("two-l-tables.xmpuzzle"), "1");
    ASSERT_EQ(apart.pieces.size(), 3U);
    EXPECT_EQ(apart.pieces[0].kind, 1);
    EXPECT_EQ(apart.pieces[1].kind, 2);
    EXPECT_EQ(apart.pieces[2].kind, 0);
    puzzle_definition merged = apart;
    for (puzzle_piece& piece : merged.pieces) piece.kind = 0;
    const packing_run run = run_solver(merged, 1);
    EXPECT_EQ(run.result.solutions, 34);  // the 55 with the two L's interchangeable
    EXPECT_EQ(oracle_counts_of_file(puzzle_toml_text(merged)).second, 34);
    std::string why;
    const puzzle_definition burr = read_design(xmpuzzle_text(merged, why), "");
    ASSERT_EQ(burr.pieces.size(), 2U) << why;
    EXPECT_EQ(burr.pieces[0].count, 2);
    EXPECT_EQ(run_solver(burr, 1).result.solutions, 34);
}

// The names of the shapes and the designer's comment go through a TOML file
// and back; a cuboid piece comes back as a size.
TEST(DesignerCounts, NamesAndCommentKeptThroughATomlFile) {
    const puzzle_definition puzzle = read_design(design_bytes("screw-tower.xmpuzzle"), "");
    EXPECT_EQ(puzzle.box_title, "Tower");
    EXPECT_EQ(puzzle.comment,
              "A held-out design: two right-hand screws may go in, one left-hand.\nDominoes fill the rest.");
    ASSERT_EQ(puzzle.pieces.size(), 3U);
    EXPECT_EQ(puzzle.pieces[0].name, 'R');
    EXPECT_EQ(puzzle.pieces[0].title, "Right screw");
    EXPECT_EQ(puzzle.pieces[2].name, 'd');
    const std::string text = puzzle_toml_text(puzzle);
    EXPECT_NE(text.find("size = [2, 1, 1]"), std::string::npos) << text;
    const puzzle_definition via_toml = read_toml(text);
    EXPECT_EQ(via_toml.comment, puzzle.comment);
    EXPECT_EQ(via_toml.box_title, "Tower");
    std::string why;
    const puzzle_definition back = read_design(xmpuzzle_text(via_toml, why), "");
    EXPECT_EQ(back.comment, puzzle.comment);
    EXPECT_EQ(back.box_title, "Tower");
    ASSERT_EQ(back.pieces.size(), 3U);
    for (size_t e = 0; e < 3; ++e) {
        EXPECT_EQ(back.pieces[e].name, puzzle.pieces[e].name);
        EXPECT_EQ(back.pieces[e].title, puzzle.pieces[e].title);
    }
    // Quotes, backslashes and control characters in a comment.
    puzzle_definition odd = via_toml;
    odd.comment = "say \"\"\" and \\ and \t\r\n\x01 end\"";
    EXPECT_EQ(read_toml(puzzle_toml_text(odd)).comment, odd.comment);
}

}  // namespace
