// The STL files of the pieces, read back byte by byte and checked against
// what a printable solid must be: every edge shared by exactly two
// triangles, wound opposite ways (so the surface is closed and its sides
// agree), normals pointing out, the volume of its cells, and no face between
// two of its cells. Where admesh is installed, it reads each file too.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <tuple>

#include "view/stl_writer.h"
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

void expect_closed_solid(const std::string& name, const std::vector<cube_pos>& cells, double mm,
                         const std::string& bytes) {
    const std::vector<triangle> tris = read_stl(bytes);
    ASSERT_FALSE(tris.empty()) << name;
    std::map<std::pair<point, point>, int32_t> directed;
    double volume = 0.0;
    double area = 0.0;
    for (const triangle& t : tris) {
        for (size_t k = 0; k < 3; ++k) ++directed[{t.corners[k], t.corners[(k + 1) % 3]}];
        const std::array<double, 3> n =
            cross(minus(t.corners[1], t.corners[0]), minus(t.corners[2], t.corners[0]));
        const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        ASSERT_GT(length, 0.0) << name << ": a degenerate triangle";
        area += length / 2.0;
        // The stored normal is the one its winding gives (counter-clockwise seen from outside).
        for (size_t k = 0; k < 3; ++k) EXPECT_NEAR(t.normal[k], n[k] / length, 1e-6) << name;
        // Signed volume of the tetrahedron from the origin: the sum is the
        // solid's volume, positive when every normal points out.
        const point& a = t.corners[0];
        const std::array<double, 3> pa = {std::get<0>(a), std::get<1>(a), std::get<2>(a)};
        volume += (pa[0] * n[0] + pa[1] * n[1] + pa[2] * n[2]) / 6.0;
    }
    for (const auto& [edge, uses] : directed) {
        // Each edge once each way: two triangles share it, wound opposite ways.
        EXPECT_EQ(uses, 1) << name << ": an edge run the same way twice";
        const auto back = directed.find({edge.second, edge.first});
        EXPECT_TRUE(back != directed.end() && back->second == 1) << name << ": an edge of only one triangle";
    }
    const double cell_volume = mm * mm * mm;
    const auto n = static_cast<double>(cells.size());
    EXPECT_NEAR(volume, n * cell_volume, 1e-6 * cell_volume * n) << name;
    EXPECT_NEAR(area, outside_squares(cells) * mm * mm, 1e-6 * area) << name;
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
        {"2x2x3 block",
         {{0, 0, 0},
          {1, 0, 0},
          {0, 1, 0},
          {1, 1, 0},
          {0, 0, 1},
          {1, 0, 1},
          {0, 1, 1},
          {1, 1, 1},
          {0, 0, 2},
          {1, 0, 2},
          {0, 1, 2},
          {1, 1, 2}},
         20.0},
        {"a ring round a hole",
         {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {2, 2, 0}, {1, 2, 0}, {0, 2, 0}, {0, 1, 0}},
         20.0},
    };
    for (const stl_case& c : cases) expect_closed_solid(c.name, c.cells, c.mm, piece_stl(c.cells, c.mm));
}

// Through the program: a file per piece, named on standard output, each a
// closed solid, and read by admesh without a fault where it is installed.
TEST(PieceStl, WritesAFilePerPieceThatAdmeshReads) {
    const std::string dir = make_temp_dir("pellatro-view-stl");
    const std::string text = run_text({example_picture()}) + puzzle_record({shaped_filling()}) +
                             puzzle_record({interlocked_filling()});
    write_text_file(dir + "/in.txt", text);
    const program_result r =
        run_program(VIEW_EXECUTABLE, {"--stl", "pieces", "--cell-mm", "12.5", "in.txt"}, dir);
    ASSERT_EQ(mkdir((dir + "/pieces").c_str(), 0755), 0);
    const program_result again =
        run_program(VIEW_EXECUTABLE, {"--stl", "pieces", "--cell-mm", "12.5", "in.txt"}, dir);
    EXPECT_EQ(r.status, 1) << "no folder to write into";
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(again.out, "pieces/piece-A.stl\npieces/piece-B.stl\n");
    EXPECT_EQ(list_dir(dir + "/pieces"), (std::vector<std::string>{"piece-A.stl", "piece-B.stl"}));
    const std::vector<cube_pos> a = {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {1, 1, 1}};
    expect_closed_solid("piece A", a, 12.5, read_text_file(dir + "/pieces/piece-A.stl"));
    const bool have_admesh = run_program("/bin/sh", {"-c", "command -v admesh"}).status == 0;
    if (!have_admesh) {
        remove_tree(dir);
        GTEST_SKIP()
            << "admesh is not installed (Debian package admesh): the files were checked by the rules alone";
    }
    for (const char* piece : {"piece-A.stl", "piece-B.stl"}) {
        const program_result check =
            run_program("/bin/sh", {"-c", std::string("admesh pieces/") + piece}, dir);
        EXPECT_EQ(check.status, 0) << piece << ": " << check.err;
        for (const char* line :
             {"Number of parts       :     1", "Edges fixed           :     0",
              "Facets reversed       :     0", "Backwards edges       :     0",
              "Normals fixed         :     0", "Total disconnected facets        :     0"}) {
            EXPECT_NE(check.out.find(line), std::string::npos) << piece << " lacks \"" << line << "\":\n"
                                                               << check.out;
        }
        // Four cells of 12.5 mm, as admesh works it out in single precision.
        const size_t volume = check.out.find("Volume   :");
        ASSERT_NE(volume, std::string::npos) << check.out;
        EXPECT_NEAR(std::strtod(check.out.c_str() + volume + 10, nullptr), 4 * 12.5 * 12.5 * 12.5, 0.01)
            << piece;
    }
    remove_tree(dir);
}

}  // namespace
