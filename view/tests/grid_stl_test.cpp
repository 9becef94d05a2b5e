// The STL files of pieces on the grids other than cubes, read back and
// checked against what a printable solid must be: every edge shared by
// exactly two triangles wound opposite ways, one connected part (balls
// joined where they touch), normals pointing out, the volume of its cells
// (or of its cells shrunk by the clearance); and through the program, the
// files, the list and the tray, read by admesh where it is installed.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <numeric>
#include <tuple>

#include "view/output/grid_stl.h"
#include "view/tests/grid_fixtures.h"
#include "view/tests/run_program.h"

namespace {

using point = std::tuple<float, float, float>;

struct mesh_facts {
    bool closed = false;  // each directed edge once, and once the other way
    int32_t parts = 0;    // sets of triangles joined through edges
    double volume = 0;
    size_t triangles = 0;
};

float float_at(const std::string& bytes, size_t offset) {
    float f = 0;
    std::memcpy(&f, bytes.data() + offset, sizeof f);
    return f;
}

mesh_facts facts_of(const std::string& bytes) {
    mesh_facts out;
    if (bytes.size() < 84) return out;
    uint32_t count = 0;
    std::memcpy(&count, bytes.data() + 80, sizeof count);
    if (bytes.size() != 84u + 50u * count) return out;
    out.triangles = count;
    std::map<std::pair<point, point>, std::vector<size_t>> directed;
    std::vector<size_t> parent(count);
    std::iota(parent.begin(), parent.end(), size_t{0});
    const auto root = [&](size_t t) {
        while (parent[t] != t) t = parent[t] = parent[parent[t]];
        return t;
    };
    bool normals_agree = true;
    for (uint32_t t = 0; t < count; ++t) {
        const size_t at = 84 + 50 * static_cast<size_t>(t);
        std::array<point, 3> c{};
        std::array<std::array<double, 3>, 3> v{};
        for (size_t k = 0; k < 3; ++k) {
            for (size_t i = 0; i < 3; ++i) v[k][i] = float_at(bytes, at + 12 + 12 * k + 4 * i);
            c[k] = {float_at(bytes, at + 12 + 12 * k), float_at(bytes, at + 16 + 12 * k),
                    float_at(bytes, at + 20 + 12 * k)};
        }
        const std::array<double, 3> u = {v[1][0] - v[0][0], v[1][1] - v[0][1], v[1][2] - v[0][2]};
        const std::array<double, 3> w = {v[2][0] - v[0][0], v[2][1] - v[0][1], v[2][2] - v[0][2]};
        const std::array<double, 3> n = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2],
                                         u[0] * w[1] - u[1] * w[0]};
        const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        if (!(length > 0)) return out;
        for (size_t i = 0; i < 3; ++i) {
            if (std::abs(float_at(bytes, at + 4 * i) - n[i] / length) > 1e-3) normals_agree = false;
        }
        out.volume += (v[0][0] * n[0] + v[0][1] * n[1] + v[0][2] * n[2]) / 6.0;
        for (size_t k = 0; k < 3; ++k) directed[{c[k], c[(k + 1) % 3]}].push_back(t);
    }
    out.closed = normals_agree;
    for (const auto& [edge, users] : directed) {
        const auto back = directed.find({edge.second, edge.first});
        if (users.size() != 1 || back == directed.end() || back->second.size() != 1) {
            out.closed = false;
            continue;
        }
        parent[root(users[0])] = root(back->second[0]);
    }
    for (size_t t = 0; t < count; ++t) out.parts += root(t) == t ? 1 : 0;
    return out;
}

constexpr double ROOT3 = 1.7320508075688772;
constexpr double PI = 3.14159265358979324;

struct piece_case {
    const char* name;
    grid_kind grid;
    std::vector<cube_pos> cells;
    double volume;    // in cubes of the grid's unit, unshrunk
    double accuracy;  // of the volume, as a part of it
};

