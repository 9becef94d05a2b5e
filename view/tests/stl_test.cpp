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
    const std::set<std::pair<point, point>> pinches = pinched_edges(cells, mm);
    for (const auto& [edge, uses] : directed) {
        // Each edge once each way: two triangles share it, wound opposite
        // ways. Where two cells meet only along an edge, the two faces of each
        // meet there too: twice each way, still closed and wound alike.
        const int32_t want = pinches.count(edge) != 0 ? 2 : 1;
        EXPECT_EQ(uses, want) << name << ": an edge run the same way " << uses << " times";
        const auto back = directed.find({edge.second, edge.first});
        EXPECT_TRUE(back != directed.end() && back->second == want) << name << ": an edge not shared alike";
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
        // (0,0,0) and (1,0,1) meet only along an edge, joined round by y = 1.
        {"cells meeting along an edge", {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 1, 1}, {1, 0, 1}}, 20.0},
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
