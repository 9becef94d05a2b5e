// End-to-end tests of BurrTools files and of cells that may stay empty and
// ranges of copies: the built program's console, record, error line and
// status; --problem and --convert.
#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "e2e_run.h"
#include "e2e_support.h"

namespace fs = std::filesystem;

namespace {

using e2e::read_file;
using e2e::run_in;
using e2e::run_result;
using e2e::scratch_folder;
using e2e::write_file;

// Root of the puzzles kept in the source tree. The tests read these files and write copies into a
// scratch folder, so a run or a conversion puts its output beside the copy and leaves the source
// tree as it was.
const fs::path PUZZLES = fs::path(PELLATRO_SOURCE_DIR) / "puzzles";

// Gives the bare names directly inside the folder, without descending into subfolders. A directory
// is listed in no fixed order, so a set is returned: tests compare it for equality, and a record,
// a half-written output or a leftover temporary file then shows up as an extra name.
std::set<std::string> entries_of(const fs::path& folder) {
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

// A file's text around its shapes and problems.
std::string burr_file(const std::string& shapes, const std::string& problems) {
    return "<?xml version=\"1.0\"?>\n<puzzle version=\"2\">\n  <gridType type=\"0\"/>\n  <colors/>\n  "
           "<shapes>\n" +
           shapes + "  </shapes>\n  <problems>\n" + problems + "  </problems>\n</puzzle>\n";
}

// Shape 0 a 2x1x1 goal, shape 1 a unit cube.
const std::string TWO_CELLS =
    "    <voxel x=\"2\" y=\"1\" z=\"1\" type=\"0\">##</voxel>\n    <voxel x=\"1\" y=\"1\" z=\"1\" "
    "type=\"0\">#</voxel>\n";

// Builds one problem for burr_file. The argument rest replaces the whole default text after the
// pieces, so a case that passes just a bitmap has no result, and one that passes just a result has
// no bitmap.
std::string one_problem(const std::string& pieces, const std::string& rest = "<result id=\"0\"/><bitmap/>",
                        const std::string& attributes = "name=\"p\"") {
    // The indentation fixes the columns that errors name: the problem starts at column 5 and its
    // result at column 7. The first piece starts at column 15, after 6 blanks and the 8 characters
    // of the opening shapes tag.
    return "    <problem " + attributes + ">\n      <shapes>" + pieces + "</shapes>\n      " + rest +
           "\n    </problem>\n";
}

// Two copies of the unit cube match the two cells of the goal in TWO_CELLS, so a case built on
// them fails for the one thing it changes and not for its cell count.
const std::string GOOD_PIECES = "<shape id=\"1\" count=\"2\"/>";

// Packs the text as one complete gzip member. Empty text also gives a valid member, with header
// and trailer but no content. Tests join several results, cut one short or add bytes after it to
// see how the reader treats the stream.
std::string gzipped(const std::string& text) {
    z_stream stream{};
    // Adding 16 to the window bits makes zlib write a gzip header and trailer instead of its own
    // wrapper; 15 + 16 = 31 is the largest window in gzip form.
    deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // The bound depends on the settings of the stream, so it is asked for after the
    // initialisation. A buffer of that size lets a single deflate call with Z_FINISH write
    // everything, which is why there is no loop.
    std::string out(deflateBound(&stream, text.size()), '\0');
    // Without ZLIB_CONST zlib declares its input pointer as non-const, though deflate does not
    // write through it; the cast only satisfies that type.
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream.avail_in = static_cast<uInt>(text.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    // The buffer was sized for the worst case. Unless it is cut to the bytes written, the zeros
    // left at its end would follow the gzip member as junk.
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// One faulty file and the complaint expected about it. The bytes go unchanged into bad.xmpuzzle,
// extra_args follow the puzzle option, and err is the whole error output, compared to the last
// character. The name becomes part of the test's name, so it may hold only letters, digits and
// underscores and must be unique in the table.
struct bad_burr_case {
    const char* name;
    std::string bytes;
    std::vector<std::string> extra_args;
    std::string err;
};

// A file without a fault, for cases where the fault lies in the options or in the gzip wrapping.
// It is built during start-up from TWO_CELLS and GOOD_PIECES and is used by the table below.
// Objects in one source file are initialised in order of definition, so these definitions must
// keep their order.
const std::string GOOD = burr_file(TWO_CELLS, one_problem(GOOD_PIECES));

// Positions in the expected messages are counted in the unpacked XML, from 1: the compressed case
// reports 3:3, the name in the closing puzzle tag on the third line of the text. Faults of the
// gzip data itself, and of the choice of a problem, carry no position. Bytes that contain zeros
// need an explicit length, as in the damaged case with its 16, because a plain literal would end
// at the first zero.
const bad_burr_case BAD_BURR_FILES[] = {
    {"NotWellFormed",
     "<?xml version=\"1.0\"?>\n<puzzle>\n  <shapes>\n</puzzle>\n",
     {},
     "pellatro: bad.xmpuzzle:4:3: not well-formed XML: Start-end tags mismatch\n"},
    {"OtherRoot",
     "<?xml version=\"1.0\"?>\n<puzzles/>\n",
     {},
     "pellatro: bad.xmpuzzle:2:1: not a BurrTools puzzle: the XML's root is <puzzles>, not <puzzle>\n"},
    {"OtherGrid",
     "<puzzle version=\"2\">\n<gridType type=\"5\"/>\n<shapes/><problems/></puzzle>\n",
     {},
     "pellatro: bad.xmpuzzle:2:1: the puzzle is on grid type 5: the grids are 0 (cubes), 1 (prisms), 2 "
     "(spheres), 3 (rhombic) and 4 (tetra-octa)\n"},
    {"NoProblem",
     burr_file(TWO_CELLS, ""),
     {},
     "pellatro: bad.xmpuzzle:2:1: the file has no problem to solve\n"},
    {"ProblemNumberNotThere",
     GOOD,
     {"--problem", "2"},
     "pellatro: bad.xmpuzzle: there is no problem 2: the file has 1 problem\n"},
    {"ProblemNameNotThere",
     GOOD,
     {"--problem", "q"},
     "pellatro: bad.xmpuzzle: there is no problem named 'q'\n"},
    {"ColourPairWithoutColours",
     burr_file(TWO_CELLS, one_problem(GOOD_PIECES,
                                      "<result id=\"0\"/><bitmap><pair piece=\"1\" result=\"1\"/></bitmap>")),
     {},
     "pellatro: bad.xmpuzzle:12:31: a colour pair, but the file defines no colours\n"},
    {"LimitOnEmptyCellsNotANumber",
     burr_file(TWO_CELLS, one_problem(GOOD_PIECES, "<result id=\"0\"/>", "maxHoles=\"-1\"")),
     {},
     "pellatro: bad.xmpuzzle:10:5: <problem> maxHoles must be a whole number from 0 to 1073741824, not "
     "'-1'\n"},
    {"NoResult",
     burr_file(TWO_CELLS, one_problem(GOOD_PIECES, "<bitmap/>")),
     {},
     "pellatro: bad.xmpuzzle:10:5: the problem has no <result id=\"...\"/>, the shape to fill\n"},
    {"ResultNotAShape",
     burr_file(TWO_CELLS, one_problem(GOOD_PIECES, "<result id=\"2\"/>")),
     {},
     "pellatro: bad.xmpuzzle:12:7: <result> id must be a whole number from 0 to 1, not '2'\n"},
    {"PieceNotAShape",
     burr_file(TWO_CELLS, one_problem("<shape id=\"7\"/>")),
     {},
     "pellatro: bad.xmpuzzle:11:15: <shape> id must be a whole number from 0 to 1, not '7'\n"},
    {"CountNotANumber",
     burr_file(TWO_CELLS, one_problem("<shape id=\"1\" count=\"two\"/>")),
     {},
     "pellatro: bad.xmpuzzle:11:15: <shape> count must be a whole number from 0 to 4096, not 'two'\n"},
    {"MinAboveMax",
     burr_file(TWO_CELLS, one_problem("<shape id=\"1\" min=\"3\" max=\"2\"/>")),
     {},
     "pellatro: bad.xmpuzzle:11:15: a problem's <shape> has min 3 above max 2\n"},
    {"NoPieces",
     burr_file(TWO_CELLS, one_problem("<shape id=\"1\" count=\"0\"/>")),
     {},
     "pellatro: bad.xmpuzzle:10:5: the problem has no pieces\n"},
    {"BadCellCharacter",
     burr_file("    <voxel x=\"2\" y=\"1\" z=\"1\" type=\"0\">#x</voxel>\n    <voxel x=\"1\" y=\"1\" "
               "z=\"1\">#</voxel>\n",
               one_problem(GOOD_PIECES)),
     {},
     "pellatro: bad.xmpuzzle:6:5: shape 0 has a cell 'x': cells are _ (empty), # (filled) and + (may stay "
     "empty)\n"},
    {"TooFewCells",
     burr_file("    <voxel x=\"2\" y=\"2\" z=\"1\" type=\"0\">##</voxel>\n    <voxel x=\"1\" y=\"1\" "
               "z=\"1\">#</voxel>\n",
               one_problem(GOOD_PIECES)),
     {},
     "pellatro: bad.xmpuzzle:6:5: shape 0 holds 2 cells, not its 4\n"},
    {"SizeMissing",
     burr_file("    <voxel x=\"2\" z=\"1\">##</voxel>\n    <voxel x=\"1\" y=\"1\" z=\"1\">#</voxel>\n",
               one_problem(GOOD_PIECES)),
     {},
     "pellatro: bad.xmpuzzle:6:5: shape 0 has no size y\n"},
    {"PieceWithCellsThatMayStayEmpty",
     burr_file(
         "    <voxel x=\"2\" y=\"1\" z=\"1\">##</voxel>\n    <voxel x=\"2\" y=\"1\" z=\"1\">#+</voxel>\n",
         one_problem("<shape id=\"1\"/>")),
     {},
     "pellatro: bad.xmpuzzle:7:5: shape 1, a piece, has cells that may stay empty (+)\n"},
    {"DisconnectedPiece",
     burr_file(
         "    <voxel x=\"3\" y=\"1\" z=\"1\">###</voxel>\n    <voxel x=\"3\" y=\"1\" z=\"1\">#_#</voxel>\n",
         one_problem("<shape id=\"1\"/>")),
     {},
     "pellatro: bad.xmpuzzle:7:5: shape 1, a piece, is not connected face to face\n"},
    {"PiecesCannotMatchTheBox",
     burr_file(TWO_CELLS, one_problem("<shape id=\"1\" min=\"0\" max=\"1\"/>")),
     {},
     "pellatro: bad.xmpuzzle:12:7: the pieces have at most 1 cells and the box 2 that must be filled (#)\n"},
    {"OtherGridShape",
     burr_file("    <voxel x=\"2\" y=\"1\" z=\"1\" type=\"1\">##</voxel>\n    <voxel x=\"1\" y=\"1\" "
               "z=\"1\">#</voxel>\n",
               one_problem(GOOD_PIECES)),
     {},
     "pellatro: bad.xmpuzzle:6:5: shape 0 is of grid type 1, not the puzzle's grid type 0 (cubes)\n"},
    {"Compressed",
     gzipped("<puzzle>\n<shapes>\n</puzzle>\n"),
     {},
     "pellatro: bad.xmpuzzle:3:3: not well-formed XML: Start-end tags mismatch\n"},
    {"CompressedCutShort",
     gzipped(GOOD).substr(0, 40),
     {},
     "pellatro: bad.xmpuzzle: its gzip data is cut short\n"},
    {"CompressedDamaged",
     std::string("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03\xff\xff\xff\xff\xff\xff", 16),
     {},
     "pellatro: bad.xmpuzzle: its gzip data is damaged: invalid block type\n"},
    // Values and names from the file or the command line, quoted: a line
    // break, an escape or bytes that are no UTF-8 keep the message one line.
    {"LineBreakInAValue",
     burr_file(TWO_CELLS, one_problem("<shape id=\"1\" count=\"t&#10;wo&#27;\"/>")),
     {},
     "pellatro: bad.xmpuzzle:11:15: <shape> count must be a whole number from 0 to 4096, not "
     "'t'$'\\n''wo'$'\\033'\n"},
    {"BytesNotUtf8InAValue",
     burr_file(TWO_CELLS, one_problem("<shape id=\"1\" count=\"\xff"
                                      "2\"/>")),
     {},
     "pellatro: bad.xmpuzzle:11:15: <shape> count must be a whole number from 0 to 4096, not "
     "''$'\\377''2'\n"},
    {"ProblemNameWithControls",
     GOOD,
     {"--problem", "a\nb\r\x1b"},
     "pellatro: bad.xmpuzzle: there is no problem named 'a'$'\\n''b'$'\\r\\033'\n"},
    {"CellOfSeveralBytes",
     burr_file(
         "    <voxel x=\"2\" y=\"1\" z=\"1\" type=\"0\">#\xe2\x82\xac</voxel>\n    <voxel x=\"1\" y=\"1\" "
         "z=\"1\">#</voxel>\n",
         one_problem(GOOD_PIECES)),
     {},
     "pellatro: bad.xmpuzzle:6:5: shape 0 has a cell '\xe2\x82\xac': cells are _ (empty), # (filled) and + "
     "(may stay empty)\n"},
    {"RootNameNotUtf8",
     "<?xml version=\"1.0\"?>\n<p\xff/>\n",
     {},
     "pellatro: bad.xmpuzzle:2:1: not a BurrTools puzzle: the XML's root is <p\\377>, not <puzzle>\n"},
    // A reference to character 0 would cut the name short.
    {"NulInAName",
     burr_file(TWO_CELLS, one_problem(GOOD_PIECES, "<result id=\"0\"/><bitmap/>", "name=\"pa&#x00;rt\"")),
     {},
     "pellatro: bad.xmpuzzle:10:22: not well-formed XML: a reference to character 0, which XML does not "
     "allow\n"},
    // 65536 x 2^24 x 2^24 cells: more than 64 bits hold.
    {"SidesBeyondAnyProduct",
     burr_file("    <voxel x=\"65536\" y=\"16777216\" z=\"16777216\" type=\"0\">##</voxel>\n    <voxel "
               "x=\"1\" y=\"1\" z=\"1\">#</voxel>\n",
               one_problem(GOOD_PIECES)),
     {},
     "pellatro: bad.xmpuzzle:6:5: shape 0 has more cells than the file could hold\n"},
    {"MorePiecesThanNames",
     burr_file("    <voxel x=\"1\" y=\"1\" z=\"1\">#</voxel>\n", one_problem([] {
                   std::string pieces;
                   // All 62 entries stand on one line, one more than the 61 allowed, and the error
                   // points at the last. An entry is 15 characters long and the first starts at
                   // column 15, so the 62nd starts at 15 + 61 * 15 = 930. The line is 10 and not
                   // 11 because this file has one shape line instead of two.
                   for (int i = 0; i < 62; ++i) pieces += "<shape id=\"0\"/>";
                   return pieces;
               }())),
     {},
     "pellatro: bad.xmpuzzle:10:930: more than 61 pieces (shape entries of the problem)\n"},
    {"CompressedThenJunk",
     gzipped(GOOD) + "junk\n",
     {},
     "pellatro: bad.xmpuzzle: its gzip data is followed by 5 bytes that are not gzip data\n"},
    {"CompressedMembersThenCut",
     gzipped(GOOD.substr(0, 100)) + gzipped(GOOD.substr(100)).substr(0, 30),
     {},
     "pellatro: bad.xmpuzzle: its gzip data is cut short\n"},
    {"ProblemOfATomlFile",
     "box = [1, 1, 1]\n[[piece]]\nname = \"a\"\nsize = [1, 1, 1]\n",
     {"--problem", "1"},
     "pellatro: bad.xmpuzzle: --problem chooses a problem of a BurrTools file, and this is a TOML puzzle "
     "file\n"},
};

// GoogleTest finds this overload by the argument's type, so it has to stay in the namespace of the
// struct. Without it, a failing case would be shown as a dump of the struct's raw bytes.
void PrintTo(const bad_burr_case& bad, std::ostream* out) { *out << bad.name; }

class BadBurrFile : public testing::TestWithParam<bad_burr_case> {};

// A fault in the puzzle file ends with status 1, whereas wrong use of the options ends with status
// 2, as BurrUsage checks. Each case runs in a scratch folder of its own, so the folder's contents
// can be compared exactly afterwards.
TEST_P(BadBurrFile, OneLineStatusOneAndNoSolutionsFile) {
    const bad_burr_case& bad = GetParam();
    scratch_folder folder;
    write_file(folder / "bad.xmpuzzle", bad.bytes);
    // The file is named relative to the folder the program runs in. The messages repeat that name,
    // so the expected text does not depend on where the scratch folder lies.
    std::vector<std::string> args{"--puzzle", "bad.xmpuzzle"};
    args.insert(args.end(), bad.extra_args.begin(), bad.extra_args.end());
    const run_result result = run_in(folder.path(), args);
    EXPECT_EQ(result.status, 1);
    // Nothing may be printed before the fault is found, not even the title line that a normal run
    // starts with.
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, bad.err);
    // No --solutions option is given, so a run that got as far as opening its record would leave
    // PellatroSolutions.txt here.
    EXPECT_EQ(entries_of(folder.path()), std::set<std::string>{"bad.xmpuzzle"});
}

INSTANTIATE_TEST_SUITE_P(Faults, BadBurrFile, testing::ValuesIn(BAD_BURR_FILES),
                         [](const testing::TestParamInfo<bad_burr_case>& case_info) {
                             // GoogleTest would otherwise number the cases. With the name from the
                             // table, a failure or a filter refers to the case itself, and
                             // inserting a row does not rename the others.
                             return std::string(case_info.param.name);
                         });

// Two cells to fill and two that may stay empty; a bar of three, up to two
// unit cubes.
constexpr const char* TINY_ROOM =
    "name = \"room\"\nbox = \"\"\"\n#+\n#+\n\"\"\"\n\n[[piece]]\nname = \"I\"\nsize = [1, 2, 1]\ncount = [0, "
    "2]\n\n"
    "[[piece]]\nname = \"u\"\nsize = [1, 1, 1]\ncount = [0, 2]\n";

// In the Placed lines a cell's number is x + 2y, and the top line of a drawing is y = 1. In
// solution 2 the bar lies on cells 0,1, the lower row, and the cube on cell 2, the upper left.
// That solution also stands for its half turn, with the bar above and the cube below, which is how
// 12 fillings become 9 solutions.
TEST(RoomToSpare, ConsoleAndRecordByteForByte) {
    scratch_folder folder;
    write_file(folder / "room.toml", TINY_ROOM);
    const run_result result = run_in(folder.path(), {"--puzzle", "room.toml"});
    EXPECT_EQ(result.status, 0) << result.err;
    // Counted by hand: the column to fill takes a bar, two cubes, or a cross
    // bar with a cube; the other column then stays empty or takes what is
    // left (12 fillings). The half turn that keeps the columns pairs three
    // of them with others: 9 solutions. An empty cell that may stay empty
    // is drawn '+', and only the copies placed are listed.
    const std::string record =
        "Pellatro Solver, puzzle room\n"
        "Box 2x2x1, 4 cells, 2 to fill and 2 that may stay empty, 2 rotations, mirror images counted apart\n"
        "Piece I has 2 cells, 0 to 2 copies, 3 orientations, 4 placements, cells 0,0,0 0,1,0\n"
        "Piece u has 1 cells, 0 to 2 copies, 1 orientations, 4 placements, cells 0,0,0\n"
        "\n"
        "Solution 1\n"
        " I I  \n"
        " I I  \n"
        "Placed I:0,1 I:2,3\n"
        "Solution 2\n"
        " u +  \n"
        " I I  \n"
        "Placed I:0,1 u:2\n"
        "Solution 3\n"
        " u u  \n"
        " I I  \n"
        "Placed I:0,1 u:2 u:3\n"
        "Solution 4\n"
        " I +  \n"
        " I +  \n"
        "Placed I:0,2\n"
        "Solution 5\n"
        " I I  \n"
        " I I  \n"
        "Placed I:0,2 I:1,3\n"
        "Solution 6\n"
        " I u  \n"
        " I u  \n"
        "Placed I:0,2 u:1 u:3\n"
        "Solution 7\n"
        " I u  \n"
        " I +  \n"
        "Placed I:0,2 u:3\n"
        "Solution 8\n"
        " u +  \n"
        " u +  \n"
        "Placed u:0 u:2\n"
        "Solution 9\n"
        " u I  \n"
        " u I  \n"
        "Placed u:0 I:1,3 u:2\n"
        "\n"
        "All branches exhausted, 9 solutions, 12 fillings\n"
        "Total nodes = 14, total run time = 00:00:00\n";
    // The comparison covers the order of the solutions and the node count as well, so a change to
    // the search that visits other nodes changes this text even if the counts stay right. The run
    // time is compared too and has to show as zero seconds.
    EXPECT_EQ(read_file(folder / "PellatroSolutions.txt"), record);
    std::string console;
    // Derives the expected console text from the record by dropping the Placed lines, so the two
    // cannot drift apart in the test. The step relies on the record ending with a line break: each
    // search for one then succeeds, and adding 1 keeps the break with its line.
    for (size_t at = 0; at < record.size();) {
        const size_t end = record.find('\n', at) + 1;
        if (record.compare(at, 7, "Placed ") != 0) console += record.substr(at, end - at);
        at = end;
    }
    EXPECT_EQ(result.out, console);
}

// A piece that fits nowhere but may be left out keeps no filling from being found.
TEST(RoomToSpare, PieceThatMayBeLeftOutAndFitsNowhere) {
    scratch_folder folder;
    write_file(folder / "left.toml",
               "box = [2, 1, 1]\n[[piece]]\nname = \"d\"\nsize = [2, 1, 1]\n[[piece]]\nname = \"I\"\n"
               "size = [4, 1, 1]\ncount = [0, 1]\n");
    const run_result result = run_in(folder.path(), {"--puzzle", "left.toml"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out.find("fits nowhere"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("All branches exhausted, 1 solutions, 1 fillings\n"), std::string::npos)
        << result.out;
}

// A limit on the cells left empty is said on the box line of the console
// and the record, and kept through a conversion to TOML and back.
TEST(RoomToSpare, LimitOnTheCellsLeftEmpty) {
    scratch_folder folder;
    const fs::path design = fs::path(PELLATRO_SOURCE_DIR) / "tests/fixtures/designs/tray-with-a-lid.xmpuzzle";
    // The two kinds of cells add up to the box: 9 + 9 = 18 = 3x3x2. The limit stands between the
    // cells and the rotations, and the check below includes the preceding line break so that the
    // match starts at the beginning of a line.
    const std::string box_line =
        "Box 3x3x2, 18 cells, 9 to fill and 9 that may stay empty, at most 1 left empty, 4 rotations, mirror "
        "images counted as one\n";
    const run_result run =
        run_in(folder.path(), {"--puzzle", design.string(), "--problem", "3", "-q", "--solutions", "r.txt"});
    // The later steps need what the earlier ones wrote, so a failure here ends the test instead of
    // causing misleading errors further down.
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("16251 solutions, 94299 fillings"), std::string::npos) << run.out;
    EXPECT_NE(read_file(folder / "r.txt").find("\n" + box_line), std::string::npos);
    const run_result convert =
        run_in(folder.path(), {"--puzzle", design.string(), "--problem", "3", "--convert", "lid.toml"});
    ASSERT_EQ(convert.status, 0) << convert.err;
    // The line breaks on both sides make this match the whole line; a limit such as 10 would not
    // pass for 1.
    EXPECT_NE(read_file(folder / "lid.toml").find("\nmax_holes = 1\n"), std::string::npos);
    // The chosen problem is now the whole TOML file, so --problem is not given again. The program
    // refuses that option for a TOML file, as the case ProblemOfATomlFile shows.
    const run_result back = run_in(folder.path(), {"--puzzle", "lid.toml", "--convert", "lid.xmpuzzle"});
    ASSERT_EQ(back.status, 0) << back.err;
    const run_result again =
        run_in(folder.path(), {"--puzzle", "lid.xmpuzzle", "-q", "--solutions", "s.txt"});
    ASSERT_EQ(again.status, 0) << again.err;
    // Equal counts after both conversions show that the limit still takes part in the search. Had
    // it been lost on the way, fillings with more than one empty cell would be let in.
    EXPECT_NE(again.out.find("16251 solutions, 94299 fillings"), std::string::npos) << again.out;
}

// As `cat a.gz b.gz` makes it: gzip reads the members one after another.
TEST(BurrToolsFile, GzipMembersReadOneAfterAnother) {
    scratch_folder folder;
    write_file(folder / "whole.xmpuzzle", GOOD);
    // Three members: the first 100 bytes, an empty member and the rest. The cut falls at a fixed
    // byte, with no regard to the XML, so the text has to be joined before it is parsed, and the
    // member without content must not be taken for the end.
    write_file(folder / "members.xmpuzzle",
               gzipped(GOOD.substr(0, 100)) + gzipped("") + gzipped(GOOD.substr(100)));
    const run_result whole = run_in(folder.path(), {"--puzzle", "whole.xmpuzzle", "--solutions", "a.txt"});
    const run_result members =
        run_in(folder.path(), {"--puzzle", "members.xmpuzzle", "--solutions", "b.txt"});
    EXPECT_EQ(members.status, 0) << members.err;
    EXPECT_EQ(members.err, "");
    EXPECT_EQ(whole.status, 0) << whole.err;
    // The last line, from the word Total on, holds the run time, which can differ between two runs
    // of the same puzzle. Everything before it has to be equal.
    EXPECT_EQ(members.out.substr(0, members.out.find("Total")), whole.out.substr(0, whole.out.find("Total")));
}

TEST(BurrToolsFile, ConvertedBothWaysGivesTheSameSummary) {
    scratch_folder folder;
    std::string text = TINY_ROOM;
    // The key goes in front of the box because in TOML a key written after a [[piece]] header
    // would belong to that piece and not to the puzzle.
    text.insert(text.find("box"), "mirror = true\n");
    write_file(folder / "room.toml", text);
    const run_result to_burr = run_in(folder.path(), {"--puzzle", "room.toml", "--convert", "room.xmpuzzle"});
    EXPECT_EQ(to_burr.status, 0) << to_burr.err;
    EXPECT_EQ(to_burr.out, "Wrote puzzle room to room.xmpuzzle, a BurrTools file\n");
    EXPECT_EQ(to_burr.err, "");
    const std::string burr = read_file(folder / "room.xmpuzzle");
    ASSERT_GE(burr.size(), 2U);
    EXPECT_EQ(burr.substr(0, 2), "\x1f\x8b");  // gzip, as the format's own program writes it
    const run_result to_toml = run_in(folder.path(), {"--puzzle", "room.xmpuzzle", "--convert", "back.toml"});
    EXPECT_EQ(to_toml.status, 0) << to_toml.err;
    EXPECT_EQ(to_toml.out, "Wrote puzzle room to back.toml, a TOML file\n");
    // Converting searches nothing and writes no record.
    EXPECT_EQ(entries_of(folder.path()), (std::set<std::string>{"room.toml", "room.xmpuzzle", "back.toml"}));
    // The list of files was checked before this point on purpose: the runs that follow add s.txt
    // to the folder.
    std::vector<std::string> summaries;
    for (const char* file : {"room.toml", "room.xmpuzzle", "back.toml"}) {
        const run_result run = run_in(folder.path(), {"--puzzle", file, "--quiet", "--solutions", "s.txt"});
        EXPECT_EQ(run.status, 0) << run.err;
        summaries.push_back(run.out.substr(0, run.out.find("Total")));
    }
    // These are the counts that RoomToSpare finds with mirror images apart. The room is one cell
    // thick, so counting them as one changes nothing here.
    EXPECT_EQ(summaries[0], "All branches exhausted, 9 solutions, 12 fillings\n");
    EXPECT_EQ(summaries[1], summaries[0]);
    EXPECT_EQ(summaries[2], summaries[0]);
}

TEST(BurrToolsFile, ConversionThatCannotSayTheSameWritesNothing) {
    scratch_folder folder;
    // Mirror images apart in a cube, where the two screw pieces are each
    // other's mirror image: a BurrTools file would count them as one.
    write_file(folder / "soma.toml", read_file(PUZZLES / "soma-cube.toml"));
    const run_result result = run_in(folder.path(), {"--puzzle", "soma.toml", "--convert", "soma.xmpuzzle"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err,
              "pellatro: cannot convert to soma.xmpuzzle: mirror images are counted apart (mirror = false), "
              "which a "
              "BurrTools file cannot say: with mirror = true it can be converted\n");
    // A refusal must leave neither an empty output nor a temporary file behind; only the input may
    // be there.
    EXPECT_EQ(entries_of(folder.path()), std::set<std::string>{"soma.toml"});

    // A BurrTools file whose mirror pairing the order of its pieces cuts
    // short: a TOML file pairs kinds whatever their order, and cannot say it.
    const std::string design =
        read_file(fs::path(PELLATRO_SOURCE_DIR) / "tests/fixtures/designs/two-screw-pairs.xmpuzzle");
    // Guards the fixture: with empty text the program would refuse the file for another reason
    // than the one tested.
    ASSERT_FALSE(design.empty());
    write_file(folder / "pairs.xmpuzzle", design);
    const run_result pairs = run_in(folder.path(), {"--puzzle", "pairs.xmpuzzle", "--convert", "pairs.toml"});
    EXPECT_EQ(pairs.status, 1);
    EXPECT_EQ(pairs.err,
              "pellatro: cannot convert to pairs.toml: the BurrTools file leaves some copies without a "
              "mirror-image partner by the order of its pieces, which a TOML file cannot say\n");
    // Both halves of the test share one folder, so soma.toml from the first is still expected
    // here.
    EXPECT_EQ(entries_of(folder.path()), (std::set<std::string>{"soma.toml", "pairs.xmpuzzle"}));
}

// In a box one cell thick a reflection through its layer changes no
// filling, so mirror images counted apart or as one give the same counts:
// every flat puzzle of puzzles/ converts, and counts the same from the file.
TEST(BurrToolsFile, FlatPuzzleWithMirrorImagesApartConvertsToTheSameCounts) {
    for (const char* name :
         {"pentominoes-6x10", "pentominoes-5x12", "pentominoes-4x15", "pentominoes-3x20"}) {
        SCOPED_TRACE(name);
        // A fresh folder for each puzzle, because the loop uses the same file names every time.
        scratch_folder folder;
        write_file(folder / "flat.toml", read_file(PUZZLES / (std::string(name) + ".toml")));
        // Checks the premise of the test. If one of these puzzles came to count mirror images as
        // one, its conversion would no longer show that a flat box may be converted although they
        // are counted apart.
        ASSERT_EQ(read_file(folder / "flat.toml").find("mirror = true"), std::string::npos);  // apart
        const run_result convert =
            run_in(folder.path(), {"--puzzle", "flat.toml", "--convert", "flat.xmpuzzle"});
        ASSERT_EQ(convert.status, 0) << convert.err;
        std::vector<std::string> summaries;
        for (const char* file : {"flat.toml", "flat.xmpuzzle"}) {
            const run_result run = run_in(folder.path(), {"--puzzle", file, "-q", "--solutions", "s.txt"});
            EXPECT_EQ(run.status, 0) << run.err;
            summaries.push_back(run.out.substr(0, run.out.find("Total")));
        }
        EXPECT_EQ(summaries[1], summaries[0]);
        // Two outputs that lack a summary could also be equal, so this makes sure that counts were
        // in fact compared.
        EXPECT_NE(summaries[0].find(" solutions, "), std::string::npos) << summaries[0];
    }
}

// The temporary file beside OUT took OUT's name and 7 bytes more, past the
// longest name a folder holds.
TEST(BurrToolsFile, ConvertsToTheLongestNames) {
    // With the 7 added bytes, 248 comes to 255, which still fits where a name may have 255 bytes,
    // and 249 comes to 256, the first that does not. The third length is that limit itself, for
    // the output's own name.
    for (const size_t length : {248U, 249U, 255U}) {
        SCOPED_TRACE(length);
        scratch_folder folder;
        write_file(folder / "room.toml", TINY_ROOM);
        // The ending .toml takes 5 characters, so the complete name has exactly the wanted length.
        const std::string out = std::string(length - 5, 'n') + ".toml";
        const run_result result = run_in(folder.path(), {"--puzzle", "room.toml", "--convert", out});
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.err, "");
        // Also shows that no temporary file under another name stays behind.
        EXPECT_EQ(entries_of(folder.path()), (std::set<std::string>{"room.toml", out}));
        EXPECT_NE(read_file(folder / out.c_str()).find("[[piece]]"), std::string::npos);
    }
}

// Colours as the console shows them: the box's rotations are those that keep
// its coloured corners, the domino coloured at one end has six turns, and
// no pair lets a coloured cell of it lie on a coloured corner.
TEST(BurrToolsFile, ColouredBoxOnTheConsole) {
    scratch_folder folder;
    const std::string design =
        read_file(fs::path(PELLATRO_SOURCE_DIR) / "tests/fixtures/designs/coloured-boxes.xmpuzzle");
    ASSERT_FALSE(design.empty());
    write_file(folder / "colours.xmpuzzle", design);
    const run_result result = run_in(folder.path(), {"--puzzle", "colours.xmpuzzle", "--problem", "4"});
    EXPECT_EQ(result.status, 0) << result.err;
    // Takes the heading up to the first blank line; the + 1 keeps the line break of its last line.
    // The placements can be checked by hand: a domino has 4 places in each orientation, so p has 3
    // * 4 = 12. For t there would be 6 * 4 = 24, but each coloured corner rules out the 3 that put
    // its coloured end there, and 24 - 2 * 3 = 18 fits two such corners.
    EXPECT_EQ(result.out.substr(0, result.out.find("\n\n") + 1),
              "Pellatro Solver, puzzle Tipped, no pairs\n"
              "Box 2x2x2, 8 cells, 6 rotations, mirror images counted as one\n"
              "Piece t has 2 cells, 0 to 4 copies, 6 orientations, 18 placements, cells 0,0,0 1,0,0\n"
              "Piece p has 2 cells, 0 to 4 copies, 3 orientations, 12 placements, cells 0,0,0 1,0,0\n");
    EXPECT_NE(result.out.find("All branches exhausted, 35 solutions, 324 fillings\n"), std::string::npos);
}

// Unlike in bad_burr_case, args is the complete command line, because some cases test what happens
// without a puzzle. The err text is again the whole error output.
struct usage_case {
    const char* name;
    std::vector<std::string> args;
    std::string err;
};

// The messages name an option by its long form even if the short one was given, as with -d, -q and
// -j. Some cases put the unwanted option before --convert and others after it, so the refusal may
// not depend on the order.
const usage_case USAGE_CASES[] = {
    {"ConvertToAnotherEnding",
     {"--puzzle", "room.toml", "--convert", "room.txt"},
     "pellatro: option '--convert' writes a .toml or .xmpuzzle file, not 'room.txt' (see pellatro --help)\n"},
    {"ConvertWithoutAPuzzle",
     {"--convert", "room.toml"},
     "pellatro: option '--convert' works with --puzzle only (see pellatro --help)\n"},
    // A conversion searches nothing and writes no record: these were ignored.
    {"ConvertWithDisassemble",
     {"--puzzle", "room.toml", "--convert", "room.xmpuzzle", "-d"},
     "pellatro: option '--disassemble' has nothing to do with '--convert', which searches nothing (see "
     "pellatro --help)\n"},
    {"ConvertWithQuiet",
     {"-q", "--puzzle", "room.toml", "--convert", "room.xmpuzzle"},
     "pellatro: option '--quiet' has nothing to do with '--convert', which searches nothing (see pellatro "
     "--help)\n"},
    {"ConvertWithJobs",
     {"--puzzle", "room.toml", "--convert", "room.xmpuzzle", "-j", "1"},
     "pellatro: option '--jobs' has nothing to do with '--convert', which searches nothing (see pellatro "
     "--help)\n"},
    {"ConvertWithSolutions",
     {"--puzzle", "room.toml", "--solutions", "s.txt", "--convert", "room.xmpuzzle"},
     "pellatro: option '--solutions' has nothing to do with '--convert', which searches nothing (see "
     "pellatro --help)\n"},
    {"ProblemWithoutAPuzzle",
     {"--problem", "1"},
     "pellatro: option '--problem' works with --puzzle only (see pellatro --help)\n"},
};

class BurrUsage : public testing::TestWithParam<usage_case> {};

TEST_P(BurrUsage, OneLineStatusTwoNothingWritten) {
    const usage_case& c = GetParam();
    scratch_folder folder;
    // The puzzle file exists and is valid in every case, so a failure comes from the options and
    // not from a file that cannot be read.
    write_file(folder / "room.toml", TINY_ROOM);
    const run_result result = run_in(folder.path(), c.args);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, c.err);
    // Compares names only: neither the requested output nor a record may have appeared beside the
    // puzzle.
    EXPECT_EQ(entries_of(folder.path()), std::set<std::string>{"room.toml"});
}

INSTANTIATE_TEST_SUITE_P(Options, BurrUsage, testing::ValuesIn(USAGE_CASES),
                         [](const testing::TestParamInfo<usage_case>& case_info) {
                             return std::string(case_info.param.name);
                         });

}  // namespace
