#include "formats/xmpuzzle_writer.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "formats/burr_pieces.h"
#include "pieces/coloured_shape.h"

namespace {

bool gzip(const std::string& text, std::string& out) {
    z_stream stream{};
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return false;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream.avail_in = static_cast<uInt>(text.size());
    std::array<char, 65536> chunk{};
    int status = Z_OK;
    out.clear();
    while (status == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(chunk.data());
        stream.avail_out = static_cast<uInt>(chunk.size());
        status = deflate(&stream, Z_FINISH);
        out.append(chunk.data(), chunk.size() - stream.avail_out);
    }
    deflateEnd(&stream);
    return status == Z_STREAM_END;
}

struct string_writer : pugi::xml_writer {
    std::string text;
    void write(const void* data, size_t size) override { text.append(static_cast<const char*>(data), size); }
};

// A shape's cells as the format writes them: x fastest, then y, then z.
// Each cell's colour follows it where it has one (`colours` by cell of
// `cells`, empty for none).
std::string voxel_text(const cube_pos& size, const std::vector<cube_pos>& cells,
                       const std::vector<uint8_t>& colours, const std::vector<cube_pos>& optional) {
    const size_t count = static_cast<size_t>(size.x * size.y * size.z);
    std::vector<char> mark(count, '_');
    std::vector<int32_t> colour(count, 0);
    for (const cube_pos& c : cells) mark[static_cast<size_t>(puzzle_cell_index(size, c))] = '#';
    for (const cube_pos& c : optional) mark[static_cast<size_t>(puzzle_cell_index(size, c))] = '+';
    for (size_t i = 0; i < colours.size(); ++i)
        colour[static_cast<size_t>(puzzle_cell_index(size, cells[i]))] = colours[i];
    std::string text;
    text.reserve(count);
    std::array<char, 8> digits{};
    for (size_t i = 0; i < count; ++i) {
        text.push_back(mark[i]);
        if (colour[i] == 0) continue;
        std::snprintf(digits.data(), digits.size(), "%d", static_cast<int>(colour[i]));
        text.append(digits.data());
    }
    return text;
}

void add_voxel(pugi::xml_node shapes, grid_kind grid, const std::string& name,
               const std::vector<cube_pos>& cells, const std::vector<uint8_t>& colours,
               const std::vector<cube_pos>& optional) {
    cube_pos size{1, 1, 1};
    for (const cube_pos& c : cells)
        size = {std::max(size.x, c.x + 1), std::max(size.y, c.y + 1), std::max(size.z, c.z + 1)};
    pugi::xml_node voxel = shapes.append_child("voxel");
    voxel.append_attribute("x") = size.x;
    voxel.append_attribute("y") = size.y;
    voxel.append_attribute("z") = size.z;
    voxel.append_attribute("type") = static_cast<int>(grid);
    voxel.append_attribute("name") = name.c_str();
    voxel.text().set(voxel_text(size, cells, colours, optional).c_str());
}

// `count` colours, told apart by their hues around the colour wheel.
void add_colours(pugi::xml_node colours, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        const double hue = 6.0 * i / count;
        const int32_t sector = static_cast<int32_t>(hue);
        const auto rise = static_cast<int32_t>(255 * (hue - sector));
        const std::array<std::array<int32_t, 3>, 6> rgb{{{255, rise, 0},
                                                         {255 - rise, 255, 0},
                                                         {0, 255, rise},
                                                         {0, 255 - rise, 255},
                                                         {rise, 0, 255},
                                                         {255, 0, 255 - rise}}};
        pugi::xml_node colour = colours.append_child("color");
        colour.append_attribute("red") = rgb[static_cast<size_t>(sector)][0];
        colour.append_attribute("green") = rgb[static_cast<size_t>(sector)][1];
        colour.append_attribute("blue") = rgb[static_cast<size_t>(sector)][2];
    }
}

// Whether the puzzle's reflections could count some mirror images as one:
// its box has reflections and every kind of piece that every filling places
// has a mirror-image kind (or is its own mirror image).
bool reflections_apply(const puzzle_definition& puzzle) {
    if (coloured_shape_symmetries(puzzle.grid, puzzle.box_cells, puzzle.optional_cells, puzzle.box_colours,
                                  true)
            .size() == coloured_shape_symmetries(puzzle.grid, puzzle.box_cells, puzzle.optional_cells,
                                                 puzzle.box_colours, false)
                           .size()) {
        return false;
    }
    const puzzle_kinds kinds = kinds_of(puzzle);
    const burr_mirror_pairs pairs = pair_burr_copies(puzzle.grid, kinds.parts);
    for (size_t k = 0; k < kinds.parts.size(); ++k) {
        if (kinds.parts[k].fewest > 0 && pairs.partner[k] == -1) return false;
    }
    return true;
}

