// The puzzle file as the reader understands it: shape strings, sizes,
// defaults and the puzzle's name. The faults of bad files are tested end to
// end, through the program.
#include "formats/puzzle_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// These tests hand puzzle text to parse_puzzle_text and compare the definition it returns with
// values written out by hand. Box shapes run as one table-driven test: each shape_case supplies a
// box value, the test builds a whole puzzle around it, and the cells and size must match exactly,
// order included. The remaining tests cover pieces, copy ranges, cells that may stay empty, names
// and groups, and call default_puzzle_name for names taken from paths. Each parse gets a
// puzzle_file_error, which is read when a parse fails or an assertion needs a message.
struct shape_case {
    const char* name;
    // Pasted unchanged after "box = ", so it carries its own TOML quotes or brackets.
    const char* box;              // the box's value in the file
    // Compared as a sequence, so the order counts: x runs fastest, then y, then z.
    std::vector<cube_pos> cells;  // the box's cells as read
    cube_pos size;
};

// Each box below has one cell per piece "c", so that the file passes the checks.
const shape_case SHAPE_CASES[] = {
    {"OneRow", "\"#.#\"", {{0, 0, 0}, {2, 0, 0}}, {3, 1, 1}},
    {"RowsGoAlongY", "\"\"\"\n#\n.#\n\"\"\"", {{0, 0, 0}, {1, 1, 0}}, {2, 2, 1}},
    {"EmptyLineStartsTheNextLayer", "\"\"\"\n#\n\n.#\n\"\"\"", {{0, 0, 0}, {1, 0, 1}}, {2, 1, 2}},
    {"TwoEmptyLinesLeaveAnEmptyLayer", "\"\"\"\n#\n\n\n#\n\"\"\"", {{0, 0, 0}, {0, 0, 2}}, {1, 1, 3}},
    {"EmptyLinesAtBothEndsAreLeftOut", "\"\"\"\n\n\n#\n\n\n\"\"\"", {{0, 0, 0}}, {1, 1, 1}},
    // Holes before the first cell on every axis move the cells to 0.
    {"LeadingHolesAreCutAway", "\"\"\"\n...\n..#\n\n..#\n\"\"\"", {{0, 1, 0}, {0, 0, 1}}, {1, 2, 2}},
    {"RowsOfDifferentLengths",
     "\"\"\"\n#\n###\n\"\"\"",
     {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0}},
     {3, 2, 1}},
    {"WindowsLineEnds", "\"\"\"\r\n#\r\n#\r\n\r\n#\r\n\"\"\"", {{0, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {1, 2, 2}},
    {"LiteralString", "'''\n##\n'''", {{0, 0, 0}, {1, 0, 0}}, {2, 1, 1}},
    {"Sizes", "[2, 1, 2]", {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}}, {2, 1, 2}},
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the raw
// bytes of the struct.
void PrintTo(const shape_case& shape, std::ostream* out) { *out << shape.name; }

class BoxShape : public testing::TestWithParam<shape_case> {};

// Cells are counted from the lowest drawn x, y and z. In LeadingHolesAreCutAway the cells are
// drawn at (2,1,0) and (2,0,1); the lowest x is 2 and the others are 0, so they are read as
// (0,1,0) and (0,0,1).
TEST_P(BoxShape, CellsInScanOrderFromTheOrigin) {
    const shape_case& shape = GetParam();
    // The count follows the expected cells, so a new case needs no piece of its own: the four
    // cells of Sizes give count = 4.
    const std::string text =
        "box = " + std::string(shape.box) +
        "\n[[piece]]\nname = \"c\"\nsize = [1, 1, 1]\ncount = " + std::to_string(shape.cells.size()) + "\n";
    puzzle_file_error error;
    const std::optional<puzzle_definition> puzzle = parse_puzzle_text(text, "file", error);
    // Must be an ASSERT, since the lines below dereference the optional.
    ASSERT_TRUE(puzzle.has_value()) << error.line << ":" << error.column << ": " << error.what;
    EXPECT_EQ(puzzle->box_cells, shape.cells);
    EXPECT_EQ(puzzle->size, shape.size);
    // A size list starts with '['; both kinds of TOML string start with a quote and count as a
    // drawn shape.
    EXPECT_EQ(puzzle->box_is_shape, shape.box[0] != '[');
}

INSTANTIATE_TEST_SUITE_P(Shapes, BoxShape, testing::ValuesIn(SHAPE_CASES),
                         [](const testing::TestParamInfo<shape_case>& case_info) {
                             // GoogleTest accepts only letters, digits and underscores here, and
                             // each name must be unique in the suite.
                             return std::string(case_info.param.name);
                         });

TEST(PuzzleFile, PiecesInFileOrderWithTheirCountsAndDefaults) {
    const std::string text =
        "name = \"Three\"\n"
        "box = [2, 2, 1]\n"
        "mirror = true\n"
        "[[piece]]\n"
        "name = \"Z\"\n"
        "shape = \"\"\"\n"
        ".#\n"
        "##\n"
        "\"\"\"\n"
        "[[piece]]\n"
        "name = \"1\"\n"
        "size = [1, 1, 1]\n";
    puzzle_file_error error;
    const std::optional<puzzle_definition> puzzle = parse_puzzle_text(text, "file", error);
    ASSERT_TRUE(puzzle.has_value()) << error.line << ":" << error.column << ": " << error.what;
    EXPECT_EQ(puzzle->name, "Three");
    EXPECT_TRUE(puzzle->mirror);
    EXPECT_FALSE(puzzle->box_is_shape);
    ASSERT_EQ(puzzle->pieces.size(), 2U);
    EXPECT_EQ(puzzle->pieces[0].name, 'Z');
    // The file gives no count for Z, so this is the default.
    EXPECT_EQ(puzzle->pieces[0].count, 1);
    // The first row is ".#", so (0,0,0) is a hole. Nothing is shifted, because the second row
    // already reaches x = 0.
    EXPECT_EQ(puzzle->pieces[0].cells, (std::vector<cube_pos>{{1, 0, 0}, {0, 1, 0}, {1, 1, 0}}));
    EXPECT_EQ(puzzle->pieces[1].name, '1');
    EXPECT_EQ(puzzle->pieces[1].cells, (std::vector<cube_pos>{{0, 0, 0}}));
}

// The numbers must fit for the file to be accepted. The two '#' cells have to be filled, and the
// fewest copies fill 0*2 + 1 + 1 = 2 cells; the most could fill 2*2 + 4 + 1 = 9, more than the
// four cells drawn.
TEST(PuzzleFile, CellsThatMayStayEmptyAndRangesOfCopies) {
    const std::string text =
        "box = \"\"\"\n"
        "..+\n"
        "#+#\n"
        "\"\"\"\n"
        "[[piece]]\n"
        "name = \"d\"\n"
        "size = [2, 1, 1]\n"
        "count = [0, 2]\n"
        "[[piece]]\n"
        "name = \"u\"\n"
        "size = [1, 1, 1]\n"
        "count = [1, 4]\n"
        "[[piece]]\n"
        "name = \"v\"\n"
        "size = [1, 1, 1]\n"
        "count = 1\n";
    puzzle_file_error error;
    const std::optional<puzzle_definition> puzzle = parse_puzzle_text(text, "file", error);
    ASSERT_TRUE(puzzle.has_value()) << error.line << ":" << error.column << ": " << error.what;
    EXPECT_TRUE(puzzle->box_is_shape);
    // The extra parentheses keep the preprocessor from splitting the braced list at its commas
    // into several macro arguments.
    EXPECT_EQ(puzzle->size, (cube_pos{3, 2, 1}));
    // Every cell drawn is a cell of the box; those drawn '+' may stay empty.
    EXPECT_EQ(puzzle->box_cells, (std::vector<cube_pos>{{2, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0}}));
    EXPECT_EQ(puzzle->optional_cells, (std::vector<cube_pos>{{2, 0, 0}, {1, 1, 0}}));
    ASSERT_EQ(puzzle->pieces.size(), 3U);
    // For a range, count holds the lower end and most_copies() gives the upper one.
    EXPECT_EQ(puzzle->pieces[0].count, 0);
    EXPECT_EQ(puzzle->pieces[0].most_copies(), 2);
    EXPECT_EQ(puzzle->pieces[1].count, 1);
    EXPECT_EQ(puzzle->pieces[1].most_copies(), 4);
    EXPECT_EQ(puzzle->pieces[2].count, 1);
    // A plain number leaves no optional copies, so the lower and upper ends are the same.
    EXPECT_EQ(puzzle->pieces[2].optional_copies, 0);
}

// The second argument of parse_puzzle_text is the name used when the text has no name key.
TEST(PuzzleFile, NameAndMirrorDefaultFromTheFile) {
    puzzle_file_error error;
    const std::optional<puzzle_definition> puzzle =
        parse_puzzle_text("box = [1, 1, 1]\n[[piece]]\nname = \"c\"\nsize = [1, 1, 1]\n", "my puzzle", error);
    ASSERT_TRUE(puzzle.has_value()) << error.what;
    EXPECT_EQ(puzzle->name, "my puzzle");
    EXPECT_FALSE(puzzle->mirror);
}

struct default_name_case {
    const char* path;
    const char* name;
};

// Directories are dropped first, then one final ".toml" in lower case. "twice.toml.toml" therefore
// keeps its inner ending, and ".toml" stays whole because removing it would leave an empty name.
TEST(PuzzleFile, DefaultNameIsTheBaseNameWithoutToml) {
    const default_name_case cases[] = {
        {"soma.toml", "soma"},
        {"puzzles/soma.toml", "soma"},
        {"/a/b.c/pentominoes 6x10.toml", "pentominoes 6x10"},
        {"no-extension", "no-extension"},
        {"twice.toml.toml", "twice.toml"},
        {"other.TOML", "other.TOML"},
        {".toml", ".toml"},
    };
    for (const default_name_case& c : cases) EXPECT_EQ(default_puzzle_name(c.path), c.name) << c.path;
}

TEST(PuzzleFile, UnprintableFileNameNeedsANameInTheFile) {
    const std::string pieces = "box = [1, 1, 1]\n[[piece]]\nname = \"c\"\nsize = [1, 1, 1]\n";
    puzzle_file_error error;
    // The line break comes from the fallback name, not from the text, so the error is placed at
    // the start of the file, 1:1.
    EXPECT_FALSE(parse_puzzle_text(pieces, "line\nbreak", error).has_value());
    EXPECT_EQ(error.line, 1);
    EXPECT_EQ(error.column, 1);
    // The same bad fallback does no harm once the file has a name. The key goes in front of the
    // pieces, because after [[piece]] it would belong to that piece.
    const std::optional<puzzle_definition> named =
        parse_puzzle_text("name = \"Named\"\n" + pieces, "line\nbreak", error);
    ASSERT_TRUE(named.has_value()) << error.what;
    EXPECT_EQ(named->name, "Named");
}

// A name may hold any printable character, UTF-8 included; no control character.
TEST(PuzzleFile, PuzzleNamesOfPrintableCharactersOnly) {
    const std::string pieces = "box = [1, 1, 1]\n[[piece]]\nname = \"c\"\nsize = [1, 1, 1]\n";
    struct name_case {
        // The doubled backslash leaves the escape for the TOML parser to decode, so the check must
        // look at the decoded character, not at the source text.
        const char* toml_value;
        bool accepted;
    };
    const name_case cases[] = {
        {"\"Soma cube (7 pieces)\"", true},
        {"\"W\\u00fcrfel\"", true},
        {"\"bell\\u0007\"", false},
        {"\"delete\\u007f\"", false},
        {"\"C1 control\\u0085\"", false},
        {"\"no-break\\u00a0space\"", true},
        {"\"cr\\r\"", false},
    };
    for (const name_case& c : cases) {
        puzzle_file_error error;
        const bool accepted =
            parse_puzzle_text("name = " + std::string(c.toml_value) + "\n" + pieces, "file", error)
                .has_value();
        EXPECT_EQ(accepted, c.accepted) << c.toml_value << ": " << error.what;
    }
}

// A piece's group: a whole number from 1, given to all its copies; 0 when
// the file gives none.
TEST(PuzzleFile, GroupOfAPiece) {
    struct group_case {
        const char* value;  // nullptr: no group key
        // -1 is only this table's mark for a refusal; 0 is a real result, that of a piece without
        // a group key.
        int32_t group;      // -1: refused
    };
    const group_case cases[] = {
        {nullptr, 0}, {"1", 1},     {"7", 7},    {"4096", 4096}, {"0", -1},
        {"-2", -1},   {"4097", -1}, {"1.5", -1}, {"\"a\"", -1},
    };
    for (const group_case& c : cases) {
        std::string text = "box = [2, 1, 1]\n[[piece]]\nname = \"a\"\nsize = [1, 1, 1]\ncount = 2\n";
        if (c.value != nullptr) text += "group = " + std::string(c.value) + "\n";
        puzzle_file_error error;
        const std::optional<puzzle_definition> puzzle = parse_puzzle_text(text, "file", error);
        if (c.group < 0) {
            // Printing c.value is fine here because every refused case has one; the nullptr case
            // takes the other branch, which does not print it.
            EXPECT_FALSE(puzzle.has_value()) << c.value;
            EXPECT_EQ(error.line, 6) << c.value;
            EXPECT_EQ(error.what, "group must be a whole number from 1 to 4096") << c.value;
        } else {
            ASSERT_TRUE(puzzle.has_value()) << error.what;
            EXPECT_EQ(puzzle->pieces[0].group, c.group);
        }
    }
}

}  // namespace
