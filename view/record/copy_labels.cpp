/*
 * Names and counts the placed copies of a solution by keeping one counter per header entry,
 * indexed by each copy's entry number.
 */
#include "view/record/copy_labels.h"

#include "view/record/vector_at.h"

std::vector<std::string> copy_labels(const puzzle_header& header, const puzzle_solution& solution) {
    std::vector<int32_t> seen(header.entries.size(), 0);
    std::vector<std::string> labels;
    labels.reserve(solution.copies.size());
    for (const placed_copy& copy : solution.copies) {
        const puzzle_entry& entry = at(header.entries, copy.entry);
        const int32_t number = ++at(seen, copy.entry);
        std::string label(1, entry.name);
        // Tests how many copies the entry allows, not how many were placed: a lone L of an entry
        // allowing 12 is still "L1".
        if (entry.copies > 1) label += std::to_string(number);
        labels.push_back(label);
    }
    return labels;
}

std::vector<int32_t> copies_used(const puzzle_header& header, const puzzle_solution& solution) {
    std::vector<int32_t> used(header.entries.size(), 0);
    for (const placed_copy& copy : solution.copies) ++at(used, copy.entry);
    return used;
}
