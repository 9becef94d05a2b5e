// The one way the program indexes its fixed-size tables: at(table, index),
// with an index of any of its integer types. The debug and sanitize builds
// check that the index lies inside the table.
#pragma once

#include <array>
#include <concepts>
#include <cstddef>
#include <utility>

#include "process/checks.h"

template <typename T, std::size_t N, std::integral I>
constexpr T& at(std::array<T, N>& table, I index) {
    PELLATRO_CHECK(std::cmp_greater_equal(index, 0) && std::cmp_less(index, N));
    return table[static_cast<std::size_t>(index)];
}

template <typename T, std::size_t N, std::integral I>
constexpr const T& at(const std::array<T, N>& table, I index) {
    PELLATRO_CHECK(std::cmp_greater_equal(index, 0) && std::cmp_less(index, N));
    return table[static_cast<std::size_t>(index)];
}
