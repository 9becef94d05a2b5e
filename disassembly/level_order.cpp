#include "disassembly/level_order.h"

#include <algorithm>
#include <cstddef>

namespace {

// The number that starts at `at` (digits up to a dot or the end), without
// leading zeros, and `at` moved past it and its dot.
std::string_view next_number(std::string_view level, size_t& at) {
    const size_t end = std::min(level.find('.', at), level.size());
    std::string_view number = level.substr(at, end - at);
    while (number.size() > 1 && number.front() == '0') number.remove_prefix(1);
    at = end + 1;
    return number;
}

}  // namespace

int compare_levels(std::string_view a, std::string_view b) {
    size_t at_a = 0;
    size_t at_b = 0;
    while (at_a < a.size() && at_b < b.size()) {
        const std::string_view x = next_number(a, at_a);
        const std::string_view y = next_number(b, at_b);
        if (x.size() != y.size()) return x.size() < y.size() ? -1 : 1;
        if (x != y) return x < y ? -1 : 1;
    }
    const bool a_left = at_a < a.size();
    const bool b_left = at_b < b.size();
    return a_left == b_left ? 0 : a_left ? 1 : -1;
}
