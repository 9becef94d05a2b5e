// The breadth-first search of one subassembly (a set of pieces taken apart
// together): over the positions of its pieces relative to each other, each
// position once, for every way to split it in two with the fewest moves.
// It keeps only the fronts the search needs: the positions of the depth being
// expanded, of the one before (which a move may lead back to) and of the
// next; of every position it keeps how it was reached, so that the moves to
// any of them can be told. The tables are kept from one search to the next.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "disassembly/blocking.h"

// How a state was reached from its parent: the pieces of `moved` (bits of
// the subassembly's pieces) went `distance` cells along `direction`.
struct state_link {
    uint64_t moved;
    uint32_t parent;  // the index of the parent state; the start is its own parent
    int16_t distance;
    uint8_t direction;  // a move_direction
};
static_assert(sizeof(state_link) == 16, "a link packs into two words");

// The states of one depth: their keys, packed, and open addressing over them.
struct search_front {
    std::vector<uint64_t> keys;  // `words` per state
    // Open addressing, a power of two: the high half of the state's hash
    // above 1 + its place in the front; 0 for empty.
    std::vector<uint64_t> slots;
    uint32_t first = 0;  // the index of its first state among all states of the search
    uint32_t count = 0;
    int32_t words = 1;  // of each key
};

struct disassembly_tables {
    // The most bytes the searches of one analysis may hold: the fronts, the
    // links and what the analysis keeps while it takes the sides apart.
    int64_t memory_limit = DISASSEMBLY_DEFAULT_MEMORY_MIB * 1024 * 1024;
    std::vector<piece_lines> lines;  // of the assembly being analysed
    std::vector<int32_t> groups;     // of its pieces
    // Of its pieces, the first alike to each (alike_pieces.h); empty until a
    // search first needs them.
    std::vector<int32_t> first_alike;
    // Whether a search takes states that differ only in which alike piece
    // stands where as one. The answers and moves are the same either way
    // (subassembly_search.cpp says why), only the work differs; off, every
    // state is searched on its own, as a check.
    bool merge_alike_states = true;
    subassembly_blocking blocking;       // of the state being expanded
    std::array<search_front, 3> fronts;  // the depth before, the one expanded, the next
    // Open addressing over the three fronts' states, a power of two: the
    // high half of a state's hash above 1 + its index among all states; 0
    // for empty. Made again for each depth from the two it keeps.
    std::vector<uint64_t> slots;
    int32_t words = 1;              // of each key of the search
    std::vector<state_link> links;  // of every state of the search, in the order found
    int64_t held = 0;               // bytes the analysis holds besides these tables
    // The sides of the removals of one state, for listing each once: a slot
    // is in use when its stamp is the state's.
    std::array<uint64_t, 2048> removal_sides{};
    std::array<uint32_t, 2048> removal_stamps{};
    uint32_t removal_stamp = 0;
};

// Makes the tables ready for searches of the subassemblies of `pieces`:
// their lines and groups.
void load_assembly(disassembly_tables& tables, const std::vector<assembly_piece>& pieces);

// Lets go of the room the searches grew their fronts, slots and links to.
void release_search_room(disassembly_tables& tables);

// The bytes the tables and what the analysis holds take.
int64_t bytes_in_use(const disassembly_tables& tables);

// A state of the least depth from which a removal goes: where its pieces
// stand and the moves that reach it.
struct separation_state {
    std::vector<piece_offset> offsets;  // per piece of the subassembly
    std::vector<state_link> path;       // from the start to the state, first first
};

// One way to split the subassembly: from state `state` (of
// subassembly_separations::states), the side `removed` (bits of the
// subassembly's pieces, never its first) goes out along `direction`.
struct separation_candidate {
    uint32_t state = 0;
    uint64_t removed = 0;
    move_direction direction = move_direction::plus_x;
};

enum class search_outcome : uint8_t { separated, locked, memory_bound };

struct subassembly_separations {
    search_outcome outcome = search_outcome::locked;
    int32_t moves = 0;  // separated: the moves of each candidate's separation, its removal included
    std::vector<separation_state> states;
    std::vector<separation_candidate> candidates;
    // The bytes the states and candidates take, counted in tables.held until the
    // caller lets them go (release_separations).
    int64_t held_bytes = 0;
};

// Lets go of the candidates, and of their bytes in tables.held.
void release_separations(disassembly_tables& tables, subassembly_separations& found);

// Searches the subassembly of `pieces` (indices of the assembly, ascending,
// at most SEARCH_MAX_PIECES), each at `offsets` (one per piece). Separated:
// every state of the least depth from which a removal goes, with each of
// its removals: a piece with every piece in its way, all pieces but none
// (the smallest sets that can go; any set that can go is a union of them).
// Of states that differ only in which alike piece (alike_pieces.h) after the
// first stands where, only the first found is searched and listed, unless
// tables.merge_alike_states is off.
// Locked: no sequence of moves splits it. memory_bound: the search needed
// more than tables.memory_limit.
subassembly_separations find_separations(disassembly_tables& tables, const std::vector<int32_t>& pieces,
                                         const std::vector<piece_offset>& offsets);
