#include "disassembly/part_search.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "process/checks.h"

namespace {

constexpr size_t MAX_PIECES = DISASSEMBLY_MAX_PIECES;
constexpr size_t SIDE = DISASSEMBLY_MAX_SIDE;
constexpr size_t MAX_KEY = 3 * (MAX_PIECES - 1);
constexpr uint32_t FIRST_SLOTS = 1024;
// Two positions along an axis this far apart or more (in cells) do not both
// fit in one 64-bit line with a piece's 16 cells; the gap is then worked out
// from the two ends.
constexpr int32_t NEAR_SHIFT = 24;

constexpr uint64_t bit(int32_t i) { return uint64_t{1} << i; }
constexpr size_t index(int32_t i) { return static_cast<size_t>(i); }
constexpr size_t pair(int32_t i, int32_t j) { return index(i) * MAX_PIECES + index(j); }

int32_t lowest_bit(uint64_t mask) { return std::countr_zero(mask); }
int32_t highest_bit(uint64_t mask) { return 63 - std::countl_zero(mask); }

// The two axes across axis a, in axis order.
constexpr std::array<std::array<int32_t, 2>, 3> ACROSS{{{1, 2}, {0, 2}, {0, 1}}};

// How far piece i may go along +a before it meets piece j (`forward`), and
// along -a (`backward`), j held still; FREE_DISTANCE when never.
void pair_gaps(const piece_lines& pi, const piece_offset& oi, const piece_lines& pj, const piece_offset& oj,
               int32_t a, int32_t& forward, int32_t& backward) {
    forward = FREE_DISTANCE;
    backward = FREE_DISTANCE;
    const int32_t ua = ACROSS[index(a)][0];
    const int32_t va = ACROSS[index(a)][1];
    const piece_offset r{oj[0] - oi[0], oj[1] - oi[1], oj[2] - oi[2]};
    // The lines of i's frame that both pieces have.
    const int32_t u_low = std::max(pi.low[index(ua)], pj.low[index(ua)] + r[index(ua)]);
    const int32_t u_high = std::min(pi.high[index(ua)], pj.high[index(ua)] + r[index(ua)]);
    const int32_t v_low = std::max(pi.low[index(va)], pj.low[index(va)] + r[index(va)]);
    const int32_t v_high = std::min(pi.high[index(va)], pj.high[index(va)] + r[index(va)]);
    if (u_low > u_high || v_low > v_high) return;
    const int32_t shift = r[index(a)];
    const auto& masks_i = pi.masks[index(a)];
    const auto& masks_j = pj.masks[index(a)];
    for (int32_t u = u_low; u <= u_high; ++u) {
        for (int32_t v = v_low; v <= v_high; ++v) {
            const uint64_t line_i = masks_i[index(u) * SIDE + index(v)];
            const uint64_t line_j = masks_j[index(u - r[index(ua)]) * SIDE + index(v - r[index(va)])];
            if (line_i == 0 || line_j == 0) continue;
            if (shift >= NEAR_SHIFT) {
                forward = std::min(forward, lowest_bit(line_j) + shift - highest_bit(line_i) - 1);
                continue;
            }
            if (shift <= -NEAR_SHIFT) {
                backward = std::min(backward, lowest_bit(line_i) - highest_bit(line_j) - shift - 1);
                continue;
            }
            const uint64_t cells_i = line_i << NEAR_SHIFT;
            const uint64_t cells_j = line_j << (NEAR_SHIFT + shift);
            // Each cell of one piece against the nearest cell of the other below it.
            for (uint64_t rest = cells_j; rest != 0; rest &= rest - 1) {
                const int32_t c = lowest_bit(rest);
                const uint64_t below = cells_i & (bit(c) - 1);
                if (below != 0) forward = std::min(forward, c - highest_bit(below) - 1);
            }
            for (uint64_t rest = cells_i; rest != 0; rest &= rest - 1) {
                const int32_t c = lowest_bit(rest);
                const uint64_t below = cells_j & (bit(c) - 1);
                if (below != 0) backward = std::min(backward, c - highest_bit(below) - 1);
            }
        }
    }
}

// The smallest set that holds `set` and, with each piece, every piece
// `next` names for it.
uint64_t closure(uint64_t set, const std::array<uint64_t, MAX_PIECES>& next) {
    uint64_t todo = set;
    while (todo != 0) {
        const int32_t i = lowest_bit(todo);
        todo &= todo - 1;
        const uint64_t added = next[index(i)] & ~set;
        set |= added;
        todo |= added;
    }
    return set;
}

// One search: the part's pieces, the state being expanded and the key of the
// state being made from it.
struct part_search {
    disassembly_tables* tables;
    int32_t count;                                // pieces of the part
    std::array<int32_t, MAX_PIECES> pieces{};     // the assembly's index of each
    std::array<piece_offset, MAX_PIECES> here{};  // of the state being expanded, the first at 0
    int32_t key_length;
    int32_t expanding;  // the state being expanded
    // Of the direction being tried: the pieces that may be in a moving set,
    // and each piece with every piece it pushes at once.
    move_direction direction;
    uint64_t movable;
    std::array<uint64_t, MAX_PIECES> pushes{};
};

uint64_t hash_key(const int16_t* key, int32_t length) {
    uint64_t h = 0x9e3779b97f4a7c15ULL;
    for (int32_t i = 0; i < length; ++i) {
        h ^= static_cast<uint16_t>(key[i]);
        h *= 0x100000001b3ULL;
    }
    // Every bit of the key into the low bits (the slot) and the high ones (the tag).
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ULL;
    return h ^ (h >> 33);
}

const int16_t* key_of(const disassembly_tables& t, int32_t key_length, uint32_t state) {
    return t.keys.data() + static_cast<size_t>(state) * index(key_length);
}

// Puts state `state` (already in t.keys) into the slots.
void place_in_slots(disassembly_tables& t, int32_t key_length, uint32_t state) {
    const size_t mask = t.slots.size() - 1;
    const uint64_t h = hash_key(key_of(t, key_length, state), key_length);
    size_t slot = static_cast<size_t>(h) & mask;
    while (t.slots[slot].generation == t.generation) slot = (slot + 1) & mask;
    t.slots[slot] = {state, t.generation, static_cast<uint32_t>(h >> 32)};
}

// Twice the slots, every state of this search placed again.
void grow_slots(disassembly_tables& t, int32_t key_length) {
    const size_t states = t.links.size();
    t.slots.assign(t.slots.size() * 2, state_slot{0, 0, 0});
    t.generation = 1;
    for (size_t s = 0; s < states; ++s) place_in_slots(t, key_length, static_cast<uint32_t>(s));
}

// Adds the state of `key` unless the search has it; false when the bound of
// states is reached.
bool add_state(part_search& s, const int16_t* key, const state_link& link) {
    disassembly_tables& t = *s.tables;
    const size_t mask = t.slots.size() - 1;
    const uint64_t h = hash_key(key, s.key_length);
    const auto tag = static_cast<uint32_t>(h >> 32);
    size_t slot = static_cast<size_t>(h) & mask;
    const size_t bytes = index(s.key_length) * sizeof(int16_t);
    for (; t.slots[slot].generation == t.generation; slot = (slot + 1) & mask) {
        if (t.slots[slot].tag == tag &&
            std::memcmp(key_of(t, s.key_length, t.slots[slot].state), key, bytes) == 0) {
            return true;
        }
    }
    if (t.links.size() >= static_cast<size_t>(t.max_states)) return false;
    const auto state = static_cast<uint32_t>(t.links.size());
    t.keys.insert(t.keys.end(), key, key + s.key_length);
    t.links.push_back(link);
    t.slots[slot] = {state, t.generation, tag};
    if (2 * t.links.size() > t.slots.size()) grow_slots(t, s.key_length);
    return true;
}

// Every state one move of `moving` along the search's direction reaches:
// 1, 2, ... cells, as far as the first piece held still allows.
bool add_moves_of(part_search& s, uint64_t moving) {
    const part_blocking& b = s.tables->blocking;
    const auto d = static_cast<size_t>(s.direction);
    const uint64_t all = s.count == 64 ? ~uint64_t{0} : bit(s.count) - 1;
    int32_t farthest = FREE_DISTANCE;
    for (uint64_t rest = moving; rest != 0; rest &= rest - 1) {
        const int32_t i = lowest_bit(rest);
        for (uint64_t held = all & ~moving; held != 0; held &= held - 1) {
            farthest = std::min<int32_t>(farthest, b.distance[d][pair(i, lowest_bit(held))]);
        }
    }
    // A set that nothing stops is a removal, which the expansion looked for first.
    PELLATRO_CHECK(farthest < FREE_DISTANCE);
    if (farthest >= FREE_DISTANCE) return true;
    const int32_t axis = axis_of(s.direction);
    const int32_t sign = sign_of(s.direction);
    std::array<int16_t, MAX_KEY> key{};
    std::memcpy(key.data(), key_of(*s.tables, s.key_length, static_cast<uint32_t>(s.expanding)),
                index(s.key_length) * sizeof(int16_t));
    const int32_t depth = s.tables->links[index(s.expanding)].depth + 1;
    for (int32_t k = 1; k <= farthest; ++k) {
        for (uint64_t rest = moving; rest != 0; rest &= rest - 1) {
            const int32_t i = lowest_bit(rest);
            int16_t& value = key[index(3 * (i - 1) + axis)];
            value = static_cast<int16_t>(value + sign);
        }
        const state_link link{s.expanding, depth, moving, static_cast<int16_t>(k),
                              static_cast<uint8_t>(s.direction)};
        if (!add_state(s, key.data(), link)) return false;
    }
    return true;
}

// Every closed set of movable pieces that holds `included` and none of
// `excluded`: each piece is left out or put in with all it pushes.
bool add_moving_sets(part_search& s, uint64_t included, uint64_t excluded) {
    const uint64_t open = s.movable & ~included & ~excluded;
    if (open == 0) return included == 0 || add_moves_of(s, included);
    const int32_t p = lowest_bit(open);
    const uint64_t with_p = s.pushes[index(p)];
    if ((with_p & excluded) == 0 && !add_moving_sets(s, included | with_p, excluded)) return false;
    return add_moving_sets(s, included, excluded | bit(p));
}

// The side of a set of the part's pieces that a move records: the smaller,
// or when both are as large the one without the part's first piece (which
// `set` never holds), with the direction it goes.
uint64_t recorded_side(const part_search& s, uint64_t set, move_direction& direction) {
    const uint64_t all = s.count == 64 ? ~uint64_t{0} : bit(s.count) - 1;
    if (2 * std::popcount(set) > s.count) {
        direction = opposite(direction);
        return all & ~set;
    }
    return set;
}

uint64_t to_assembly(const part_search& s, uint64_t set) {
    uint64_t out = 0;
    for (; set != 0; set &= set - 1) out |= bit(s.pieces[index(lowest_bit(set))]);
    return out;
}

void load_state(part_search& s, uint32_t state) {
    const int16_t* key = key_of(*s.tables, s.key_length, state);
    s.here[0] = {0, 0, 0};
    for (int32_t i = 1; i < s.count; ++i) {
        for (int32_t a = 0; a < 3; ++a) s.here[index(i)][index(a)] = key[3 * (i - 1) + a];
    }
}

// Piece i going along direction `toward` meets piece j after `gap` cells
// (FREE_DISTANCE: never), and so does j going the opposite way meet i.
void note_gap(part_blocking& b, size_t toward, int32_t i, int32_t j, int32_t gap) {
    const size_t back = toward ^ 1U;
    b.distance[toward][pair(i, j)] = static_cast<int16_t>(gap);
    b.distance[back][pair(j, i)] = static_cast<int16_t>(gap);
    if (gap == FREE_DISTANCE) return;
    b.in_the_way[toward][index(i)] |= bit(j);
    b.in_the_way[back][index(j)] |= bit(i);
    if (gap != 0) return;
    b.touching[toward][index(i)] |= bit(j);
    b.touching[back][index(j)] |= bit(i);
}

}  // namespace

