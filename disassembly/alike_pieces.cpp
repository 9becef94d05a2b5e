/*
 * Finds copies of one shape within a group, and lets search states be hashed and compared
 * whichever copy stands where. find_alike_pieces works on the whole assembly; find_alike_places
 * carries its result over to the places of one search and gathers them into runs by kind.
 * same_up_to_alike walks those runs, while place_share needs just a kind and a position.
 */
#include "disassembly/alike_pieces.h"

#include <algorithm>

namespace {

constexpr size_t index(int32_t i) { return static_cast<size_t>(i); }

// Whether two pieces have the same cells up to a translation: the same
// extents, and the same lines along x across their boxes.
bool same_cells(const piece_lines& a, const piece_lines& b) {
    for (size_t axis = 0; axis < 3; ++axis) {
        if (a.high[axis] - a.low[axis] != b.high[axis] - b.low[axis]) return false;
    }
    const int32_t dy = b.low[1] - a.low[1];
    const int32_t dz = b.low[2] - a.low[2];
    for (int32_t y = a.low[1]; y <= a.high[1]; ++y) {
        for (int32_t z = a.low[2]; z <= a.high[2]; ++z) {
            const uint32_t line_a = a.masks[0][index(y) * DISASSEMBLY_MAX_SIDE + index(z)];
            const uint32_t line_b = b.masks[0][index(y + dy) * DISASSEMBLY_MAX_SIDE + index(z + dz)];
            // Shifting by each box's low x drops the offset along x: 0b1100 at low 2 and 0b110 at
            // low 1 both give 0b11.
            if (line_a >> a.low[0] != line_b >> b.low[0]) return false;
        }
    }
    return true;
}

// A place as one number: 21 bits a coordinate, far more than a key's bounds need.
uint64_t packed(const piece_offset& at) {
    // The shift by MIDDLE keeps negative coordinates distinct within their 21 bits: -1 becomes
    // 1048575.
    constexpr int32_t MIDDLE = 1 << 20;
    constexpr uint64_t MASK = (uint64_t{1} << 21) - 1;
    return (static_cast<uint64_t>(at[0] + MIDDLE) & MASK) |
           (static_cast<uint64_t>(at[1] + MIDDLE) & MASK) << 21 |
           (static_cast<uint64_t>(at[2] + MIDDLE) & MASK) << 42;
}

}  // namespace

void find_alike_pieces(const std::vector<piece_lines>& lines, const std::vector<int32_t>& groups,
                       std::vector<int32_t>& first_alike) {
    first_alike.resize(lines.size());
    for (size_t p = 0; p < lines.size(); ++p) {
        first_alike[p] = static_cast<int32_t>(p);
        for (size_t q = 0; q < p; ++q) {
            // Matching only pieces that are their own first gives each set its lowest index: if 0,
            // 2 and 5 are alike, 2 and 5 both get 0.
            if (first_alike[q] == static_cast<int32_t>(q) && groups[q] == groups[p] &&
                same_cells(lines[q], lines[p])) {
                first_alike[p] = static_cast<int32_t>(q);
                break;
            }
        }
    }
}

alike_places find_alike_places(const std::vector<int32_t>& first_alike, const std::vector<piece_lines>& lines,
                               int32_t count, const int32_t* pieces, const piece_offset* start) {
    alike_places alike;
    alike.count = count;
    for (int32_t i = 1; i < count; ++i) {
        const piece_lines& l = lines[index(pieces[i])];
        for (size_t a = 0; a < 3; ++a) alike.base[index(i)][a] = l.low[a] + start[i][a] - start[0][a];
        alike.kind[index(i)] = i;
        // Starts at 1 because positions are relative to place 0, so a copy of that piece is not
        // matched with it.
        for (int32_t j = 1; j < i; ++j) {
            if (first_alike[index(pieces[j])] == first_alike[index(pieces[i])]) {
                alike.kind[index(i)] = alike.kind[index(j)];
                alike.any = true;
                break;
            }
        }
    }
    int32_t listed = 0;
    for (int32_t i = 1; i < count; ++i) {
        // Only a kind's first place opens a run: kinds 1, 2, 1, 2 at places 1 to 4 list 1, 3, 2, 4
        // with run ends 2 and 4.
        if (alike.kind[index(i)] != i) continue;
        for (int32_t j = i; j < count; ++j) {
            if (alike.kind[index(j)] == i) alike.by_kind[index(listed++)] = j;
        }
        alike.run_end[index(alike.runs++)] = listed;
    }
    return alike;
}

uint64_t place_share(int32_t kind, const piece_offset& at) {
    // The shares are summed, so they are mixed first: with plain positions, one piece stepping
    // forward and another back could leave the sum unchanged.
    uint64_t x = packed(at) ^ (uint64_t{static_cast<uint32_t>(kind)} * 0x9e3779b97f4a7c15ULL);
    x ^= x >> 30;
    x *= 0xbf58476d1ce4e5b9ULL;
    x ^= x >> 27;
    x *= 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

bool same_up_to_alike(const alike_places& alike, const piece_offset* a, const piece_offset* b) {
    std::array<uint64_t, SEARCH_MAX_PIECES> of_a;
    std::array<uint64_t, SEARCH_MAX_PIECES> of_b;
    int32_t from = 0;
    for (int32_t r = 0; r < alike.runs; ++r) {
        const int32_t to = alike.run_end[index(r)];
        if (to - from == 1) {
            const int32_t place = alike.by_kind[index(from)];
            if (a[place] != b[place]) return false;
        } else {
            // Sorting both sides compares the positions as a set with repeats, ignoring which copy
            // holds which. Each run fills its own slice of the uninitialised arrays before reading
            // it.
            for (int32_t k = from; k < to; ++k) {
                const int32_t place = alike.by_kind[index(k)];
                of_a[index(k)] = packed(a[place]);
                of_b[index(k)] = packed(b[place]);
            }
            std::sort(of_a.begin() + from, of_a.begin() + to);
            std::sort(of_b.begin() + from, of_b.begin() + to);
            if (!std::equal(of_a.begin() + from, of_a.begin() + to, of_b.begin() + from)) return false;
        }
        from = to;
    }
    return true;
}
