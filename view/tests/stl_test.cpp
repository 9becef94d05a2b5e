// The STL files of the pieces, read back byte by byte and checked against
// what a printable solid must be: every edge shared by exactly two
// triangles, wound opposite ways (so the surface is closed and its sides
// agree), normals pointing out, the volume of its cells, and no face between
// two of its cells. Where admesh is installed, it reads each file too.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <tuple>

#include "view/output/stl_writer.h"
#include "view/tests/puzzle_fixtures.h"
#include "view/tests/run_program.h"
#include "view/tests/test_fixtures.h"

namespace {

using point = std::tuple<float, float, float>;

struct triangle {
    std::array<float, 3> normal;
    std::array<point, 3> corners;
};

float float_at(const std::string& bytes, size_t offset) {
    float f = 0;
    std::memcpy(&f, bytes.data() + offset, sizeof f);
    return f;
}

// The triangles of a binary STL file, or a failure when its size is not what its count says.
std::vector<triangle> read_stl(const std::string& bytes) {
    std::vector<triangle> out;
    EXPECT_GE(bytes.size(), 84u);
    if (bytes.size() < 84) return out;
    uint32_t count = 0;
    std::memcpy(&count, bytes.data() + 80, sizeof count);
    EXPECT_EQ(bytes.size(), 84u + 50u * count);
    if (bytes.size() != 84u + 50u * count) return out;
    for (uint32_t t = 0; t < count; ++t) {
        const size_t at = 84 + 50 * static_cast<size_t>(t);
        triangle tri{};
        for (size_t k = 0; k < 3; ++k) tri.normal[k] = float_at(bytes, at + 4 * k);
        for (size_t v = 0; v < 3; ++v) {
            const size_t p = at + 12 + 12 * v;
            tri.corners[v] = {float_at(bytes, p), float_at(bytes, p + 4), float_at(bytes, p + 8)};
        }
        out.push_back(tri);
    }
    return out;
}

std::array<double, 3> minus(const point& a, const point& b) {
    return {double(std::get<0>(a)) - std::get<0>(b), double(std::get<1>(a)) - std::get<1>(b),
            double(std::get<2>(a)) - std::get<2>(b)};
}

std::array<double, 3> cross(const std::array<double, 3>& u, const std::array<double, 3>& v) {
    return {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
}

// Faces of a piece's cells that touch no other of its cells, counted from the cells alone.
int32_t outside_squares(const std::vector<cube_pos>& cells) {
    int32_t squares = 6 * static_cast<int32_t>(cells.size());
    for (const cube_pos& a : cells) {
        for (const cube_pos& b : cells) {
            if (std::abs(a.x - b.x) + std::abs(a.y - b.y) + std::abs(a.z - b.z) == 1) --squares;
        }
    }
    return squares;
}

// The unit edges, both ways, where two cells of the piece meet only along the
// edge: of the four cells around it, just two diagonal ones are the piece's.
std::set<std::pair<point, point>> pinched_edges(const std::vector<cube_pos>& cells, double mm) {
    const auto has = [&](const cube_pos& c) {
        return std::find(cells.begin(), cells.end(), c) != cells.end();
    };
    const auto at_mm = [&](const cube_pos& p) {
        return point{static_cast<float>(p.x * mm), static_cast<float>(p.y * mm),
                     static_cast<float>(p.z * mm)};
    };
    std::set<std::pair<point, point>> out;
    for (const cube_pos& c : cells) {
        for (int32_t axis = 0; axis < 3; ++axis) {
            // The other two axes, as unit steps.
            const cube_pos u = axis == 0 ? cube_pos{0, 1, 0} : cube_pos{1, 0, 0};
            const cube_pos v = axis == 2 ? cube_pos{0, 1, 0} : cube_pos{0, 0, 1};
            const cube_pos along = {axis == 0 ? 1 : 0, axis == 1 ? 1 : 0, axis == 2 ? 1 : 0};
            for (int32_t du = 0; du <= 1; ++du) {
                for (int32_t dv = 0; dv <= 1; ++dv) {
                    const cube_pos start = {c.x + du * u.x + dv * v.x, c.y + du * u.y + dv * v.y,
                                            c.z + du * u.z + dv * v.z};
                    std::array<bool, 4> around{};
                    for (int32_t k = 0; k < 4; ++k) {
                        const int32_t i = (k & 1) - 1;
                        const int32_t j = (k >> 1) - 1;
                        around[static_cast<size_t>(k)] =
                            has({start.x + i * u.x + j * v.x, start.y + i * u.y + j * v.y,
                                 start.z + i * u.z + j * v.z});
                    }
                    const bool pinch = (around[0] && around[3] && !around[1] && !around[2]) ||
                                       (around[1] && around[2] && !around[0] && !around[3]);
                    if (!pinch) continue;
                    const cube_pos end = {start.x + along.x, start.y + along.y, start.z + along.z};
                    out.insert({at_mm(start), at_mm(end)});
                    out.insert({at_mm(end), at_mm(start)});
                }
            }
        }
    }
    return out;
}

struct surface {
    double volume = 0.0;
    double area = 0.0;
    bool read = false;
};

// Checks that the triangles of `bytes` close up: each edge once each way
// (twice each way along `pinches`), every stored normal the one its winding
// gives. The volume and area they enclose.
surface closed_surface(const std::string& name, const std::string& bytes,
                       const std::set<std::pair<point, point>>& pinches) {
    surface out;
    const std::vector<triangle> tris = read_stl(bytes);
    EXPECT_FALSE(tris.empty()) << name;
    if (tris.empty()) return out;
    std::map<std::pair<point, point>, int32_t> directed;
    for (const triangle& t : tris) {
        for (size_t k = 0; k < 3; ++k) ++directed[{t.corners[k], t.corners[(k + 1) % 3]}];
        const std::array<double, 3> n =
            cross(minus(t.corners[1], t.corners[0]), minus(t.corners[2], t.corners[0]));
        const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        EXPECT_GT(length, 0.0) << name << ": a degenerate triangle";
        if (length <= 0.0) return out;
        out.area += length / 2.0;
        // The stored normal is the one its winding gives (counter-clockwise seen from outside).
        for (size_t k = 0; k < 3; ++k) EXPECT_NEAR(t.normal[k], n[k] / length, 1e-6) << name;
        // Signed volume of the tetrahedron from the origin: the sum is the
        // solid's volume, positive when every normal points out.
        const point& a = t.corners[0];
        const std::array<double, 3> pa = {std::get<0>(a), std::get<1>(a), std::get<2>(a)};
        out.volume += (pa[0] * n[0] + pa[1] * n[1] + pa[2] * n[2]) / 6.0;
    }
    for (const auto& [edge, uses] : directed) {
        // Each edge once each way: two triangles share it, wound opposite
        // ways. Where two cells meet only along an edge, the two faces of each
        // meet there too: twice each way, still closed and wound alike.
        const int32_t want = pinches.count(edge) != 0 ? 2 : 1;
        EXPECT_EQ(uses, want) << name << ": an edge run the same way " << uses << " times";
        const auto back = directed.find({edge.second, edge.first});
        EXPECT_TRUE(back != directed.end() && back->second == want) << name << ": an edge not shared alike";
    }
    out.read = true;
    return out;
}

void expect_closed_solid(const std::string& name, const std::vector<cube_pos>& cells, double mm,
                         const std::string& bytes) {
    const surface s = closed_surface(name, bytes, pinched_edges(cells, mm));
    ASSERT_TRUE(s.read) << name;
    const double cell_volume = mm * mm * mm;
    const auto n = static_cast<double>(cells.size());
    EXPECT_NEAR(s.volume, n * cell_volume, 1e-6 * cell_volume * n) << name;
    EXPECT_NEAR(s.area, outside_squares(cells) * mm * mm, 1e-6 * s.area) << name;
}

// What admesh makes of a file: status 0, one part, nothing to fix; its volume.
double admesh_volume(const std::string& dir, const std::string& file) {
    const program_result check = run_program("/bin/sh", {"-c", "admesh '" + file + "'"}, dir);
    EXPECT_EQ(check.status, 0) << file << ": " << check.err;
    for (const char* line : {"Number of parts       :     1", "Edges fixed           :     0",
                             "Facets reversed       :     0", "Backwards edges       :     0",
                             "Normals fixed         :     0", "Total disconnected facets        :     0"}) {
        EXPECT_NE(check.out.find(line), std::string::npos) << file << " lacks \"" << line << "\":\n"
                                                           << check.out;
    }
    const size_t volume = check.out.find("Volume   :");
    EXPECT_NE(volume, std::string::npos) << check.out;
    return volume == std::string::npos ? 0.0 : std::strtod(check.out.c_str() + volume + 10, nullptr);
}

bool have_admesh() { return run_program("/bin/sh", {"-c", "command -v admesh"}).status == 0; }

// The cells of a 2x2x3 block, lying as the built-in catalogue has it.
std::vector<cube_pos> block_cells() {
    std::vector<cube_pos> cells;
    for (int32_t z = 0; z < 3; ++z) {
        for (int32_t y = 0; y < 2; ++y) {
            for (int32_t x = 0; x < 2; ++x) cells.push_back({x, y, z});
        }
    }
    return cells;
}

struct stl_case {
    const char* name;
    std::vector<cube_pos> cells;
    double mm;
};

TEST(PieceStl, EachPieceIsAClosedSolidOfItsCells) {
    const stl_case cases[] = {
        {"unit cube", {{0, 0, 0}}, 20.0},
        {"rod", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, 20.0},
        {"T, cells out of order", {{2, 1, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 0}}, 12.5},
        {"hook", {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {1, 1, 1}}, 7.0},
        {"2x2x3 block", block_cells(), 20.0},
        {"a ring round a hole",
         {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {2, 2, 0}, {1, 2, 0}, {0, 2, 0}, {0, 1, 0}},
         20.0},
        // (0,0,0) and (1,0,1) meet only along an edge, joined round by y = 1.
        {"cells meeting along an edge", {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 1, 1}, {1, 0, 1}}, 20.0},
    };
    for (const stl_case& c : cases) expect_closed_solid(c.name, c.cells, c.mm, piece_stl(c.cells, c.mm));
}

// Pieces shrunk by the clearance: still closed, each outer face that much
// further in, so the volume is the piece's box less the clearance on each
// side where the piece is a box.
TEST(PieceStl, AShrunkPieceIsClosedAndSmallerByTheClearance) {
    struct shrunk_case {
        const char* name;
        std::vector<cube_pos> cells;
        double mm;
        double clearance;
        double volume;  // 0: only less than the unshrunk piece and more than its cells shrunk apart
    };
    const shrunk_case cases[] = {
        {"unit cube", {{0, 0, 0}}, 20.0, 0.5, 19.0 * 19.0 * 19.0},
        {"rod", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, 10.0, 0.2, 29.6 * 9.6 * 9.6},
        {"2x2x3 block", block_cells(), 20.0, 0.3, 39.4 * 39.4 * 59.4},
        // The L of three: its two arms (each 2 cells less the clearance at
        // both ends, one cell less it on both sides) overlap in the corner cell.
        {"L", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, 10.0, 1.0, 8.0 * (2 * 18.0 * 8.0 - 8.0 * 8.0)},
        {"hook", {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {1, 1, 1}}, 7.0, 0.4, 0.0},
        {"cells meeting along an edge",
         {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 1, 1}, {1, 0, 1}},
         20.0,
         1.0,
         0.0},
    };
    for (const shrunk_case& c : cases) {
        // Shrunk, cells that met only along an edge no longer meet at all.
        const surface s = closed_surface(c.name, shrunk_piece_stl(c.cells, c.mm, c.clearance), {});
        ASSERT_TRUE(s.read) << c.name;
        const double cells = static_cast<double>(c.cells.size());
        if (c.volume > 0.0) {
            EXPECT_NEAR(s.volume, c.volume, 1e-6 * c.volume) << c.name;
        } else {
            EXPECT_LT(s.volume, cells * c.mm * c.mm * c.mm) << c.name;
            EXPECT_GT(s.volume, cells * std::pow(c.mm - 2 * c.clearance, 3.0)) << c.name;
        }
    }
}

