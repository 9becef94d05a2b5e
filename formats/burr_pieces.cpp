#include "formats/burr_pieces.h"

#include <algorithm>

#include "pieces/coloured_shape.h"

namespace {

// By kind: the kind its copies pair with as the puzzle pairs them (the
// general search does the same): itself for a shape that is its own mirror
// image, else the first later kind not yet paired whose shape is the mirror
// image; -1 for none.
std::vector<int32_t> pair_kinds(grid_kind grid, const std::vector<burr_part>& parts) {
    std::vector<coloured_cells> shape;
    std::vector<coloured_cells> image;
    for (const burr_part& part : parts) {
        shape.push_back(canonical_coloured(grid, coloured_home(grid, part.cells, part.colours)));
        image.push_back(mirror_canonical_coloured(grid, shape.back()));
    }
    std::vector<int32_t> partner(parts.size(), -1);
    for (size_t k = 0; k < parts.size(); ++k) {
        if (partner[k] >= 0) continue;
        if (image[k] == shape[k]) {
            partner[k] = static_cast<int32_t>(k);
            continue;
        }
        for (size_t j = k + 1; j < parts.size(); ++j) {
            if (partner[j] < 0 && shape[j] == image[k]) {
                partner[k] = static_cast<int32_t>(j);
                partner[j] = static_cast<int32_t>(k);
                break;
            }
        }
    }
    return partner;
}

// By kind: the most copies of it a filling may place and have its mirror
// image count as one with it, as the puzzle says.
std::vector<int32_t> mirrored_copies(const puzzle_kinds& kinds, const std::vector<int32_t>& partner) {
    std::vector<int32_t> out(kinds.parts.size(), 0);
    for (size_t k = 0; k < out.size(); ++k) {
        if (partner[k] < 0) continue;
        const int32_t most = kinds.parts[k].most;
        if (partner[k] == static_cast<int32_t>(k)) {
            out[k] = most;
            continue;
        }
        out[k] = std::min({most, kinds.mirror_copies[k], kinds.parts[static_cast<size_t>(partner[k])].most});
    }
    return out;
}

// Whether the parts in `order` pair in a BurrTools file as the kinds pair.
bool order_pairs_as_kinds(const puzzle_kinds& kinds, const std::vector<int32_t>& partner,
                          const std::vector<int32_t>& want, const std::vector<int32_t>& order) {
    std::vector<burr_part> parts;
    for (int32_t k : order) parts.push_back(kinds.parts[static_cast<size_t>(k)]);
    const burr_mirror_pairs pairs = pair_burr_copies(kinds.grid, parts);
    for (size_t i = 0; i < order.size(); ++i) {
        const size_t k = static_cast<size_t>(order[i]);
        if (partner[k] < 0) continue;  // never mirrored either way
        const int32_t burr_partner =
            pairs.partner[i] < 0 ? pairs.partner[i] : order[static_cast<size_t>(pairs.partner[i])];
        const int32_t paired = std::min(pairs.paired[i], kinds.parts[static_cast<size_t>(partner[k])].most);
        if (paired != want[k]) return false;
        if (paired > 0 && burr_partner != partner[k]) return false;
    }
    return true;
}

}  // namespace

burr_mirror_pairs pair_burr_copies(grid_kind grid, const std::vector<burr_part>& parts) {
    std::vector<coloured_cells> shape;
    std::vector<coloured_cells> image;
    for (const burr_part& part : parts) {
        shape.push_back(canonical_coloured(grid, coloured_home(grid, part.cells, part.colours)));
        image.push_back(mirror_canonical_coloured(grid, shape.back()));
    }
    std::vector<int32_t> copy_part;  // the copies, part after part
    for (size_t p = 0; p < parts.size(); ++p)
        copy_part.insert(copy_part.end(), static_cast<size_t>(std::max(0, parts[p].most)),
                         static_cast<int32_t>(p));
    std::vector<int32_t> copy_partner(copy_part.size(), -1);
    for (size_t i = 0; i < copy_part.size(); ++i) {
        const size_t p = static_cast<size_t>(copy_part[i]);
        if (copy_partner[i] >= 0 || image[p] == shape[p]) continue;
        size_t j = i + 1;
        while (j < copy_part.size() &&
               (copy_partner[j] >= 0 || shape[static_cast<size_t>(copy_part[j])] != image[p]))
            ++j;
        if (j == copy_part.size()) break;  // the pairing stops at the first copy without a partner
        copy_partner[i] = static_cast<int32_t>(j);
        copy_partner[j] = static_cast<int32_t>(i);
    }
    burr_mirror_pairs out;
    out.partner.assign(parts.size(), -1);
    out.paired.assign(parts.size(), 0);
    for (size_t p = 0; p < parts.size(); ++p) {
        if (image[p] == shape[p]) {
            out.partner[p] = static_cast<int32_t>(p);
            out.paired[p] = parts[p].most;
        }
    }
    for (size_t i = 0; i < copy_part.size(); ++i) {
        const size_t p = static_cast<size_t>(copy_part[i]);
        if (copy_partner[i] < 0 || out.partner[p] == static_cast<int32_t>(p)) continue;
        const int32_t with = copy_part[static_cast<size_t>(copy_partner[i])];
        ++out.paired[p];
        out.partner[p] = out.partner[p] == -1 || out.partner[p] == with ? with : -2;
    }
    return out;
}

