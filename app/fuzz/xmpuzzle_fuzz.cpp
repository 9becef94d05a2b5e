// libFuzzer entry: any bytes as a BurrTools file (compressed or not), its
// first and second problem. The reader must answer with a puzzle or a
// message, never crash; a puzzle it reads must pass the puzzle checks and
// come back the same through a BurrTools file and through a TOML file.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "formats/puzzle_file.h"
#include "formats/xmpuzzle_file.h"
#include "pieces/polycube.h"

namespace {

std::vector<cube_pos> sorted(std::vector<cube_pos> cells) {
    std::sort(cells.begin(), cells.end(), cell_before);
    return cells;
}

// Each cell's colour (0 where none is given), in scan order of the cells.
std::vector<std::pair<int64_t, int32_t>> colouring(const std::vector<cube_pos>& cells,
                                                   const std::vector<uint8_t>& colours) {
    std::vector<std::pair<int64_t, int32_t>> out;
    for (size_t i = 0; i < cells.size(); ++i) {
        const cube_pos& c = cells[i];
        const int64_t at = (int64_t{c.z} << 40) + (int64_t{c.y} << 20) + c.x;
        out.push_back({at, colours.empty() ? 0 : colours[i]});
    }
    std::sort(out.begin(), out.end());
    return out;
}

bool same_puzzle(const puzzle_definition& a, const puzzle_definition& b) {
    if (a.name != b.name || a.grid != b.grid || a.size != b.size || a.mirror != b.mirror ||
        a.pieces.size() != b.pieces.size() || sorted(a.box_cells) != sorted(b.box_cells) ||
        sorted(a.optional_cells) != sorted(b.optional_cells) || a.max_holes != b.max_holes ||
        a.colours != b.colours || a.colour_pairs != b.colour_pairs ||
        colouring(a.box_cells, a.box_colours) != colouring(b.box_cells, b.box_colours)) {
        return false;
    }
    for (size_t e = 0; e < a.pieces.size(); ++e) {
        const puzzle_piece& p = a.pieces[e];
        const puzzle_piece& q = b.pieces[e];
        if (p.name != q.name || sorted(p.cells) != sorted(q.cells) || p.count != q.count ||
            p.optional_copies != q.optional_copies || p.group != q.group || p.kind != q.kind ||
            p.title != q.title || colouring(p.cells, p.colours) != colouring(q.cells, q.colours)) {
            return false;
        }
    }
    return true;
}

// The checks every puzzle the reader hands on passes.
void check_puzzle(const puzzle_definition& puzzle) {
    std::string what;
    if (!pieces_match_box(puzzle, what) || puzzle.pieces.empty() ||
        puzzle.pieces.size() > static_cast<size_t>(PUZZLE_MAX_ENTRIES) || !printable_line(puzzle.name)) {
        std::abort();
    }
    for (const cube_pos& c : puzzle.box_cells) {
        if (c.x < 0 || c.y < 0 || c.z < 0 || c.x >= puzzle.size.x || c.y >= puzzle.size.y ||
            c.z >= puzzle.size.z || !grid_has_cell(puzzle.grid, c))
            std::abort();
    }
    for (const cube_pos& c : puzzle.optional_cells) {
        if (std::find(puzzle.box_cells.begin(), puzzle.box_cells.end(), c) == puzzle.box_cells.end())
            std::abort();
    }
    for (const puzzle_piece& piece : puzzle.pieces) {
        if (!piece_name_character(piece.name) || piece.most_copies() < 1 || piece.cells.empty()) std::abort();
        for (const cube_pos& c : piece.cells) {
            if (!grid_has_cell(puzzle.grid, c)) std::abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    for (const char* problem : {"", "2"}) {
        puzzle_file_error error;
        const std::optional<puzzle_definition> puzzle = parse_xmpuzzle(bytes, "fuzz", problem, error);
        if (!puzzle) {
            // A refusal always says what.
            if (error.what.empty() || error.line < 0 || error.column < 0) std::abort();
            continue;
        }
        check_puzzle(*puzzle);
        std::string why;
        const std::string burr = xmpuzzle_text(*puzzle, why);
        if (burr.empty()) std::abort();  // a puzzle read from such a file counts mirror images as one
        puzzle_file_error again;
        const std::optional<puzzle_definition> back = parse_xmpuzzle(burr, "fuzz", "", again);
        if (!back || !same_puzzle(*back, *puzzle)) std::abort();
        const std::optional<puzzle_definition> from_toml =
            parse_puzzle_text(puzzle_toml_text(*puzzle), "fuzz", again);
        if (!from_toml || !same_puzzle(*from_toml, *puzzle)) std::abort();
    }
    return 0;
}