// One kind of piece as a part of the problem: its range of copies summed over
// its entries, and their groups (the group of its one entry, or of entries
// of a range that share it; else each entry of fixed copies in a group its
// own count of copies, those of no group the rest). False, with the reason
// in `why`, where the format cannot say it.
bool add_part(pugi::xml_node pieces, const puzzle_definition& puzzle, const std::vector<int32_t>& entries,
              int32_t shape, std::string& why) {
    int32_t fewest = 0;
    int32_t most = 0;
    bool one_group = true;
    const int32_t first_group = puzzle.pieces[static_cast<size_t>(entries.front())].group;
    for (int32_t e : entries) {
        const puzzle_piece& piece = puzzle.pieces[static_cast<size_t>(e)];
        fewest += piece.count;
        most += piece.most_copies();
        one_group = one_group && piece.group == first_group;
    }
    pugi::xml_node entry = pieces.append_child("shape");
    entry.append_attribute("id") = shape;
    if (most > fewest) {
        entry.append_attribute("min") = fewest;
        entry.append_attribute("max") = most;
    } else {
        entry.append_attribute("count") = fewest;
    }
    if (entries.size() == 1 || (most > fewest && one_group)) {
        if (first_group > 0) entry.append_attribute("group") = first_group;
        return true;
    }
    if (most > fewest) {
        why =
            "copies of one kind of piece are in several groups and have a range of copies, which a "
            "BurrTools file cannot say";
        return false;
    }
    for (int32_t e : entries) {
        const puzzle_piece& piece = puzzle.pieces[static_cast<size_t>(e)];
        if (piece.group == 0) continue;
        pugi::xml_node split = entry.append_child("group");
        split.append_attribute("group") = piece.group;
        split.append_attribute("count") = piece.count;
    }
    return true;
}

// Whether the box is one cell thick on the cube grid: a reflection through
// its layer leaves every filling as it is, so mirror images counted as one
// or apart give the same counts.
bool flat_cube_box(const puzzle_definition& puzzle) {
    return puzzle.grid == grid_kind::cubes &&
           (puzzle.size.x == 1 || puzzle.size.y == 1 || puzzle.size.z == 1);
}

}  // namespace

std::string xmpuzzle_text(const puzzle_definition& puzzle, std::string& why) {
    if (!puzzle.mirror && !flat_cube_box(puzzle) && reflections_apply(puzzle)) {
        why =
            "mirror images are counted apart (mirror = false), which a BurrTools file cannot say: "
            "with mirror = true it can be converted";
        return {};
    }
    // A BurrTools file's entries are pieces of their own: one entry for each
    // kind, in an order that pairs mirror images as the puzzle does.
    const puzzle_kinds kinds = kinds_of(puzzle);
    std::vector<int32_t> order;
    burr_order_of_kinds(kinds, order);
    pugi::xml_document document;
    pugi::xml_node declaration = document.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    pugi::xml_node root = document.append_child("puzzle");
    root.append_attribute("version") = 2;
    root.append_child("gridType").append_attribute("type") = static_cast<int>(puzzle.grid);
    add_colours(root.append_child("colors"), puzzle.colours);
    pugi::xml_node shapes = root.append_child("shapes");
    add_voxel(shapes, puzzle.grid, puzzle.box_title.empty() ? "Box" : puzzle.box_title, puzzle.box_cells,
              puzzle.box_colours, puzzle.optional_cells);
    for (int32_t k : order) {
        const puzzle_piece& piece =
            puzzle.pieces[static_cast<size_t>(kinds.entries[static_cast<size_t>(k)].front())];
        add_voxel(shapes, puzzle.grid, piece.title.empty() ? std::string(1, piece.name) : piece.title,
                  piece.cells, piece.colours, {});
    }
    pugi::xml_node problem = root.append_child("problems").append_child("problem");
    problem.append_attribute("name") = puzzle.name.c_str();
    problem.append_attribute("state") = 0;
    if (puzzle.max_holes >= 0) problem.append_attribute("maxHoles") = puzzle.max_holes;
    pugi::xml_node pieces = problem.append_child("shapes");
    for (size_t i = 0; i < order.size(); ++i) {
        if (!add_part(pieces, puzzle, kinds.entries[static_cast<size_t>(order[i])],
                      static_cast<int32_t>(i + 1), why))
            return {};
    }
    problem.append_child("result").append_attribute("id") = 0;
    pugi::xml_node bitmap = problem.append_child("bitmap");
    for (const auto& [piece_colour, box_colour] : puzzle.colour_pairs) {
        pugi::xml_node pair = bitmap.append_child("pair");
        pair.append_attribute("piece") = piece_colour - 1;
        pair.append_attribute("result") = box_colour - 1;
    }
    if (!puzzle.comment.empty()) root.append_child("comment").text().set(puzzle.comment.c_str());
    string_writer writer;
    document.save(writer, "  ", pugi::format_default, pugi::encoding_utf8);
    std::string packed;
    if (!gzip(writer.text, packed)) {
        why = "cannot compress it: out of memory";
        return {};
    }
    return packed;
}
