#include "report/puzzle_picture.h"

#include <array>
#include <charconv>
#include <cstddef>
#include <string>

#include "geometry/puzzle.h"

void append_box_picture(std::string& out, const cube_pos& size, picture_cell_char cell_char,
                        const void* context) {
    for (int32_t y = size.y - 1; y >= 0; --y) {
        for (int32_t z = size.z - 1; z >= 0; --z) {
            for (int32_t x = 0; x < size.x; ++x) {
                out += ' ';
                out += cell_char(context, {x, y, z});
            }
            out += z > 0 ? "   " : "  ";
        }
        out += '\n';
    }
}

void print_box_picture(std::FILE* out, const cube_pos& size, picture_cell_char cell_char,
                       const void* context) {
    std::string text;
    append_box_picture(text, size, cell_char, context);
    std::fwrite(text.data(), 1, text.size(), out);
}

void append_puzzle_picture(std::string& out, const cube_pos& size, const std::vector<int32_t>& entry_of_cell,
                           const std::vector<char>& names) {
    // The layout of append_box_picture, written straight from the rows of
    // entry_of_cell: a large box (on the rhombic grid most positions are no
    // cells) is drawn for every solution.
    const auto x_size = static_cast<size_t>(size.x);
    // A line: each layer two characters a position and two blanks, one more blank
    // between layers, and the line feed.
    const size_t line = static_cast<size_t>(size.z) * (2 * x_size + 3);
    size_t at = out.size();
    out.resize(at + line * static_cast<size_t>(size.y));
    for (int32_t y = size.y - 1; y >= 0; --y) {
        for (int32_t z = size.z - 1; z >= 0; --z) {
            const int32_t* row = entry_of_cell.data() + puzzle_cell_index(size, {0, y, z});
            for (size_t x = 0; x < x_size; ++x) {
                const int32_t entry = row[x];
                out[at++] = ' ';
                out[at++] = entry == -2 ? '+' : entry < 0 ? '.' : names[static_cast<size_t>(entry)];
            }
            out[at++] = ' ';
            out[at++] = ' ';
            if (z > 0) out[at++] = ' ';
        }
        out[at++] = '\n';
    }
}

void print_puzzle_picture(std::FILE* out, const cube_pos& size, const std::vector<int32_t>& entry_of_cell,
                          const std::vector<char>& names) {
    std::string text;
    append_puzzle_picture(text, size, entry_of_cell, names);
    std::fwrite(text.data(), 1, text.size(), out);
}

void append_placements(std::string& out, const std::vector<int32_t>& entry_of_cell,
                       const std::vector<int32_t>& copy_of_cell, const std::vector<char>& names,
                       placement_scratch& scratch) {
    // A counting sort by copy: cells in ascending order within each copy, and
    // the copies in the order in which their first cells come.
    const size_t cell_count = copy_of_cell.size();
    scratch.first_slot.assign(cell_count + 1, 0);
    scratch.cells.resize(cell_count);
    scratch.order.clear();
    for (size_t cell = 0; cell < cell_count; ++cell) {
        const int32_t copy = copy_of_cell[cell];
        if (copy < 0) continue;
        if (scratch.first_slot[static_cast<size_t>(copy) + 1]++ == 0) scratch.order.push_back(copy);
    }
    for (size_t copy = 1; copy <= cell_count; ++copy)
        scratch.first_slot[copy] += scratch.first_slot[copy - 1];
    for (size_t cell = 0; cell < cell_count; ++cell) {
        const int32_t copy = copy_of_cell[cell];
        if (copy < 0) continue;
        // first_slot[copy] moves along the copy's cells; it ends where the next copy's begin.
        scratch.cells[static_cast<size_t>(scratch.first_slot[static_cast<size_t>(copy)]++)] =
            static_cast<int32_t>(cell);
    }
    out += "Placed";
    std::array<char, 16> digits{};
    for (const int32_t copy : scratch.order) {
        // The copy's cells end at first_slot[copy] and begin where the copy before it in number ends.
        const int32_t end = scratch.first_slot[static_cast<size_t>(copy)];
        const int32_t begin = copy == 0 ? 0 : scratch.first_slot[static_cast<size_t>(copy) - 1];
        const int32_t first = scratch.cells[static_cast<size_t>(begin)];
        out += ' ';
        out += names[static_cast<size_t>(entry_of_cell[static_cast<size_t>(first)])];
        out += ':';
        for (int32_t slot = begin; slot < end; ++slot) {
            if (slot != begin) out += ',';
            const auto written = std::to_chars(digits.data(), digits.data() + digits.size(),
                                               scratch.cells[static_cast<size_t>(slot)]);
            out.append(digits.data(), written.ptr);
        }
    }
    out += '\n';
}

void print_placements(std::FILE* out, const std::vector<int32_t>& entry_of_cell,
                      const std::vector<int32_t>& copy_of_cell, const std::vector<char>& names,
                      placement_scratch& scratch) {
    std::string text;
    append_placements(text, entry_of_cell, copy_of_cell, names, scratch);
    std::fwrite(text.data(), 1, text.size(), out);
}
