/*
 * Replays a filling's recorded moves forward, keeping an offset for each copy and the list of
 * subassemblies that are left, and gives up at the first move that doesn't fit them. A snapshot
 * taken before each move, read in reverse order, gives the assembly steps. A separate pass over
 * the same moves chooses which side of each is shown, keeping one entry per move in the same
 * order, so a step's move index fits either list. The wording then turns a move's direction round.
 */
#include "view/steps/apart_steps.h"

#include <algorithm>
#include <array>
#include <set>

namespace {

using cell_key = std::array<int32_t, 3>;

// Indexes run along x first, then y, then z: in a 4 by 3 by 2 box, index 17 is (1, 1, 1), as 1 +
// 1*4 + 1*12 = 17.
cube_pos cell_of(const cube_pos& size, int32_t index) {
    return {index % size.x, (index / size.x) % size.y, index / (size.x * size.y)};
}

// The cells of the copies of `subassembly` but those of `moving`, where they stand.
std::set<cell_key> cells_held(const puzzle_header& h, const puzzle_solution& s,
                              const std::vector<int32_t>& subassembly, const std::vector<bool>& moving,
                              const std::vector<cube_pos>& offset) {
    // Keyed by coordinates, not by cell index, because an offset may carry a copy outside the box,
    // where an index would stand for another cell.
    std::set<cell_key> held;
    for (const int32_t copy : subassembly) {
        if (moving[static_cast<size_t>(copy)]) continue;
        const cube_pos o = offset[static_cast<size_t>(copy)];
        for (const int32_t index : s.copies[static_cast<size_t>(copy)].cells) {
            const cube_pos c = cell_of(h.size, index);
            held.insert({c.x + o.x, c.y + o.y, c.z + o.z});
        }
    }
    return held;
}

}  // namespace

bool plan_apart_steps(const puzzle_header& h, const puzzle_solution& s, std::vector<apart_step>& steps,
                      std::string& why) {
    // Filled again only after the last move has passed, so a failure leaves it empty.
    steps.clear();
    const size_t copies = s.copies.size();
    std::vector<cube_pos> offset(copies, {0, 0, 0});
    std::vector<std::vector<int32_t>> subassemblies(1);
    for (size_t c = 0; c < copies; ++c) subassemblies[0].push_back(static_cast<int32_t>(c));
    std::vector<apart_step> made;  // in the order of the moves
    for (size_t m = 0; m < s.moves.size(); ++m) {
        const recorded_move& move = s.moves[m];
        const std::string which = "move " + std::to_string(m + 1);
        // std::includes needs both lists in ascending order. The first subassembly is built that
        // way and a removal keeps the order of what stays, but the part taken off is the move's
        // own list, so that must ascend too.
        auto subassembly =
            std::find_if(subassemblies.begin(), subassemblies.end(), [&](const std::vector<int32_t>& p) {
                return std::includes(p.begin(), p.end(), move.copies.begin(), move.copies.end());
            });
        // Equal sizes mean the whole subassembly would move, with nothing left to move against.
        if (subassembly == subassemblies.end() || subassembly->size() == move.copies.size()) {
            why = which + " moves copies of more than one subassembly, or a whole subassembly";
            return false;
        }
        // Taken before the move is applied: where the copies stand now is where they stand once
        // the move is undone.
        apart_step step;
        step.move = static_cast<int32_t>(m);
        step.in_subassembly.assign(copies, false);
        for (const int32_t c : *subassembly) step.in_subassembly[static_cast<size_t>(c)] = true;
        step.offset = offset;
        made.push_back(step);

        std::vector<bool> moving(copies, false);
        for (const int32_t c : move.copies) moving[static_cast<size_t>(c)] = true;
        // One set serves the whole way, since the copies in it stand still during this move.
        const std::set<cell_key> held = cells_held(h, s, *subassembly, moving, offset);
        // Far enough for any copy to pass every cell of the subassembly: the box's
        // longest side and every offset so far, twice over.
        int32_t reach = std::max({h.size.x, h.size.y, h.size.z});
        // With a longest side of 6 and one copy shifted by 2, reach is 8 and a removal is followed
        // for 16 cells.
        for (const cube_pos& o : offset) reach += std::abs(o.x) + std::abs(o.y) + std::abs(o.z);
        const int32_t distance = move.removal ? 2 * reach : move.distance;
        // Each cell of the way is tested, not just the end, so a piece can't jump over another.
        for (int32_t k = 1; k <= distance; ++k) {
            for (const int32_t c : move.copies) {
                cube_pos at = offset[static_cast<size_t>(c)];
                at = {at.x + k * move.sign * move.step.x, at.y + k * move.sign * move.step.y,
                      at.z + k * move.sign * move.step.z};
                for (const int32_t index : s.copies[static_cast<size_t>(c)].cells) {
                    const cube_pos cell = cell_of(h.size, index);
                    if (held.count({cell.x + at.x, cell.y + at.y, cell.z + at.z}) != 0) {
                        why = which + " runs a piece into another";
                        return false;
                    }
                }
            }
        }
        if (move.removal) {
            std::vector<int32_t> rest;
            for (const int32_t c : *subassembly) {
                if (!moving[static_cast<size_t>(c)]) rest.push_back(c);
            }
            *subassembly = rest;
            // This comes after the last use of the iterator, which growing the vector may
            // invalidate. The offsets stay as they are: the parts are no longer tested against
            // each other.
            subassemblies.push_back(move.copies);
        } else {
            for (const int32_t c : move.copies) {
                cube_pos& o = offset[static_cast<size_t>(c)];
                const int32_t by = move.distance * move.sign;
                o = {o.x + by * move.step.x, o.y + by * move.step.y, o.z + by * move.step.z};
            }
        }
    }
    steps.assign(made.rbegin(), made.rend());
    return true;
}

