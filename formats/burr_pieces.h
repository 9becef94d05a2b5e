// How the parts of a BurrTools problem become the puzzle's kinds of piece
// and its mirror pairs, and back: a BurrTools file counts each of its part
// entries as a piece of its own, congruent or not, and pairs each copy of a
// part with a later copy of its mirror image, in the order of the parts,
// until a copy finds no partner. A puzzle file pairs kinds of piece instead
// (puzzle_definition's kinds and mirror_copies say the rest).
#pragma once

#include <cstdint>
#include <vector>

#include "geometry/puzzle.h"

// One part of a problem: its shape and its range of copies.
struct burr_part {
    std::vector<cube_pos> cells;
    std::vector<uint8_t> colours;  // by cell; empty: all neutral
    int32_t fewest;
    int32_t most;
};

// How a problem's parts pair with mirror images. By part: `partner` the
// part its paired copies pair with (itself for a shape that is its own
// mirror image, -1 for none, -2 for copies paired with several parts), and
// `paired` how many of its copies (the first ones) have a partner.
struct burr_mirror_pairs {
    std::vector<int32_t> partner;
    std::vector<int32_t> paired;
};
burr_mirror_pairs pair_burr_copies(grid_kind grid, const std::vector<burr_part>& parts);

// By part, its kind number: 0 where no other part has its shape (up to
// rotation, colours and all), else 1, 2, ... among the parts of that shape
// in order.
std::vector<int32_t> burr_kinds(grid_kind grid, const std::vector<burr_part>& parts);

// The puzzle's kinds of piece as BurrTools parts, in the order of their first
// entries: the entries of each kind, `parts` their summed ranges.
struct puzzle_kinds {
    grid_kind grid = grid_kind::cubes;
    std::vector<std::vector<int32_t>> entries;
    std::vector<burr_part> parts;
    std::vector<int32_t> mirror_copies;  // by kind: the copies that may be mirrored
};
puzzle_kinds kinds_of(const puzzle_definition& puzzle);

// An order of the kinds as parts of a BurrTools problem that pairs their
// copies as the puzzle does: each kind with its mirror-image kind, as many
// copies as the puzzle's mirror_copies (all of them when it gives none):
// the kinds' own order where it does. False, with the kinds' own order in
// `order`, when no order tried does: congruent kinds whose copies pair with
// copies of one mirror-image kind, which a BurrTools file pairs copy by copy
// across them (a file read keeps its own order, and so its own pairing).
bool burr_order_of_kinds(const puzzle_kinds& kinds, std::vector<int32_t>& order);

// Whether some kind of the puzzle may have fewer of its copies mirrored than
// the copies of it and of its mirror-image kind allow: a limit that only the
// order of a BurrTools file's parts can say.
bool mirror_copies_limited(const puzzle_definition& puzzle);

// Gives the pieces read from a BurrTools problem (part_of_entry: by entry, its
// part, from 0, in the problem's order) their kind numbers, congruent parts
// apart, and their mirror_copies where the file's pairing leaves copies
// without a partner.
void read_burr_parts(grid_kind grid, std::vector<puzzle_piece>& pieces,
                     const std::vector<int32_t>& part_of_entry);