std::vector<int32_t> burr_kinds(grid_kind grid, const std::vector<burr_part>& parts) {
    std::vector<coloured_cells> shape;
    for (const burr_part& part : parts)
        shape.push_back(canonical_coloured(grid, coloured_home(grid, part.cells, part.colours)));
    std::vector<int32_t> kind(parts.size(), 0);
    for (size_t p = 0; p < parts.size(); ++p) {
        if (kind[p] != 0) continue;
        int32_t next = 1;
        for (size_t q = p + 1; q < parts.size(); ++q) {
            if (shape[q] != shape[p]) continue;
            if (next == 1) kind[p] = next++;
            kind[q] = next++;
        }
    }
    return kind;
}

puzzle_kinds kinds_of(const puzzle_definition& puzzle) {
    puzzle_kinds out;
    out.grid = puzzle.grid;
    std::vector<coloured_cells> shape;
    std::vector<int32_t> number;
    for (size_t e = 0; e < puzzle.pieces.size(); ++e) {
        const puzzle_piece& piece = puzzle.pieces[e];
        const coloured_cells canonical =
            canonical_coloured(puzzle.grid, coloured_home(puzzle.grid, piece.cells, piece.colours));
        size_t k = 0;
        while (k < shape.size() && (shape[k] != canonical || number[k] != piece.kind)) ++k;
        if (k == shape.size()) {
            shape.push_back(canonical);
            number.push_back(piece.kind);
            out.entries.emplace_back();
            out.parts.push_back({piece.cells, piece.colours, 0, 0});
            out.mirror_copies.push_back(0);
        }
        out.entries[k].push_back(static_cast<int32_t>(e));
        out.parts[k].fewest += piece.count;
        out.parts[k].most += piece.most_copies();
        out.mirror_copies[k] += piece.mirror_copies < 0 ? piece.most_copies()
                                                        : std::min(piece.mirror_copies, piece.most_copies());
    }
    return out;
}

bool burr_order_of_kinds(const puzzle_kinds& kinds, std::vector<int32_t>& order) {
    const std::vector<int32_t> partner = pair_kinds(kinds.grid, kinds.parts);
    const std::vector<int32_t> want = mirrored_copies(kinds, partner);
    const int32_t count = static_cast<int32_t>(kinds.parts.size());
    order.clear();
    for (int32_t k = 0; k < count; ++k) order.push_back(k);
    if (order_pairs_as_kinds(kinds, partner, want, order)) return true;
    // Shapes that are their own mirror images first, then of each pair the
    // kind of fewer copies, then the other, then the kinds without a mirror
    // image: every copy that can find a partner finds it before any copy
    // without one stops the pairing.
    auto rank = [&](int32_t k) {
        const int32_t with = partner[static_cast<size_t>(k)];
        if (with == k) return 0;
        if (with < 0) return 3;
        const int32_t mine = kinds.parts[static_cast<size_t>(k)].most;
        const int32_t theirs = kinds.parts[static_cast<size_t>(with)].most;
        return mine < theirs || (mine == theirs && k < with) ? 1 : 2;
    };
    std::vector<int32_t> ranked = order;
    std::stable_sort(ranked.begin(), ranked.end(), [&](int32_t a, int32_t b) { return rank(a) < rank(b); });
    if (!order_pairs_as_kinds(kinds, partner, want, ranked)) return false;
    order = ranked;
    return true;
}

bool mirror_copies_limited(const puzzle_definition& puzzle) {
    const puzzle_kinds kinds = kinds_of(puzzle);
    const std::vector<int32_t> partner = pair_kinds(kinds.grid, kinds.parts);
    // Where some kind that every filling places has no mirror-image kind
    // enough copies, no filling's mirror image is a filling: no limit matters.
    for (size_t k = 0; k < kinds.parts.size(); ++k) {
        if (kinds.parts[k].fewest == 0) continue;
        if (partner[k] < 0 || kinds.parts[k].fewest > kinds.parts[static_cast<size_t>(partner[k])].most)
            return false;
    }
    for (size_t k = 0; k < kinds.parts.size(); ++k) {
        const int32_t with = partner[k];
        if (with < 0 || with == static_cast<int32_t>(k)) continue;
        if (kinds.mirror_copies[k] <
            std::min(kinds.parts[k].most, kinds.parts[static_cast<size_t>(with)].most))
            return true;
    }
    return false;
}

void read_burr_parts(grid_kind grid, std::vector<puzzle_piece>& pieces,
                     const std::vector<int32_t>& part_of_entry) {
    std::vector<burr_part> parts;
    for (size_t e = 0; e < pieces.size(); ++e) {
        const size_t p = static_cast<size_t>(part_of_entry[e]);
        if (p >= parts.size()) parts.resize(p + 1, {pieces[e].cells, pieces[e].colours, 0, 0});
        parts[p].fewest += pieces[e].count;
        parts[p].most += pieces[e].most_copies();
    }
    const std::vector<int32_t> kind = burr_kinds(grid, parts);
    const burr_mirror_pairs pairs = pair_burr_copies(grid, parts);
    std::vector<int32_t> left(parts.size(), -1);  // by part: its copies still to be given a mirror partner
    for (size_t p = 0; p < parts.size(); ++p) {
        if (pairs.partner[p] != static_cast<int32_t>(p) && pairs.paired[p] < parts[p].most)
            left[p] = pairs.paired[p];
    }
    for (size_t e = 0; e < pieces.size(); ++e) {
        const size_t p = static_cast<size_t>(part_of_entry[e]);
        pieces[e].kind = kind[p];
        if (left[p] < 0) continue;
        pieces[e].mirror_copies = std::min(left[p], pieces[e].most_copies());
        left[p] -= pieces[e].mirror_copies;
    }
}