void prepare_piece_lines(const std::vector<assembly_piece>& pieces, disassembly_tables& tables) {
    tables.lines.assign(pieces.size(), piece_lines{});
    for (size_t p = 0; p < pieces.size(); ++p) {
        piece_lines& lines = tables.lines[p];
        lines.low = {DISASSEMBLY_MAX_SIDE, DISASSEMBLY_MAX_SIDE, DISASSEMBLY_MAX_SIDE};
        lines.high = {-1, -1, -1};
        for (const cube_pos& cell : pieces[p].cells) {
            const std::array<int32_t, 3> c{cell.x, cell.y, cell.z};
            for (size_t a = 0; a < 3; ++a) {
                PELLATRO_CHECK(c[a] >= 0 && c[a] < DISASSEMBLY_MAX_SIDE);
                lines.low[a] = std::min(lines.low[a], c[a]);
                lines.high[a] = std::max(lines.high[a], c[a]);
                const size_t u = index(c[index(ACROSS[a][0])]);
                const size_t v = index(c[index(ACROSS[a][1])]);
                lines.masks[a][u * SIDE + v] =
                    static_cast<uint16_t>(lines.masks[a][u * SIDE + v] | bit(c[a]));
            }
        }
    }
}

void measure_blocking(disassembly_tables& tables, int32_t count, const int32_t* pieces,
                      const piece_offset* offsets) {
    part_blocking& b = tables.blocking;
    for (size_t d = 0; d < 6; ++d) {
        std::fill_n(b.touching[d].begin(), count, 0);
        std::fill_n(b.in_the_way[d].begin(), count, 0);
    }
    for (int32_t i = 0; i < count; ++i) {
        const piece_lines& pi = tables.lines[index(pieces[i])];
        for (int32_t j = i + 1; j < count; ++j) {
            const piece_lines& pj = tables.lines[index(pieces[j])];
            for (int32_t a = 0; a < 3; ++a) {
                int32_t forward = 0;
                int32_t backward = 0;
                pair_gaps(pi, offsets[i], pj, offsets[j], a, forward, backward);
                const size_t plus = index(2 * a);
                // i going +a meets j as j going -a meets i; i going -a as j going +a.
                note_gap(b, plus, i, j, forward);
                note_gap(b, plus + 1, i, j, backward);
            }
        }
    }
}

