#include "view/record/solution_code.h"

#include <algorithm>
#include <cstdint>

#include "view/record/vector_at.h"

namespace {

// Digits and capitals without I, L, O and U, which are read as others.
constexpr char CODE_ALPHABET[] = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";
static_assert(sizeof CODE_ALPHABET - 1 == 32, "five bits a character");

constexpr uint64_t FNV_OFFSET = 14695981039346656037ULL;
constexpr uint64_t FNV_PRIME = 1099511628211ULL;

}  // namespace

std::string solution_code(const puzzle_header& header, const puzzle_solution& solution) {
    // FNV-1a over the character of every cell, as the picture draws it, and
    // the copy that fills it.
    uint64_t hash = FNV_OFFSET;
    for (size_t i = 0; i < solution.copy_at.size(); ++i) {
        const int32_t copy = solution.copy_at[i];
        char c = HOLE_CHAR;
        if (copy >= 0) {
            c = at(header.entries, at(solution.copies, copy).entry).name;
        } else if (std::binary_search(solution.empty_cells.begin(), solution.empty_cells.end(),
                                      static_cast<int32_t>(i))) {
            c = EMPTY_CHAR;
        }
        hash = (hash ^ static_cast<unsigned char>(c)) * FNV_PRIME;
        // Which copy fills it, numbered by first cell: copies of one piece
        // told apart.
        const auto number = static_cast<uint32_t>(copy + 1);
        hash = (hash ^ (number & 0xffU)) * FNV_PRIME;
        hash = (hash ^ (number >> 8)) * FNV_PRIME;
    }
    // A last mix, so that the last cells move every bit; then forty bits,
    // five to a character.
    hash ^= hash >> 33;
    hash *= 0xff51afd7ed558ccdULL;
    hash ^= hash >> 33;
    hash *= 0xc4ceb9fe1a85ec53ULL;
    hash ^= hash >> 33;
    std::string code;
    for (int32_t k = 0; k < 8; ++k) {
        if (k == 4) code += '-';
        code += CODE_ALPHABET[(hash >> (59 - 5 * k)) & 31U];
    }
    return code;
}
