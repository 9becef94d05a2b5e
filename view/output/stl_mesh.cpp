/*
 * Turns a yes-or-no test over an uneven grid into a binary STL file held in one string.
 * grid_solid_stl first asks the solid's test once for each box, at its centre, and stores the
 * answers; it then visits the filled boxes and writes two triangles for each side whose neighbour
 * is not filled. The triangles gather in a string of their own, because their count has to stand
 * before them in the file.
 */
#include "view/output/stl_mesh.h"

#include <bit>
#include <cstring>

static_assert(std::endian::native == std::endian::little,
              "STL numbers are written as the machine holds them");

namespace {

void put_float(std::string& out, double value) {
    const auto f = static_cast<float>(value);
    char bytes[4];
    std::memcpy(bytes, &f, sizeof bytes);
    out.append(bytes, sizeof bytes);
}

using point = std::array<double, 3>;

void put_triangle(std::string& out, const std::array<double, 3>& normal, const point& a, const point& b,
                  const point& c) {
    for (const double n : normal) put_float(out, n);
    for (const point* p : {&a, &b, &c}) {
        for (const double v : *p) put_float(out, v);
    }
    out.append(2, '\0');  // no attributes
}

}  // namespace

std::string grid_solid_stl(const grid_solid& solid, const char* title) {
    // The number of boxes on an axis is one less than its cuts: 0, 1 and 3 bound two boxes. An
    // axis without cuts gives -1, which std::max lifts to 0 for the store; the loops then find
    // nothing and the file holds a count of 0.
    const auto n = [&](size_t axis) { return static_cast<int32_t>(solid.cuts[axis].size()) - 1; };
    const int32_t nx = n(0);
    const int32_t ny = n(1);
    const int32_t nz = n(2);
    std::vector<bool> in(static_cast<size_t>(std::max(nx, 0) * std::max(ny, 0) * std::max(nz, 0)), false);
    const auto index = [&](int32_t i, int32_t j, int32_t k) {
        return static_cast<size_t>(i + nx * (j + ny * k));
    };
    const auto centre = [&](size_t axis, int32_t i) {
        return (solid.cuts[axis][static_cast<size_t>(i)] + solid.cuts[axis][static_cast<size_t>(i) + 1]) / 2;
    };
    for (int32_t k = 0; k < nz; ++k) {
        for (int32_t j = 0; j < ny; ++j) {
            for (int32_t i = 0; i < nx; ++i)
                in[index(i, j, k)] = solid.inside(centre(0, i), centre(1, j), centre(2, k));
        }
    }
    const auto filled = [&](int32_t i, int32_t j, int32_t k) {
        // Outside the grid counts as empty, so boxes at its rim get their outer sides written and
        // the surface closes there. The cast makes both returns a plain bool, since an element of
        // a vector<bool> is a proxy and the lambda needs one return type.
        if (i < 0 || j < 0 || k < 0 || i >= nx || j >= ny || k >= nz) return false;
        return static_cast<bool>(in[index(i, j, k)]);
    };
    const auto cut = [&](size_t axis, int32_t i) { return solid.cuts[axis][static_cast<size_t>(i)]; };
    std::string triangles;
    uint32_t count = 0;
    for (int32_t k = 0; k < nz; ++k) {
        for (int32_t j = 0; j < ny; ++j) {
            for (int32_t i = 0; i < nx; ++i) {
                if (!filled(i, j, k)) continue;
                const std::array<double, 2> x = {cut(0, i), cut(0, i + 1)};
                const std::array<double, 2> y = {cut(1, j), cut(1, j + 1)};
                const std::array<double, 2> z = {cut(2, k), cut(2, k + 1)};
                // The corner of the box at (a, b, c), each 0 for low, 1 for high.
                const auto p = [&](size_t a, size_t b, size_t c) { return point{x[a], y[b], z[c]}; };
                struct side {
                    bool open;
                    std::array<double, 3> normal;
                    std::array<point, 4> corners;  // counter-clockwise seen from outside
                };
                const std::array<side, 6> sides = {{
                    {!filled(i + 1, j, k), {1, 0, 0}, {p(1, 0, 0), p(1, 1, 0), p(1, 1, 1), p(1, 0, 1)}},
                    {!filled(i - 1, j, k), {-1, 0, 0}, {p(0, 0, 0), p(0, 0, 1), p(0, 1, 1), p(0, 1, 0)}},
                    {!filled(i, j + 1, k), {0, 1, 0}, {p(0, 1, 0), p(0, 1, 1), p(1, 1, 1), p(1, 1, 0)}},
                    {!filled(i, j - 1, k), {0, -1, 0}, {p(0, 0, 0), p(1, 0, 0), p(1, 0, 1), p(0, 0, 1)}},
                    {!filled(i, j, k + 1), {0, 0, 1}, {p(0, 0, 1), p(1, 0, 1), p(1, 1, 1), p(0, 1, 1)}},
                    {!filled(i, j, k - 1), {0, 0, -1}, {p(0, 0, 0), p(0, 1, 0), p(1, 1, 0), p(1, 0, 0)}},
                }};
                for (const side& s : sides) {
                    if (!s.open) continue;
                    put_triangle(triangles, s.normal, s.corners[0], s.corners[1], s.corners[2]);
                    // Both triangles start at corner 0 and share the diagonal to corner 2, so each
                    // keeps the winding of the four corners.
                    put_triangle(triangles, s.normal, s.corners[0], s.corners[2], s.corners[3]);
                    count += 2;
                }
            }
        }
    }
    std::string out(80, '\0');
    // A title over 80 bytes is cut, and a shorter one leaves zeros behind it.
    std::memcpy(out.data(), title, std::min<size_t>(std::strlen(title), 80));
    char bytes[4];
    std::memcpy(bytes, &count, sizeof bytes);
    out.append(bytes, sizeof bytes);
    return out + triangles;
}
