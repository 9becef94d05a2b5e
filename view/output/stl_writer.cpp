#include "view/output/stl_writer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "geometry/picture_charset.h"
#include "pieces/catalogue.h"

static_assert(std::endian::native == std::endian::little,
              "STL numbers are written as the machine holds them");

namespace {

struct square_side {
    cube_pos normal;
    cube_pos corner;  // of the unit square, from the cell's low corner
    cube_pos a;       // a x b = normal: corner, +a, +a+b, +b runs counter-clockwise seen from outside
    cube_pos b;
};

constexpr std::array<square_side, 6> SIDES = {{
    {{1, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
    {{-1, 0, 0}, {0, 0, 0}, {0, 0, 1}, {0, 1, 0}},
    {{0, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}},
    {{0, -1, 0}, {0, 0, 0}, {1, 0, 0}, {0, 0, 1}},
    {{0, 0, 1}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
    {{0, 0, -1}, {0, 0, 0}, {0, 1, 0}, {1, 0, 0}},
}};

cube_pos plus(const cube_pos& p, const cube_pos& q) { return {p.x + q.x, p.y + q.y, p.z + q.z}; }

void put_float(std::string& out, double value) {
    const auto f = static_cast<float>(value);
    char bytes[4];
    std::memcpy(bytes, &f, sizeof bytes);
    out.append(bytes, sizeof bytes);
}

void put_point(std::string& out, const cube_pos& p, double mm) {
    put_float(out, p.x * mm);
    put_float(out, p.y * mm);
    put_float(out, p.z * mm);
}

}  // namespace

std::vector<stl_piece> record_pieces(const run_record& run) {
    std::vector<stl_piece> pieces;
    if (run.kind == record_kind::puzzle) {
        for (const puzzle_entry& e : run.puzzle.entries) pieces.push_back({e.name, e.cells});
        return pieces;
    }
    for (int32_t p = 0; p < PIECE_COUNT; ++p) {
        for (const piece_record& r : piece_catalogue) {
            if (r.piece_number != p) continue;
            stl_piece piece{picture_char(p), {}};
            cube_pos low = r.cubes[0];
            for (int32_t i = 0; i < r.cube_count; ++i) {
                const cube_pos& c = r.cubes[static_cast<size_t>(i)];
                low = {std::min(low.x, c.x), std::min(low.y, c.y), std::min(low.z, c.z)};
            }
            for (int32_t i = 0; i < r.cube_count; ++i) {
                const cube_pos& c = r.cubes[static_cast<size_t>(i)];
                piece.cells.push_back({c.x - low.x, c.y - low.y, c.z - low.z});
            }
            pieces.push_back(piece);
            break;
        }
    }
    return pieces;
}

std::string piece_stl(const std::vector<cube_pos>& cells, double cell_mm) {
    std::vector<cube_pos> sorted = cells;
    const auto less = [](const cube_pos& p, const cube_pos& q) {
        if (p.z != q.z) return p.z < q.z;
        if (p.y != q.y) return p.y < q.y;
        return p.x < q.x;
    };
    std::sort(sorted.begin(), sorted.end(), less);
    const auto filled = [&](const cube_pos& c) {
        return std::binary_search(sorted.begin(), sorted.end(), c, less);
    };
    std::string triangles;
    uint32_t count = 0;
    for (const cube_pos& cell : sorted) {
        for (const square_side& side : SIDES) {
            if (filled(plus(cell, side.normal))) continue;
            const cube_pos p0 = plus(cell, side.corner);
            const cube_pos p1 = plus(p0, side.a);
            const cube_pos p2 = plus(p1, side.b);
            const cube_pos p3 = plus(p0, side.b);
            const std::array<std::array<cube_pos, 3>, 2> halves = {{{p0, p1, p2}, {p0, p2, p3}}};
            for (const auto& t : halves) {
                put_float(triangles, side.normal.x);
                put_float(triangles, side.normal.y);
                put_float(triangles, side.normal.z);
                for (const cube_pos& v : t) put_point(triangles, v, cell_mm);
                triangles.append(2, '\0');  // no attributes
                ++count;
            }
        }
    }
    std::string out(80, '\0');
    const char title[] = "pellatro-view piece";
    std::memcpy(out.data(), title, sizeof title - 1);
    char n[4];
    std::memcpy(n, &count, sizeof n);
    out.append(n, sizeof n);
    return out + triangles;
}
