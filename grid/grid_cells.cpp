/*
 * Works out, for each kind of grid, which integer positions are cells, which translations map the
 * grid onto itself and which cells adjoin a given one. The functions share no state: they switch
 * on the grid kind, and the two block grids split a coordinate with floor_div and floor_mod so
 * that negative positions follow the same pattern. Moving a shape home takes its least corner,
 * turns that into a translation the grid allows, applies it to each cell and sorts the result in
 * scan order. The connectivity test is a flood fill driven by the neighbour lists.
 */
#include "grid/grid_cells.h"

#include <algorithm>
#include <climits>
#include <set>
#include <tuple>

namespace {

constexpr int32_t RHOMBIC_BLOCK = 5;
constexpr int32_t TETRA_OCTA_BLOCK = 3;

std::array<int32_t, 3> as_array(const cube_pos& p) { return {p.x, p.y, p.z}; }
cube_pos as_pos(const std::array<int32_t, 3>& a) { return {a[0], a[1], a[2]}; }

// A rhombic position's in-block values folded onto 0..2 (s > 2 becomes 4 - s).
int32_t folded(int32_t s) { return s > 2 ? 4 - s : s; }

// Each axis folds 0, 1, 2, 3, 4 to 0, 1, 2, 1, 0, so mirrored positions in a block get the same
// answer. For example (4,3,2) folds to (0,1,2) and is a cell, while (0,4,2) folds to (0,0,2) and
// is not.
bool rhombic_cell(const cube_pos& p) {
    const std::array<int32_t, 3> s{folded(floor_mod(p.x, RHOMBIC_BLOCK)),
                                   folded(floor_mod(p.y, RHOMBIC_BLOCK)),
                                   folded(floor_mod(p.z, RHOMBIC_BLOCK))};
    // The three values are 0, 1 and 2 in some order.
    return s[0] != s[1] && s[1] != s[2] && s[0] != s[2];
}

bool tetra_octa_cell(const cube_pos& p) {
    const std::array<int32_t, 3> s{floor_mod(p.x, TETRA_OCTA_BLOCK), floor_mod(p.y, TETRA_OCTA_BLOCK),
                                   floor_mod(p.z, TETRA_OCTA_BLOCK)};
    if (s[0] == 1 && s[1] == 1 && s[2] == 1) return true;  // the centre tetrahedron
    // With the centre gone, a 1 on any axis means no cell. Past this line each value is 0 or 2, so
    // halving their sum below is exact. For example (2,0,0) gives corner sum 0 + 2/2 = 1, a cell,
    // and (0,0,0) gives 0, no cell.
    if (s[0] == 1 || s[1] == 1 || s[2] == 1) return false;
    // A corner: the cube corner b + s/2 must have an odd coordinate sum.
    const int32_t corner_sum = floor_div(p.x, TETRA_OCTA_BLOCK) + floor_div(p.y, TETRA_OCTA_BLOCK) +
                               floor_div(p.z, TETRA_OCTA_BLOCK) + (s[0] + s[1] + s[2]) / 2;
    return floor_mod(corner_sum, 2) == 1;
}

// The minimum is taken per axis, so the result need not be one of the cells. An empty list would
// give INT32_MAX on each axis, so callers must rule that out first.
cube_pos least_corner(const std::vector<cube_pos>& cells) {
    cube_pos least{INT32_MAX, INT32_MAX, INT32_MAX};
    for (const cube_pos& c : cells)
        least = {std::min(least.x, c.x), std::min(least.y, c.y), std::min(least.z, c.z)};
    return least;
}

}  // namespace

