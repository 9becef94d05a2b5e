#include "disassembly/subassembly_search.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "disassembly/alike_pieces.h"
#include "process/checks.h"

namespace {

constexpr size_t MAX_FIELDS = 3 * (SEARCH_MAX_PIECES - 1);
constexpr uint32_t FIRST_SLOTS = 16;

constexpr uint64_t bit(int32_t i) { return uint64_t{1} << i; }
constexpr size_t index(int32_t i) { return static_cast<size_t>(i); }

int32_t lowest_bit(uint64_t mask) { return std::countr_zero(mask); }

// A state's key: for each piece after the first and each axis, how far the
// piece has gone from where the search started, relative to the first piece.
// Each such number is stored as number + bound in `bits` bits, several to a
// word and none across two.
//
// Why the numbers are bounded: in a state with no removal, no plane across
// axis a parts the pieces into those wholly on one side and those wholly on
// the other (those on one side could go), so along a the pieces' extents
// overlap one after another, and the lowest cells of any two pieces are at
// most E apart, E the sum of the pieces' extents along a (highest minus
// lowest cell). Every state expanded has no removal; a move from it goes no
// farther than the gap to a piece held still, which is less than E; so in
// every state found the lowest cells of a piece and of the first are at most
// 2E apart, and they were at most D apart at the start.
struct key_layout {
    std::array<int32_t, 3> bound{};  // per axis: every number lies in [-bound, bound]
    int32_t bits = 1;
    int32_t per_word = 64;
    int32_t words = 1;
};

struct field_place {
    int32_t word;
    int32_t shift;
};

struct search {
    disassembly_tables* tables;
    int32_t count;  // pieces of the subassembly
    const int32_t* pieces;
    // Written before they are read, each for the pieces or fields in use.
    std::array<piece_offset, SEARCH_MAX_PIECES> start;  // each piece where the search started
    std::array<piece_offset, SEARCH_MAX_PIECES> here;   // of the state being expanded
    key_layout layout;
    std::array<field_place, MAX_FIELDS> place;
    std::array<int32_t, MAX_FIELDS> numbers;  // of the state being expanded
    std::array<uint64_t, MAX_FIELDS> key;     // of the state being expanded, packed
    uint32_t expanding = 0;                   // its index
    // Of the direction being tried: the pieces that may be in a moving set,
    // and each piece with every piece it pushes at once.
    move_direction direction = move_direction::plus_x;
    uint64_t movable = 0;
    std::array<uint64_t, SEARCH_MAX_PIECES> pushes;
    bool out_of_memory = false;
    // Alike pieces after the first, looked for once the start has no
    // removal. With some, a state's hash is made from where its pieces stand,
    // alike pieces counting as one kind, and two states that differ only in
    // which alike piece stands where are one: the first found is kept.
    alike_places alike;
    std::array<piece_offset, SEARCH_MAX_PIECES> places;  // of the state being expanded
    uint64_t shares = 0;                                 // the sum of its places' shares
    // Of the two states compared when their keys differ.
    std::array<piece_offset, SEARCH_MAX_PIECES> stored_places;
    std::array<piece_offset, SEARCH_MAX_PIECES> new_places;
};

size_t field(int32_t piece, int32_t axis) { return index(3 * (piece - 1) + axis); }

uint64_t hash_key(const uint64_t* key, int32_t words) {
    uint64_t h = 0x9e3779b97f4a7c15ULL;
    for (int32_t i = 0; i < words; ++i) {
        h ^= key[i];
        h *= 0xff51afd7ed558ccdULL;
        h ^= h >> 32;
    }
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ULL;
    return h ^ (h >> 33);
}

// The hash of a state from the sum of its places' shares.
uint64_t hash_of_shares(uint64_t sum) {
    sum ^= sum >> 33;
    sum *= 0xff51afd7ed558ccdULL;
    sum ^= sum >> 33;
    sum *= 0xc4ceb9fe1a85ec53ULL;
    return sum ^ (sum >> 33);
}

// Where each piece after the first stands in the state of `key`: its lowest
// corner, relative to the first piece's offset.
void places_of_key(const search& s, const uint64_t* key, piece_offset* places) {
    const uint64_t mask = s.layout.bits == 64 ? ~uint64_t{0} : bit(s.layout.bits) - 1;
    for (int32_t i = 1; i < s.count; ++i) {
        for (int32_t a = 0; a < 3; ++a) {
            const field_place& p = s.place[field(i, a)];
            const auto stored = static_cast<int32_t>((key[index(p.word)] >> p.shift) & mask);
            places[i][index(a)] = s.alike.base[index(i)][index(a)] + stored - s.layout.bound[index(a)];
        }
    }
}

uint64_t state_hash(search& s, const uint64_t* key) {
    if (!s.alike.any) return hash_key(key, s.layout.words);
    places_of_key(s, key, s.new_places.data());
    uint64_t sum = 0;
    for (int32_t i = 1; i < s.count; ++i) sum += place_share(s.alike.kind[index(i)], s.new_places[index(i)]);
    return hash_of_shares(sum);
}

// Grows `v` to hold `n` elements when the memory allows; false when not.
template <typename T>
bool make_room(disassembly_tables& t, std::vector<T>& v, size_t n) {
    if (n <= v.capacity()) return true;
    const size_t wanted = std::max(n, 2 * v.capacity());
    const auto more = static_cast<int64_t>((wanted - v.capacity()) * sizeof(T));
    if (bytes_in_use(t) + more > t.memory_limit) return false;
    v.reserve(wanted);
    return true;
}

bool same_key(const uint64_t* a, const uint64_t* b, int32_t words) {
    for (int32_t i = 0; i < words; ++i) {
        if (a[i] != b[i]) return false;
    }
    return true;
}

constexpr uint64_t HIGH_HALF = 0xffffffff00000000ULL;

// The key of state `state` (an index among all states), in whichever front holds it.
const uint64_t* key_of(const disassembly_tables& t, uint32_t state) {
    for (const search_front& f : t.fronts) {
        if (state >= f.first && state - f.first < f.count) {
            return f.keys.data() + static_cast<size_t>(state - f.first) * static_cast<size_t>(t.words);
        }
    }
    PELLATRO_CHECK(false);
    return nullptr;
}

void place_in_slots(disassembly_tables& t, uint64_t h, uint32_t state) {
    const size_t mask = t.slots.size() - 1;
    size_t slot = static_cast<size_t>(h) & mask;
    while (t.slots[slot] != 0) slot = (slot + 1) & mask;
    t.slots[slot] = (h & HIGH_HALF) | (uint64_t{state} + 1);
}

// Whether the stored state of `stored` is the state of `key`: the same key,
// or with alike pieces, the same places up to alike pieces trading them.
bool same_state(search& s, const uint64_t* stored, const uint64_t* key) {
    if (same_key(stored, key, s.layout.words)) return true;
    if (!s.alike.any) return false;
    places_of_key(s, stored, s.stored_places.data());
    places_of_key(s, key, s.new_places.data());
    return same_up_to_alike(s.alike, s.stored_places.data(), s.new_places.data());
}

// Slots for `states` states and more, every state of the three fronts placed
// again. False when the memory does not allow them.
bool make_slots(search& s, size_t states) {
    disassembly_tables& t = *s.tables;
    size_t size = FIRST_SLOTS;
    while (size < 2 * states) size *= 2;
    if (size > t.slots.capacity() &&
        bytes_in_use(t) + static_cast<int64_t>((size - t.slots.capacity()) * sizeof(uint64_t)) >
            t.memory_limit) {
        return false;
    }
    t.slots.assign(size, uint64_t{0});
    for (const search_front& f : t.fronts) {
        for (uint32_t at = 0; at < f.count; ++at) {
            const uint64_t* key = f.keys.data() + static_cast<size_t>(at) * static_cast<size_t>(t.words);
            place_in_slots(t, state_hash(s, key), f.first + at);
        }
    }
    return true;
}

size_t states_in_fronts(const disassembly_tables& t) {
    return static_cast<size_t>(t.fronts[0].count) + t.fronts[1].count + t.fronts[2].count;
}

// Adds the state of `key`, whose hash is `h`, to the next front unless one
// of the three fronts has it. False when the memory runs out.
bool add_state(search& s, const uint64_t* key, uint64_t h, const state_link& link) {
    disassembly_tables& t = *s.tables;
    const int32_t words = t.words;
    const size_t mask = t.slots.size() - 1;
    for (size_t slot = static_cast<size_t>(h) & mask; t.slots[slot] != 0; slot = (slot + 1) & mask) {
        const uint64_t value = t.slots[slot];
        if ((value & HIGH_HALF) == (h & HIGH_HALF) &&
            same_state(s, key_of(t, static_cast<uint32_t>(value) - 1), key)) {
            return true;
        }
    }
    search_front& next = t.fronts[2];
    if (!make_room(t, t.links, t.links.size() + 1) ||
        !make_room(t, next.keys, next.keys.size() + static_cast<size_t>(words))) {
        return false;
    }
    next.keys.insert(next.keys.end(), key, key + words);
    const auto state = static_cast<uint32_t>(t.links.size());
    t.links.push_back(link);
    ++next.count;
    if (2 * states_in_fronts(t) > t.slots.size()) return make_slots(s, 2 * states_in_fronts(t));
    place_in_slots(t, h, state);
    return true;
}

// Every state one move of `moving` along the search's direction reaches:
// 1, 2, ... cells, as far as the first piece held still allows.
bool add_moves_of(search& s, uint64_t moving) {
    const subassembly_blocking& b = s.tables->blocking;
    const auto d = static_cast<size_t>(s.direction);
    const uint64_t all = s.count == 64 ? ~uint64_t{0} : bit(s.count) - 1;
    int32_t farthest = FREE_DISTANCE;
    for (uint64_t rest = moving; rest != 0; rest &= rest - 1) {
        const int32_t i = lowest_bit(rest);
        for (uint64_t held = all & ~moving; held != 0; held &= held - 1) {
            farthest = std::min<int32_t>(farthest, b.distance[d][blocking_pair(i, lowest_bit(held))]);
        }
    }
    // A set that nothing stops is a removal, and a state with one is not expanded.
    PELLATRO_CHECK(farthest < FREE_DISTANCE);
    if (farthest >= FREE_DISTANCE) return true;
    const int32_t axis = axis_of(s.direction);
    const int32_t sign = sign_of(s.direction);
    // The key bounds hold by the reasoning at key_layout; should a number
    // pass them all the same, the search stops as out of memory, never wrong.
    const int32_t bound = s.layout.bound[index(axis)];
    for (uint64_t rest = moving; rest != 0; rest &= rest - 1) {
        const int32_t number = s.numbers[field(lowest_bit(rest), axis)] + sign * farthest;
        PELLATRO_CHECK(number >= -bound && number <= bound);
        if (number < -bound || number > bound) {
            s.out_of_memory = true;
            return false;
        }
    }
    std::array<uint64_t, MAX_FIELDS> key;
    std::copy_n(s.key.begin(), s.layout.words, key.begin());
    // With alike pieces, the moving pieces' shares before the move.
    uint64_t moving_shares = 0;
    if (s.alike.any) {
        for (uint64_t rest = moving; rest != 0; rest &= rest - 1) {
            const int32_t i = lowest_bit(rest);
            moving_shares += place_share(s.alike.kind[index(i)], s.places[index(i)]);
        }
    }
    for (int32_t k = 1; k <= farthest; ++k) {
        for (uint64_t rest = moving; rest != 0; rest &= rest - 1) {
            const field_place& p = s.place[field(lowest_bit(rest), axis)];
            uint64_t& word = key[index(p.word)];
            word = sign > 0 ? word + (uint64_t{1} << p.shift) : word - (uint64_t{1} << p.shift);
        }
        uint64_t h = 0;
        if (s.alike.any) {
            uint64_t shares = s.shares - moving_shares;
            for (uint64_t rest = moving; rest != 0; rest &= rest - 1) {
                const int32_t i = lowest_bit(rest);
                piece_offset at = s.places[index(i)];
                at[index(axis)] += sign * k;
                shares += place_share(s.alike.kind[index(i)], at);
            }
            h = hash_of_shares(shares);
        } else {
            h = hash_key(key.data(), s.layout.words);
        }
        const state_link link{moving, s.expanding, static_cast<int16_t>(k),
                              static_cast<uint8_t>(s.direction)};
        if (!add_state(s, key.data(), h, link)) {
            s.out_of_memory = true;
            return false;
        }
    }
    return true;
}

// Every closed set of movable pieces that holds `included` and none of
// `excluded`: each piece is left out or put in with all it pushes.
bool add_moving_sets(search& s, uint64_t included, uint64_t excluded) {
    const uint64_t open = s.movable & ~included & ~excluded;
    if (open == 0) return included == 0 || add_moves_of(s, included);
    const int32_t p = lowest_bit(open);
    const uint64_t with_p = s.pushes[index(p)];
    if ((with_p & excluded) == 0 && !add_moving_sets(s, included | with_p, excluded)) return false;
    return add_moving_sets(s, included, excluded | bit(p));
}

key_layout layout_for(const std::vector<piece_lines>& lines, int32_t count, const int32_t* pieces,
                      const piece_offset* start) {
    key_layout layout;
    int32_t widest = 1;
    for (int32_t a = 0; a < 3; ++a) {
        int32_t extents = 0;
        int32_t apart = 0;
        const int32_t first_low = lines[index(pieces[0])].low[index(a)] + start[0][index(a)];
        for (int32_t i = 0; i < count; ++i) {
            const piece_lines& l = lines[index(pieces[i])];
            extents += l.high[index(a)] - l.low[index(a)];
            apart = std::max(apart, std::abs(l.low[index(a)] + start[i][index(a)] - first_low));
        }
        layout.bound[index(a)] = 2 * extents + apart;
        widest = std::max(
            widest, static_cast<int32_t>(std::bit_width(static_cast<uint32_t>(2 * (2 * extents + apart)))));
    }
    layout.bits = widest;
    layout.per_word = 64 / widest;
    const int32_t fields = 3 * (count - 1);
    layout.words = std::max(1, (fields + layout.per_word - 1) / layout.per_word);
    return layout;
}

void load_state(search& s, uint32_t at) {
    const search_front& f = s.tables->fronts[1];
    s.expanding = f.first + at;
    std::memcpy(s.key.data(), key_of(*s.tables, s.expanding), index(s.layout.words) * sizeof(uint64_t));
    const uint64_t mask = s.layout.bits == 64 ? ~uint64_t{0} : bit(s.layout.bits) - 1;
    s.here[0] = s.start[0];
    for (int32_t i = 1; i < s.count; ++i) {
        for (int32_t a = 0; a < 3; ++a) {
            const field_place& p = s.place[field(i, a)];
            const auto stored = static_cast<int32_t>((s.key[index(p.word)] >> p.shift) & mask);
            const int32_t number = stored - s.layout.bound[index(a)];
            s.numbers[field(i, a)] = number;
            s.here[index(i)][index(a)] = s.start[index(i)][index(a)] + number;
            s.places[index(i)][index(a)] = s.alike.base[index(i)][index(a)] + number;
        }
    }
    if (!s.alike.any) return;
    s.shares = 0;
    for (int32_t i = 1; i < s.count; ++i) s.shares += place_share(s.alike.kind[index(i)], s.places[index(i)]);
}

// Why keeping only the first state found of each class (the states that
// differ only in which alike piece stands where) leaves the answer and its
// moves as they were. A move from one member of a class leads to members of
// the classes a move from any other member leads to, and a removal goes from
// every member or from none; so the classes' depths (the fewest moves to any
// member) are those of a search over classes, and the least depth with a
// removal is the same. Of the states a search of every state finds at depth
// d, the first of a class whose depth is d is a child of a state that is the
// first of its own class, of depth d - 1: a later class-mate's children have
// class-mates among the children of the first, found before them, and a
// state whose class was met earlier than its own depth has children of
// classes met by depth d - 1. Keeping the firsts only, the same states are
// expanded in the same order, each makes its children in the same order, and
// the first of each class is the one kept, reached by the same moves. At the
// least depth the first state with the least split is the first of its
// class, as its class-mates split alike: the same candidate wins.
//
// Looks for alike pieces after the first, from the start; with some, the
// slots are made again with their hashes. False when the memory runs out.
bool look_for_alike(search& s) {
    disassembly_tables& t = *s.tables;
    PELLATRO_CHECK(t.groups.size() == t.lines.size());
    if (t.first_alike.empty()) find_alike_pieces(t.lines, t.groups, t.first_alike);
    s.alike = find_alike_places(t.first_alike, t.lines, s.count, s.pieces, s.start.data());
    return !s.alike.any || make_slots(s, t.slots.size() / 2);
}

// The removals from the state being expanded: a piece with every piece in
// its way, unless that is every piece; each split once, named by the side
// without the first piece. Those that take the smallest side away come
// first (fewer pieces, then when both sides are as large the side without
// the first piece), then those of pieces after the first in the order of
// direction and piece, then the rest: the analysis weighs them in this order
// and keeps the first of the least levels.
void removals_of_state(search& s, std::vector<std::pair<uint64_t, move_direction>>& found) {
    const subassembly_blocking& b = s.tables->blocking;
    const uint64_t all = s.count == 64 ? ~uint64_t{0} : bit(s.count) - 1;
    found.clear();
    std::array<std::array<uint64_t, SEARCH_MAX_PIECES>, MOVE_DIRECTIONS>
        closures;  // the first `count` of each
    for (int32_t d = 0; d < MOVE_DIRECTIONS; ++d) {
        for (int32_t i = 0; i < s.count; ++i)
            closures[index(d)][index(i)] = closure(bit(i), b.in_the_way[index(d)]);
    }
    // Each split once: a small table of the sides seen, stamped per state.
    disassembly_tables& t = *s.tables;
    if (++t.removal_stamp == 0) {
        t.removal_stamps.fill(0);
        t.removal_stamp = 1;
    }
    const auto add = [&](uint64_t side, move_direction direction) {
        size_t slot = static_cast<size_t>((side * 0x9e3779b97f4a7c15ULL) >> 53);
        for (; t.removal_stamps[slot] == t.removal_stamp; slot = (slot + 1) % t.removal_sides.size()) {
            if (t.removal_sides[slot] == side) return;
        }
        t.removal_stamps[slot] = t.removal_stamp;
        t.removal_sides[slot] = side;
        found.emplace_back(side, direction);
    };
    for (int32_t d = 0; d < MOVE_DIRECTIONS; ++d) {
        for (int32_t i = 1; i < s.count; ++i) {
            const uint64_t side = closures[index(d)][index(i)];
            if ((side & 1) == 0) add(side, static_cast<move_direction>(d));
        }
    }
    for (int32_t d = 0; d < MOVE_DIRECTIONS; ++d) {
        for (int32_t i = 0; i < s.count; ++i) {
            const uint64_t side = closures[index(d)][index(i)];
            if (side != all && (side & 1) != 0) add(all & ~side, opposite(static_cast<move_direction>(d)));
        }
    }
    // Stable, and without a buffer: an insertion sort of a few removals by
    // their smaller side.
    std::array<int32_t, 2 * MOVE_DIRECTIONS * SEARCH_MAX_PIECES> sizes;
    for (size_t k = 0; k < found.size(); ++k) {
        const int32_t taken = std::popcount(found[k].first);
        sizes[k] = 2 * std::min(taken, s.count - taken) + (taken > s.count - taken ? 1 : 0);
    }
    for (size_t k = 1; k < found.size(); ++k) {
        const std::pair<uint64_t, move_direction> item = found[k];
        const int32_t size = sizes[k];
        size_t at = k;
        for (; at > 0 && sizes[at - 1] > size; --at) {
            found[at] = found[at - 1];
            sizes[at] = sizes[at - 1];
        }
        found[at] = item;
        sizes[at] = size;
    }
}

}  // namespace

