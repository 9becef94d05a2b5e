// End-to-end tests of puzzles on the grids other than cubes: counts of
// designs on every grid (worked out by hand where the note says so, the
// others agreed with an independent counter of BurrTools files), the record's
// Grid line and positions, conversion both ways, threads, parts and their
// merge, the disassembly's answer, and the errors of cells off the grid.
#include <gtest/gtest.h>

#include <filesystem>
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

const fs::path FIXTURES = fs::path(PELLATRO_SOURCE_DIR) / "tests" / "fixtures" / "grids";

struct grid_design {
    const char* file;
    const char* grid;  // the word of the Grid line
    const char* summary;
};

// Hand counts: a hexagon of side 2 has 20 tilings by diamonds (plane
// partitions in a 2x2x2 box); the triangle of six balls 2 matchings, the one
// apex ball taking either neighbour; the octahedron's eight eighths touch as
// a cube's corners do, and a cube has 9 perfect matchings; the rhombic
// dodecahedron is its cube's six face pyramids, each with the one beyond the
// face, in one way; the twelve hexiamonds fill a 6x6 rhombus in 156 ways, the
// published count. The solutions of all, and the other designs, agree with
// the shared counter.
const grid_design DESIGNS[] = {
    {"prisms-hexagon.xmpuzzle", "prisms", "All branches exhausted, 6 solutions, 20 fillings\n"},
    {"prisms-block.xmpuzzle", "prisms", "All branches exhausted, 901 solutions, 1802 fillings\n"},
    {"prisms-frame.xmpuzzle", "prisms", "All branches exhausted, 8 solutions, 8 fillings\n"},
    {"prisms-tray.xmpuzzle", "prisms", "All branches exhausted, 1 solutions, 1 fillings\n"},
    {"prisms-hexiamonds.xmpuzzle", "prisms", "All branches exhausted, 156 solutions, 624 fillings\n"},
    {"spheres-triangle.xmpuzzle", "spheres", "All branches exhausted, 1 solutions, 2 fillings\n"},
    {"spheres-tetrahedron.xmpuzzle", "spheres", "All branches exhausted, 1 solutions, 24 fillings\n"},
    {"spheres-stack.xmpuzzle", "spheres", "All branches exhausted, 366 solutions, 1464 fillings\n"},
    // A flat hexagon of balls: half of its 12 turns are of those that turn one
    // layer of the packing onto another.
    {"spheres-hexagon.xmpuzzle", "spheres", "All branches exhausted, 316 solutions, 3792 fillings\n"},
    {"rhombic-dodecahedron.xmpuzzle", "rhombic", "All branches exhausted, 1 solutions, 1 fillings\n"},
    {"rhombic-cubes.xmpuzzle", "rhombic", "All branches exhausted, 144 solutions, 1152 fillings\n"},
    {"tetra-octa-octahedron.xmpuzzle", "tetra-octa", "All branches exhausted, 2 solutions, 9 fillings\n"},
    {"tetra-octa-block.xmpuzzle", "tetra-octa", "All branches exhausted, 470 solutions, 11280 fillings\n"},
};

std::string first_line(const std::string& text) { return text.substr(0, text.find('\n') + 1); }

class GridDesign : public testing::TestWithParam<grid_design> {};

// Counted from the BurrTools file, from its TOML form and from the BurrTools
// file written back from that: the same summary each time, and each record
// names its grid right after the banner.
TEST_P(GridDesign, CountsTheSameInBothFormats) {
    const grid_design& d = GetParam();
    scratch_folder folder;
    fs::copy_file(FIXTURES / d.file, folder / "design.xmpuzzle");
    ASSERT_EQ(run_in(folder.path(), {"--puzzle", "design.xmpuzzle", "--convert", "design.toml"}).status, 0);
    ASSERT_EQ(run_in(folder.path(), {"--puzzle", "design.toml", "--convert", "back.xmpuzzle"}).status, 0);
    EXPECT_NE(read_file(folder / "design.toml").find(std::string("grid = \"") + d.grid + "\"\n"),
              std::string::npos);
    for (const char* file : {"design.xmpuzzle", "design.toml", "back.xmpuzzle"}) {
        const run_result run = run_in(folder.path(), {"--puzzle", file, "--quiet", "--solutions", "s.txt"});
        EXPECT_EQ(run.status, 0) << file << ": " << run.err;
        EXPECT_EQ(first_line(run.out), d.summary) << file;
    }
    const std::string record = read_file(folder / "s.txt");
    const std::string second = record.substr(record.find('\n') + 1);
    EXPECT_EQ(first_line(second), std::string("Grid ") + d.grid + "\n");
}