part_separation separate_part(disassembly_tables& tables, uint64_t part, assembly_offsets& offsets,
                              std::vector<disassembly_move>& moves) {
    part_search s{};
    s.tables = &tables;
    for (uint64_t rest = part; rest != 0; rest &= rest - 1) s.pieces[index(s.count++)] = lowest_bit(rest);
    PELLATRO_CHECK(s.count >= 2);
    s.key_length = 3 * (s.count - 1);
    const piece_offset origin = offsets[index(s.pieces[0])];

    // A new search: the slots of earlier ones count as empty.
    tables.keys.clear();
    tables.links.clear();
    if (tables.slots.empty()) tables.slots.assign(FIRST_SLOTS, state_slot{0, 0, 0});
    if (++tables.generation == 0) {
        std::fill(tables.slots.begin(), tables.slots.end(), state_slot{0, 0, 0});
        tables.generation = 1;
    }
    std::array<int16_t, MAX_KEY> start{};
    for (int32_t i = 1; i < s.count; ++i) {
        for (int32_t a = 0; a < 3; ++a) {
            start[index(3 * (i - 1) + a)] =
                static_cast<int16_t>(offsets[index(s.pieces[index(i)])][index(a)] - origin[index(a)]);
        }
    }
    if (!add_state(s, start.data(), {-1, 0, 0, 0, 0})) return {part_outcome::state_bound, 0, 0};

    for (size_t state = 0; state < tables.links.size(); ++state) {
        s.expanding = static_cast<int32_t>(state);
        load_state(s, static_cast<uint32_t>(state));
        measure_blocking(tables, s.count, s.pieces.data(), s.here.data());
        const part_blocking& b = tables.blocking;

        // A removal: a piece with every piece in its way, the first piece
        // not among them; the one whose smaller side is smallest, then the
        // one that takes the fewest pieces away from the first.
        int32_t best_size = 2 * s.count;
        uint64_t best_set = 0;
        auto best_direction = move_direction::plus_x;
        for (size_t d = 0; d < 6; ++d) {
            for (int32_t i = 1; i < s.count; ++i) {
                const uint64_t set = closure(bit(i), b.in_the_way[d]);
                if ((set & 1) != 0) continue;
                const int32_t taken = std::popcount(set);
                const int32_t size = 2 * std::min(taken, s.count - taken) + (taken > s.count - taken ? 1 : 0);
                if (size < best_size) {
                    best_size = size;
                    best_set = set;
                    best_direction = static_cast<move_direction>(d);
                }
            }
        }
        if (best_set != 0) {
            // The path to this state, then the removal.
            const size_t first_move = moves.size();
            for (auto at = static_cast<int32_t>(state); tables.links[index(at)].parent >= 0;
                 at = tables.links[index(at)].parent) {
                const state_link& link = tables.links[index(at)];
                auto direction = static_cast<move_direction>(link.direction);
                const uint64_t side = recorded_side(s, link.moved, direction);
                moves.push_back({to_assembly(s, side), direction, link.distance, false});
            }
            std::reverse(moves.begin() + static_cast<std::ptrdiff_t>(first_move), moves.end());
            const uint64_t removed = to_assembly(s, recorded_side(s, best_set, best_direction));
            moves.push_back({removed, best_direction, 0, true});
            for (int32_t i = 0; i < s.count; ++i) {
                for (size_t a = 0; a < 3; ++a) {
                    offsets[index(s.pieces[index(i)])][a] = origin[a] + s.here[index(i)][a];
                }
            }
            return {part_outcome::separated, tables.links[state].depth + 1, removed};
        }

        // Every move that keeps the pieces together.
        for (size_t d = 0; d < 6; ++d) {
            s.direction = static_cast<move_direction>(d);
            s.movable = 0;
            for (int32_t i = 0; i < s.count; ++i) {
                s.pushes[index(i)] = closure(bit(i), b.touching[d]);
                if (i > 0 && (s.pushes[index(i)] & 1) == 0) s.movable |= bit(i);
            }
            if (!add_moving_sets(s, 0, 0)) return {part_outcome::state_bound, 0, 0};
        }
    }
    return {part_outcome::locked, 0, 0};
}
