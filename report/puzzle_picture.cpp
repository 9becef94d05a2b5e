#include "report/puzzle_picture.h"

#include <cstddef>

#include "geometry/puzzle.h"

namespace {

struct filled_box {
    const cube_pos& size;
    const std::vector<int32_t>& entry_of_cell;
    const std::vector<char>& names;
};

char entry_char(const void* context, const cube_pos& cell) {
    const filled_box& box = *static_cast<const filled_box*>(context);
    const int32_t entry = box.entry_of_cell[static_cast<size_t>(puzzle_cell_index(box.size, cell))];
    if (entry == -2) return '+';  // a cell that may stay empty, left empty
    return entry < 0 ? '.' : box.names[static_cast<size_t>(entry)];
}

}  // namespace

void print_box_picture(std::FILE* out, const cube_pos& size, picture_cell_char cell_char,
                       const void* context) {
    for (int32_t y = size.y - 1; y >= 0; --y) {
        for (int32_t z = size.z - 1; z >= 0; --z) {
            for (int32_t x = 0; x < size.x; ++x) {
                std::fputc(' ', out);
                std::fputc(cell_char(context, {x, y, z}), out);
            }
            std::fputs(z > 0 ? "   " : "  ", out);
        }
        std::fputc('\n', out);
    }
}

void print_puzzle_picture(std::FILE* out, const cube_pos& size, const std::vector<int32_t>& entry_of_cell,
                          const std::vector<char>& names) {
    const filled_box box{size, entry_of_cell, names};
    print_box_picture(out, size, entry_char, &box);
}

void print_placements(std::FILE* out, const std::vector<int32_t>& entry_of_cell,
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
    std::fputs("Placed", out);
    for (const int32_t copy : scratch.order) {
        // The copy's cells end at first_slot[copy] and begin where the copy before it in number ends.
        const int32_t end = scratch.first_slot[static_cast<size_t>(copy)];
        const int32_t begin = copy == 0 ? 0 : scratch.first_slot[static_cast<size_t>(copy) - 1];
        const int32_t first = scratch.cells[static_cast<size_t>(begin)];
        std::fprintf(out, " %c:", names[static_cast<size_t>(entry_of_cell[static_cast<size_t>(first)])]);
        for (int32_t slot = begin; slot < end; ++slot) {
            std::fprintf(out, slot == begin ? "%d" : ",%d", scratch.cells[static_cast<size_t>(slot)]);
        }
    }
    std::fputc('\n', out);
}