void sort_in_scan_order(std::vector<cube_pos>& cells) {
    // One coordinate outside the key's range would spill into its neighbour's bits, so a single
    // such cell sends the whole list to the slower comparison sort. Both ways give the same order
    // and keep duplicates.
    if (!std::all_of(cells.begin(), cells.end(), [](const cube_pos& c) { return scan_key_fits(c); })) {
        std::sort(cells.begin(), cells.end(),
                  [](const cube_pos& a, const cube_pos& b) { return cell_before(a, b); });
        return;
    }
    std::vector<uint64_t> keys(cells.size());
    for (size_t i = 0; i < cells.size(); ++i) keys[i] = scan_key(cells[i]);
    std::sort(keys.begin(), keys.end());
    // Masks one 17-bit field and must match the layout in scan_key: x lowest, then y, then z.
    // After the spare bits are shifted out, z is the top field and needs no mask. A stored x of
    // 65535 decodes to 65535 - 65536 = -1.
    constexpr uint64_t coordinate = (uint64_t{1} << 17) - 1;
    for (size_t i = 0; i < cells.size(); ++i) {
        const uint64_t key = keys[i] >> SCAN_KEY_SPARE_BITS;
        cells[i] = {static_cast<int32_t>(key & coordinate) - SCAN_KEY_REACH,
                    static_cast<int32_t>((key >> 17) & coordinate) - SCAN_KEY_REACH,
                    static_cast<int32_t>(key >> 34) - SCAN_KEY_REACH};
    }
}

bool grid_has_cell(grid_kind grid, const cube_pos& p) {
    switch (grid) {
        case grid_kind::cubes:
        case grid_kind::prisms: return true;
        case grid_kind::spheres: return floor_mod(p.x + p.y + p.z, 2) == 0;
        case grid_kind::rhombic: return rhombic_cell(p);
        case grid_kind::tetra_octa: return tetra_octa_cell(p);
    }
    return false;
}

bool grid_keeps(grid_kind grid, const cube_pos& shift) {
    switch (grid) {
        case grid_kind::cubes: return true;
        // Only x + y matters, since its parity tells up triangles from down ones: (1,1,0) keeps
        // them, (1,0,0) would swap them. Any z shift is allowed.
        case grid_kind::prisms: return floor_mod(shift.x + shift.y, 2) == 0;
        case grid_kind::spheres: return floor_mod(shift.x + shift.y + shift.z, 2) == 0;
        case grid_kind::rhombic:
            return floor_mod(shift.x, RHOMBIC_BLOCK) == 0 && floor_mod(shift.y, RHOMBIC_BLOCK) == 0 &&
                   floor_mod(shift.z, RHOMBIC_BLOCK) == 0;
        // The multiple-of-3 tests come first so that the division is exact for negative shifts
        // too. The number of blocks moved must be even: (3,3,0) is allowed, but (3,0,0) would put
        // corners on positions that are not cells.
        case grid_kind::tetra_octa:
            return floor_mod(shift.x, TETRA_OCTA_BLOCK) == 0 && floor_mod(shift.y, TETRA_OCTA_BLOCK) == 0 &&
                   floor_mod(shift.z, TETRA_OCTA_BLOCK) == 0 &&
                   floor_mod((shift.x + shift.y + shift.z) / TETRA_OCTA_BLOCK, 2) == 0;
    }
    return false;
}

cube_pos grid_home_shift(grid_kind grid, const std::vector<cube_pos>& cells) {
    if (cells.empty()) return {0, 0, 0};
    const cube_pos least = least_corner(cells);
    cube_pos shift{-least.x, -least.y, -least.z};
    switch (grid) {
        case grid_kind::cubes: break;
        case grid_kind::prisms:
        case grid_kind::spheres:
            // An odd shift is repaired by one more step along x, leaving y and z at their least.
            // Sphere cells (1,1,0) and (2,0,0) have least corner (1,0,0); the shift (-1,0,0) is
            // odd and becomes (0,0,0), so least x stays 1.
            if (!grid_keeps(grid, shift)) ++shift.x;
            break;
        case grid_kind::rhombic:
            // Only whole blocks may be moved, so the least coordinate ends in 0..4 rather than at
            // 0. For least x = -3, floor_div gives -1 and the shift is 5, which brings it to 2.
            shift = {-RHOMBIC_BLOCK * floor_div(least.x, RHOMBIC_BLOCK),
                     -RHOMBIC_BLOCK * floor_div(least.y, RHOMBIC_BLOCK),
                     -RHOMBIC_BLOCK * floor_div(least.z, RHOMBIC_BLOCK)};
            break;
        case grid_kind::tetra_octa:
            shift = {-TETRA_OCTA_BLOCK * floor_div(least.x, TETRA_OCTA_BLOCK),
                     -TETRA_OCTA_BLOCK * floor_div(least.y, TETRA_OCTA_BLOCK),
                     -TETRA_OCTA_BLOCK * floor_div(least.z, TETRA_OCTA_BLOCK)};
            // One block more along x makes the block count even again. With least corner (4,0,0)
            // the shift is first (-3,0,0), an odd count, and becomes (0,0,0), so the least block
            // along x is 1.
            if (!grid_keeps(grid, shift)) shift.x += TETRA_OCTA_BLOCK;
            break;
    }
    return shift;
}

