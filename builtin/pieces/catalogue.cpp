/*
 * Holds the fixed data of the built-in pieces: their cubes, numbers and labels. The catalogue is
 * filled once at start-up from initial_catalogue_entry, which picks one of three cube lists by
 * entry index. Entry index and piece number differ, so code that walks the catalogue has to read
 * piece_number from the record.
 */
#include "builtin/pieces/catalogue.h"
#include "geometry/index.h"

namespace {

// Fills the slots beyond a piece's cube_count; loops over cubes must stop at that count.
constexpr cube_pos SPARE = {9, 9, 9};

// 3 x 2 x 2 cells, x fastest, then y, then z.
constexpr std::array<cube_pos, MAX_CUBES> BLOCK_CUBES = {{
    {0, 0, 0},
    {1, 0, 0},
    {2, 0, 0},
    {0, 1, 0},
    {1, 1, 0},
    {2, 1, 0},
    {0, 0, 1},
    {1, 0, 1},
    {2, 0, 1},
    {0, 1, 1},
    {1, 1, 1},
    {2, 1, 1},
}};

// 4 x 2 x 1 cells, x fastest, then y.
constexpr std::array<cube_pos, MAX_CUBES> SLAB_CUBES = {{
    {0, 0, 0},
    {1, 0, 0},
    {2, 0, 0},
    {3, 0, 0},
    {0, 1, 0},
    {1, 1, 0},
    {2, 1, 0},
    {3, 1, 0},
    SPARE,
    SPARE,
    SPARE,
    SPARE,
}};

constexpr std::array<cube_pos, MAX_CUBES> UNIT_CUBES = {{
    {0, 0, 0},
    SPARE,
    SPARE,
    SPARE,
    SPARE,
    SPARE,
    SPARE,
    SPARE,
    SPARE,
    SPARE,
    SPARE,
    SPARE,
}};

// The field starts zeroed and the terminator is not copied, so text may have at most
// PIECE_LABEL_SIZE - 1 characters to remain a terminated string.
constexpr std::array<char, PIECE_LABEL_SIZE> label(const char* text) {
    std::array<char, PIECE_LABEL_SIZE> field{};
    for (int32_t i = 0; text[i] != '\0'; ++i) at(field, i) = text[i];
    return field;
}

std::array<piece_record, PIECE_COUNT> make_catalogue() {
    std::array<piece_record, PIECE_COUNT> entries{};
    for (int32_t e = 0; e < PIECE_COUNT; ++e) at(entries, e) = initial_catalogue_entry(e);
    return entries;
}

}  // namespace

// Within each shape the piece numbers run downwards: entry e holds piece
// 5 - e, 17 - e or 28 - e.
piece_record initial_catalogue_entry(int32_t entry) {
    // Entries 0, 6 and 12 hold pieces 5, 11 and 16, the largest of each class; entry 16 holds
    // piece 12.
    if (entry <= 5) return {5 - entry, 0, 12, BLOCK_CUBES};
    if (entry <= 11) return {17 - entry, 0, 8, SLAB_CUBES};
    return {28 - entry, 0, 1, UNIT_CUBES};
}

const std::array<piece_record, PIECE_COUNT> piece_catalogue = make_catalogue();

// Indexed by entry. The numbering is reversed only within a shape, so the piece number as index
// would give the same label.
const std::array<std::array<char, PIECE_LABEL_SIZE>, PIECE_COUNT> piece_labels = {
    label("2x2x3"), label("2x2x3"), label("2x2x3"), label("2x2x3"), label("2x2x3"), label("2x2x3"),
    label("2x1x4"), label("2x1x4"), label("2x1x4"), label("2x1x4"), label("2x1x4"), label("2x1x4"),
    label("1x1x1"), label("1x1x1"), label("1x1x1"), label("1x1x1"), label("1x1x1"),
};

void print_piece_list(std::FILE* out) {
    if (out == nullptr) out = stdout;
    for (size_t e = 0; e < piece_catalogue.size(); ++e) {
        // Numbers are printed from one: entry 0 holds piece 5 and is listed as piece 6.
        std::fprintf(out, "Piece %2d has %d cubes, labeled %s\n", piece_catalogue[e].piece_number + 1,
                     piece_catalogue[e].cube_count, piece_labels[e].data());
    }
    std::fprintf(out, "\n\n");
}
