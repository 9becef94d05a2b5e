#include "view/steps/puzzle_assembly.h"

#include <algorithm>
#include <array>
#include <unordered_set>

#include "geometry/index.h"
#include "view/record/vector_at.h"
#include "view/steps/grid_assembly.h"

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

constexpr std::array<step_move, 4> SIDES = {step_move::from_plus_x, step_move::from_minus_x,
                                            step_move::from_plus_y, step_move::from_minus_y};

// What is under a copy where it comes to rest.
enum class rest : uint8_t {
    none,    // no cell on the floor or on a placed cell: it would fall
    partly,  // some cell over a cell still empty
    wholly,  // every cell on the floor, on a cell of its own or on a placed cell
};

rest rest_of(const cube_pos& size, const puzzle_solution& s, int32_t copy, const std::vector<bool>& filled) {
    bool any = false;
    bool every = true;
    for (const int32_t index : at(s.copies, copy).cells) {
        if (index < size.x * size.y) {
            any = true;
            continue;
        }
        const int32_t under = index - size.x * size.y;
        if (at(s.copy_at, under) == copy) continue;
        if (at(filled, under)) {
            any = true;
        } else {
            every = false;
        }
    }
    return !any ? rest::none : every ? rest::wholly : rest::partly;
}

struct candidate_rank {
    int32_t lowest;
    int32_t nearness;
    int32_t copy;
};

// The copies in the order they are tried at every step: lowest first, then
// the farthest from the viewer of the drawings, then the first in the record.
std::vector<candidate_rank> ranked_copies(const cube_pos& size, const puzzle_solution& s) {
    const auto copies = static_cast<int32_t>(s.copies.size());
    std::vector<candidate_rank> order;
    order.reserve(static_cast<size_t>(copies));
    for (int32_t i = 0; i < copies; ++i) {
        int32_t lowest = size.z;
        int32_t nearness = INT32_MIN;
        for (const int32_t index : at(s.copies, i).cells) {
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
    return order;
}

// The copies placed so far; everything else about them follows from `placed`.
struct build_state {
    placed_extents extents;
    std::vector<bool> filled;  // per cell of the bounding cuboid
    std::vector<bool> placed;  // per copy
};

void place(build_state& state, const cube_pos& size, const placed_copy& copy, int32_t index) {
    at(state.placed, index) = true;
    for (const int32_t cell : copy.cells) {
        add_cell(state.extents, cell_of(size, cell));
        at(state.filled, cell) = true;
    }
}

// The search for an order in which every copy comes to rest on something as
// it goes in, by the moves allowed. A set of placed copies from which no
// order goes on is remembered, so that no other order of the same copies
// tries it again; `budget` bounds the sets tried.
struct order_search {
    const puzzle_solution* solution;
    cube_pos size;
    std::vector<candidate_rank> order;
    bool slides = false;  // else lowering only
    int32_t budget = 0;
    std::unordered_set<std::vector<bool>> dead_ends;
    std::vector<assembly_step> steps;
};

// A copy that may go in next, and how well it rests.
struct candidate {
    assembly_step step;
    int32_t tier;  // 0 lowered resting wholly, 1 lowered resting partly, 2 and 3 slid so
};

bool extend_order(order_search& search, const build_state& state) {
    const puzzle_solution& s = *search.solution;
    if (search.steps.size() == s.copies.size()) return true;
    if (search.budget <= 0 || search.dead_ends.count(state.placed) > 0) return false;
    --search.budget;
    std::vector<candidate> next;
    for (const candidate_rank& r : search.order) {
        if (at(state.placed, r.copy)) continue;
        const placed_copy& copy = at(s.copies, r.copy);
        step_move move = step_move::together;
        if (copy_free(state.extents, copy, step_move::lower)) {
            move = step_move::lower;
        } else if (search.slides) {
            for (const step_move side : SIDES) {
                if (copy_free(state.extents, copy, side)) {
                    move = side;
                    break;
                }
            }
        }
        // A copy with no free move now has none later, as copies are only added.
        if (move == step_move::together) {
            next.clear();
            break;
        }
        const rest under = rest_of(search.size, s, r.copy, state.filled);
        if (under == rest::none) continue;
        const int32_t tier = (move == step_move::lower ? 0 : 2) + (under == rest::wholly ? 0 : 1);
        next.push_back({{r.copy, move}, tier});
    }
    std::stable_sort(next.begin(), next.end(),
                     [](const candidate& a, const candidate& b) { return a.tier < b.tier; });
    for (const candidate& c : next) {
        build_state after = state;
        place(after, search.size, at(s.copies, c.step.copy), c.step.copy);
        search.steps.push_back(c.step);
        if (extend_order(search, after)) return true;
        search.steps.pop_back();
        if (search.budget <= 0) return false;
    }
    search.dead_ends.insert(state.placed);
    return false;
}

build_state empty_state(const cube_pos& size, size_t copies) {
    return {empty_extents(size), std::vector<bool>(static_cast<size_t>(cuboid_cells(size)), false),
            std::vector<bool>(copies, false)};
}

// The order that never fails: at each step the first copy that may be
// lowered resting on something, else lowered, else slid in, else the first
// left, placed together with the pieces around it.
std::vector<assembly_step> plan_step_by_step(const cube_pos& size, const puzzle_solution& s,
                                             const std::vector<candidate_rank>& order) {
    const auto copies = static_cast<int32_t>(s.copies.size());
    build_state state = empty_state(size, s.copies.size());
    std::vector<assembly_step> steps;
    steps.reserve(static_cast<size_t>(copies));
    while (static_cast<int32_t>(steps.size()) < copies) {
        assembly_step next{-1, step_move::together};
        for (int32_t pass = 0; pass < 3 && next.copy < 0; ++pass) {
            for (const candidate_rank& r : order) {
                if (at(state.placed, r.copy)) continue;
                const placed_copy& copy = at(s.copies, r.copy);
                if (pass < 2) {
                    if (!copy_free(state.extents, copy, step_move::lower)) continue;
                    if (pass == 0 && rest_of(size, s, r.copy, state.filled) == rest::none) continue;
                    next = {r.copy, step_move::lower};
                    break;
                }
                for (const step_move side : SIDES) {
                    if (copy_free(state.extents, copy, side)) {
                        next = {r.copy, side};
                        break;
                    }
                }
                if (next.copy >= 0) break;
            }
        }
        if (next.copy < 0) {
            for (const candidate_rank& r : order) {
                if (!at(state.placed, r.copy)) {
                    next = {r.copy, step_move::together};
                    break;
                }
            }
        }
        place(state, size, at(s.copies, next.copy), next.copy);
        steps.push_back(next);
    }
    return steps;
}

}  // namespace

std::vector<assembly_step> plan_puzzle_assembly(const puzzle_header& header,
                                                const puzzle_solution& solution) {
    // The other grids' cells do not stand in columns of stored positions.
    if (header.grid != grid_kind::cubes) return plan_grid_assembly(header, solution);
    const cube_pos size = header.size;
    const std::vector<candidate_rank> order = ranked_copies(size, solution);
    const build_state start = empty_state(size, solution.copies.size());
    for (const bool slides : {false, true}) {
        order_search search{&solution, size, order, slides, ORDER_SEARCH_BUDGET, {}, {}};
        search.steps.reserve(solution.copies.size());
        if (extend_order(search, start)) return search.steps;
    }
    return plan_step_by_step(size, solution, order);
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