void load_assembly(disassembly_tables& tables, const std::vector<assembly_piece>& pieces) {
    tables.lines = lines_of_pieces(pieces);
    tables.groups.clear();
    for (const assembly_piece& p : pieces) tables.groups.push_back(p.group);
    tables.first_alike.clear();
}

void release_search_room(disassembly_tables& tables) {
    std::vector<state_link>().swap(tables.links);
    for (search_front& f : tables.fronts) {
        std::vector<uint64_t>().swap(f.keys);
        std::vector<uint64_t>().swap(f.slots);
    }
    std::vector<uint64_t>().swap(tables.slots);
}

int64_t bytes_in_use(const disassembly_tables& t) {
    int64_t bytes = t.held + static_cast<int64_t>(t.links.capacity() * sizeof(state_link));
    for (const search_front& f : t.fronts)
        bytes += static_cast<int64_t>(f.keys.capacity() * sizeof(uint64_t));
    bytes += static_cast<int64_t>(t.slots.capacity() * sizeof(uint64_t));
    return bytes;
}

void release_separations(disassembly_tables& tables, subassembly_separations& found) {
    tables.held -= found.held_bytes;
    found.held_bytes = 0;
    std::vector<separation_candidate>().swap(found.candidates);
    std::vector<separation_state>().swap(found.states);
}

