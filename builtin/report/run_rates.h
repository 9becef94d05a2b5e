// The built-in run's rates of permutations, from its counter and time marks.
#pragma once

#include <cstdint>

// Permutations per second since the previous call; moves the sample on.
int32_t interval_rate();

// The whole search's rate, from the counter, search_start_ms and now_ms.
int32_t average_rate();
