/*
 * Tests on parsed puzzle data that need no place in a file: text and names are judged byte by
 * byte, a shape by a flood fill from its first cell, and a whole puzzle by adding up cells. The
 * functions share no state and can be called in any order, but the flood fill needs at least one
 * cell and cells that lie inside the given cuboid.
 */
#include "formats/puzzle_checks.h"

#include <array>
#include <cstdint>

bool connected_face_to_face(const std::vector<cube_pos>& cells, const cube_pos& size) {
    std::vector<uint8_t> state(static_cast<size_t>(size.x * size.y * size.z), 0);  // 1 cell, 2 reached
    for (const cube_pos& cell : cells) state[static_cast<size_t>(puzzle_cell_index(size, cell))] = 1;
    std::vector<cube_pos> pending{cells.front()};
    state[static_cast<size_t>(puzzle_cell_index(size, cells.front()))] = 2;
    size_t reached = 1;
    constexpr std::array<cube_pos, 6> FACES{
        {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}}};
    while (!pending.empty()) {
        const cube_pos cell = pending.back();
        pending.pop_back();
        for (const cube_pos& step : FACES) {
            const cube_pos next{cell.x + step.x, cell.y + step.y, cell.z + step.z};
            if (next.x < 0 || next.y < 0 || next.z < 0 || next.x >= size.x || next.y >= size.y ||
                next.z >= size.z) {
                continue;
            }
            uint8_t& mark = state[static_cast<size_t>(puzzle_cell_index(size, next))];
            // Skips both positions that are no cell (0) and cells already reached (2), so a cell
            // is pushed once at most and the loop ends.
            if (mark != 1) continue;
            mark = 2;
            ++reached;
            pending.push_back(next);
        }
    }
    // Cells are compared by number, so a cell listed twice would count twice here but be reached
    // once, and give false.
    return reached == cells.size();
}

// ---------------------------------------------------------------------------
// Names

bool printable_line(std::string_view name) {
    if (name.empty()) return false;
    for (size_t i = 0; i < name.size(); ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        if (c < 0x20 || c == 0x7F) return false;
        if (c == 0xC2 && i + 1 < name.size() && static_cast<unsigned char>(name[i + 1]) < 0xA0) return false;
    }
    return true;
}

bool piece_name_character(char c) {
    return (c >= '1' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool pieces_match_box(const puzzle_definition& puzzle, std::string& what) {
    int64_t fewest = 0;
    int64_t most = 0;
    for (const puzzle_piece& piece : puzzle.pieces) {
        fewest += static_cast<int64_t>(piece.cells.size()) * piece.count;
        most += static_cast<int64_t>(piece.cells.size()) * piece.most_copies();
    }
    const auto all = static_cast<int64_t>(puzzle.box_cells.size());
    // With 27 box cells of which 2 are optional, 25 must be filled.
    const int64_t must = all - static_cast<int64_t>(puzzle.optional_cells.size());
    // With fixed counts and no optional cells there is one possible total, so the test is
    // equality.
    if (fewest == most && must == all) {
        if (fewest == all) return true;
        what = "the pieces have " + std::to_string(fewest) + " cells and the box " + std::to_string(all) +
               ": they must be the same";
        return false;
    }
    if (fewest > all) {
        what = "the pieces have at least " + std::to_string(fewest) + " cells and the box only " +
               std::to_string(all) + " (# and +)";
        return false;
    }
    if (most < must) {
        what = "the pieces have at most " + std::to_string(most) + " cells and the box " +
               std::to_string(must) + " that must be filled (#)";
        return false;
    }
    // This can be stricter than the test above: with 27 cells, 2 of them optional, and max_holes
    // 1, the pieces need 26 cells rather than 25.
    if (puzzle.max_holes >= 0 && most < all - puzzle.max_holes) {
        what = "the pieces have at most " + std::to_string(most) + " cells and the box " +
               std::to_string(all) + ", of which at most " + std::to_string(puzzle.max_holes) +
               " may stay empty";
        return false;
    }
    return true;
}