// The tray: closed, its floor and walls of the wall's thickness round the box
// grown by the clearance, open at the top, as high inside as the box.
TEST(PieceStl, TheTrayHoldsTheBoxWithItsClearance) {
    struct tray_case {
        const char* name;
        cube_pos size;
        std::vector<bool> footprint;
        double volume;  // 0: not worked out here
    };
    const double mm = 10.0;
    const double clearance = 0.5;
    const double wall = 2.0;
    // A 3x3 floor two cells high: the outside 35 mm square, 22 mm high; the
    // inside 31 mm square, 20 mm deep.
    const double cuboid = 35.0 * 35.0 * 22.0 - 31.0 * 31.0 * 20.0;
    const tray_case cases[] = {
        {"cuboid", {3, 3, 2}, std::vector<bool>(9, true), cuboid},
        {"ring", {3, 3, 1}, {true, true, true, true, false, true, true, true, true}, 0.0},
        {"corner to corner", {2, 2, 1}, {true, false, false, true}, 0.0},
    };
    for (const tray_case& c : cases) {
        const surface s = closed_surface(c.name, tray_stl(c.size, c.footprint, mm, clearance, wall), {});
        ASSERT_TRUE(s.read) << c.name;
        if (c.volume > 0.0) {
            EXPECT_NEAR(s.volume, c.volume, 1e-6 * c.volume) << c.name;
        }
        EXPECT_GT(s.volume, 0.0) << c.name;
    }
}