std::vector<piece_case> pieces() {
    return {
        {"a row of three prisms", grid_kind::prisms, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, 3 * ROOT3 / 4, 1e-6},
        {"a diamond two layers high",
         grid_kind::prisms,
         {{1, 0, 0}, {1, 1, 0}, {1, 0, 1}, {1, 1, 1}},
         ROOT3,
         1e-6},
        {"a hexagon",
         grid_kind::prisms,
         {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {1, 1, 0}, {2, 1, 0}, {3, 1, 0}},
         6 * ROOT3 / 4,
         1e-6},
        {"one ball", grid_kind::spheres, {{0, 0, 0}}, PI / 6, 0.01},
        // Necks add a little to the balls and the facets take a little off.
        {"three balls bent", grid_kind::spheres, {{0, 0, 0}, {1, 1, 0}, {2, 1, 1}}, 3 * PI / 6, 0.02},
        {"a rhombic dodecahedron", grid_kind::rhombic, rhombic_dodecahedron({1, 1, 1}), 2, 1e-6},
        {"two tetrahedra of a pyramid", grid_kind::rhombic, {{2, 1, 0}, {1, 2, 0}}, 2.0 / 24, 1e-6},
        {"an octahedron", grid_kind::tetra_octa, tetra_octa_octahedron(), 4.0 / 3, 1e-6},
        {"a tetrahedron and an eighth",
         grid_kind::tetra_octa,
         {{1, 1, 1}, {2, 0, 0}},
         1.0 / 3 + 1.0 / 6,
         1e-6},
    };
}

}  // namespace

TEST(GridStl, PiecesAreClosedOutwardSolidsOfOnePartAndTheirCellsVolume) {
    constexpr double MM = 20.0;
    for (const piece_case& c : pieces()) {
        const mesh_facts f = facts_of(grid_piece_stl(c.grid, c.cells, MM, 0.0));
        EXPECT_TRUE(f.closed) << c.name;
        EXPECT_EQ(f.parts, 1) << c.name;
        EXPECT_NEAR(f.volume, c.volume * MM * MM * MM, c.accuracy * c.volume * MM * MM * MM) << c.name;
    }
    // No face between two cells of a piece: a rhombic dodecahedron is its 12
    // rhombi, two triangles each; an octahedron its 8 triangles.
    EXPECT_EQ(facts_of(grid_piece_stl(grid_kind::rhombic, rhombic_dodecahedron({1, 1, 1}), MM, 0)).triangles,
              24u);
    EXPECT_EQ(facts_of(grid_piece_stl(grid_kind::tetra_octa, tetra_octa_octahedron(), MM, 0)).triangles, 8u);
}

TEST(GridStl, ClearanceMovesEveryOuterFaceInwards) {
    constexpr double MM = 20.0;
    constexpr double C = 0.5;
    for (const piece_case& c : pieces()) {
        const mesh_facts f = facts_of(grid_piece_stl(c.grid, c.cells, MM, C));
        EXPECT_TRUE(f.closed) << c.name;
        EXPECT_EQ(f.parts, 1) << c.name;
        EXPECT_LT(f.volume, c.volume * MM * MM * MM * (1 - c.accuracy)) << c.name;
    }
    // A prism: its triangle shrunk about its centre, its height by twice the clearance.
    const double inradius = MM / (2 * ROOT3);
    const double prism = ROOT3 / 4 * MM * MM * std::pow((inradius - C) / inradius, 2) * (MM - 2 * C);
    EXPECT_NEAR(facts_of(grid_piece_stl(grid_kind::prisms, {{0, 0, 0}}, MM, C)).volume, prism, 1e-3 * prism);
    // The regular tetrahedron, whose edge is a cube's face diagonal, shrunk about its centre.
    const double edge = MM * std::sqrt(2.0);
    const double in = edge / (2 * std::sqrt(6.0));
    const double tetra = MM * MM * MM / 3 * std::pow((in - C) / in, 3);
    EXPECT_NEAR(facts_of(grid_piece_stl(grid_kind::tetra_octa, {{1, 1, 1}}, MM, C)).volume, tetra,
                1e-3 * tetra);
    // A ball loses the clearance from its radius.
    const double ball = 4 * PI / 3 * std::pow(MM / 2 - C, 3);
    EXPECT_NEAR(facts_of(grid_piece_stl(grid_kind::spheres, {{0, 0, 0}}, MM, C)).volume, ball, 0.01 * ball);
}

TEST(GridStl, PrismTrayIsClosedAndHoldsTheBox) {
    // The triangle of side 3, two layers high.
    std::vector<cube_pos> footprint;
    for (int32_t x = 0; x < 5; ++x) footprint.push_back({x, 0, 0});
    for (int32_t x = 1; x < 4; ++x) footprint.push_back({x, 1, 0});
    footprint.push_back({2, 2, 0});
    constexpr double MM = 20.0;
    constexpr double WALL = 2.0;
    const mesh_facts f = facts_of(prism_tray_stl(footprint, 2, MM, 0.3, WALL));
    EXPECT_TRUE(f.closed);
    EXPECT_EQ(f.parts, 1);
    // More than its floor under the box, less than the solid triangle grown by the wall all round.
    const double floor = 9 * ROOT3 / 4 * MM * MM * WALL;
    const double grown_side = 3 * MM + 2 * ROOT3 * (WALL + 0.3);
    EXPECT_GT(f.volume, floor);
    EXPECT_LT(f.volume,
              ROOT3 / 4 * grown_side * grown_side * (2 * MM + WALL) - 9 * ROOT3 / 4 * MM * MM * 2 * MM);
}