INSTANTIATE_TEST_SUITE_P(Designs, GridDesign, testing::ValuesIn(DESIGNS),
                         [](const testing::TestParamInfo<grid_design>& param) {
                             std::string name;
                             for (const char* c = param.param.file; *c != '.'; ++c)
                                 name += *c == '-' ? '_' : *c;
                             return name;
                         });

// The records the viewer reads, byte for byte: a flat hexagon of six
// triangles (x = 0 is no cell of it: the hexagon's first triangle is a down
// one, x + y odd) and a tetrahedron of four balls (positions of odd sum are
// no cells), each with the positions as the file has them.
TEST(GridRecord, PositionsAsTheFileHasThem) {
    scratch_folder folder;
    write_file(
        folder / "hexagon.toml",
        "name = \"Hexagon of diamonds\"\ngrid = \"prisms\"\nbox = \"\"\"\n.###\n.###\n\"\"\"\nmirror = true\n"
        "[[piece]]\nname = \"A\"\nshape = \"##\"\ncount = 3\n");
    write_file(
        folder / "balls.toml",
        "name = \"Four balls\"\ngrid = \"spheres\"\nbox = \"\"\"\n#.\n.#\n\n.#\n#.\n\"\"\"\nmirror = true\n"
        "[[piece]]\nname = \"A\"\nshape = \"#.\\n.#\"\ncount = 2\n");
    ASSERT_EQ(run_in(folder.path(), {"--puzzle", "hexagon.toml", "-q"}).status, 0);
    ASSERT_EQ(run_in(folder.path(), {"--puzzle", "balls.toml", "-q"}).status, 0);
    EXPECT_EQ(read_file(folder / "PellatroSolutions.txt"),
              "Pellatro Solver, puzzle Hexagon of diamonds\n"
              "Grid prisms\n"
              "Box 4x2x1, 6 cells, 12 rotations, mirror images counted as one\n"
              "Piece A has 2 cells, 3 copies, 3 orientations, 6 placements, cells 0,0,0 1,0,0\n"
              "\n"
              "Solution 1\n"
              " . A A A  \n"
              " . A A A  \n"
              "Placed A:1,5 A:2,3 A:6,7\n"
              "\n"
              "All branches exhausted, 1 solutions, 2 fillings\n"
              "Total nodes = 3, total run time = 00:00:00\n"
              "Pellatro Solver, puzzle Four balls\n"
              "Grid spheres\n"
              "Box 2x2x2, 4 cells, 12 rotations, mirror images counted as one\n"
              "Piece A has 2 cells, 2 copies, 6 orientations, 6 placements, cells 0,0,0 1,1,0\n"
              "\n"
              "Solution 1\n"
              " A .    . A  \n"
              " . A    A .  \n"
              "Placed A:0,3 A:5,6\n"
              "\n"
              "All branches exhausted, 1 solutions, 3 fillings\n"
              "Total nodes = 2, total run time = 00:00:00\n");
}

// Without the lines that say how long it took.
std::string without_times(const std::string& record) {
    std::string out;
    for (size_t at = 0; at < record.size();) {
        const size_t end = record.find('\n', at) + 1;
        const std::string line = record.substr(at, end - at);
        if (line.rfind("Total nodes", 0) == 0) {
            out += line.substr(0, line.find(", total run time"));
        } else if (line.rfind("Part ", 0) != 0) {
            out += line;
        }
        at = end;
    }
    return out;
}

// The search stays the same on every grid: three threads give one thread's
// record, and a split run merged gives the record of the whole.
TEST(GridSearch, ThreadsAndPartsGiveTheWholeRunsRecord) {
    for (const char* file : {"prisms-block.xmpuzzle", "spheres-stack.xmpuzzle", "rhombic-cubes.xmpuzzle",
                             "tetra-octa-block.xmpuzzle"}) {
        scratch_folder folder;
        fs::copy_file(FIXTURES / file, folder / "design.xmpuzzle");
        ASSERT_EQ(
            run_in(folder.path(), {"--puzzle", "design.xmpuzzle", "-q", "--solutions", "one.txt"}).status, 0);
        ASSERT_EQ(run_in(folder.path(),
                         {"--puzzle", "design.xmpuzzle", "-q", "-j", "3", "--solutions", "three.txt"})
                      .status,
                  0);
        for (const char* part : {"1/3", "2/3", "3/3"}) {
            ASSERT_EQ(run_in(folder.path(), {"--puzzle", "design.xmpuzzle", "-q", "--part", part}).status, 0);
        }
        ASSERT_EQ(run_in(folder.path(), {"--merge", "pellatro-part-1-of-3.txt", "pellatro-part-2-of-3.txt",
                                         "pellatro-part-3-of-3.txt", "-q", "--solutions", "merged.txt"})
                      .status,
                  0);
        const std::string one = without_times(read_file(folder / "one.txt"));
        EXPECT_NE(one.find("\nGrid "), std::string::npos) << file;
        EXPECT_EQ(without_times(read_file(folder / "three.txt")), one) << file;
        EXPECT_EQ(without_times(read_file(folder / "merged.txt")), one) << file;
    }
}

