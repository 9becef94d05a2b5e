#include "view/steps/puzzle_assembly.h"

#include <algorithm>
#include <array>

#include "model/index.h"
#include "view/record/vector_at.h"

namespace {

cube_pos cell_of(const cube_pos& size, int32_t index) {
    return {index % size.x, (index / size.x) % size.y, index / (size.x * size.y)};
}

// The most far and most near placed cell along each line of the box, kept as
// copies come in, so that a path is checked in one look per cell.
struct placed_extents {
    cube_pos size;
    std::vector<int32_t> top;    // per (x, y): highest placed z, -1 for none
    std::vector<int32_t> max_x;  // per (y, z): -1 for none
    std::vector<int32_t> min_x;  // per (y, z): size.x for none
    std::vector<int32_t> max_y;  // per (x, z)
    std::vector<int32_t> min_y;  // per (x, z)
};

placed_extents empty_extents(const cube_pos& size) {
    placed_extents e{size, {}, {}, {}, {}, {}};
    e.top.assign(static_cast<size_t>(size.x * size.y), -1);
    e.max_x.assign(static_cast<size_t>(size.y * size.z), -1);
    e.min_x.assign(static_cast<size_t>(size.y * size.z), size.x);
    e.max_y.assign(static_cast<size_t>(size.x * size.z), -1);
    e.min_y.assign(static_cast<size_t>(size.x * size.z), size.y);
    return e;
}

void add_cell(placed_extents& e, const cube_pos& c) {
    int32_t& top = at(e.top, c.x + e.size.x * c.y);
    top = std::max(top, c.z);
    const int32_t row = c.y + e.size.y * c.z;
    at(e.max_x, row) = std::max(at(e.max_x, row), c.x);
    at(e.min_x, row) = std::min(at(e.min_x, row), c.x);
    const int32_t column = c.x + e.size.x * c.z;
    at(e.max_y, column) = std::max(at(e.max_y, column), c.y);
    at(e.min_y, column) = std::min(at(e.min_y, column), c.y);
}

bool free_path(const placed_extents& e, const cube_pos& c, step_move move) {
    switch (move) {
        case step_move::lower: return at(e.top, c.x + e.size.x * c.y) < c.z;
        case step_move::from_plus_x: return at(e.max_x, c.y + e.size.y * c.z) < c.x;
        case step_move::from_minus_x: return at(e.min_x, c.y + e.size.y * c.z) > c.x;
        case step_move::from_plus_y: return at(e.max_y, c.x + e.size.x * c.z) < c.y;
        case step_move::from_minus_y: return at(e.min_y, c.x + e.size.x * c.z) > c.y;
        case step_move::together: return true;
    }
    return false;
}

bool copy_free(const placed_extents& e, const placed_copy& copy, step_move move) {
    for (const int32_t index : copy.cells) {
        if (!free_path(e, cell_of(e.size, index), move)) return false;
    }
    return true;
}

// On the floor, or on a placed cell.
bool supported(const cube_pos& size, const placed_copy& copy, const std::vector<bool>& filled) {
    for (const int32_t index : copy.cells) {
        const cube_pos c = cell_of(size, index);
        if (c.z == 0 || at(filled, index - size.x * size.y)) return true;
    }
    return false;
}

struct candidate_rank {
    int32_t lowest;
    int32_t nearness;
    int32_t copy;
};

}  // namespace

std::vector<assembly_step> plan_puzzle_assembly(const puzzle_header& header,
                                                const puzzle_solution& solution) {
    const cube_pos size = header.size;
    const auto copies = static_cast<int32_t>(solution.copies.size());
    std::vector<candidate_rank> order;
    order.reserve(static_cast<size_t>(copies));
    for (int32_t i = 0; i < copies; ++i) {
        int32_t lowest = size.z;
        int32_t nearness = INT32_MIN;
        for (const int32_t index : at(solution.copies, i).cells) {
            const cube_pos c = cell_of(size, index);
            lowest = std::min(lowest, c.z);
            nearness = std::max(nearness, c.x - c.y + c.z);
        }
        order.push_back({lowest, nearness, i});
    }
    std::sort(order.begin(), order.end(), [](const candidate_rank& a, const candidate_rank& b) {
        if (a.lowest != b.lowest) return a.lowest < b.lowest;
        if (a.nearness != b.nearness) return a.nearness < b.nearness;
        return a.copy < b.copy;
    });
    placed_extents extents = empty_extents(size);
    std::vector<bool> filled(static_cast<size_t>(cuboid_cells(size)), false);
    std::vector<bool> placed(static_cast<size_t>(copies), false);
    std::vector<assembly_step> steps;
    steps.reserve(static_cast<size_t>(copies));
    constexpr std::array<step_move, 4> SIDES = {step_move::from_plus_x, step_move::from_minus_x,
                                                step_move::from_plus_y, step_move::from_minus_y};
    while (static_cast<int32_t>(steps.size()) < copies) {
        assembly_step next{-1, step_move::together};
        // Lowered and resting on something; lowered; slid in; else the first left.
        for (int32_t pass = 0; pass < 3 && next.copy < 0; ++pass) {
            for (const candidate_rank& r : order) {
                if (at(placed, r.copy)) continue;
                const placed_copy& copy = at(solution.copies, r.copy);
                if (pass < 2) {
                    if (!copy_free(extents, copy, step_move::lower)) continue;
                    if (pass == 0 && !supported(size, copy, filled)) continue;
                    next = {r.copy, step_move::lower};
                    break;
                }
                for (const step_move side : SIDES) {
                    if (copy_free(extents, copy, side)) {
                        next = {r.copy, side};
                        break;
                    }
                }
                if (next.copy >= 0) break;
            }
        }
        if (next.copy < 0) {
            for (const candidate_rank& r : order) {
                if (!at(placed, r.copy)) {
                    next = {r.copy, step_move::together};
                    break;
                }
            }
        }
        at(placed, next.copy) = true;
        for (const int32_t index : at(solution.copies, next.copy).cells) {
            add_cell(extents, cell_of(size, index));
            at(filled, index) = true;
        }
        steps.push_back(next);
    }
    return steps;
}

const char* move_words(step_move move) {
    switch (move) {
        case step_move::lower: return "lowered straight down into its place";
        case step_move::from_plus_x:
            return "slid in from the +x side (the right), along x, at its own height";
        case step_move::from_minus_x:
            return "slid in from the -x side (the left), along x, at its own height";
        case step_move::from_plus_y: return "slid in from the +y side (the back), along y, at its own height";
        case step_move::from_minus_y:
            return "slid in from the -y side (the front), along y, at its own height";
        case step_move::together:
            return "placed together with the pieces around it: no straight move takes it in past them, so "
                   "lift them out, join them with this piece and put them back as one";
    }
    return "";
}
