// End-to-end tests of puzzle runs: the built program with --puzzle, run in
// fresh temporary folders, its console, error stream, exit status and record.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "e2e_run.h"
#include "e2e_support.h"

namespace fs = std::filesystem;

namespace {

using e2e::lines_of;
using e2e::mask_after;
using e2e::mask_times;
using e2e::read_file;
using e2e::run_in;
using e2e::run_result;
using e2e::scratch_folder;
using e2e::wait_for;
using e2e::write_file;

// The name of the record in the run's working folder when no --solutions is given; the tests look
// for it there, relative to their scratch folder.
constexpr const char* SOLUTIONS_NAME = "PellatroSolutions.txt";
const fs::path PUZZLES = fs::path(PELLATRO_SOURCE_DIR) / "puzzles";

// Returns bare names, not paths, of the folder's direct entries. A set makes the comparison
// independent of the order in which the folder is read, and comparing the whole set shows that a
// run left nothing else behind.
std::set<std::string> entries_of(const fs::path& folder) {
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

// The summary's counts, as a script reads them.
struct counts {
    // -1 stands for "no count read". Zero would not do, since 0 solutions is a real outcome: the
    // puzzle with a piece that fits nowhere ends with it.
    long long solutions = -1;
    long long fillings = -1;
};

// Reads both numbers from the first summary line in the text, console or record alike: "All
// branches exhausted, 480 solutions, 11520 fillings" gives {480, 11520}. Text without that line
// gives {-1, -1}, which equals no expected count, so a missing summary fails the comparison
// instead of passing as zero.
counts counts_of(const std::string& text) {
    counts found;
    const size_t at = text.find("All branches exhausted, ");
    if (at == std::string::npos) return found;
    if (std::sscanf(text.c_str() + at, "All branches exhausted, %lld solutions, %lld fillings",
                    &found.solutions, &found.fillings) != 2) {
        // A fresh value rather than `found`: sscanf may have stored the first number before it
        // failed on the second, and a half-read summary must not look like a count of solutions.
        return {};
    }
    return found;
}

// ---------------------------------------------------------------------------
// Bad puzzle files: one line on standard error with the place of the fault,
// status 1, and no solutions file.

// A file whose every piece line is right, for the faults below to change.
constexpr const char* GOOD_PIECES =
    "[[piece]]\n"
    "name = \"a\"\n"
    "size = [1, 1, 2]\n";

// One faulty file and the message it must give. The text is a std::string because several entries
// are joined from parts or repeated characters. The name becomes part of the test's name, so it
// has to be unique and made of letters, digits and underscores.
struct bad_file_case {
    const char* name;
    std::string text;
    const char* err;  // all of standard error, or its start when `prefix_only`
    // Entries that leave this out are compared with the whole of standard error, line end
    // included.
    bool prefix_only = false;
};

std::string many_pieces(int entries) {
    std::string text = "box = [" + std::to_string(entries) + ", 1, 1]\n";
    for (int e = 0; e < entries; ++e) text += "[[piece]]\nname = \"a\"\nsize = [1, 1, 1]\n";
    return text;
}

// Places are line:column, both counted from 1: in "box = [1, 0, 2]" the zero is the 11th
// character, hence 1:11. GOOD_PIECES holds one piece of two cells, so with a box of [1, 1, 2] the
// totals agree and the fault under test is what gets reported. Text put in front of GOOD_PIECES
// moves its lines down, and text put after it, such as "count = 2", belongs to its piece. A
// reworded message in the program has to be changed here too.
const bad_file_case BAD_FILES[] = {
    // The reader's own words would change with its version; the place is ours to keep.
    {"TomlSyntax", "box = [1, 1, 2]]\n" + std::string(GOOD_PIECES), "pellatro: bad.toml:1:16: ", true},
    {"TomlDuplicateKey", "box = [1, 1, 2]\nbox = [1, 1, 2]\n", "pellatro: bad.toml:2:", true},
    // A string left open: the quote that opens it, and what is missing.
    {"StringWithoutItsClosingQuote", "name = \"Soma\nbox = [1, 1, 2]\n" + std::string(GOOD_PIECES),
     "pellatro: bad.toml:1:8: a closing quote \" is missing: this string does not end on its line (a shape "
     "of "
     "several lines goes between \"\"\" and \"\"\")\n"},
    {"ShapeOfSeveralLinesInOneQuote", "box = [1, 1, 2]\n[[piece]]\nname = \"a\"\nshape = \"#\n#\"\n",
     "pellatro: bad.toml:4:9: a closing quote \" is missing: this string does not end on its line (a shape "
     "of "
     "several lines goes between \"\"\" and \"\"\")\n"},
    {"LiteralStringWithoutItsClosingQuote",
     "box = [1, 1, 2]\n[[piece]]\nname = 'a # not a comment\nsize = [1, 1, 2]\n",
     "pellatro: bad.toml:3:8: a closing quote ' is missing: this string does not end on its line (a shape of "
     "several lines goes between \'\'\' and \'\'\')\n"},
    {"ShapeRunningToTheEnd", "box = [1, 1, 2]\n[[piece]]\nname = \"a\"\nshape = \"\"\"\n#\n#\n",
     "pellatro: bad.toml:4:9: a closing \"\"\" is missing: the string that starts here runs to the end of "
     "the file\n"},
    // The reader quotes what it saw, line end included: the message stays one line.
    {"TomlMessageQuotingALineEnd", "box = [1, 1, 2]\nmirror = tru\n" + std::string(GOOD_PIECES),
     "pellatro: bad.toml:2:", true},
    {"TomlMessageQuotingACarriageReturn", "box = [1, 1, 2]\r\nmirror = tru\r\n" + std::string(GOOD_PIECES),
     "pellatro: bad.toml:2:", true},
    {"KeyWithALineEnd", "box = [1, 1, 2]\n\"a\\nb\" = 1\n" + std::string(GOOD_PIECES),
     "pellatro: bad.toml:2:1: unknown key 'a'$'\\n''b' (a puzzle file has name, grid, box, mirror, "
     "max_holes, colours, allow, comment, box_title and [[piece]])\n"},
    {"PieceNameWithALineEnd", "box = [1, 1, 2]\n[[piece]]\nname = \"a\\nb\"\nsize = [1, 1, 2]\n",
     "pellatro: bad.toml:3:8: a piece's name is one character, 1-9, A-Z or a-z, not 'a'$'\\n''b'\n"},
    // A record line carries the name; 2 MB of it was taken, and its record refused.
    {"PuzzleNameBeyondTheLimit",
     "name = \"" + std::string(size_t{2} << 20, 'x') + "\"\nbox = [1, 1, 2]\n" + std::string(GOOD_PIECES),
     "pellatro: bad.toml:1:8: the name has 2097152 bytes, beyond the limit of 1024\n"},
    {"MaxHolesBelowZero", "box = [1, 1, 2]\nmax_holes = -1\n" + std::string(GOOD_PIECES),
     "pellatro: bad.toml:2:13: max_holes must be a whole number of cells from 0\n"},
    // Of the two cells that may stay empty at most one does, but the one
    // cube can only fill the cell that must be filled.
    {"MaxHolesTheMostPiecesCannotMeet",
     "box = \"\"\"\n#++\n\"\"\"\nmax_holes = 1\n[[piece]]\nname = \"a\"\nsize = [1, 1, 1]\n",
     "pellatro: bad.toml:1:7: the pieces have at most 1 cells and the box 3, of which at most 1 may stay "
     "empty\n"},
    {"UnknownTopLevelKey", "box = [1, 1, 2]\nmirorr = true\n" + std::string(GOOD_PIECES),
     "pellatro: bad.toml:2:1: unknown key 'mirorr' (a puzzle file has name, grid, box, mirror, max_holes, "
     "colours, "
     "allow, comment, box_title and "
     "[[piece]])\n"},
    {"UnknownKeyInAPiece", "box = [1, 1, 2]\n[[piece]]\nname = \"a\"\nsize = [1, 1, 2]\n  colour = \"red\"\n",
     "pellatro: bad.toml:5:3: unknown key 'colour' in a piece (a piece has name, shape or size, count, "
     "group, kind and title)\n"},
    {"FirstUnknownKeyOfTwo", "zeta = 1\nalpha = 2\nbox = [1, 1, 2]\n" + std::string(GOOD_PIECES),
     "pellatro: bad.toml:1:1: unknown key 'zeta' (a puzzle file has name, grid, box, mirror, max_holes, "
     "colours, "
     "allow, comment, box_title and "
     "[[piece]])\n"},
    {"PieceNameOfTwoCharacters", "box = [1, 1, 2]\n[[piece]]\nname = \"ab\"\nsize = [1, 1, 2]\n",
     "pellatro: bad.toml:3:8: a piece's name is one character, 1-9, A-Z or a-z, not 'ab'\n"},
    {"PieceNameZero", "box = [1, 1, 2]\n[[piece]]\nname = \"0\"\nsize = [1, 1, 2]\n",
     "pellatro: bad.toml:3:8: a piece's name is one character, 1-9, A-Z or a-z, not '0'\n"},
    {"PieceNameDot", "box = [1, 1, 2]\n[[piece]]\nname = \".\"\nsize = [1, 1, 2]\n",
     "pellatro: bad.toml:3:8: a piece's name is one character, 1-9, A-Z or a-z, not '.'\n"},
    {"PieceNameMissing", "box = [1, 1, 2]\n\n[[piece]]\nsize = [1, 1, 2]\n",
     "pellatro: bad.toml:3:1: a piece needs a name\n"},
    {"PieceNameNotAString", "box = [1, 1, 2]\n[[piece]]\nname = 7\nsize = [1, 1, 2]\n",
     "pellatro: bad.toml:3:8: a piece's name must be a string\n"},
    {"DuplicateName",
     "box = [1, 1, 2]\n[[piece]]\nname = \"a\"\nsize = [1, 1, 1]\n[[piece]]\nname = \"a\"\nsize = [1, 1, "
     "1]\n",
     "pellatro: bad.toml:6:8: the name a is taken by the piece at line 3\n"},
    {"PuzzleNameWithATab", "name = \"two\\tparts\"\nbox = [1, 1, 2]\n" + std::string(GOOD_PIECES),
     "pellatro: bad.toml:1:8: the name must be one line of printable characters\n"},
    {"PuzzleNameOnTwoLines", "name = \"\"\"two\nlines\"\"\"\nbox = [1, 1, 2]\n" + std::string(GOOD_PIECES),
     "pellatro: bad.toml:1:8: the name must be one line of printable characters\n"},
    {"PuzzleNameEmpty", "name = \"\"\nbox = [1, 1, 2]\n" + std::string(GOOD_PIECES),
     "pellatro: bad.toml:1:8: the name must be one line of printable characters\n"},
    {"BadCharacterInAShape", "box = [3, 2, 1]\n[[piece]]\nname = \"a\"\nshape = \"\"\"\n###\n#x#\n\"\"\"\n",
     "pellatro: bad.toml:6:2: a shape is drawn with # (a cell) and . (a hole) only, not 'x'\n"},
    {"IndentedShape", "box = [2, 1, 1]\n[[piece]]\nname = \"a\"\nshape = '''\n  ##\n'''\n",
     "pellatro: bad.toml:5:1: a shape is drawn with # (a cell) and . (a hole) only, not ' '\n"},
    {"NonAsciiCharacterInAShape",
     "box = [2, 1, 1]\n[[piece]]\nname = \"a\"\nshape = \"\"\"\n##\n\n\xc3\xa9\n\"\"\"\n",
     "pellatro: bad.toml:7:1: a shape is drawn with # (a cell) and . (a hole) only, not '\xc3\xa9'\n"},
    // An escape sequence is reported at its backslash, and the characters after it where they stand.
    {"EscapedBadCharacter", "box = [3, 1, 1]\n[[piece]]\nname = \"a\"\nshape = \"#\\u0078#\"\n",
     "pellatro: bad.toml:4:11: a shape is drawn with # (a cell) and . (a hole) only, not 'x'\n"},
    {"BadCharacterAfterAnEscape", "box = [2, 1, 1]\n[[piece]]\nname = \"a\"\nshape = \"\\u0023x\"\n",
     "pellatro: bad.toml:4:16: a shape is drawn with # (a cell) and . (a hole) only, not 'x'\n"},
    {"BadCharacterAfterALineEndingBackslash",
     "box = [3, 1, 1]\n[[piece]]\nname = \"a\"\nshape = \"\"\"\n#\\\n   #x\n\"\"\"\n",
     "pellatro: bad.toml:6:5: a shape is drawn with # (a cell) and . (a hole) only, not 'x'\n"},
    {"BadCharacterInABoxShape", "box = \"##o\"\n" + std::string(GOOD_PIECES),
     "pellatro: bad.toml:1:10: the box is drawn with # (a cell to fill), + (a cell that may stay empty) and "
     ". "
     "(a hole) only, not 'o'\n"},
    {"DisconnectedPiece",
     "box = [2, 2, 1]\n[[piece]]\nname = \"a\"\nshape = \"\"\"\n#.\n.#\n\"\"\"\ncount = 2\n",
     "pellatro: bad.toml:4:9: the piece is not connected face to face\n"},
    {"PieceInTwoLayersWithAGap",
     "box = [1, 1, 2]\n[[piece]]\nname = \"a\"\nshape = \"\"\"\n#\n\n\n#\n\"\"\"\n",
     "pellatro: bad.toml:4:9: the piece is not connected face to face\n"},
    {"ShapeWithoutCells", "box = [1, 1, 2]\n[[piece]]\nname = \"a\"\nshape = \"..\"\n",
     "pellatro: bad.toml:4:9: the piece has no cells (no #)\n"},
    {"CountZero", "box = [1, 1, 2]\n[[piece]]\nname = \"a\"\nsize = [1, 1, 2]\ncount = 0\n",
     "pellatro: bad.toml:5:9: count must be at least 1, not 0\n"},
    {"CountNegative", "box = [1, 1, 2]\n[[piece]]\nname = \"a\"\nsize = [1, 1, 2]\ncount = -2\n",
     "pellatro: bad.toml:5:9: count must be at least 1, not -2\n"},
    {"CountNotANumber", "box = [1, 1, 2]\n[[piece]]\nname = \"a\"\nsize = [1, 1, 2]\ncount = 1.0\n",
     "pellatro: bad.toml:5:9: count must be a whole number or a range [MIN, MAX]\n"},
    // Ranges of copies and cells that may stay empty.
    {"CountRangeOfThree", "box = [1, 1, 2]\n[[piece]]\nname = \"a\"\nsize = [1, 1, 2]\ncount = [0, 1, 2]\n",
     "pellatro: bad.toml:5:9: count must be a whole number or a range [MIN, MAX]\n"},
    {"CountRangeOfStrings",
     "box = [1, 1, 2]\n[[piece]]\nname = \"a\"\nsize = [1, 1, 2]\ncount = [0, \"2\"]\n",
     "pellatro: bad.toml:5:13: count must be a whole number or a range [MIN, MAX]\n"},
    {"CountRangeNegative", "box = [1, 1, 2]\n[[piece]]\nname = \"a\"\nsize = [1, 1, 2]\ncount = [-1, 2]\n",
     "pellatro: bad.toml:5:10: a count's range starts at 0 or more, not -1\n"},
    {"CountRangeDownwards", "box = [1, 1, 2]\n[[piece]]\nname = \"a\"\nsize = [1, 1, 2]\ncount = [2, 1]\n",
     "pellatro: bad.toml:5:9: a count's range [MIN, MAX] has MIN <= MAX and MAX >= 1, not [2, 1]\n"},
    {"CountRangeOfNothing", "box = [1, 1, 2]\n[[piece]]\nname = \"a\"\nsize = [1, 1, 2]\ncount = [0, 0]\n",
     "pellatro: bad.toml:5:9: a count's range [MIN, MAX] has MIN <= MAX and MAX >= 1, not [0, 0]\n"},
    {"CountRangeBeyondTheLimit",
     "box = [1, 1, 2]\n[[piece]]\nname = \"a\"\nsize = [1, 1, 2]\ncount = [0, 5000]\n",
     "pellatro: bad.toml:5:13: count 5000 is beyond the limit of 4096 cells\n"},
    {"OptionalCellInAPiece", "box = [2, 1, 1]\n[[piece]]\nname = \"a\"\nshape = \"#+\"\n",
     "pellatro: bad.toml:4:11: a shape is drawn with # (a cell) and . (a hole) only, not '+'\n"},
    {"BoxOfHolesOnly", "box = \"..\"\n" + std::string(GOOD_PIECES),
     "pellatro: bad.toml:1:7: the box has no cells (no # or +)\n"},
    {"RangesTooSmallForTheCellsToFill",
     "box = \"###+\"\n[[piece]]\nname = \"a\"\nsize = [1, 1, 1]\ncount = [1, 2]\n",
     "pellatro: bad.toml:1:7: the pieces have at most 2 cells and the box 3 that must be filled (#)\n"},
    {"RangesTooLargeForTheBox", "box = \"#++\"\n[[piece]]\nname = \"a\"\nsize = [1, 1, 2]\ncount = [2, 3]\n",
     "pellatro: bad.toml:1:7: the pieces have at least 4 cells and the box only 3 (# and +)\n"},
    {"PieceNamedPlus", "box = [1, 1, 2]\n[[piece]]\nname = \"+\"\nsize = [1, 1, 2]\n",
     "pellatro: bad.toml:3:8: a piece's name is one character, 1-9, A-Z or a-z, not '+'\n"},
    {"CellTotalTooSmall", "box = [3, 3, 3]\n[[piece]]\nname = \"a\"\nsize = [1, 1, 2]\ncount = 13\n",
     "pellatro: bad.toml:1:7: the pieces have 26 cells and the box 27: they must be the same\n"},
    {"CellTotalOfAShapedBox", "box = \"\"\"\n#.#\n\"\"\"\n" + std::string(GOOD_PIECES) + "count = 2\n",
     "pellatro: bad.toml:1:7: the pieces have 4 cells and the box 2: they must be the same\n"},
    {"BoxBeyondTheLimits", "box = [16, 16, 17]\n" + std::string(GOOD_PIECES),
     "pellatro: bad.toml:1:7: the box 16x16x17 is beyond the limit of 4096 cells in its bounding box\n"},
    {"LongBoxBeyondTheLimits", "box = [1, 1, 4097]\n" + std::string(GOOD_PIECES),
     "pellatro: bad.toml:1:7: the box 1x1x4097 is beyond the limit of 4096 cells in its bounding box\n"},
    {"HugeBoxSides", "box = [4000000000, 4000000000, 4000000000]\n" + std::string(GOOD_PIECES),
     "pellatro: bad.toml:1:7: the box 4000000000x4000000000x4000000000 is beyond the limit of 4096 cells in "
     "its "
     "bounding box\n"},
    {"PieceBeyondTheLimits", "box = [1, 1, 2]\n[[piece]]\nname = \"a\"\nsize = [2, 64, 33]\n",
     "pellatro: bad.toml:4:8: the piece 2x64x33 is beyond the limit of 4096 cells in its bounding box\n"},
    {"ShapedBoxBeyondTheLimits", "box = \"#" + std::string(4095, '.') + "#\"\n" + std::string(GOOD_PIECES),
     "pellatro: bad.toml:1:7: the box 4097x1x1 is beyond the limit of 4096 cells in its bounding box\n"},
    {"TooManyEntries", many_pieces(62),
     "pellatro: bad.toml:185:1: more than 61 pieces ([[piece]] entries)\n"},
    {"SizeZero", "box = [1, 0, 2]\n" + std::string(GOOD_PIECES),
     "pellatro: bad.toml:1:11: a size is at least 1\n"},
    {"MissingBox", "name = \"x\"\n" + std::string(GOOD_PIECES),
     "pellatro: bad.toml:1:1: no box: give box = [X, Y, Z] or a shape string\n"},
    {"MissingPieces", "box = [1, 1, 2]\n",
     "pellatro: bad.toml:1:1: no pieces: give each one in a [[piece]] table\n"},
    {"EmptyPieceList", "box = [1, 1, 2]\npiece = []\n",
     "pellatro: bad.toml:2:9: a puzzle needs at least one piece\n"},
    {"PieceAsOneTable", "box = [1, 1, 2]\n[piece]\nname = \"a\"\nsize = [1, 1, 2]\n",
     "pellatro: bad.toml:2:1: piece must be tables, each begun with [[piece]]\n"},
    {"BoxAsANumber", "box = 8\n" + std::string(GOOD_PIECES),
     "pellatro: bad.toml:1:7: box must be three sizes [X, Y, Z] or a shape string\n"},
    {"BoxOfTwoSizes", "box = [1, 2]\n" + std::string(GOOD_PIECES),
     "pellatro: bad.toml:1:7: box must be three sizes [X, Y, Z] or a shape string\n"},
    {"SizeOfAString", "box = [1, 1, 2]\n[[piece]]\nname = \"a\"\nsize = [1, \"1\", 2]\n",
     "pellatro: bad.toml:4:12: size must be three sizes [X, Y, Z]\n"},
    {"ShapeNotAString", "box = [1, 1, 2]\n[[piece]]\nname = \"a\"\nshape = [1, 1, 2]\n",
     "pellatro: bad.toml:4:9: shape must be a string\n"},
    {"MirrorNotABoolean", "box = [1, 1, 2]\nmirror = \"yes\"\n" + std::string(GOOD_PIECES),
     "pellatro: bad.toml:2:10: mirror must be true or false\n"},
    {"NameNotAString", "name = 5\nbox = [1, 1, 2]\n" + std::string(GOOD_PIECES),
     "pellatro: bad.toml:1:8: name must be a string\n"},
    {"ShapeAndSize", "box = [1, 1, 2]\n[[piece]]\nname = \"a\"\nsize = [1, 1, 2]\nshape = \"##\"\n",
     "pellatro: bad.toml:5:9: a piece has a shape or a size, not both\n"},
    {"NeitherShapeNorSize", "box = [1, 1, 2]\n[[piece]]\nname = \"a\"\ncount = 2\n",
     "pellatro: bad.toml:2:1: a piece needs a shape or a size\n"},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// type. Without it a failing case would be shown as the raw bytes of the struct.
void PrintTo(const bad_file_case& bad, std::ostream* out) { *out << bad.name; }

// An empty fixture: the cases share no state. The plain TEST of the same name further down does
// not use this class; its suite is "BadPuzzleFile", while the cases here run under
// "Faults/BadPuzzleFile", so the two do not clash.
class BadPuzzleFile : public testing::TestWithParam<bad_file_case> {};

// Status 1 marks a fault in the input, as against status 2 for a wrong command line. The empty
// console shows that the file was refused before any of the listing was printed.
TEST_P(BadPuzzleFile, OneLineWithThePlaceStatusOneAndNoSolutionsFile) {
    const bad_file_case& bad = GetParam();
    scratch_folder folder;
    write_file(folder / "bad.toml", bad.text);
    // The file is given by its bare name, since the message repeats the name as given; a path into
    // the scratch folder would differ from run to run and match no fixed text.
    const run_result result = run_in(folder.path(), {"--puzzle", "bad.toml"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    if (bad.prefix_only) {
        // rfind with position 0 can match only at the start, so this is a starts-with test that
        // does not search the rest of the text.
        EXPECT_EQ(result.err.rfind(bad.err, 0), 0U) << result.err;
        EXPECT_EQ(lines_of(result.err).size(), 1U) << result.err;
        // An assertion, not an expectation: back() and end() - 1 below are undefined on an empty
        // string.
        ASSERT_FALSE(result.err.empty());
        EXPECT_EQ(result.err.back(), '\n');
        // The range stops before the last character, the one line end that is allowed. Any other
        // control character, such as a carriage return quoted from the file, would break the
        // message's single line.
        const bool control_inside = std::any_of(result.err.begin(), result.err.end() - 1, [](char c) {
            // The cast matters where char is signed: a byte of a UTF-8 character, such as 0xc3,
            // would be negative there and count as below 0x20.
            return static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
        });
        EXPECT_FALSE(control_inside) << result.err;
    } else {
        EXPECT_EQ(result.err, bad.err);
    }
    // The faulty file must be the only entry: a solutions file opened before the puzzle was
    // checked would show up here, even an empty one.
    EXPECT_EQ(entries_of(folder.path()), std::set<std::string>{"bad.toml"});
}

// The last argument names each test after its entry instead of its index, so a case can be picked
// with a filter and keeps its name when entries are added before it.
INSTANTIATE_TEST_SUITE_P(Faults, BadPuzzleFile, testing::ValuesIn(BAD_FILES),
                         [](const testing::TestParamInfo<bad_file_case>& case_info) {
                             return std::string(case_info.param.name);
                         });

// Files that hold no puzzle text at all: absent, a folder, endless.
struct unreadable_case {
    const char* path;
    const char* err;
};

TEST(BadPuzzleFile, UnreadableFileIsOneLineAndNoSolutionsFile) {
    // The three fail at different points: an absent file cannot be opened, a folder cannot be read
    // as a file, and /dev/zero reads without end, so the run finishes only because reading stops
    // at the size limit.
    const unreadable_case cases[] = {
        {"absent.toml", "pellatro: absent.toml: cannot read it: No such file or directory\n"},
        {".", "pellatro: .: cannot read it: Is a directory\n"},
        {"/dev/zero", "pellatro: /dev/zero: more than 16 MiB: not a puzzle file\n"},
    };
    for (const unreadable_case& c : cases) {
        SCOPED_TRACE(c.path);
        scratch_folder folder;
        // With --solutions given, the empty folder expected below shows that out.txt was not
        // created either.
        const run_result result = run_in(folder.path(), {"--puzzle", c.path, "--solutions", "out.txt"});
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, c.err);
        EXPECT_EQ(entries_of(folder.path()), std::set<std::string>());
    }
}

// ---------------------------------------------------------------------------
// Good puzzle files

std::string puzzle(const char* name) { return (PUZZLES / name).string(); }

// The published counts, through the program as a script reads its summary.
struct published_case {
    // The name of a file in the puzzles folder of the source tree, not of the scratch folder;
    // puzzle() makes it a full path, as the program runs elsewhere.
    const char* file;
    long long solutions;
    // Fillings count the arrangements turned in the box separately, solutions count them once. A
    // 6x10 rectangle one cell thick has 4 rotations, and 2339 * 4 = 9356.
    long long fillings;
};

// The two Soma entries check each other: both have 11520 fillings, which is 480 * 24 with
// rotations taken as one, and 240 * 48 when mirror images are taken as one as well.
const published_case PUBLISHED[] = {
    {"slothouber-graatsma.toml", 1, 8},    {"soma-cube.toml", 480, 11520},
    {"soma-cube-mirror.toml", 240, 11520}, {"pentominoes-3x20.toml", 2, 8},
    {"pentominoes-4x15.toml", 368, 1472},  {"pentominoes-5x12.toml", 1010, 4040},
    {"pentominoes-6x10.toml", 2339, 9356}, {"built-in.toml", 1, 8},
};

void PrintTo(const published_case& known, std::ostream* out) { *out << known.file; }

class PublishedCount : public testing::TestWithParam<published_case> {};

// Checks a quiet run twice: the console must be down to the two summary lines, while the record in
// the scratch folder must still hold the solutions that the console left out.
TEST_P(PublishedCount, QuietRunPrintsTheSummaryAlone) {
    const published_case& known = GetParam();
    scratch_folder folder;
    const run_result result = run_in(folder.path(), {"--quiet", "--puzzle", puzzle(known.file)});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    const counts found = counts_of(result.out);
    EXPECT_EQ(found.solutions, known.solutions);
    EXPECT_EQ(found.fillings, known.fillings);
    const std::vector<std::string> lines = lines_of(result.out);
    // Stops the test before lines[0] and lines[1] are read when there are fewer; the output is
    // printed because a surplus line is most easily recognised by its text.
    ASSERT_EQ(lines.size(), 2U) << result.out;
    EXPECT_EQ(lines[0].rfind("All branches exhausted, ", 0), 0U);
    EXPECT_EQ(lines[1].rfind("Total nodes = ", 0), 0U);
    // Quiet or not, the record is whole: every solution in it.
    const std::string record = read_file(folder / SOLUTIONS_NAME);
    EXPECT_EQ(counts_of(record).solutions, known.solutions);
    // The line ends on both sides keep "Solution 1" from matching inside "Solution 10". The last
    // number being present and the next one absent ties the record to the count without reading
    // every header.
    const std::string last = "\nSolution " + std::to_string(known.solutions) + "\n";
    EXPECT_NE(record.find(last), std::string::npos);
    EXPECT_EQ(record.find("\nSolution " + std::to_string(known.solutions + 1) + "\n"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Puzzles, PublishedCount, testing::ValuesIn(PUBLISHED),
                         [](const testing::TestParamInfo<published_case>& case_info) {
                             std::string name = case_info.param.file;
                             // Test names may hold only letters, digits and underscores, so the
                             // ending is cut at the first dot and hyphens are replaced:
                             // "soma-cube-mirror.toml" becomes "soma_cube_mirror".
                             name = name.substr(0, name.find('.'));
                             for (char& c : name) {
                                 if (c == '-') c = '_';
                             }
                             return name;
                         });

// A small shaped box, worked out by hand: 3x2x2 with six cells, z = 1:
//   ###      (x = 0, 1, 2 of y = 0)
//   ##.      (x = 0, 1 of y = 1)
// and z = 2 only its cell x = 0, y = 0. The straight tricube I fits only
// along the first row; the three unit cubes, two of c and one of d (the same
// shape), take cells 3, 4 and 6, the class's copies going to the entries in
// file order. No rotation maps the box onto itself but the identity.
constexpr const char* TINY_PUZZLE =
    "# no name: the file's name names it\n"
    "box = \"\"\"\n"
    "###\n"
    "##.\n"
    "\n"
    "#..\n"
    "\"\"\"\n"
    "\n"
    "[[piece]]\n"
    "name = \"I\"\n"
    "shape = \"###\"\n"
    "\n"
    "[[piece]]\n"
    "name = \"c\"\n"
    "size = [1, 1, 1]\n"
    "count = 2\n"
    "\n"
    "[[piece]]\n"
    "name = \"d\"\n"
    "shape = \"#\"\n";

// The counts can be checked by hand. A straight tricube has three orientations, one along each
// axis, and only the row of three takes it, hence 1 placement. A unit cube has one orientation and
// goes into any of the 6 cells, for c and d alike. The heading says "tiny" because the puzzle has
// no name and its file is tiny.toml.
constexpr const char* TINY_LISTING =
    "Pellatro Solver, puzzle tiny\n"
    "Box 3x2x2, 6 cells, 1 rotations, mirror images counted apart\n"
    "Piece I has 3 cells, 1 copy, 3 orientations, 1 placements, cells 0,0,0 1,0,0 2,0,0\n"
    "Piece c has 1 cells, 2 copies, 1 orientations, 6 placements, cells 0,0,0\n"
    "Piece d has 1 cells, 1 copy, 1 orientations, 6 placements, same shape as c, cells 0,0,0\n"
    "\n";

constexpr const char* TINY_SOLUTION =
    "Solution 1\n"
    " . . .    c c .  \n"
    " d . .    I I I  \n";

// Cells are numbered x + 3y + 6z from 0 over the whole bounding box, holes included. The two c are
// at (0,1,0) and (1,1,0), so 3 and 4; cell 5 is a hole and keeps its number; d at (0,0,1) is 6.
constexpr const char* TINY_PLACED = "Placed I:0,1,2 c:3 c:4 d:6\n";

// The form of the summary after masking: N and HH:MM:SS are what mask_nodes and mask_times put in
// place of the values that belong to the search and the clock. Text compared with it has to go
// through both.
constexpr const char* TINY_SUMMARY =
    "\n"
    "All branches exhausted, 1 solutions, 1 fillings\n"
    "Total nodes = N, total run time = HH:MM:SS\n";

// The node count is the search's own; the record's form is what is fixed.
std::string mask_nodes(const std::string& text) { return mask_after(text, "Total nodes = ", ',', "N"); }

// The two expected texts differ by TINY_PLACED alone, which belongs to the record and not to the
// console. Any change to the listing, the picture or the summary has to be made in the constants
// above.
TEST(PuzzleRecord, ConsoleAndRecordOfASmallPuzzleByteForByte) {
    scratch_folder folder;
    write_file(folder / "tiny.toml", TINY_PUZZLE);
    const run_result result = run_in(folder.path(), {"--puzzle", "tiny.toml"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(mask_nodes(mask_times(result.out)), std::string(TINY_LISTING) + TINY_SOLUTION + TINY_SUMMARY);
    EXPECT_EQ(mask_nodes(mask_times(read_file(folder / SOLUTIONS_NAME))),
              std::string(TINY_LISTING) + TINY_SOLUTION + TINY_PLACED + TINY_SUMMARY);
}

// The second run uses the other spelling of the options, with an equals sign and in the other
// order, and -q. Its record must still be the same as the first one's, and the text that was in
// the file before must stay in front of both.
TEST(PuzzleRecord, RunsAppendRecordsOfBothKindsToTheFileGiven) {
    scratch_folder folder;
    write_file(folder / "tiny.toml", TINY_PUZZLE);
    write_file(folder / "runs.txt", "earlier text\n");
    const run_result first = run_in(folder.path(), {"--puzzle", "tiny.toml", "--solutions", "runs.txt"});
    const run_result second = run_in(folder.path(), {"--solutions=runs.txt", "--puzzle=tiny.toml", "-q"});
    EXPECT_EQ(first.status, 0);
    EXPECT_EQ(second.status, 0);
    EXPECT_EQ(first.err + second.err, "");
    const std::string record = std::string(TINY_LISTING) + TINY_SOLUTION + TINY_PLACED + TINY_SUMMARY;
    EXPECT_EQ(mask_nodes(mask_times(read_file(folder / "runs.txt"))), "earlier text\n" + record + record);
    // No file of the default name may appear beside the given one: --solutions replaces the
    // default rather than adding to it.
    EXPECT_EQ(entries_of(folder.path()), (std::set<std::string>{"runs.txt", "tiny.toml"}));
}

// Without --puzzle the program runs its built-in search, whose record has a heading and a closing
// line of its own. "All permutations exhausted" is not the line counts_of looks for, so the text
// is searched directly here.
TEST(PuzzleRecord, BuiltInRunWritesToTheFileGiven) {
    scratch_folder folder;
    const run_result result = run_in(folder.path(), {"--solutions", "built-in.txt"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(entries_of(folder.path()), std::set<std::string>{"built-in.txt"});
    const std::string record = read_file(folder / "built-in.txt");
    EXPECT_EQ(record.rfind("Pellatro Solver, exhaustive 5x5x5 packing search\n\n", 0), 0U);
    EXPECT_NE(record.find("\nSolution 1\n"), std::string::npos);
    EXPECT_NE(record.find("\nAll permutations exhausted, 1 unique solutions found, 2 duplicate"),
              std::string::npos);
}

TEST(PuzzleRecord, SolutionsFileThatCannotBeOpenedAfterAGoodPuzzle) {
    scratch_folder folder;
    write_file(folder / "tiny.toml", TINY_PUZZLE);
    // A folder with the name of the solutions file makes opening it for writing fail for any user.
    // Taking away permissions would not do, since root may write regardless.
    fs::create_directory(folder / "taken");
    const run_result result = run_in(folder.path(), {"--puzzle", "tiny.toml", "--solutions", "taken"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "pellatro: cannot open taken: Is a directory\n");
}

TEST(PuzzleRun, PieceThatFitsNowhereIsSaidAndTheRunFindsNothing) {
    scratch_folder folder;
    // The cells add up, 3 + 5 * 1 = 8 for a 2x2x2 box, so the file passes the check of totals and
    // the run reaches the placements. There a bar of three cells has no place in a box with sides
    // of two.
    write_file(folder / "long.toml",
               "name = \"Too long\"\nbox = [2, 2, 2]\n"
               "[[piece]]\nname = \"L\"\nsize = [1, 1, 3]\n"
               "[[piece]]\nname = \"c\"\nsize = [1, 1, 1]\ncount = 5\n");
    const run_result result = run_in(folder.path(), {"--puzzle", "long.toml"});
    // A puzzle without a filling is a result and not an error, so the status is 0 and standard
    // error stays empty.
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    const std::string listing =
        "Pellatro Solver, puzzle Too long\n"
        "Box 2x2x2, 8 cells, 24 rotations, mirror images counted apart\n"
        "Piece L has 3 cells, 1 copy, 3 orientations, 0 placements, cells 0,0,0 0,0,1 0,0,2\n"
        "Piece c has 1 cells, 5 copies, 1 orientations, 8 placements, cells 0,0,0\n";
    const std::string summary =
        "\nAll branches exhausted, 0 solutions, 0 fillings\nTotal nodes = N, total run time = HH:MM:SS\n";
    EXPECT_EQ(mask_nodes(mask_times(result.out)),
              listing + "Piece L fits nowhere in the box: the puzzle has no filling\n\n" + summary);
    // The sentence about the piece that fits nowhere goes to the console only; the record shows
    // the same fact as "0 placements" in its listing.
    EXPECT_EQ(mask_nodes(mask_times(read_file(folder / SOLUTIONS_NAME))), listing + "\n" + summary);
}

TEST(PuzzleRun, MirrorInTheBoxLine) {
    scratch_folder folder;
    const run_result result = run_in(folder.path(), {"--puzzle", puzzle("soma-cube-mirror.toml")});
    EXPECT_EQ(result.status, 0);
    const std::vector<std::string> lines = lines_of(result.out);
    // Guards the two lines read by index below: a run that printed less would otherwise be read
    // out of bounds.
    ASSERT_GE(lines.size(), 2U);
    EXPECT_EQ(lines[0], "Pellatro Solver, puzzle Soma cube, mirror images as one");
    EXPECT_EQ(lines[1], "Box 3x3x3, 27 cells, 24 rotations, mirror images counted as one");
    // The two screws are mirror images, not rotations, of each other: no shared shape.
    EXPECT_EQ(result.out.find("same shape"), std::string::npos);
}

// One thread or three: the same console and the same record, line for line.
TEST(PuzzleRun, JobsGiveTheSameConsoleAndRecordAsOneThread) {
    for (const char* file : {"soma-cube.toml", "pentominoes-4x15.toml"}) {
        SCOPED_TRACE(file);
        scratch_folder one;
        scratch_folder three;
        const run_result alone = run_in(one.path(), {"--puzzle", puzzle(file), "--jobs", "1"});
        // Also covers the short option with its value attached, -j3.
        const run_result shared = run_in(three.path(), {"--puzzle", puzzle(file), "-j3"});
        EXPECT_EQ(alone.status, 0);
        EXPECT_EQ(shared.status, 0);
        // Only times are masked here, not the node total: one thread and three must count the same
        // nodes, and the solutions must come in the same order.
        EXPECT_EQ(mask_times(shared.out), mask_times(alone.out));
        EXPECT_EQ(mask_times(read_file(three / SOLUTIONS_NAME)), mask_times(read_file(one / SOLUTIONS_NAME)));
        // With a single solution the comparisons above could not show a wrong order, so each
        // puzzle has to have several.
        EXPECT_GT(counts_of(alone.out).solutions, 1);
    }
}

// Each solution on the console is the record's, without its Placed line.
TEST(PuzzleRun, ConsoleIsTheRecordWithoutPlacedLines) {
    scratch_folder folder;
    const run_result result = run_in(folder.path(), {"--puzzle", puzzle("pentominoes-3x20.toml")});
    EXPECT_EQ(result.status, 0);
    std::string without_placed;
    for (const std::string& line : lines_of(read_file(folder / SOLUTIONS_NAME))) {
        // Builds the expected console from the record by leaving out the lines that start with
        // "Placed " and putting back the line ends taken off by the split.
        if (line.rfind("Placed ", 0) != 0) without_placed += line + "\n";
    }
    EXPECT_EQ(mask_times(result.out), mask_times(without_placed));
    // Keeps the test from passing on two texts that agree but hold no solutions.
    EXPECT_EQ(counts_of(result.out).solutions, 2);
}

struct usage_case {
    const char* name;
    // What follows the program's name on the command line, one element for each word, so a file
    // name with a space needs no quoting here.
    std::vector<std::string> args;
    const char* err;
};

// The files named here do not exist in the scratch folder. A run that tried to open one would
// complain about the file with status 1, so these messages also show that the command line is
// judged first.
const usage_case USAGE_CASES[] = {
    {"QuietWithoutPuzzle",
     {"--quiet"},
     "pellatro: option '--quiet' works with --puzzle or --merge only (see pellatro --help)\n"},
    {"PuzzleWithoutFile", {"--puzzle"}, "pellatro: option '--puzzle' needs a value (see pellatro --help)\n"},
    {"SolutionsWithoutFile",
     {"--puzzle", "x.toml", "--solutions"},
     "pellatro: option '--solutions' needs a value (see pellatro --help)\n"},
    // Three options begin so: "unknown option" named none of them.
    {"ShorteningOfSeveralOptions",
     {"--p", "x.toml"},
     "pellatro: option '--p' is ambiguous: it may be --part, --problem or --puzzle (see pellatro --help)\n"},
    {"QuietGivenAValue",
     {"--quiet=yes"},
     "pellatro: option '--quiet' takes no value (see pellatro --help)\n"},
    {"DisassembleWithoutPuzzle",
     {"-d"},
     "pellatro: option '--disassemble' works with --puzzle only (see pellatro --help)\n"},
    {"DisassembleAPart",
     {"--puzzle", "x.toml", "-d", "--part", "1/2"},
     "pellatro: option '--disassemble' works with the whole search, not --part (see pellatro --help)\n"},
    {"ApartOnlyWithoutDisassemble",
     {"--puzzle", "x.toml", "--apart-only"},
     "pellatro: option '--apart-only' works with --disassemble only (see pellatro --help)\n"},
    {"DisassemblyMemoryWithoutDisassemble",
     {"--puzzle", "a.toml", "--disassembly-memory", "64"},
     "pellatro: option '--disassembly-memory' works with --disassemble only (see pellatro --help)\n"},
    {"DisassemblyMemoryOfNothing",
     {"--puzzle", "a.toml", "-d", "--disassembly-memory", "0"},
     "pellatro: option '--disassembly-memory' takes a number of MiB from 1 to 1048576, not '0' (see pellatro "
     "--help)\n"},
    {"PuzzleFileAsAnOperand",
     {"--puzzle", "a.toml", "b.toml"},
     "pellatro: unexpected argument 'b.toml' (see pellatro --help)\n"},
    // A puzzle file without --puzzle is the usual first slip: the message says how.
    {"PuzzleFileWithoutPuzzle",
     {"soma.toml"},
     "pellatro: unexpected argument 'soma.toml'; to solve it, give it to --puzzle: pellatro --puzzle "
     "'soma.toml' (see pellatro --help)\n"},
    {"BurrToolsFileWithoutPuzzle",
     {"-q", "my puzzle.xmpuzzle"},
     "pellatro: unexpected argument 'my puzzle.xmpuzzle'; to solve it, give it to --puzzle: pellatro "
     "--puzzle 'my puzzle.xmpuzzle' (see pellatro --help)\n"},
};

void PrintTo(const usage_case& usage, std::ostream* out) { *out << usage.name; }

class PuzzleUsage : public testing::TestWithParam<usage_case> {};

// The folder starts empty and must end empty: a wrong command line may not leave even an empty
// solutions file. Status 2 lets a script tell it from a faulty puzzle file, which gives 1.
TEST_P(PuzzleUsage, OneLineStatusTwoNothingOpened) {
    const usage_case& usage = GetParam();
    scratch_folder folder;
    const run_result result = run_in(folder.path(), usage.args);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, usage.err);
    EXPECT_EQ(entries_of(folder.path()), std::set<std::string>());
}

INSTANTIATE_TEST_SUITE_P(Options, PuzzleUsage, testing::ValuesIn(USAGE_CASES),
                         [](const testing::TestParamInfo<usage_case>& case_info) {
                             return std::string(case_info.param.name);
                         });

// Each solution is flushed to the file before it goes to the console: a
// run killed part-way has every solution the console showed whole in its
// record. The console is a pipe that nobody reads until it is full, so that
// the run is held at a console write, solutions still to come, when it is
// killed.
TEST(PuzzleRun, KilledWhileTheConsoleIsFullTheRecordHoldsEveryShownSolution) {
    scratch_folder folder;
    std::array<int, 2> pipe_fds{};
    // Close-on-exec keeps both original descriptors out of the program. The copy that dup2 makes
    // for standard output does not inherit the flag, so it is the one end of the pipe the program
    // holds.
    ASSERT_EQ(pipe2(pipe_fds.data(), O_CLOEXEC), 0);
    const std::string conway = puzzle("conway.toml");
    // The words are copied because execv takes pointers to non-const characters. The vector must
    // not change once the pointers in argv are taken. Everything that allocates is done before
    // fork, which leaves only plain system calls for the child.
    std::vector<std::string> words{"pellatro", "--puzzle", conway};
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    const std::string folder_text = folder.path().string();
    const pid_t pid = fork();
    if (pid == 0) {
        const int null_fd = open("/dev/null", O_RDWR);
        // _exit and not exit: the child is a copy of the test program, and exit would flush its
        // copied output buffers and run its exit handlers a second time.
        if (chdir(folder_text.c_str()) != 0 || null_fd < 0) _exit(126);
        dup2(null_fd, STDIN_FILENO);
        dup2(pipe_fds[1], STDOUT_FILENO);
        dup2(null_fd, STDERR_FILENO);
        execv(PELLATRO_EXECUTABLE, argv.data());
        _exit(127);
    }
    // The parent must give up its writing end. As long as it stayed open, the reading loop below
    // would wait for more instead of meeting the end of the data after the program is dead.
    close(pipe_fds[1]);
    ASSERT_GT(pid, 0);
    // The pipe's pages fill unevenly, so a full pipe holds a little less
    // than its capacity: full is more than half of it, unchanged for 0.3 s.
    const int capacity = fcntl(pipe_fds[0], F_GETPIPE_SZ);
    int waiting = 0;
    int unchanged = 0;
    // Waits in steps of 10 ms, at most 3000 of them or about 30 s, and stops after 30 steps in a
    // row without change. A program that never fills the pipe thus fails the assertion below
    // instead of hanging the test.
    for (int tries = 0; tries < 3000 && unchanged < 30; ++tries) {
        usleep(10000);
        int now = 0;
        if (ioctl(pipe_fds[0], FIONREAD, &now) != 0) break;
        // FIONREAD tells how many bytes wait in the pipe without taking any out, so the pipe stays
        // full. Any growth sets the count back to 0, and so does a pipe at half its capacity or
        // less, which keeps a slow start from passing for a full console.
        unchanged = now == waiting && 2 * now > capacity ? unchanged + 1 : 0;
        waiting = now;
    }
    // SIGKILL cannot be caught, so the program has no chance to flush anything on its way out:
    // what the record holds now was written before.
    kill(pid, SIGKILL);
    wait_for(pid);
    // Asserted only after the program has been killed and waited for, as a failed assertion leaves
    // the test at once and would otherwise leave a process behind, blocked on the pipe.
    ASSERT_EQ(unchanged, 30) << "the console took " << waiting << " of " << capacity << " bytes";
    std::string console;
    std::array<char, 4096> chunk{};
    // Bytes already in the pipe outlive the writer, so all that the console had been given can
    // still be read; read returns 0 after the last of them.
    for (ssize_t got = 0; (got = read(pipe_fds[0], chunk.data(), chunk.size())) > 0;) {
        console.append(chunk.data(), static_cast<size_t>(got));
    }
    close(pipe_fds[0]);

    const std::vector<std::string> record = lines_of(read_file(folder / SOLUTIONS_NAME));
    const std::vector<std::string> shown = lines_of(console);
    int64_t headers = 0;
    for (auto line = shown.begin(); line != shown.end(); ++line) {
        if (line->rfind("Solution ", 0) != 0) continue;
        ++headers;
        SCOPED_TRACE(*line);
        // In the record: the same line, five picture lines and the placements.
        const auto at = std::find(record.begin(), record.end(), *line);
        ASSERT_NE(at, record.end());
        // Seven lines make a solution in the record: its header, five picture lines and the Placed
        // line. The check comes before at[1] to at[6] are read.
        ASSERT_GE(record.end() - at, 7);
        // A picture line has the layout of the tiny puzzle's: five layers of 9 characters, four
        // gaps of 4, one space in front and two behind, 45 + 16 + 3 = 64. A line cut short in the
        // record would show here.
        for (int row = 1; row <= 5; ++row) EXPECT_EQ(at[row].size(), 64U) << at[row];
        EXPECT_EQ(at[6].rfind("Placed ", 0), 0U) << at[6];
        // What the console shows of the picture is the record's.
        for (int row = 1; row <= 5 && line + row != shown.end(); ++row) {
            // A starts-with test and not equality: the last line in the pipe may be only part of a
            // picture line.
            EXPECT_EQ(at[row].rfind(line[row], 0), 0U) << line[row];
        }
    }
    // Keeps the loop from passing on next to nothing. A solution takes about 340 bytes on the
    // console, five lines of 65 with their line ends and a header, so a pipe of 65536 bytes holds
    // roughly 190.
    EXPECT_GT(headers, 100);
}

// Writing to /dev/full fails with "No space left on device", which stands in for a console on a
// full disk. The run must report it with status 1 and still bring its record to the end, summary
// included.
TEST(PuzzleRun, ConsoleThatCannotBeWrittenKeepsTheRecordWhole) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "this system has no /dev/full";
    scratch_folder folder;
    write_file(folder / "tiny.toml", TINY_PUZZLE);
    const std::string folder_text = folder.path().string();
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(folder_text.c_str()) != 0) _exit(126);
        const int null_fd = open("/dev/null", O_RDWR);
        const int full_fd = open("/dev/full", O_WRONLY);
        // Opened after the change of folder, so the relative name puts it into the scratch folder,
        // where the parent reads it once the program has ended.
        const int err_fd = open("err", O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (null_fd < 0 || full_fd < 0 || err_fd < 0) _exit(126);
        dup2(null_fd, STDIN_FILENO);
        dup2(full_fd, STDOUT_FILENO);
        dup2(err_fd, STDERR_FILENO);
        execl(PELLATRO_EXECUTABLE, "pellatro", "--puzzle", "tiny.toml", nullptr);
        _exit(127);
    }
    ASSERT_GT(pid, 0);
    EXPECT_EQ(wait_for(pid), 1);
    EXPECT_EQ(read_file(folder / "err"), "pellatro: cannot write standard output: No space left on device\n");
    EXPECT_EQ(mask_nodes(mask_times(read_file(folder / SOLUTIONS_NAME))),
              std::string(TINY_LISTING) + TINY_SOLUTION + TINY_PLACED + TINY_SUMMARY);
}

// Looks for pieces of the help, not its full text, so other wording can change freely. The line
// end and the exact indent in front of an option require it to start its own line instead of being
// mentioned in a sentence.
TEST(PuzzleUsage, HelpNamesThePuzzleOptionsAndTheFileFormat) {
    scratch_folder folder;
    const run_result result = run_in(folder.path(), {"--help"});
    EXPECT_EQ(result.status, 0);
    for (const char* line : {"\n      --puzzle FILE ", "\n  -q, --quiet ", "\n      --solutions FILE ",
                             "\"N solutions\"", "\"M fillings\"", "[[piece]]", "size = [X, Y, Z]"}) {
        EXPECT_NE(result.out.find(line), std::string::npos) << line;
    }
}

// ---------------------------------------------------------------------------
// The progress line, on a terminal only

// What a terminal shows of `written` at the end: the last line, each
// carriage return starting it over, later characters over earlier ones.
std::string last_screen_line(const std::string& written) {
    std::string line;
    size_t column = 0;
    // A carriage return moves the column back but keeps the text, as a terminal does: "abc", a
    // return and "X" leave "Xbc". That is why a line is only cleared when enough blanks are
    // written over it.
    for (const char c : written) {
        if (c == '\r') {
            column = 0;
        } else if (c == '\n') {
            line.clear();
            column = 0;
        } else {
            // The column never passes the end of the line, since it grows by one with each
            // character and otherwise goes back to 0. A character therefore either replaces one or
            // is appended right at the column.
            if (column < line.size()) {
                line[column] = c;
            } else {
                line += c;
            }
            ++column;
        }
    }
    return line;
}

// A whole progress line, as the terminal is given it between two carriage returns.
bool is_progress_line(const std::string& line) {
    long long nodes = -1;
    long long solutions = -1;
    int hours = -1;
    int minutes = -1;
    int seconds = -1;
    double percent = -1;
    // Six values must be read: nodes, solutions, three parts of the time and the percentage. %d
    // reads "08" as eight, where %i would take the leading zero for an octal number.
    return std::sscanf(line.c_str(), "nodes %lld, solutions %lld, %d:%d:%d, %lf%% done", &nodes, &solutions,
                       &hours, &minutes, &seconds, &percent) == 6 &&
           percent >= 0.0 && percent <= 100.0;
}

// Two of each of the twelve pentominoes in a 5x4x6 box: planned at once, and
// a search far longer than any test (the twelve alone in 5x4x3 now end in
// about three seconds), ended by the test after its first lines.
std::string long_puzzle() {
    // The pieces come from the 6x10 file so that their shapes are written down once. Twelve pieces
    // of 5 cells, twice each, make 120 cells, the same as 5 * 4 * 6, as a box without optional
    // cells requires.
    const std::string flat = read_file(PUZZLES / "pentominoes-6x10.toml");
    std::string pieces;
    for (size_t at = flat.find("[[piece]]"); at != std::string::npos;) {
        const size_t next = flat.find("[[piece]]", at + 1);
        // One entry runs from its [[piece]] to the next one, or to the end of the file for the
        // last; what stands before the first, the flat box included, is left out.
        std::string piece = flat.substr(at, next == std::string::npos ? std::string::npos : next - at);
        while (!piece.empty() && piece.back() == '\n') piece.pop_back();
        // The count has to follow inside the same entry. This relies on the entries having no
        // count of their own, because TOML refuses a key that is given twice in one table.
        pieces += piece + "\ncount = 2\n\n";
        at = next;
    }
    // The box must come before the pieces: in TOML a key that follows a [[piece]] header belongs
    // to that piece.
    return "box = [5, 4, 6]\n" + pieces;
}

// The pieces of terminal output between carriage returns that have been
// ended by the next one; those of the search, without the line shown while
// the plan is prepared (when that takes a second) and its clearing, and
// none after the blank that clears the last line at the run's end (a run
// that ends soon after its second line writes both at once).
std::vector<std::string> ended_pieces(const std::string& written) {
    std::vector<std::string> pieces;
    for (size_t at = written.find('\r'); at != std::string::npos;) {
        const size_t next = written.find('\r', at + 1);
        // What follows the last carriage return may be only partly read, so it is not returned
        // until another return has ended it.
        if (next == std::string::npos) break;
        const std::string piece = written.substr(at + 1, next - at - 1);
        const bool preparing = piece.rfind("preparing the search: ", 0) == 0;
        const bool blank = piece.find_first_not_of(' ') == std::string::npos;
        // A blank before any search line is the clearing of the line shown while preparing and is
        // skipped; after a search line it marks the end of the run. So "nodes ...", "nodes ...",
        // blanks, each ended by a return, give two pieces.
        if (blank && !pieces.empty()) break;
        if (!preparing && !blank) pieces.push_back(piece);
        // The return that ends one piece is also the one that starts the next, so the search goes
        // on from it and not from the character after it.
        at = next;
    }
    return pieces;
}

// A run watched for its first seconds: the line comes about once a second,
// whole each time, and stays while solutions go to a console that is not
// the terminal.
TEST(ProgressLine, OnATerminalAboutOnceASecondWhileTheRunGoesOn) {
    scratch_folder folder;
    write_file(folder / "long.toml", long_puzzle());
    int terminal = -1;
    int terminal_side = -1;
    // Gives a pair of connected ends: the program writes its error stream to terminal_side, which
    // it sees as a terminal, and the test reads from the other end. Standard output goes to a
    // file, so the two streams can be checked apart.
    ASSERT_EQ(openpty(&terminal, &terminal_side, nullptr, nullptr, nullptr), 0) << std::strerror(errno);
    const std::string folder_text = folder.path().string();
    // Taken before fork, so the time measured covers the whole life of the program and cannot come
    // out shorter than it.
    const auto begin = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(folder_text.c_str()) != 0) _exit(126);
        const int null_fd = open("/dev/null", O_RDWR);
        const int out_fd = open("out", O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (null_fd < 0 || out_fd < 0) _exit(126);
        dup2(null_fd, STDIN_FILENO);
        dup2(out_fd, STDOUT_FILENO);
        dup2(terminal_side, STDERR_FILENO);
        close(terminal);
        execl(PELLATRO_EXECUTABLE, "pellatro", "--puzzle", "long.toml", nullptr);
        _exit(127);
    }
    // With the parent's copy closed, the program holds the last one, and its end makes the read
    // below fail. If the copy stayed open, the read would block for good after a run that ended
    // early.
    close(terminal_side);
    ASSERT_GT(pid, 0);
    // Read until two lines have come whole (a third has begun) or the run has ended.
    std::string written;
    std::array<char, 4096> chunk{};
    bool ended = false;
    // Each read may bring part of a line or several lines, so all the text so far is judged again
    // after every read.
    while (ended_pieces(written).size() < 2) {
        const ssize_t got = read(terminal, chunk.data(), chunk.size());
        // A signal that interrupts the read is not the end of the output; the read is simply tried
        // again.
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            ended = true;  // EIO once the program has closed its side
            break;
        }
        written.append(chunk.data(), static_cast<size_t>(got));
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    // With WNOHANG, waitpid returns 0 while the program is still running. This catches a run that
    // ended by itself after its second line, where no later read had told of it.
    ended = ended || waitpid(pid, nullptr, WNOHANG) != 0;
    kill(pid, SIGKILL);
    wait_for(pid);
    close(terminal);
    // Skipped rather than failed: a machine fast enough to finish the search in this time shows
    // nothing wrong with the line. It comes after the process and the terminal have been dealt
    // with.
    if (ended) GTEST_SKIP() << "the search ended after " << seconds << " s, before the test could end it";
    const std::vector<std::string> pieces = ended_pieces(written);
    ASSERT_EQ(pieces.size(), 2U) << written;
    EXPECT_EQ(written.find('\r'), 0U) << written;
    for (const std::string& piece : pieces) EXPECT_TRUE(is_progress_line(piece)) << piece;
    // Two lines are a second apart: the second came after two seconds at the earliest.
    EXPECT_GE(seconds, 2.0);
    const std::string console = read_file(folder / "out");
    // The progress line belongs to the error stream. The solution expected next shows that this
    // file did receive output, so the missing carriage return means something.
    EXPECT_EQ(console.find('\r'), std::string::npos);
    EXPECT_NE(console.find("\nSolution 1\n"), std::string::npos);
}

TEST(ProgressLine, OnATerminalRewrittenInPlaceAndClearedAtTheEndNothingInTheOutput) {
    scratch_folder folder;
    const auto begin = std::chrono::steady_clock::now();
    const run_result result = run_in(folder.path(), {"--puzzle", puzzle("conway.toml")}, true);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    EXPECT_EQ(result.status, 0);
    // Every piece written between two carriage returns is one whole progress line, or the blanks that clear
    // it.
    std::vector<std::string> shown;
    int clearings = 0;
    size_t at = 0;
    while (at < result.err.size()) {
        // Every piece has to start with a carriage return, the first one included: text written
        // without it would stand behind the old line instead of over it.
        ASSERT_EQ(result.err[at], '\r') << result.err;
        const size_t next = result.err.find('\r', at + 1);
        // When no further return follows, `next` is npos and is passed on as the length, which
        // makes substr take all that is left.
        const std::string piece = result.err.substr(at + 1, next == std::string::npos ? next : next - at - 1);
        if (piece.find_first_not_of(' ') != std::string::npos) {
            shown.push_back(piece);
        } else if (!piece.empty()) {
            // Only blanks count as a clearing. An empty piece, such as the one behind a return
            // that ends the output, writes nothing and is passed over.
            ++clearings;
        }
        at = next;
    }
    // The console is a file, not the terminal: the line is cleared at the end
    // only, not before each solution, which would leave it blank.
    EXPECT_EQ(clearings, shown.empty() ? 0 : 1);
    for (const std::string& line : shown) EXPECT_TRUE(is_progress_line(line)) << line;
    // A run of two seconds or more has shown the line at least once.
    if (seconds >= 2.0) {
        EXPECT_FALSE(shown.empty()) << seconds << " s";
    }
    // Plays the whole error stream through the rules of a terminal, which also shows that the
    // blanks were enough to cover the longest text left on the line.
    EXPECT_EQ(last_screen_line(result.err).find_first_not_of(' '), std::string::npos)
        << "the line is not cleared";
    EXPECT_EQ(result.out.find('\r'), std::string::npos);
    const std::string record = read_file(folder / SOLUTIONS_NAME);
    EXPECT_EQ(record.find('\r'), std::string::npos);
    EXPECT_EQ(record.find("% done"), std::string::npos);
    // The run must have found solutions: otherwise nothing would have been written to the console
    // while the line was up, and the checks on clearing would show little.
    EXPECT_GT(counts_of(result.out).solutions, 0);
}

}  // namespace
