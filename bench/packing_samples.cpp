/*
 * Turns text drawings and box dimensions into lists of cells, and assembles those into puzzle
 * definitions. A sample starts from a box made by cuboid_puzzle, then appends its pieces one by
 * one with add_piece, taking their cells from drawn_cells or cuboid_cells. Boxes of other shapes
 * come from shaped_puzzle, which reads one drawing twice to separate the cells that may stay
 * empty. The piece counts of the fixed-size samples add up to exactly the volume of their box, so
 * a change to one piece has to be balanced by another.
 */
#include "bench/packing_samples.h"

#include <algorithm>

std::vector<cube_pos> drawn_cells(const std::string& drawing) {
    std::vector<cube_pos> cells;
    int32_t x = 0;
    int32_t y = 0;
    int32_t z = 0;
    // Newlines at either end are trimmed, so they create no rows or layers. A drawing that is
    // empty or all newlines has no first character to find and yields no cells.
    size_t start = drawing.find_first_not_of('\n');
    size_t end = drawing.find_last_not_of('\n');
    if (start == std::string::npos) return cells;
    for (size_t i = start; i <= end; ++i) {
        const char ch = drawing[i];
        if (ch == '\n') {
            // No character since the last newline means an empty line. In "##\n#.\n\n.#" the
            // newline after "#." moves to y = 2, the next one finds x still 0 and sets z = 1, y =
            // 0, so the last '#' becomes (1, 0, 1). A hole advances x too, so a row of dots is not
            // an empty line.
            if (x == 0) {
                ++z;
                y = 0;
            } else {
                ++y;
            }
            x = 0;
            continue;
        }
        if (ch == '#') cells.push_back({x, y, z});
        ++x;
    }
    return cells;
}

std::vector<cube_pos> cuboid_cells(int32_t x, int32_t y, int32_t z) {
    std::vector<cube_pos> cells;
    for (int32_t k = 0; k < z; ++k) {
        for (int32_t j = 0; j < y; ++j) {
            for (int32_t i = 0; i < x; ++i) cells.push_back({i, j, k});
        }
    }
    return cells;
}

puzzle_definition cuboid_puzzle(const std::string& name, int32_t x, int32_t y, int32_t z, bool mirror) {
    return {name, {x, y, z}, cuboid_cells(x, y, z), false, mirror, {}, {}};
}

puzzle_definition shaped_puzzle(const std::string& name, const std::string& box, bool mirror) {
    std::string all = box;
    std::string optional = box;
    std::replace(all.begin(), all.end(), '+', '#');
    // The '#' cells must be blanked before '+' becomes '#'; in the other order the optional cells
    // would be blanked as well.
    std::replace(optional.begin(), optional.end(), '#', '.');
    std::replace(optional.begin(), optional.end(), '+', '#');
    puzzle_definition p{name, {0, 0, 0}, drawn_cells(all), true, mirror, {}, {}};
    // drawn_cells skips the lines the drawing starts with: both drawings start alike.
    for (const cube_pos& c : drawn_cells(optional)) {
        if (std::find(p.box_cells.begin(), p.box_cells.end(), c) != p.box_cells.end())
            p.optional_cells.push_back(c);
    }
    for (const cube_pos& c : p.box_cells) {
        // The size is the largest coordinate plus one on each axis, so cells reaching x = 4 give
        // 5. Trailing holes do not widen the box, and a drawing without cells leaves the size at
        // zero.
        p.size = {std::max(p.size.x, c.x + 1), std::max(p.size.y, c.y + 1), std::max(p.size.z, c.z + 1)};
    }
    return p;
}

void add_piece(puzzle_definition& puzzle, char name, const std::vector<cube_pos>& cells, int32_t count) {
    puzzle.pieces.push_back({name, cells, count});
}

void add_ranged_piece(puzzle_definition& puzzle, char name, const std::vector<cube_pos>& cells,
                      int32_t fewest, int32_t most) {
    // The last value is the number of extra copies, not the maximum: 2 to 5 copies are stored as 2
    // and 3.
    puzzle.pieces.push_back({name, cells, fewest, most - fewest});
}

// One piece of three cells and six of four make 27, the volume of the 3x3x3 box.
puzzle_definition soma_cube(bool mirror) {
    puzzle_definition p = cuboid_puzzle("Soma cube", 3, 3, 3, mirror);
    add_piece(p, 'V', drawn_cells("##\n#."), 1);
    add_piece(p, 'L', drawn_cells("###\n#.."), 1);
    add_piece(p, 'T', drawn_cells("###\n.#."), 1);
    add_piece(p, 'Z', drawn_cells("##.\n.##"), 1);
    add_piece(p, 'A', drawn_cells("##\n#.\n\n.#\n.."), 1);
    add_piece(p, 'B', drawn_cells("##\n#.\n\n..\n#."), 1);
    add_piece(p, 'P', drawn_cells("##\n#.\n\n#.\n.."), 1);
    return p;
}

// Six pieces of four cells and three single cells fill the 27 cells.
puzzle_definition slothouber_graatsma() {
    puzzle_definition p = cuboid_puzzle("Slothouber-Graatsma", 3, 3, 3, false);
    add_piece(p, 'b', cuboid_cells(1, 2, 2), 6);
    add_piece(p, 'u', cuboid_cells(1, 1, 1), 3);
    return p;
}

// Twelve pieces of five cells cover 60, so x * y * z must be 60 for them to fill the box exactly,
// as in 3x20 or 2x5x6.
puzzle_definition pentominoes(int32_t x, int32_t y, int32_t z) {
    puzzle_definition p = cuboid_puzzle("pentominoes", x, y, z, false);
    add_piece(p, 'F', drawn_cells(".##\n##.\n.#."), 1);
    add_piece(p, 'I', drawn_cells("#####"), 1);
    add_piece(p, 'L', drawn_cells("####\n#..."), 1);
    add_piece(p, 'N', drawn_cells("###.\n..##"), 1);
    add_piece(p, 'P', drawn_cells("###\n##."), 1);
    add_piece(p, 'T', drawn_cells("###\n.#.\n.#."), 1);
    add_piece(p, 'U', drawn_cells("#.#\n###"), 1);
    add_piece(p, 'V', drawn_cells("###\n#..\n#.."), 1);
    add_piece(p, 'W', drawn_cells("#..\n##.\n.##"), 1);
    add_piece(p, 'X', drawn_cells(".#.\n###\n.#."), 1);
    add_piece(p, 'Y', drawn_cells("####\n.#.."), 1);
    add_piece(p, 'Z', drawn_cells("##.\n.#.\n.##"), 1);
    return p;
}

// The volumes add up to 6 * 12 + 6 * 8 + 5 = 125, the whole box.
puzzle_definition built_in_puzzle() {
    puzzle_definition p = cuboid_puzzle("built-in", 5, 5, 5, false);
    add_piece(p, 'a', cuboid_cells(2, 2, 3), 6);
    add_piece(p, 'b', cuboid_cells(2, 1, 4), 6);
    add_piece(p, 'c', cuboid_cells(1, 1, 1), 5);
    return p;
}

// Here 13 * 8 + 8 + 4 + 3 * 3 = 125.
puzzle_definition conway_puzzle() {
    puzzle_definition p = cuboid_puzzle("Conway's puzzle", 5, 5, 5, false);
    add_piece(p, 'A', cuboid_cells(1, 2, 4), 13);
    add_piece(p, 'B', cuboid_cells(2, 2, 2), 1);
    add_piece(p, 'C', cuboid_cells(1, 2, 2), 1);
    add_piece(p, 'D', cuboid_cells(1, 1, 3), 3);
    return p;
}
