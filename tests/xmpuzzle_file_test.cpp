// BurrTools files as the reader understands them (the goal shape as the box,
// the problem's pieces with their counts, ranges, groups and names), and the
// conversions both ways: a converted puzzle is the same puzzle and gives the
// same counts, which the independent counter confirms. The faults of bad
// files are tested end to end, through the program.
#include "formats/xmpuzzle_file.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bench/packing_samples.h"
#include "pieces/polycube.h"
#include "tests/packing_support.h"

namespace {

// A tray of 3x3 with two cells that may stay empty; a bar in group 2, up to
// three dominoes, one to four unit cubes and an L of exactly one copy. A
// second problem: dominoes in a square, their copies given to groups.
const char* const TRAY = R"(<?xml version="1.0"?>
<puzzle version="2">
  <gridType type="0"/>
  <colors/>
  <shapes>
    <voxel x="3" y="3" z="1" name="Tray" type="0">####+###+</voxel>
    <voxel x="3" y="1" z="1" name="I" type="0">###</voxel>
    <voxel x="2" y="1" z="1" name="domino" type="0">##</voxel>
    <voxel x="1" y="1" z="1" name="u" type="0">#1</voxel>
    <voxel x="2" y="2" z="1" name="L" type="0">#
      ##_</voxel>
    <voxel x="2" y="2" z="1" name="Square" type="0">####</voxel>
  </shapes>
  <problems>
    <problem name="Tray" state="0">
      <shapes>
        <shape id="1" count="1" group="2"/>
        <shape id="2" min="0" max="3"/>
        <shape id="3" min="1" max="4"/>
        <shape id="4"/>
        <shape id="5" count="0"/>
      </shapes>
      <result id="0"/>
      <bitmap/>
    </problem>
    <problem name="Domino pairs" state="0">
      <shapes>
        <shape id="2" count="2">
          <group group="1" count="1"/>
        </shape>
      </shapes>
      <result id="5"/>
      <bitmap/>
    </problem>
  </problems>
</puzzle>
)";

