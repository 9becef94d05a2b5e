#include "view/tests/grid_fixtures.h"

#include <algorithm>
#include <map>

namespace {

int32_t floor_to(int32_t v, int32_t period) {
    return v >= 0 ? v - v % period : v - ((v % period) + period) % period;
}

// The most a shape moves towards 0,0,0 by a translation of the grid's lattice.
cube_pos lattice_shift(grid_kind grid, const cube_pos& low) {
    switch (grid) {
        case grid_kind::cubes: return low;
        // Keep x + y even (prisms) or x + y + z even (balls): y and z to 0, x by as much less as needed.
        case grid_kind::prisms: return {low.x - ((low.x - low.y) % 2 + 2) % 2, low.y, low.z};
        case grid_kind::spheres: return {low.x - ((low.x - low.y - low.z) % 2 + 2) % 2, low.y, low.z};
        case grid_kind::rhombic: return {floor_to(low.x, 5), floor_to(low.y, 5), floor_to(low.z, 5)};
        case grid_kind::tetra_octa: {
            // Whole blocks, y and z to block 0, x by an even number of blocks in all.
            const cube_pos b = {floor_to(low.x, 3) / 3, floor_to(low.y, 3) / 3, floor_to(low.z, 3) / 3};
            return {3 * (b.x - ((b.x - b.y - b.z) % 2 + 2) % 2), 3 * b.y, 3 * b.z};
        }
    }
    return low;
}

}  // namespace

// A triangle of side 3 (nine triangles, rows of 5, 3 and 1), two layers:
// a row of three on each layer, a trapezoid on each layer, and the top
// diamond-and-one two layers high.
grid_filling prism_triangle_filling() {
    grid_filling f{"Triangle tower", grid_kind::prisms, {}};
    for (int32_t z = 0; z < 2; ++z) f.copies.push_back({'P', {{0, 0, z}, {1, 0, z}, {2, 0, z}}});
    for (int32_t z = 0; z < 2; ++z) f.copies.push_back({'Q', {{3, 0, z}, {4, 0, z}, {3, 1, z}}});
    f.copies.push_back({'R', {{1, 1, 0}, {2, 1, 0}, {2, 2, 0}, {1, 1, 1}, {2, 1, 1}, {2, 2, 1}}});
    return f;
}

grid_filling prism_hexagon_filling() {
    return {"Hexagon of diamonds",
            grid_kind::prisms,
            {{'A', {{1, 0, 0}, {1, 1, 0}}}, {'A', {{2, 0, 0}, {3, 0, 0}}}, {'A', {{2, 1, 0}, {3, 1, 0}}}}};
}

// A square pyramid of fourteen balls (nine, four and one), in five pieces.
grid_filling ball_pyramid_filling() {
    std::vector<cube_pos> base;
    for (int32_t i = 0; i < 3; ++i) {
        for (int32_t j = 0; j < 3; ++j) base.push_back({1 + i + j, 3 + i - j, 0});
    }
    std::vector<cube_pos> middle;
    for (int32_t i = 0; i < 2; ++i) {
        for (int32_t j = 0; j < 2; ++j) middle.push_back({2 + i + j, 3 + i - j, 1});
    }
    grid_filling f{"Pyramid of fourteen", grid_kind::spheres, {}};
    f.copies.push_back({'A', {base[0], base[1], base[2]}});
    f.copies.push_back({'A', {base[3], base[4], base[5]}});
    f.copies.push_back({'B', {base[6], base[7], base[8]}});
    f.copies.push_back({'C', {middle[0], middle[1], {3, 3, 2}}});
    f.copies.push_back({'D', {middle[2], middle[3]}});
    return f;
}

std::vector<cube_pos> rhombic_dodecahedron(const cube_pos& block) {
    std::vector<cube_pos> out;
    for (int32_t z = 5 * block.z - 1; z <= 5 * block.z + 5; ++z) {
        for (int32_t y = 5 * block.y - 1; y <= 5 * block.y + 5; ++y) {
            for (int32_t x = 5 * block.x - 1; x <= 5 * block.x + 5; ++x) {
                const cube_pos p = {x, y, z};
                if (!is_grid_cell(grid_kind::rhombic, p)) continue;
                // The cube's own 24, and the 4 on each face of each of its neighbours.
                const int32_t outside = (x < 5 * block.x || x > 5 * block.x + 4 ? 1 : 0) +
                                        (y < 5 * block.y || y > 5 * block.y + 4 ? 1 : 0) +
                                        (z < 5 * block.z || z > 5 * block.z + 4 ? 1 : 0);
                if (outside <= 1) out.push_back(p);
            }
        }
    }
    return out;
}