// The lines of a record that start so, in order.
std::vector<std::string> lines_starting(const std::string& text, const std::string& start) {
    std::vector<std::string> out;
    for (size_t at = 0; at < text.size();) {
        const size_t end = text.find('\n', at) + 1;
        if (text.compare(at, start.size(), start) == 0) out.push_back(text.substr(at, end - at - 1));
        at = end;
    }
    return out;
}

// Prisms come apart along their edge directions: a diamond in a tray slides
// one edge along x, then leaves along u; four pieces in a frame with one
// opening leave one after another, some after a step along u or v, and the
// least level counts where several separations are as short.
TEST(GridDisassembly, PrismsComeApartAlongTheirEdges) {
    scratch_folder folder;
    fs::copy_file(FIXTURES / "prisms-tray.xmpuzzle", folder / "tray.xmpuzzle");
    fs::copy_file(FIXTURES / "prisms-frame.xmpuzzle", folder / "frame.xmpuzzle");
    const run_result tray =
        run_in(folder.path(), {"--puzzle", "tray.xmpuzzle", "-d", "--solutions", "tray.txt"});
    EXPECT_EQ(tray.status, 0) << tray.err;
    EXPECT_NE(tray.out.find("\nComes apart, level 2\n"), std::string::npos) << tray.out;
    EXPECT_EQ(lines_starting(read_file(folder / "tray.txt"), "Moves"),
              std::vector<std::string>{"Moves 2+x1 2+u*"});
    const run_result frame =
        run_in(folder.path(), {"--puzzle", "frame.xmpuzzle", "-d", "--solutions", "frame.txt"});
    EXPECT_EQ(frame.status, 0) << frame.err;
    EXPECT_NE(frame.out.find("All branches exhausted, 8 solutions, 8 fillings, 8 come apart\n"),
              std::string::npos)
        << frame.out;
    const std::string record = read_file(folder / "frame.txt");
    EXPECT_EQ(lines_starting(record, "Comes apart"),
              (std::vector<std::string>{"Comes apart, level 1.1.1.2", "Comes apart, level 1.1.2",
                                        "Comes apart, level 1.1.2", "Comes apart, level 1.1.1.2",
                                        "Comes apart, level 1.1.1.2", "Comes apart, level 1.1.1.2",
                                        "Comes apart, level 1.1.1.2", "Comes apart, level 1.1.1.2"}));
    // The frame turns along +v to free the last two, one of which could also turn first (1.1.2.2).
    EXPECT_EQ(lines_starting(record, "Moves")[2], "Moves 2-x* 3-x* 1+v1 1+x* 5+x*");
    // The same on three threads.
    const run_result threads =
        run_in(folder.path(), {"--puzzle", "frame.xmpuzzle", "-d", "-j", "3", "--solutions", "three.txt"});
    EXPECT_EQ(threads.out, frame.out);
}