// Through the program, on a record of each grid: a file per kind of piece,
// the tray, the list, and admesh reads every file as one part with nothing
// to mend.
TEST(GridStl, ProgramWritesEachGridsPiecesThatAdmeshReads) {
    const bool admesh = run_program("/bin/sh", {"-c", "command -v admesh"}).status == 0;
    struct program_case {
        grid_filling filling;
        std::vector<std::string> files;
        std::string first_line;
    };
    const std::vector<program_case> cases = {
        {prism_triangle_filling(),
         {"box.stl", "piece-P.stl", "piece-Q.stl", "piece-R.stl", "pieces.txt"},
         "Pieces of Triangle tower: triangular prisms of edge and height 20 mm, each piece 0.25 mm smaller "
         "on "
         "every outer face"},
        {ball_pyramid_filling(),
         {"box.stl", "piece-A.stl", "piece-B.stl", "piece-C.stl", "piece-D.stl", "pieces.txt"},
         "Pieces of Pyramid of fourteen: balls of 20 mm, 0.25 mm less in radius, joined where they touch by "
         "necks of 8 mm"},
        {rhombic_pair_filling(),
         {"box.stl", "piece-R.stl", "piece-S.stl", "pieces.txt"},
         "Pieces of Two rhombic dodecahedra: cells cut from cubes of 20 mm, each piece 0.25 mm smaller on "
         "every "
         "outer face"},
        {tetra_octa_filling(),
         {"box.stl", "piece-O.stl", "piece-T.stl", "pieces.txt"},
         "Pieces of Tetrahedron of edge two: cells cut from cubes of 20 mm, each piece 0.25 mm smaller on "
         "every "
         "outer face"},
    };
    for (const program_case& c : cases) {
        const std::string dir = make_temp_dir("pellatro-view-grid-stl");
        write_text_file(dir + "/in.txt", grid_record(c.filling));
        const program_result r = run_program(
            VIEW_EXECUTABLE, {"--stl", "out", "--clearance-mm", "0.25", "--wall-mm", "4", "in.txt"}, dir);
        EXPECT_EQ(r.status, 0) << c.filling.name << ": " << r.err;
        EXPECT_EQ(list_dir(dir + "/out"), c.files) << c.filling.name;
        const std::string list = read_text_file(dir + "/out/pieces.txt");
        EXPECT_EQ(list.substr(0, list.find('\n')), c.first_line);
        if (c.filling.grid != grid_kind::prisms) {
            EXPECT_NE(
                list.find("\nbox.stl: print 1, the tray: at least 4 mm thick under and round the box, its "
                          "hollow the box's cells grown by 1.25 mm and swept up, open at the top, at least "
                          "0.25 mm off every cell\n"),
                std::string::npos)
                << list;
        }
        for (const std::string& file : c.files) {
            if (file == "pieces.txt") continue;
            const mesh_facts f = facts_of(read_text_file(dir + "/out/" + file));
            EXPECT_TRUE(f.closed) << c.filling.name << " " << file;
            EXPECT_EQ(f.parts, 1) << c.filling.name << " " << file;
            EXPECT_GT(f.volume, 0) << c.filling.name << " " << file;
            if (!admesh) continue;
            const program_result check = run_program("/bin/sh", {"-c", "admesh 'out/" + file + "'"}, dir);
            EXPECT_EQ(check.status, 0) << file << ": " << check.err;
            for (const char* line : {"Number of parts       :     1", "Edges fixed           :     0",
                                     "Facets reversed       :     0", "Backwards edges       :     0",
                                     "Normals fixed         :     0", "Degenerate facets     :     0"}) {
                EXPECT_NE(check.out.find(line), std::string::npos)
                    << c.filling.name << " " << file << " lacks \"" << line << "\":\n"
                    << check.out;
            }
        }
        remove_tree(dir);
    }
    if (!admesh)
        GTEST_SKIP() << "admesh is not installed (Debian package admesh): checked by the rules alone";
}
