// The order of levels: number by number, the first number that differs
// deciding, and a level that is the start of another less than it
// ("3.2" < "3.2.1" < "3.10" < "4").
#pragma once

#include <string_view>

// Negative, 0 or positive as level `a` is less than, the same as or more
// than level `b`; both are numbers joined by dots.
int compare_levels(std::string_view a, std::string_view b);