TEST(GridDisassembly, NoMovesOnSpheres) {
    scratch_folder folder;
    fs::copy_file(FIXTURES / "spheres-triangle.xmpuzzle", folder / "design.xmpuzzle");
    const run_result run = run_in(folder.path(), {"--puzzle", "design.xmpuzzle", "-d"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("\nNot analysed: no moves on this grid\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("All branches exhausted, 1 solutions, 2 fillings, 0 come apart, 1 not analysed\n"),
              std::string::npos)
        << run.out;
}

// A piece too big for the goal on another grid: no filling, and a run that ends well.
TEST(GridSearch, PieceThatFitsNowhere) {
    scratch_folder folder;
    write_file(
        folder / "bent.toml",
        "grid = \"spheres\"\nbox = \"#.#.#\"\nmirror = true\n[[piece]]\nname = \"A\"\nshape = \"#.\\n.#\"\n"
        "[[piece]]\nname = \"b\"\nshape = \"#\"\n");
    const run_result run = run_in(folder.path(), {"--puzzle", "bent.toml"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("Piece A fits nowhere in the box: the puzzle has no filling\n"), std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("All branches exhausted, 0 solutions, 0 fillings\n"), std::string::npos)
        << run.out;
}

// A shape that says no grid type is of the file's grid.
TEST(GridSearch, ShapesWithoutATypeAreOfTheFilesGrid) {
    scratch_folder folder;
    write_file(
        folder / "balls.xmpuzzle",
        "<?xml version=\"1.0\"?>\n<puzzle version=\"2\">\n<gridType type=\"2\"/>\n<shapes>\n"
        "<voxel x=\"2\" y=\"2\" z=\"2\">#__#_##_</voxel>\n<voxel x=\"2\" y=\"2\" z=\"1\">#__#</voxel>\n"
        "</shapes>\n<problems><problem><shapes><shape id=\"1\" count=\"2\"/></shapes><result id=\"0\"/>"
        "</problem></problems>\n</puzzle>\n");
    const run_result run = run_in(folder.path(), {"--puzzle", "balls.xmpuzzle", "-q"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(first_line(run.out), "All branches exhausted, 1 solutions, 3 fillings\n");
}

struct bad_grid_case {
    const char* name;
    const char* file;
    std::string text;
    std::string err;
};

std::string burr_file(int grid, const std::string& goal, const std::string& piece, int piece_type) {
    const std::string type = std::to_string(grid);
    return "<?xml version=\"1.0\"?>\n<puzzle version=\"2\">\n<gridType type=\"" + type + "\"/>\n<shapes>\n" +
           goal + "\n<voxel x=\"1\" y=\"1\" z=\"1\" type=\"" + std::to_string(piece_type) + "\">" + piece +
           "</voxel>\n</shapes>\n<problems><problem><shapes><shape id=\"1\" count=\"2\"/></shapes><result "
           "id=\"0\"/>"
           "</problem></problems>\n</puzzle>\n";
}

const bad_grid_case BAD_GRID_FILES[] = {
    {"BurrCellOffTheSpheres", "bad.xmpuzzle",
     burr_file(2, "<voxel x=\"2\" y=\"1\" z=\"1\" type=\"2\">##</voxel>", "#", 2),
     "pellatro: bad.xmpuzzle:5:1: shape 0 has a cell at 1,0,0, which is not a cell of the spheres grid: on "
     "spheres x + y + z must be even\n"},
    {"BurrShapeOfAnotherGrid", "bad.xmpuzzle",
     burr_file(3, "<voxel x=\"1\" y=\"1\" z=\"1\" type=\"1\">#</voxel>", "#", 3),
     "pellatro: bad.xmpuzzle:5:1: shape 0 is of grid type 1, not the puzzle's grid type 3 (rhombic)\n"},
    {"TomlCellOffTheRhombicGrid", "bad.toml",
     "grid = \"rhombic\"\nbox = \"...\\n..#\"\n[[piece]]\nname = \"A\"\nshape = "
     "\"\"\"\n..\n..\n\n..\n..\n\n..\n.#\n\"\"\"\n",
     "pellatro: bad.toml:5:9: the piece has a cell at 1,1,2, which is not a cell of the rhombic grid: on the "
     "rhombic grid the position in its 5x5x5 block, with 3 and 4 taken as 1 and 0, must be 0, 1 and 2 in "
     "some "
     "order\n"},
    {"TomlCellOffTheTetraOctaGrid", "bad.toml", "grid = \"tetra-octa\"\nbox = \"#\"\n",
     "pellatro: bad.toml:2:7: the box has a cell at 0,0,0, which is not a cell of the tetra-octa grid: on "
     "the "
     "tetra-octa grid the position in its 3x3x3 block must be the centre (1,1,1) or a corner (0 or 2 on each "
     "axis) at a cube corner of odd coordinate sum\n"},
    {"TomlUnknownGrid", "bad.toml", "grid = \"hexagons\"\nbox = [1, 1, 1]\n",
     "pellatro: bad.toml:1:8: grid must be \"cubes\", \"prisms\", \"spheres\", \"rhombic\" or "
     "\"tetra-octa\"\n"},
    {"TomlPieceApartOnPrisms", "bad.toml",
     "grid = \"prisms\"\nbox = \"####\"\n[[piece]]\nname = \"A\"\nshape = \"#.#\"\n",
     "pellatro: bad.toml:5:9: the piece is not connected face to face\n"},
};

class BadGridFile : public testing::TestWithParam<bad_grid_case> {};

TEST_P(BadGridFile, OneLineStatusOne) {
    const bad_grid_case& c = GetParam();
    scratch_folder folder;
    write_file(folder / c.file, c.text);
    const run_result run = run_in(folder.path(), {"--puzzle", c.file});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.out, "");
    EXPECT_FALSE(fs::exists(folder / "PellatroSolutions.txt"));
}

INSTANTIATE_TEST_SUITE_P(Faults, BadGridFile, testing::ValuesIn(BAD_GRID_FILES),
                         [](const testing::TestParamInfo<bad_grid_case>& param) { return param.param.name; });

}  // namespace