std::string gzipped(const std::string& text) {
    z_stream stream{};
    EXPECT_EQ(deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY),
              Z_OK);
    std::string out(deflateBound(&stream, text.size()), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream.avail_in = static_cast<uInt>(text.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

puzzle_definition parsed(const std::string& bytes, const std::string& problem = "") {
    puzzle_file_error error;
    const std::optional<puzzle_definition> puzzle = parse_xmpuzzle(bytes, "file", problem, error);
    if (!puzzle) {
        ADD_FAILURE() << error.line << ":" << error.column << ": " << error.what;
        return {};
    }
    return *puzzle;
}

std::vector<cube_pos> sorted(std::vector<cube_pos> cells) {
    std::sort(cells.begin(), cells.end(), cell_before);
    return cells;
}

// Two puzzles are the same puzzle: name, box, cells that may stay empty,
// mirror, and the pieces in order with their cells, copies and groups.
void expect_same_puzzle(const puzzle_definition& a, const puzzle_definition& b) {
    EXPECT_EQ(a.name, b.name);
    EXPECT_EQ(a.size, b.size);
    EXPECT_EQ(sorted(a.box_cells), sorted(b.box_cells));
    EXPECT_EQ(sorted(a.optional_cells), sorted(b.optional_cells));
    EXPECT_EQ(a.mirror, b.mirror);
    ASSERT_EQ(a.pieces.size(), b.pieces.size());
    for (size_t e = 0; e < a.pieces.size(); ++e) {
        EXPECT_EQ(a.pieces[e].name, b.pieces[e].name) << e;
        EXPECT_EQ(sorted(a.pieces[e].cells), sorted(b.pieces[e].cells)) << e;
        EXPECT_EQ(a.pieces[e].count, b.pieces[e].count) << e;
        EXPECT_EQ(a.pieces[e].optional_copies, b.pieces[e].optional_copies) << e;
        EXPECT_EQ(a.pieces[e].group, b.pieces[e].group) << e;
    }
}

TEST(XmpuzzleFile, GoalShapeAndPiecesWithCountsRangesGroupsAndNames) {
    const puzzle_definition tray = parsed(TRAY);
    EXPECT_EQ(tray.name, "Tray");
    EXPECT_TRUE(tray.mirror);
    EXPECT_EQ(tray.size, (cube_pos{3, 3, 1}));
    EXPECT_EQ(tray.box_cells.size(), 9U);
    EXPECT_EQ(sorted(tray.optional_cells), (std::vector<cube_pos>{{1, 1, 0}, {2, 2, 0}}));
    ASSERT_EQ(tray.pieces.size(), 4U);  // the shape of no copies is left out
    // One-character shape names are kept; "domino" is 'd', its first
    // character, and keeps its whole name as the title.
    EXPECT_EQ(tray.pieces[0].name, 'I');
    EXPECT_EQ(tray.pieces[1].name, 'd');
    EXPECT_EQ(tray.pieces[1].title, "domino");
    EXPECT_EQ(tray.pieces[0].title, "");
    EXPECT_EQ(tray.pieces[2].name, 'u');
    EXPECT_EQ(tray.pieces[3].name, 'L');
    EXPECT_EQ(tray.pieces[0].group, 2);
    EXPECT_EQ(tray.pieces[0].count, 1);
    EXPECT_EQ(tray.pieces[0].optional_copies, 0);
    EXPECT_EQ(tray.pieces[1].count, 0);
    EXPECT_EQ(tray.pieces[1].optional_copies, 3);
    EXPECT_EQ(tray.pieces[2].count, 1);
    EXPECT_EQ(tray.pieces[2].optional_copies, 3);
    EXPECT_EQ(tray.pieces[3].count, 1);  // no count: exactly one
    // Blanks inside a shape's text are skipped: the L's three cells.
    EXPECT_EQ(sorted(tray.pieces[3].cells), (std::vector<cube_pos>{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}));

    // The same file compressed reads the same.
    expect_same_puzzle(parsed(gzipped(TRAY)), tray);
}

TEST(XmpuzzleFile, ProblemByNumberOrNameAndCopiesGivenToGroups) {
    const puzzle_definition first = parsed(TRAY, "1");
    EXPECT_EQ(first.name, "Tray");
    for (const std::string wanted : {"2", "Domino pairs"}) {
        const puzzle_definition pairs = parsed(TRAY, wanted);
        EXPECT_EQ(pairs.name, "Domino pairs");
        EXPECT_FALSE(pairs.box_is_shape);
        ASSERT_EQ(pairs.pieces.size(), 2U);
        EXPECT_EQ(pairs.pieces[0].count, 1);
        EXPECT_EQ(pairs.pieces[0].group, 1);
        EXPECT_EQ(pairs.pieces[1].count, 1);
        EXPECT_EQ(pairs.pieces[1].group, 0);
        // Two entries of one shape: its first character, then the first free letter.
        EXPECT_EQ(pairs.pieces[0].name, 'd');
        EXPECT_EQ(pairs.pieces[1].name, 'A');
    }
}

// Copies given to the entry's own group stay with the rest, and a group
// named twice is one piece entry: the same copies in the same groups read as
// the same entries however the file spells them.
TEST(XmpuzzleFile, CopiesOfTheOwnGroupOrOfOneGroupTwiceAreOneEntry) {
    std::string text = TRAY;
    const std::string plain = "<group group=\"1\" count=\"1\"/>";
    const size_t at = text.find(plain);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, plain.size(),
                 "<group count=\"0\"/><group group=\"1\" count=\"1\"/><group count=\"1\"/>");
    const puzzle_definition pairs = parsed(text, "2");
    ASSERT_EQ(pairs.pieces.size(), 2U);
    EXPECT_EQ(pairs.pieces[0].group, 1);
    EXPECT_EQ(pairs.pieces[0].count, 1);
    EXPECT_EQ(pairs.pieces[1].group, 0);
    EXPECT_EQ(pairs.pieces[1].count, 1);
    text = TRAY;
    text.replace(text.find(plain), plain.size(),
                 "<group group=\"3\" count=\"1\"/><group group=\"3\" count=\"1\"/>");
    const puzzle_definition twice = parsed(text, "2");
    ASSERT_EQ(twice.pieces.size(), 1U);
    EXPECT_EQ(twice.pieces[0].group, 3);
    EXPECT_EQ(twice.pieces[0].count, 2);
}

// The puzzle read back from a file of the other format.
puzzle_definition through_xmpuzzle(const puzzle_definition& puzzle) {
    std::string why;
    const std::string bytes = xmpuzzle_text(puzzle, why);
    EXPECT_FALSE(bytes.empty()) << why;
    EXPECT_TRUE(looks_like_xmpuzzle(bytes));
    return parsed(bytes);
}

puzzle_definition through_toml(const puzzle_definition& puzzle) {
    puzzle_file_error error;
    const std::string text = puzzle_toml_text(puzzle);
    EXPECT_FALSE(looks_like_xmpuzzle(text));
    const std::optional<puzzle_definition> back = parse_puzzle_text(text, "file", error);
    if (!back) {
        ADD_FAILURE() << error.line << ":" << error.column << ": " << error.what << "\n" << text;
        return {};
    }
    return *back;
}

std::vector<puzzle_definition> convertible_puzzles() {
    std::vector<puzzle_definition> out{parsed(TRAY), parsed(TRAY, "2")};
    puzzle_definition spare = shaped_puzzle("spare corners", "+#\n##\n\n##\n#+", true);
    add_ranged_piece(spare, 'V', drawn_cells("##\n#."), 1, 2);
    add_ranged_piece(spare, 'd', cuboid_cells(1, 1, 2), 0, 3);
    add_ranged_piece(spare, 'u', cuboid_cells(1, 1, 1), 0, 2);
    spare.pieces[1].group = 3;
    out.push_back(spare);
    // Mirror images apart, with a chiral piece that has no mirror image here:
    // the same count either way, so a BurrTools file says it too.
    puzzle_definition screw = shaped_puzzle("screw", "##\n#+\n\n.#\n++", false);
    add_piece(screw, 'A', drawn_cells("##\n#.\n\n.#\n.."), 1);
    add_ranged_piece(screw, 'u', cuboid_cells(1, 1, 1), 0, 3);
    out.push_back(screw);
    return out;
}

TEST(XmpuzzleConversion, BothWaysTheSamePuzzleAndTheSameCounts) {
    for (const puzzle_definition& puzzle : convertible_puzzles()) {
        SCOPED_TRACE(puzzle.name);
        // A BurrTools file always counts mirror images as one where they can.
        puzzle_definition as_one = puzzle;
        as_one.mirror = true;
        const puzzle_definition via_xml = through_xmpuzzle(puzzle);
        const puzzle_definition via_toml = through_toml(puzzle);
        expect_same_puzzle(via_xml, as_one);
        expect_same_puzzle(via_toml, puzzle);
        expect_same_puzzle(through_toml(via_xml), as_one);
        expect_same_puzzle(through_xmpuzzle(via_toml), as_one);

        const packing_run original = run_solver(puzzle, 1);
        EXPECT_GT(original.result.fillings, 0);
        for (const puzzle_definition* other : {&via_xml, &via_toml}) {
            const packing_run run = run_solver(*other, 1);
            EXPECT_EQ(run.result.solutions, original.result.solutions);
            EXPECT_EQ(run.result.fillings, original.result.fillings);
        }
        const auto [counted_fillings, counted_solutions] = oracle_counts(puzzle);
        EXPECT_EQ(counted_fillings, original.result.fillings);
        EXPECT_EQ(counted_solutions, original.result.solutions);
    }
}

TEST(XmpuzzleConversion, MirrorImagesCountedApartWhereTheyCouldCountAsOneAreRefused) {
    std::string why;
    EXPECT_EQ(xmpuzzle_text(soma_cube(false), why), "");
    EXPECT_NE(why.find("mirror = false"), std::string::npos) << why;
    why.clear();
    EXPECT_NE(xmpuzzle_text(soma_cube(true), why), "");
    EXPECT_EQ(why, "");
}

}  // namespace