// Two rhombic dodecahedra side by side, of two pieces.
grid_filling rhombic_pair_filling() {
    return {"Two rhombic dodecahedra",
            grid_kind::rhombic,
            {{'R', rhombic_dodecahedron({1, 1, 1})}, {'S', rhombic_dodecahedron({2, 2, 1})}}};
}

// The tetrahedron of edge 2 with corners 0,0,0 2,2,0 2,0,2 0,2,2: the
// octahedron around 1,1,1 and the four tetrahedra at its corners.
std::vector<cube_pos> tetra_octa_octahedron() {
    std::vector<cube_pos> octahedron;
    for (int32_t k = 0; k < 8; ++k)
        octahedron.push_back({2 + (k & 1), 2 + ((k >> 1) & 1), 2 + ((k >> 2) & 1)});
    return octahedron;
}

grid_filling tetra_octa_filling() {
    grid_filling f{"Tetrahedron of edge two", grid_kind::tetra_octa, {}};
    f.copies.push_back({'O', tetra_octa_octahedron()});
    for (const cube_pos& t : std::vector<cube_pos>{{1, 1, 1}, {4, 4, 1}, {4, 1, 4}, {1, 4, 4}})
        f.copies.push_back({'T', {t}});
    return f;
}

std::string grid_record(const grid_filling& f) {
    cube_pos size = {0, 0, 0};
    std::map<std::array<int32_t, 3>, char> owner;
    for (const auto& [name, cells] : f.copies) {
        for (const cube_pos& c : cells) {
            size = {std::max(size.x, c.x + 1), std::max(size.y, c.y + 1), std::max(size.z, c.z + 1)};
            owner[{c.x, c.y, c.z}] = name;
        }
    }
    std::string out = "Pellatro Solver, puzzle " + f.name + "\n";
    if (f.grid != grid_kind::cubes) out += "Grid " + std::string(grid_word(f.grid)) + "\n";
    out += "Box " + std::to_string(size.x) + "x" + std::to_string(size.y) + "x" + std::to_string(size.z) +
           ", " + std::to_string(owner.size()) + " cells, 1 rotations, mirror images counted as one\n";
    std::vector<char> names;
    for (const auto& [name, cells] : f.copies) {
        if (std::find(names.begin(), names.end(), name) != names.end()) continue;
        names.push_back(name);
        const auto copies =
            std::count_if(f.copies.begin(), f.copies.end(), [&](const auto& c) { return c.first == name; });
        cube_pos low = cells[0];
        for (const cube_pos& c : cells)
            low = {std::min(low.x, c.x), std::min(low.y, c.y), std::min(low.z, c.z)};
        const cube_pos shift = lattice_shift(f.grid, low);
        out += std::string("Piece ") + name + " has " + std::to_string(cells.size()) + " cells, " +
               std::to_string(copies) + (copies == 1 ? " copy" : " copies") +
               ", 1 orientations, 1 placements, cells";
        for (const cube_pos& c : cells) {
            out += ' ';
            out += std::to_string(c.x - shift.x);
            out += ',';
            out += std::to_string(c.y - shift.y);
            out += ',';
            out += std::to_string(c.z - shift.z);
        }
        out += "\n";
    }
    out += "\nSolution 1\n";
    for (int32_t y = size.y - 1; y >= 0; --y) {
        std::string line;
        for (int32_t z = size.z - 1; z >= 0; --z) {
            line += " ";
            for (int32_t x = 0; x < size.x; ++x) {
                const auto it = owner.find({x, y, z});
                line += it == owner.end() ? '.' : it->second;
                line += x + 1 < size.x ? " " : "   ";
            }
        }
        line.pop_back();
        out += line + "\n";
    }
    // Copies in the order of their first cell.
    std::vector<std::pair<std::vector<int32_t>, char>> placed;
    for (const auto& [name, cells] : f.copies) {
        std::vector<int32_t> index;
        for (const cube_pos& c : cells) index.push_back(c.x + size.x * (c.y + size.y * c.z));
        std::sort(index.begin(), index.end());
        placed.push_back({index, name});
    }
    std::sort(placed.begin(), placed.end());
    out += "Placed";
    for (const auto& [index, name] : placed) {
        out += std::string(" ") + name + ":";
        for (size_t i = 0; i < index.size(); ++i) {
            if (i > 0) out += ',';
            out += std::to_string(index[i]);
        }
    }
    out +=
        "\n\nAll branches exhausted, 1 solutions, 1 fillings\nTotal nodes = 1, total run time = 00:00:00\n";
    return out;
}
