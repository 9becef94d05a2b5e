#include "view/steps/builtin/assembly_plan.h"

#include <algorithm>
#include <cstdio>

#include "geometry/index.h"
#include "view/record/builtin/piece_shapes.h"

namespace {

bool is_piece(int32_t value) { return value >= 0 && value < PIECE_COUNT; }

// How near the viewer of the drawings, who looks from +x, -y, +z, a box's
// nearest corner lies: x - y + z of its cell at high x, low y, high z.
// Placing the far pieces first keeps the placed ones from hiding the newest.
int32_t nearness(const piece_place& p) { return p.high.x - p.low.y + p.high.z; }

bool comes_before(const piece_place& a, const piece_place& b) {
    if (nearness(a) != nearness(b)) return nearness(a) < nearness(b);
    if (a.low.z != b.low.z) return a.low.z < b.low.z;
    return a.piece < b.piece;
}

// Whether `p` can be lowered into its place now that `placed` pieces are in.
bool may_come_next(const board_cells& cells, const piece_place& p,
                   const std::array<bool, PIECE_COUNT>& placed) {
    for (int32_t y = p.low.y; y <= p.high.y; ++y) {
        for (int32_t x = p.low.x; x <= p.high.x; ++x) {
            for (int32_t z = p.high.z + 1; z <= INNER_SIDE; ++z) {
                const int32_t above = at(cells, cell_index(x, y, z));
                if (is_piece(above) && at(placed, above)) return false;
            }
            if (p.low.z > 1) {
                const int32_t below = at(cells, cell_index(x, y, p.low.z - 1));
                if (!is_piece(below) || !at(placed, below)) return false;
            }
        }
    }
    return true;
}

// Whether a cell of a placed piece would hide part of `p` in the drawings,
// which look from +x, -y, +z. Two cells overlap on the page when the x, -y
// and z of their offset lie within 1 of one another, and the one with the
// larger x - y + z is in front.
bool hidden_by_placed(const board_cells& cells, const piece_place& p,
                      const std::array<bool, PIECE_COUNT>& placed) {
    for (int32_t z = 1; z <= INNER_SIDE; ++z) {
        for (int32_t y = 1; y <= INNER_SIDE; ++y) {
            for (int32_t x = 1; x <= INNER_SIDE; ++x) {
                const int32_t q = at(cells, cell_index(x, y, z));
                if (!is_piece(q) || !at(placed, q)) continue;
                for (int32_t cz = p.low.z; cz <= p.high.z; ++cz) {
                    for (int32_t cy = p.low.y; cy <= p.high.y; ++cy) {
                        for (int32_t cx = p.low.x; cx <= p.high.x; ++cx) {
                            const int32_t a = x - cx;
                            const int32_t b = cy - y;
                            const int32_t c = z - cz;
                            const int32_t spread = std::max({a, b, c}) - std::min({a, b, c});
                            // A cell next to one of p's cells across its top, front or
                            // right side covers only the side they share.
                            const bool touching = a + b + c == 1 && spread == 1;
                            if (spread <= 1 && a + b + c > 0 && !touching) return true;
                        }
                    }
                }
            }
        }
    }
    return false;
}

const char* axis_name(int32_t axis) { return axis == 0 ? "x" : axis == 1 ? "y" : "z"; }

}  // namespace

bool plan_assembly(const board_cells& cells, assembly_plan& plan, int32_t& stuck_step) {
    std::array<piece_place, PIECE_COUNT> places{};
    std::array<int32_t, PIECE_COUNT> seen{};
    for (int32_t p = 0; p < PIECE_COUNT; ++p) {
        at(places, p) = {p, {INNER_SIDE + 1, INNER_SIDE + 1, INNER_SIDE + 1}, {0, 0, 0}};
    }
    for (int32_t z = 1; z <= INNER_SIDE; ++z) {
        for (int32_t y = 1; y <= INNER_SIDE; ++y) {
            for (int32_t x = 1; x <= INNER_SIDE; ++x) {
                const int32_t p = at(cells, cell_index(x, y, z));
                if (!is_piece(p)) continue;
                piece_place& e = at(places, p);
                ++at(seen, p);
                e.low = {std::min(e.low.x, x), std::min(e.low.y, y), std::min(e.low.z, z)};
                e.high = {std::max(e.high.x, x), std::max(e.high.y, y), std::max(e.high.z, z)};
            }
        }
    }
    for (const int32_t n : seen) {
        if (n == 0) {
            stuck_step = 0;
            return false;
        }
    }
    std::array<piece_place, PIECE_COUNT> candidates = places;
    std::sort(candidates.begin(), candidates.end(), comes_before);
    std::array<bool, PIECE_COUNT> placed{};
    for (int32_t step = 0; step < PIECE_COUNT; ++step) {
        int32_t chosen = -1;
        for (int32_t pass = 0; pass < 2 && chosen < 0; ++pass) {
            for (size_t i = 0; i < candidates.size(); ++i) {
                const piece_place& c = candidates[i];
                if (at(placed, c.piece) || !may_come_next(cells, c, placed)) continue;
                if (pass == 0 && hidden_by_placed(cells, c, placed)) continue;
                chosen = static_cast<int32_t>(i);
                break;
            }
        }
        if (chosen >= 0) {
            const piece_place& c = at(candidates, chosen);
            at(plan.steps, step) = c;
            at(placed, c.piece) = true;
        } else {
            stuck_step = step + 1;
            return false;
        }
    }
    return true;
}

std::string step_instructions(const piece_place& place) {
    const std::array<int32_t, 3> edge = {place.high.x - place.low.x + 1, place.high.y - place.low.y + 1,
                                         place.high.z - place.low.z + 1};
    const int32_t shape = shape_of(place.piece);
    int32_t longest = 0;
    int32_t thinnest = 0;
    for (int32_t a = 1; a < 3; ++a) {
        if (at(edge, a) > at(edge, longest)) longest = a;
        if (at(edge, a) < at(edge, thinnest)) thinnest = a;
    }
    char text[320];
    std::string how;
    if (shape == SHAPE_UNIT) {
        how = "a unit cube";
    } else if (longest == 2) {
        how = shape == SHAPE_BLOCK ? "a 2\u00d72\u00d73 block standing upright, its long side up along z"
                                   : "a 2\u00d71\u00d74 slab standing on its end, its long side up along z";
        if (shape == SHAPE_SLAB) {
            std::snprintf(text, sizeof text, " and its thin side along %s", axis_name(thinnest));
            how += text;
        }
    } else {
        const char* lying = shape == SHAPE_BLOCK ? "a 2\u00d72\u00d73 block lying down"
                            : thinnest == 2      ? "a 2\u00d71\u00d74 slab lying flat"
                                                 : "a 2\u00d71\u00d74 slab standing on its long edge";
        std::snprintf(text, sizeof text, "%s, its long side along %s", lying, axis_name(longest));
        how = text;
    }
    if (shape == SHAPE_UNIT) {
        std::snprintf(text, sizeof text, "%s. Lowest layer z = %d; it fills the cell (%d, %d, %d).",
                      how.c_str(), place.low.z, place.low.x, place.low.y, place.low.z);
    } else {
        std::snprintf(
            text, sizeof text,
            "%s. Lowest layer z = %d; its corner cell is (%d, %d, %d), and it reaches to (%d, %d, %d).",
            how.c_str(), place.low.z, place.low.x, place.low.y, place.low.z, place.high.x, place.high.y,
            place.high.z);
    }
    return text;
}
