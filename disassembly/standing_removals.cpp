/*
 * Works out which pieces block which, straight from where the cells stand, with no search over
 * moves. measure_standing drops the cells into lines along each axis, sorts each line and links
 * neighbouring cells of different pieces, both ways. standing_closure then follows those links
 * from one piece to gather all that must go with it, so the blocking has to be measured first.
 */
#include "disassembly/standing_removals.h"

#include <algorithm>
#include <unordered_map>

namespace {

constexpr std::array<std::array<int32_t, 2>, 3> ACROSS{{{1, 2}, {0, 2}, {0, 1}}};

struct cell_in_line {
    int32_t along;
    int32_t piece;
};

}  // namespace

standing_blocking measure_standing(const std::vector<assembly_piece>& pieces, const std::vector<int32_t>& set,
                                   const std::vector<piece_offset>& offsets) {
    standing_blocking b;
    for (auto& lists : b.ahead) lists.assign(set.size(), {});
    for (int32_t a = 0; a < 3; ++a) {
        // Every line of cells along axis a, by its two coordinates across.
        std::unordered_map<int64_t, std::vector<cell_in_line>> lines;
        for (size_t p = 0; p < set.size(); ++p) {
            const piece_offset& o = offsets[p];
            for (const cube_pos& cell : pieces[static_cast<size_t>(set[p])].cells) {
                const std::array<int32_t, 3> c{cell.x + o[0], cell.y + o[1], cell.z + o[2]};
                const int64_t u = c[static_cast<size_t>(ACROSS[static_cast<size_t>(a)][0])];
                const int64_t v = c[static_cast<size_t>(ACROSS[static_cast<size_t>(a)][1])];
                // Offsets can make v negative; the mask keeps its sign bits out of u's half, so u
                // = 1, v = -1 gives 0x1ffffffff.
                lines[(u << 32) ^ (v & 0xffffffff)].push_back(
                    {c[static_cast<size_t>(a)], static_cast<int32_t>(p)});
            }
        }
        auto& forward = b.ahead[static_cast<size_t>(2 * a)];
        auto& backward = b.ahead[static_cast<size_t>(2 * a + 1)];
        for (auto& [where, cells] : lines) {
            std::sort(cells.begin(), cells.end(),
                      [](const cell_in_line& x, const cell_in_line& y) { return x.along < y.along; });
            // Neighbours are enough: with pieces 0, 1, 2 along a line, 0 gets only 1 and 1 gets 2,
            // and the closure of 0 still reaches 2.
            for (size_t k = 1; k < cells.size(); ++k) {
                const int32_t behind = cells[k - 1].piece;
                const int32_t ahead = cells[k].piece;
                if (behind == ahead) continue;
                forward[static_cast<size_t>(behind)].push_back(ahead);
                backward[static_cast<size_t>(ahead)].push_back(behind);
            }
        }
    }
    for (auto& lists : b.ahead) {
        for (std::vector<int32_t>& list : lists) {
            // Two pieces that face each other in several lines were listed once per line.
            std::sort(list.begin(), list.end());
            list.erase(std::unique(list.begin(), list.end()), list.end());
        }
    }
    return b;
}

// `seen` must come in all false, and is handed back so.
std::vector<int32_t> standing_closure(const standing_blocking& blocking, move_direction direction,
                                      int32_t piece, std::vector<bool>& seen) {
    const auto& ahead = blocking.ahead[static_cast<size_t>(direction)];
    std::vector<int32_t> found{piece};
    seen[static_cast<size_t>(piece)] = true;
    // `found` is also the queue; it grows while it is walked, hence the index.
    for (size_t k = 0; k < found.size(); ++k) {
        for (const int32_t next : ahead[static_cast<size_t>(found[k])]) {
            if (seen[static_cast<size_t>(next)]) continue;
            seen[static_cast<size_t>(next)] = true;
            found.push_back(next);
        }
    }
    for (const int32_t p : found) seen[static_cast<size_t>(p)] = false;
    std::sort(found.begin(), found.end());
    return found;
}
