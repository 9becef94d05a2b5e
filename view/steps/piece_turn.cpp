#include "view/steps/piece_turn.h"

#include <algorithm>
#include <array>
#include <vector>

#include "view/record/vector_at.h"

namespace {

// Which side of the legend's piece faces up, and the turn that brings it
// there. Each maps (x, y, z) to a cell of the same piece.
enum class side_up : uint8_t { top, upside_down, front, back, right, left };
constexpr std::array<side_up, 6> SIDES_UP = {side_up::top,  side_up::upside_down, side_up::front,
                                             side_up::back, side_up::right,       side_up::left};

cube_pos tipped(side_up side, const cube_pos& c) {
    switch (side) {
        case side_up::top: return c;
        case side_up::upside_down: return {c.x, -c.y, -c.z};  // a half turn about x
        case side_up::front: return {c.x, c.z, -c.y};         // the -y side up
        case side_up::back: return {c.x, -c.z, c.y};          // the +y side up
        case side_up::right: return {-c.z, c.y, c.x};         // the +x side up
        case side_up::left: return {c.z, c.y, -c.x};          // the -x side up
    }
    return c;
}

const char* side_words(side_up side) {
    switch (side) {
        case side_up::top: return "";
        case side_up::upside_down: return "upside down (turned over from front to back)";
        case side_up::front: return "tipped away from you, its front side up";
        case side_up::back: return "tipped towards you, its back side up";
        case side_up::right: return "tipped onto its left side, its right side up";
        case side_up::left: return "tipped onto its right side, its left side up";
    }
    return "";
}

// Quarter turns about z, counter-clockwise seen from above, in the order of
// their simplicity; and their words.
constexpr std::array<int32_t, 4> QUARTERS = {0, 1, 3, 2};

const char* quarter_words(int32_t quarters) {
    switch (quarters) {
        case 1: return "turned a quarter to the left (counter-clockwise seen from above)";
        case 2: return "turned a half turn";
        case 3: return "turned a quarter to the right (clockwise seen from above)";
        default: return "";
    }
}

// The cells moved so that their smallest coordinates are 0, sorted.
std::vector<cube_pos> normalised(std::vector<cube_pos> cells) {
    cube_pos low = cells.empty() ? cube_pos{0, 0, 0} : cells.front();
    for (const cube_pos& c : cells) low = {std::min(low.x, c.x), std::min(low.y, c.y), std::min(low.z, c.z)};
    for (cube_pos& c : cells) c = {c.x - low.x, c.y - low.y, c.z - low.z};
    std::sort(cells.begin(), cells.end(), [](const cube_pos& a, const cube_pos& b) {
        if (a.z != b.z) return a.z < b.z;
        if (a.y != b.y) return a.y < b.y;
        return a.x < b.x;
    });
    return cells;
}

bool same_cells(const std::vector<cube_pos>& a, const std::vector<cube_pos>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const cube_pos& p, const cube_pos& q) {
        return p.x == q.x && p.y == q.y && p.z == q.z;
    });
}

}  // namespace

std::string turn_words(const puzzle_header& header, const puzzle_solution& solution, int32_t copy) {
    const cube_pos size = header.size;
    const placed_copy& placed = at(solution.copies, copy);
    std::vector<cube_pos> cells;
    for (const int32_t index : placed.cells) {
        cells.push_back({index % size.x, (index / size.x) % size.y, index / (size.x * size.y)});
    }
    const std::vector<cube_pos> want = normalised(cells);
    const std::vector<cube_pos>& legend = at(header.entries, placed.entry).cells;
    // Fewest moves first: no tip, then a tip; within each, no turn first.
    for (const bool tip : {false, true}) {
        for (const int32_t quarters : QUARTERS) {
            for (const side_up side : SIDES_UP) {
                if ((side != side_up::top) != tip) continue;
                std::vector<cube_pos> turned;
                for (const cube_pos& c : legend) {
                    cube_pos t = tipped(side, c);
                    for (int32_t q = 0; q < quarters; ++q) t = {-t.y, t.x, t.z};
                    turned.push_back(t);
                }
                if (!same_cells(normalised(turned), want)) continue;
                if (!tip && quarters == 0) return "as the legend shows it";
                if (!tip) return quarter_words(quarters);
                if (quarters == 0) return side_words(side);
                return std::string(side_words(side)) + ", then " + quarter_words(quarters);
            }
        }
    }
    return "turned";  // the reader lets no copy through that is not its piece turned
}