// Through the program: a file per kind of piece, the tray and the list,
// each named on standard output with how many to print; the folder made when
// it is missing; and admesh reads each file without a fault where it is
// installed, with the volume the clearance leaves.
TEST(PieceStl, WritesAFilePerKindATrayAndTheirCountsThatAdmeshReads) {
    const std::string dir = make_temp_dir("pellatro-view-stl");
    const std::string text = run_text({example_picture()}) + puzzle_record({shaped_filling()}) +
                             puzzle_record({interlocked_filling()});
    write_text_file(dir + "/in.txt", text);
    const program_result no_parent = run_program(VIEW_EXECUTABLE, {"--stl", "missing/pieces", "in.txt"}, dir);
    EXPECT_EQ(no_parent.status, 1);
    EXPECT_EQ(no_parent.err,
              "pellatro-view: cannot make the folder missing/pieces: No such file or directory\n");
    const program_result r = run_program(
        VIEW_EXECUTABLE, {"--stl", "pieces", "--cell-mm", "12.5", "--clearance-mm", "0.25", "in.txt"}, dir);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(
        r.out,
        "pieces/piece-A.stl: print 1 copy\npieces/piece-B.stl: print 1 copy\n"
        "pieces/box.stl: print 1, the tray for the box\npieces/pieces.txt: what to print, and how many\n");
    EXPECT_EQ(list_dir(dir + "/pieces"),
              (std::vector<std::string>{"box.stl", "piece-A.stl", "piece-B.stl", "pieces.txt"}));
    EXPECT_EQ(
        read_text_file(dir + "/pieces/pieces.txt"),
        "Pieces of Hooks: cells of 12.5 mm, each piece 0.25 mm smaller on every outer face\n\n"
        "piece-A.stl: print 1 copy (4 cells)\npiece-B.stl: print 1 copy (4 cells)\n"
        "box.stl: print 1, the tray: walls and floor 2 mm thick, its inside 0.25 mm wider than the box on "
        "every side\n");
    // The built-in record: one file for each of its three shapes.
    write_text_file(dir + "/built-in.txt", run_text({example_picture()}));
    const program_result built_in = run_program(VIEW_EXECUTABLE, {"--stl", "built-in", "built-in.txt"}, dir);
    EXPECT_EQ(built_in.status, 0) << built_in.err;
    EXPECT_EQ(
        built_in.out,
        "built-in/piece-2x2x3-block.stl: print 6 copies\nbuilt-in/piece-2x1x4-slab.stl: print 6 copies\n"
        "built-in/piece-unit-cube.stl: print 5 copies\nbuilt-in/box.stl: print 1, the tray for the box\n"
        "built-in/pieces.txt: what to print, and how many\n");
    EXPECT_NE(read_text_file(dir + "/built-in/pieces.txt")
                  .find("piece-2x1x4-slab.stl: print 6 copies (8 cells), pieces 7 to C\n"),
              std::string::npos);
    expect_closed_solid(
        "the slab", {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}, {0, 0, 2}, {1, 0, 2}, {0, 0, 3}, {1, 0, 3}},
        20.0, read_text_file(dir + "/built-in/piece-2x1x4-slab.stl"));
    if (!have_admesh()) {
        remove_tree(dir);
        GTEST_SKIP()
            << "admesh is not installed (Debian package admesh): the files were checked by the rules alone";
    }
    // Four cells of 12.5 mm, 0.25 mm off each outer face, as admesh works it out in single precision.
    for (const char* piece : {"pieces/piece-A.stl", "pieces/piece-B.stl"}) {
        const surface s = closed_surface(piece, read_text_file(dir + "/" + piece), {});
        EXPECT_NEAR(admesh_volume(dir, piece), s.volume, 0.05) << piece;
        EXPECT_LT(s.volume, 4 * 12.5 * 12.5 * 12.5) << piece;
    }
    // The box is 2x2x2 cells: the tray 29.5 mm square outside, 25.5 inside, 27 and 25 mm high.
    EXPECT_NEAR(admesh_volume(dir, "pieces/box.stl"), 29.5 * 29.5 * 27.0 - 25.5 * 25.5 * 25.0, 0.05);
    EXPECT_NEAR(admesh_volume(dir, "built-in/piece-2x2x3-block.stl"), 40.0 * 40.0 * 60.0, 0.05);
    EXPECT_NEAR(admesh_volume(dir, "built-in/box.stl"), 104.0 * 104.0 * 102.0 - 100.0 * 100.0 * 100.0, 0.5);
    remove_tree(dir);
}