std::vector<cube_pos> grid_home(grid_kind grid, const std::vector<cube_pos>& cells) {
    const cube_pos shift = grid_home_shift(grid, cells);
    std::vector<cube_pos> out;
    out.reserve(cells.size());
    for (const cube_pos& c : cells) out.push_back({c.x + shift.x, c.y + shift.y, c.z + shift.z});
    // Sorting drops the input order, so an index into the result does not name the same cell of
    // the input.
    sort_in_scan_order(out);
    return out;
}

// Expects `p` to be a cell, as the rhombic and tetra-octa cases derive their steps from its place
// in the block. Entries of `out` past the returned count are left untouched.
int32_t grid_neighbours(grid_kind grid, const cube_pos& p, std::array<cube_pos, GRID_MAX_NEIGHBOURS>& out) {
    int32_t n = 0;
    auto add = [&](int32_t dx, int32_t dy, int32_t dz) {
        out[static_cast<size_t>(n++)] = {p.x + dx, p.y + dy, p.z + dz};
    };
    switch (grid) {
        case grid_kind::cubes:
            add(1, 0, 0), add(-1, 0, 0), add(0, 1, 0), add(0, -1, 0), add(0, 0, 1), add(0, 0, -1);
            break;
        case grid_kind::prisms:
            add(1, 0, 0), add(-1, 0, 0), add(0, 0, 1), add(0, 0, -1);
            // An up triangle's third edge is its lower one, a down triangle's its upper one.
            add(0, floor_mod(p.x + p.y, 2) == 0 ? -1 : 1, 0);
            break;
        case grid_kind::spheres:
            // Four sign pairs times three coordinate planes give the 12 neighbours, which fill
            // `out` exactly. Each step changes two coordinates by 1 and so keeps the sum even.
            for (int32_t a = -1; a <= 1; a += 2) {
                for (int32_t b = -1; b <= 1; b += 2) add(a, b, 0), add(a, 0, b), add(0, a, b);
            }
            break;
        case grid_kind::rhombic: {
            const std::array<int32_t, 3> at = as_array(p);
            std::array<int32_t, 3> s{};
            int32_t face = 0, edge = 0, centre = 0;
            // In a cell the folded values 0, 1 and 2 occur once each, so every axis gets its own
            // role. For (0,1,2) the face axis is x, the edge axis y and the centre axis z.
            for (int32_t a = 0; a < 3; ++a) {
                s[static_cast<size_t>(a)] = floor_mod(at[static_cast<size_t>(a)], RHOMBIC_BLOCK);
                const int32_t f = folded(s[static_cast<size_t>(a)]);
                (f == 0 ? face : f == 1 ? edge : centre) = a;
            }
            const auto moved = [&](std::array<int32_t, 3> in_block) {
                std::array<int32_t, 3> q = at;
                // Replaces the in-block position while keeping the block; a value of -1 or 5 lands
                // in the adjoining block without a special case.
                for (size_t a = 0; a < 3; ++a) q[a] += in_block[a] - s[a];
                out[static_cast<size_t>(n++)] = as_pos(q);
            };
            const size_t f = static_cast<size_t>(face), e = static_cast<size_t>(edge),
                         c = static_cast<size_t>(centre);
            // Across the cube's face, into the next block.
            std::array<int32_t, 3> across = s;
            across[f] = s[f] == 0 ? -1 : RHOMBIC_BLOCK;
            moved(across);
            // The two others of the same face's pyramid.
            for (int32_t side : {1, 3}) {
                // The edge and centre axes trade roles while the face axis stays, so (0,1,2) leads
                // to (0,2,1) and (0,2,3).
                std::array<int32_t, 3> q = s;
                q[e] = 2;
                q[c] = side;
                moved(q);
            }
            // Across the diagonal plane through the edge.
            std::array<int32_t, 3> diagonal = s;
            // The face and edge axes trade roles, each staying on its own side of the block:
            // (0,1,2) leads to (1,0,2), and (4,3,2) to (3,4,2).
            diagonal[f] = s[f] == 0 ? 1 : 3;
            diagonal[e] = s[e] == 1 ? 0 : 4;
            moved(diagonal);
            break;
        }
        case grid_kind::tetra_octa: {
            const std::array<int32_t, 3> s{floor_mod(p.x, TETRA_OCTA_BLOCK), floor_mod(p.y, TETRA_OCTA_BLOCK),
                                           floor_mod(p.z, TETRA_OCTA_BLOCK)};
            if (s[0] == 1 && s[1] == 1 && s[2] == 1) {
                // The centre touches the block's four corners that are cells.
                for (int32_t dx = -1; dx <= 1; dx += 2) {
                    for (int32_t dy = -1; dy <= 1; dy += 2) {
                        for (int32_t dz = -1; dz <= 1; dz += 2) {
                            const cube_pos q{p.x + dx, p.y + dy, p.z + dz};
                            // Four of the eight diagonal steps pass the parity test. From (1,1,1)
                            // they are (2,0,0), (0,2,0), (0,0,2) and (2,2,2).
                            if (tetra_octa_cell(q)) out[static_cast<size_t>(n++)] = q;
                        }
                    }
                }
            } else {
                add(1 - s[0], 1 - s[1], 1 - s[2]);  // the block's centre
                // Each step crosses into the next block but stays at the same cube corner, so its
                // parity holds and no cell test is needed. From (2,0,0) the steps reach (3,0,0),
                // (2,-1,0) and (2,0,-1).
                add(s[0] == 0 ? -1 : 1, 0, 0), add(0, s[1] == 0 ? -1 : 1, 0), add(0, 0, s[2] == 0 ? -1 : 1);
            }
            break;
        }
    }
    return n;
}

