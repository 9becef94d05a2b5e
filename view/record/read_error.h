// What is wrong with an input, and where.
#pragma once

#include <cstdint>
#include <string>

// Line 0 stands for the file as a whole.
struct read_error {
    int64_t line = 0;
    std::string what;
};
