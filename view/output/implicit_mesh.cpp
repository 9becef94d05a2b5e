#include "view/output/implicit_mesh.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

static_assert(std::endian::native == std::endian::little,
              "STL numbers are written as the machine holds them");

namespace {

// The six tetrahedra of a cube around its diagonal from corner 0 to corner
// 7 (corner bits: 1 for +x, 2 for +y, 4 for +z). Every cube is cut the same
// way, so that neighbouring cubes cut their shared face along one diagonal.
constexpr std::array<std::array<int32_t, 4>, 6> CUBE_TETRAHEDRA = {
    {{0, 1, 3, 7}, {0, 3, 2, 7}, {0, 2, 6, 7}, {0, 6, 4, 7}, {0, 4, 5, 7}, {0, 5, 1, 7}}};

// How far along an edge a cut may lie from its ends, so that no triangle
// shrinks to nothing.
constexpr double END_GAP = 0.02;

void put_float(std::string& out, double value) {
    const auto f = static_cast<float>(value);
    char bytes[4];
    std::memcpy(bytes, &f, sizeof bytes);
    out.append(bytes, sizeof bytes);
}

}  // namespace

std::vector<std::array<point3, 3>> implicit_surface(const implicit_solid& solid) {
    const int32_t nx = solid.points[0];
    const int32_t ny = solid.points[1];
    const int32_t nz = solid.points[2];
    const int64_t layer = int64_t{nx} * ny;
    const auto index = [&](int32_t i, int32_t j, int32_t k) {
        return static_cast<int64_t>(i) + nx * (j + int64_t{ny} * k);
    };
    const auto point_at = [&](int64_t n) {
        const auto i = static_cast<int32_t>(n % nx);
        const auto j = static_cast<int32_t>((n / nx) % ny);
        const auto k = static_cast<int32_t>(n / layer);
        return solid.low + point3{i * solid.step, j * solid.step, k * solid.step};
    };
    // Two layers of the grid's values at a time: the cubes between layer k and k + 1.
    std::array<std::vector<double>, 2> slab = {std::vector<double>(static_cast<size_t>(layer)),
                                               std::vector<double>(static_cast<size_t>(layer))};
    const auto fill_layer = [&](int32_t k, std::vector<double>& values) {
        for (int64_t n = 0; n < layer; ++n)
            values[static_cast<size_t>(n)] = solid.field(point_at(k * layer + n));
    };
    int32_t slab_k = 0;  // the layer slab[0] holds
    const auto value = [&](int64_t n) {
        return slab[static_cast<size_t>(n / layer - slab_k)][static_cast<size_t>(n % layer)];
    };
    const auto inside = [&](int64_t n) { return value(n) < 0; };
    // The point where an edge is cut, worked out from its ends in one order
    // whichever cube asks, so that both sides of it share it bit for bit.
    const auto cut = [&](int64_t a, int64_t b) {
        if (b < a) std::swap(a, b);
        const double fa = value(a);
        const double fb = value(b);
        const double t = std::clamp(fa / (fa - fb), END_GAP, 1 - END_GAP);
        return point_at(a) + t * (point_at(b) - point_at(a));
    };
    std::vector<std::array<point3, 3>> out;
    // A triangle turned so that it faces from the inside corners to the outside ones.
    const auto emit = [&](const point3& p, const point3& q, const point3& r, const point3& outwards) {
        if (dot(cross(q - p, r - p), outwards) >= 0) {
            out.push_back({p, q, r});
        } else {
            out.push_back({p, r, q});
        }
    };
    if (nz > 0) fill_layer(0, slab[0]);
    for (int32_t k = 0; k + 1 < nz; ++k) {
        slab_k = k;
        fill_layer(k + 1, slab[1]);
        for (int32_t j = 0; j + 1 < ny; ++j) {
            for (int32_t i = 0; i + 1 < nx; ++i) {
                std::array<int64_t, 8> corner{};
                for (int32_t c = 0; c < 8; ++c)
                    corner[static_cast<size_t>(c)] =
                        index(i + (c & 1), j + ((c >> 1) & 1), k + ((c >> 2) & 1));
                for (const auto& tet : CUBE_TETRAHEDRA) {
                    std::array<int64_t, 4> in{};
                    std::array<int64_t, 4> away{};
                    size_t n_in = 0;
                    size_t n_out = 0;
                    for (const int32_t c : tet) {
                        const int64_t v = corner[static_cast<size_t>(c)];
                        if (inside(v)) {
                            in[n_in++] = v;
                        } else {
                            away[n_out++] = v;
                        }
                    }
                    if (n_in == 0 || n_out == 0) continue;
                    point3 mid_in = {0, 0, 0};
                    point3 mid_out = {0, 0, 0};
                    for (size_t a = 0; a < n_in; ++a) mid_in = mid_in + point_at(in[a]);
                    for (size_t a = 0; a < n_out; ++a) mid_out = mid_out + point_at(away[a]);
                    const point3 outwards = (1.0 / static_cast<double>(n_out)) * mid_out -
                                            (1.0 / static_cast<double>(n_in)) * mid_in;
                    if (n_in == 1) {
                        emit(cut(in[0], away[0]), cut(in[0], away[1]), cut(in[0], away[2]), outwards);
                    } else if (n_out == 1) {
                        emit(cut(away[0], in[0]), cut(away[0], in[1]), cut(away[0], in[2]), outwards);
                    } else {
                        // Two in, two out: the cut is a quadrilateral, two triangles.
                        const point3 p = cut(in[0], away[0]);
                        const point3 q = cut(in[0], away[1]);
                        const point3 r = cut(in[1], away[1]);
                        const point3 s = cut(in[1], away[0]);
                        emit(p, q, r, outwards);
                        emit(p, r, s, outwards);
                    }
                }
            }
        }
        std::swap(slab[0], slab[1]);
    }
    return out;
}

std::string triangles_stl(const std::vector<std::array<point3, 3>>& triangles, const char* title) {
    std::string out(80, '\0');
    std::memcpy(out.data(), title, std::min<size_t>(std::strlen(title), 80));
    const auto count = static_cast<uint32_t>(triangles.size());
    char bytes[4];
    std::memcpy(bytes, &count, sizeof bytes);
    out.append(bytes, sizeof bytes);
    out.reserve(out.size() + 50 * triangles.size());
    const auto as_written = [](const point3& p) {
        return point3{static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)};
    };
    for (const auto& t : triangles) {
        // The normal of the corners as the file holds them, which a reader works out again.
        const point3 a = as_written(t[0]);
        point3 n = cross(as_written(t[1]) - a, as_written(t[2]) - a);
        const double length = std::sqrt(dot(n, n));
        if (length > 0) n = (1.0 / length) * n;
        for (const double v : {n.x, n.y, n.z}) put_float(out, v);
        for (const point3& p : t) {
            for (const double v : {p.x, p.y, p.z}) put_float(out, v);
        }
        out.append(2, '\0');  // no attributes
    }
    return out;
}