subassembly_separations find_separations(disassembly_tables& tables, const std::vector<int32_t>& pieces,
                                         const std::vector<piece_offset>& offsets) {
    subassembly_separations result;
    search s;
    s.tables = &tables;
    s.count = static_cast<int32_t>(pieces.size());
    s.pieces = pieces.data();
    PELLATRO_CHECK(s.count >= 2 && s.count <= SEARCH_MAX_PIECES);
    std::copy(offsets.begin(), offsets.end(), s.start.begin());
    s.layout = layout_for(tables.lines, s.count, s.pieces, s.start.data());
    for (int32_t f = 0; f < 3 * (s.count - 1); ++f) {
        s.place[index(f)] = {f / s.layout.per_word, (f % s.layout.per_word) * s.layout.bits};
    }
    const int32_t words = s.layout.words;

    tables.links.clear();
    tables.words = words;
    for (search_front& f : tables.fronts) {
        f.keys.clear();
        f.count = 0;
        f.first = 0;
    }
    if (!make_slots(s, 1)) {
        result.outcome = search_outcome::memory_bound;
        return result;
    }
    // The start: every number 0, stored as its bound.
    std::array<uint64_t, MAX_FIELDS> start{};
    for (int32_t i = 1; i < s.count; ++i) {
        for (int32_t a = 0; a < 3; ++a) {
            const field_place& p = s.place[field(i, a)];
            start[index(p.word)] |= static_cast<uint64_t>(s.layout.bound[index(a)]) << p.shift;
        }
    }
    if (!add_state(s, start.data(), hash_key(start.data(), words), {0, 0, 0, 0})) {
        result.outcome = search_outcome::memory_bound;
        return result;
    }
    std::vector<std::pair<uint64_t, move_direction>> removals;
    for (int32_t depth = 0;; ++depth) {
        // The next depth becomes the one expanded, the one expanded the one before.
        std::swap(tables.fronts[0], tables.fronts[1]);
        std::swap(tables.fronts[1], tables.fronts[2]);
        tables.fronts[2].keys.clear();
        tables.fronts[2].count = 0;
        tables.fronts[2].first = static_cast<uint32_t>(tables.links.size());
        if (!make_slots(s, 2 * (states_in_fronts(tables) + 1))) {
            result.outcome = search_outcome::memory_bound;
            return result;
        }
        const search_front& here = tables.fronts[1];
        if (here.count == 0) return result;  // locked
        bool separated = false;
        for (uint32_t at = 0; at < here.count; ++at) {
            load_state(s, at);
            measure_blocking(tables.blocking, tables.lines, s.count, s.pieces, s.here.data());
            removals_of_state(s, removals);
            if (!removals.empty()) {
                separated = true;
                separation_state state;
                for (uint32_t on = s.expanding; on != 0; on = tables.links[on].parent) {
                    state.path.push_back(tables.links[on]);
                }
                std::reverse(state.path.begin(), state.path.end());
                state.offsets.assign(s.here.begin(), s.here.begin() + s.count);
                const auto bytes = static_cast<int64_t>(
                    index(s.count) * sizeof(piece_offset) + state.path.size() * sizeof(state_link) +
                    sizeof(separation_state) + removals.size() * sizeof(separation_candidate));
                if (bytes_in_use(tables) + bytes > tables.memory_limit) {
                    release_separations(tables, result);
                    result.outcome = search_outcome::memory_bound;
                    return result;
                }
                const auto number = static_cast<uint32_t>(result.states.size());
                result.states.push_back(std::move(state));
                for (const auto& [side, direction] : removals)
                    result.candidates.push_back({number, side, direction});
                tables.held += bytes;
                result.held_bytes += bytes;
                continue;
            }
            if (separated) continue;
            if (depth == 0 && tables.merge_alike_states) {
                // Past the start: the search is long enough to be worth
                // knowing the alike pieces.
                if (!look_for_alike(s)) {
                    result.outcome = search_outcome::memory_bound;
                    return result;
                }
                load_state(s, at);
            }
            const subassembly_blocking& b = tables.blocking;
            for (int32_t d = 0; d < MOVE_DIRECTIONS; ++d) {
                s.direction = static_cast<move_direction>(d);
                s.movable = 0;
                for (int32_t i = 0; i < s.count; ++i) {
                    s.pushes[index(i)] = closure(bit(i), b.touching[index(d)]);
                    if (i > 0 && (s.pushes[index(i)] & 1) == 0) s.movable |= bit(i);
                }
                if (!add_moving_sets(s, 0, 0)) {
                    result.outcome = search_outcome::memory_bound;
                    return result;
                }
            }
        }
        if (separated) {
            result.outcome = search_outcome::separated;
            result.moves = depth + 1;
            return result;
        }
    }
}