// If copies of 10, 4 and 4 cells are together and the first two move with sign 1, the result is
// the third copy moving with sign -1.
std::vector<recorded_move> moves_with_largest_still(const puzzle_solution& s) {
    const size_t copies = s.copies.size();
    std::vector<int32_t> subassembly_of(copies, 0);
    int32_t subassemblies = 1;
    std::vector<recorded_move> shown;
    for (const recorded_move& move : s.moves) {
        // A move without copies gets -1, which matches no copy, so it passes through unchanged.
        const int32_t subassembly =
            move.copies.empty() ? -1 : subassembly_of[static_cast<size_t>(move.copies[0])];
        std::vector<bool> moving(copies, false);
        for (const int32_t c : move.copies) moving[static_cast<size_t>(c)] = true;
        int32_t largest = -1;
        for (size_t c = 0; c < copies; ++c) {
            if (subassembly_of[c] != subassembly) continue;
            if (largest < 0 ||
                s.copies[c].cells.size() > s.copies[static_cast<size_t>(largest)].cells.size()) {
                largest = static_cast<int32_t>(c);
            }
        }
        recorded_move out = move;
        if (largest >= 0 && moving[static_cast<size_t>(largest)]) {
            out.copies.clear();
            for (size_t c = 0; c < copies; ++c) {
                if (subassembly_of[c] == subassembly && !moving[c])
                    out.copies.push_back(static_cast<int32_t>(c));
            }
            out.sign = -move.sign;
        }
        if (out.removal) {
            // The new number may go to the other side than the one recorded. Later moves only ask
            // which copies share a number, so the split is the same.
            for (const int32_t c : out.copies) subassembly_of[static_cast<size_t>(c)] = subassemblies;
            ++subassemblies;
        }
        shown.push_back(std::move(out));
    }
    return shown;
}

std::string undone_move_words(const recorded_move& move) {
    // Undone, the copies go the other way.
    const char sign = move.sign > 0 ? '-' : '+';
    const std::string direction = std::string(1, sign) + MOVE_AXIS_NAMES[static_cast<size_t>(move.axis)];
    if (!move.removal) {
        return "slid " + std::to_string(move.distance) + (move.distance == 1 ? " cell" : " cells") +
               " along " + direction;
    }
    if (move.axis == 2)
        return std::string("put in from ") + (move.sign > 0 ? "above" : "below") + ", along " + direction;
    // A removal with sign 1 along y left on the + side, so it reads "put in from the +y side,
    // along -y".
    return std::string("put in from the ") + (move.sign > 0 ? '+' : '-') +
           MOVE_AXIS_NAMES[static_cast<size_t>(move.axis)] + " side, along " + direction;
}
