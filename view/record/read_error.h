// What is wrong with an input, and where.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// Line 0 stands for the file as a whole.
struct read_error {
    int64_t line = 0;
    std::string what;
};

// A byte of the input as a message shows it: 'c' when printable, else
// "byte 0xNN", so that a message stays one line whatever the input holds.
inline std::string shown_char(char c) {
    char text[16];
    const auto u = static_cast<unsigned char>(c);
    if (u >= 0x20 && u < 0x7f) {
        std::snprintf(text, sizeof text, "'%c'", c);
    } else {
        std::snprintf(text, sizeof text, "byte 0x%02X", static_cast<unsigned>(u));
    }
    return text;
}
