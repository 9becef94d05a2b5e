// at(table, index) for the viewer's tables that grow with the puzzle, as
// model/index.h has it for the fixed ones: checked in the debug and sanitize
// builds.
#pragma once

#include <concepts>
#include <cstddef>
#include <utility>
#include <vector>

#include "process/checks.h"

template <typename T, std::integral I>
typename std::vector<T>::reference at(std::vector<T>& table, I index) {
    PELLATRO_CHECK(std::cmp_greater_equal(index, 0) && std::cmp_less(index, table.size()));
    return table[static_cast<std::size_t>(index)];
}

template <typename T, std::integral I>
typename std::vector<T>::const_reference at(const std::vector<T>& table, I index) {
    PELLATRO_CHECK(std::cmp_greater_equal(index, 0) && std::cmp_less(index, table.size()));
    return table[static_cast<std::size_t>(index)];
}
