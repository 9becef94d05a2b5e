/*
 * Builds every distinct way to hand groups to interchangeable pieces, and ranks two analysis
 * results. The ways start as one list, the pieces' own groups, and each shape in turn multiplies
 * them: its tables give a range per group, a recursion picks how many copies each group gets, and
 * permutations spread those over the shape's pieces.
 */
#include "disassembly/group_choices.h"

#include <algorithm>
#include <map>

#include "disassembly/level_order.h"

namespace {

// Every sorted list of groups for `copies` copies of one shape: each group
// within the sum of its tables' ranges.
void count_choices(const std::vector<std::pair<int32_t, std::pair<int32_t, int32_t>>>& groups, size_t at,
                   int32_t left, std::vector<int32_t>& labels, std::vector<std::vector<int32_t>>& out) {
    if (at == groups.size()) {
        if (left == 0) out.push_back(labels);
        return;
    }
    const auto& [group, range] = groups[at];
    // A group whose fewest exceeds `left` runs no iteration, which drops that branch.
    for (int32_t n = range.first; n <= std::min(range.second, left); ++n) {
        labels.insert(labels.end(), static_cast<size_t>(n), group);
        count_choices(groups, at + 1, left - n, labels, out);
        labels.resize(labels.size() - static_cast<size_t>(n));
    }
}

}  // namespace

std::vector<std::vector<int32_t>> group_choices(const std::vector<assembly_piece>& pieces,
                                                const std::vector<std::vector<group_table>>& kinds,
                                                size_t most) {
    std::vector<int32_t> start(pieces.size());
    for (size_t p = 0; p < pieces.size(); ++p) start[p] = pieces[p].group;
    std::vector<std::vector<int32_t>> ways{start};
    for (size_t k = 0; k < kinds.size(); ++k) {
        std::vector<size_t> members;
        for (size_t p = 0; p < pieces.size(); ++p) {
            if (pieces[p].kind == static_cast<int32_t>(k)) members.push_back(p);
        }
        std::map<int32_t, std::pair<int32_t, int32_t>> range_of_group;
        for (const group_table& t : kinds[k]) {
            // Tables sharing a group merge here, and the map's ascending keys make each label list
            // sorted.
            auto& range = range_of_group[t.group];
            range.first += t.fewest;
            range.second += t.most;
        }
        // With fewer than two groups there is nothing to swap, so the pieces keep their groups.
        if (members.empty() || range_of_group.size() < 2) continue;
        const std::vector<std::pair<int32_t, std::pair<int32_t, int32_t>>> groups(range_of_group.begin(),
                                                                                  range_of_group.end());
        std::vector<std::vector<int32_t>> counts;
        std::vector<int32_t> labels;
        count_choices(groups, 0, static_cast<int32_t>(members.size()), labels, counts);
        std::vector<std::vector<int32_t>> next;
        for (const std::vector<int32_t>& way : ways) {
            // Permuting from sorted order meets each distinct arrangement once: ranges 1..2 for
            // group 1 and 0..1 for group 2 over two copies give {1,2}, {2,1} and {1,1}.
            for (std::vector<int32_t> order : counts) {
                do {
                    std::vector<int32_t> given = way;
                    for (size_t i = 0; i < members.size(); ++i) given[members[i]] = order[i];
                    next.push_back(std::move(given));
                    // Stops at `most` + 1 ways; later shapes then still have their starting
                    // groups.
                    if (next.size() > most) return next;
                } while (std::next_permutation(order.begin(), order.end()));
            }
        }
        ways = std::move(next);
    }
    return ways;
}

// Strict, so equal levels give false both ways round.
bool better_disassembly(const disassembly_result& a, const disassembly_result& b) {
    if (a.verdict != disassembly_verdict::comes_apart) return false;
    if (b.verdict != disassembly_verdict::comes_apart) return true;
    return compare_levels(a.level, b.level) < 0;
}
