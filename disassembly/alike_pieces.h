// Pieces of a subassembly that can trade places: copies of one shape (the
// same cells up to a translation) in one group. Two states of a search that
// differ only in which of such copies stands where are the same to every
// question the analysis asks, so the search of a subassembly keeps the first
// it finds of each such set of states and drops the others
// (subassembly_search.cpp says why that leaves its answer as it was).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "disassembly/blocking.h"

// For every piece of the assembly, the first piece with the same cells up
// to a translation and the same group (itself when none comes before it).
void find_alike_pieces(const std::vector<piece_lines>& lines, const std::vector<int32_t>& groups,
                       std::vector<int32_t>& first_alike);

// Of the pieces of one search after its first (places 1 to count - 1).
struct alike_places {
    bool any = false;  // two of them are alike
    int32_t count = 0;
    // Per place: the first place after the first that is alike to it.
    std::array<int32_t, SEARCH_MAX_PIECES> kind{};
    // Per place: its lowest corner at the start, relative to the first
    // piece's offset; with the piece's number in a state, where it stands.
    std::array<piece_offset, SEARCH_MAX_PIECES> base{};
    // The places after the first with those of one kind together, and where
    // each kind's run ends in that list.
    std::array<int32_t, SEARCH_MAX_PIECES> by_kind{};
    std::array<int32_t, SEARCH_MAX_PIECES> run_end{};
    int32_t runs = 0;
};

// The alike places of the subassembly of `pieces` (indices of the assembly),
// each at `start`, from the assembly's `first_alike`.
alike_places find_alike_places(const std::vector<int32_t>& first_alike, const std::vector<piece_lines>& lines,
                               int32_t count, const int32_t* pieces, const piece_offset* start);

// A place's share of a state's hash: a piece of kind `kind` whose lowest
// corner stands at `at`. The hash of a state is made from the sum of its
// places' shares, which is the same whichever alike piece stands where.
uint64_t place_share(int32_t kind, const piece_offset& at);

// Whether two states, given by where each place after the first stands
// (`a` and `b`, indexed by place), are the same up to alike pieces trading
// places.
bool same_up_to_alike(const alike_places& alike, const piece_offset* a, const piece_offset* b);
