// The groups a solution's pieces may be given. Copies of one shape are
// interchangeable: which copy stands where is the assembler's choice. So a
// shape whose copies come from tables of different groups lets those groups
// go to its copies in any way the tables' numbers of copies allow, and the
// analysis takes the way that comes apart best; the order of the tables in
// the puzzle file then makes no difference.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "disassembly/assembly.h"

// One table of a shape: its group (0: none) and its fewest and most copies.
struct group_table {
    int32_t group = 0;
    int32_t fewest = 0;
    int32_t most = 0;
};

// The most ways of giving out groups one assembly is analysed in.
constexpr size_t DISASSEMBLY_MAX_GROUP_CHOICES = 64;

// Every way of giving the pieces groups: per way, the group of each piece.
// `kinds[k]` is the tables of shape k; each piece's `kind` names its shape.
// At most `most` + 1 ways are listed, so that more than `most` shows.
std::vector<std::vector<int32_t>> group_choices(const std::vector<assembly_piece>& pieces,
                                                const std::vector<std::vector<group_table>>& kinds,
                                                size_t most);

// Whether result `a` is better than `b`: it comes apart and `b` does not,
// or both do and its level is less.
bool better_disassembly(const disassembly_result& a, const disassembly_result& b);