// A frame as large as the box holds the other pieces: no tray, and the list
// says why. The Soma cube gets its tray, as the hooks above do, whose
// pieces span the box but have no whole side.
TEST(PieceStl, NoTrayWhereAPieceIsTheBox) {
    const std::string dir = make_temp_dir("pellatro-view-stl-frame");
    const std::string puzzles = std::string(VIEW_TEST_DATA) + "/dominoes-in-a-frame.toml";
    ASSERT_EQ(run_program(PELLATRO_EXECUTABLE, {"--puzzle", puzzles, "-q", "-d", "--solutions", "r.txt"}, dir)
                  .status,
              0);
    const program_result r = run_program(VIEW_EXECUTABLE, {"--stl", "frame", "r.txt"}, dir);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "frame/piece-F.stl: print 1 copy\nframe/piece-d.stl: print 3 copies\nframe/pieces.txt: what to "
              "print, "
              "and how many\n");
    EXPECT_EQ(list_dir(dir + "/frame"),
              (std::vector<std::string>{"piece-F.stl", "piece-d.stl", "pieces.txt"}));
    EXPECT_NE(read_text_file(dir + "/frame/pieces.txt")
                  .find("no tray: piece F is as large as the box and holds the other pieces\n"),
              std::string::npos);
    const std::string soma = std::string(PUZZLES_DIR) + "/soma-cube.toml";
    ASSERT_EQ(run_program(PELLATRO_EXECUTABLE, {"--puzzle", soma, "-q", "--solutions", "s.txt"}, dir).status,
              0);
    ASSERT_EQ(run_program(VIEW_EXECUTABLE, {"--stl", "soma", "s.txt"}, dir).status, 0);
    const std::vector<std::string> files = list_dir(dir + "/soma");
    EXPECT_NE(std::find(files.begin(), files.end(), "box.stl"), files.end());
    remove_tree(dir);
}

}  // namespace