bool grid_connected(grid_kind grid, const std::vector<cube_pos>& cells) {
    if (cells.empty()) return true;
    const auto key = [](const cube_pos& c) { return std::make_tuple(c.x, c.y, c.z); };
    std::set<std::tuple<int32_t, int32_t, int32_t>> left;
    // The set merges duplicates, so a repeated cell cannot make a connected shape look split.
    for (const cube_pos& c : cells) left.insert(key(c));
    std::vector<cube_pos> todo{cells.front()};
    left.erase(key(cells.front()));
    std::array<cube_pos, GRID_MAX_NEIGHBOURS> next{};
    while (!todo.empty()) {
        const cube_pos c = todo.back();
        todo.pop_back();
        const int32_t n = grid_neighbours(grid, c, next);
        for (int32_t i = 0; i < n; ++i) {
            const auto found = left.find(key(next[static_cast<size_t>(i)]));
            if (found == left.end()) continue;
            // A cell leaves the set when it is queued, not when it is visited, so it is queued at
            // most once and the loop ends. Whatever is still in the set afterwards was not
            // reached.
            left.erase(found);
            todo.push_back(next[static_cast<size_t>(i)]);
        }
    }
    return left.empty();
}

// Returns string literals, which the caller must not free. The wording has to stay in step with
// the tests behind grid_has_cell.
const char* grid_cell_rule(grid_kind grid) {
    switch (grid) {
        case grid_kind::cubes:
        case grid_kind::prisms: return "";
        case grid_kind::spheres: return "on spheres x + y + z must be even";
        case grid_kind::rhombic:
            return "on the rhombic grid the position in its 5x5x5 block, with 3 and 4 taken as 1 and 0, must "
                   "be "
                   "0, 1 and 2 in some order";
        case grid_kind::tetra_octa:
            return "on the tetra-octa grid the position in its 3x3x3 block must be the centre (1,1,1) or a "
                   "corner (0 or 2 on each axis) at a cube corner of odd coordinate sum";
    }
    return "";
}
