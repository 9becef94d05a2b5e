// The characters a board picture draws its cells with, and its line length.
#pragma once

#include <cstdint>

// A cell code c (-2 to 16) is drawn as picture_charset[c + 2]: blanks for
// empty and wall cells, 1-9 and A-H for the piece numbers 0-16.
constexpr char picture_charset[] = "  123456789ABCDEFGHIJK";
constexpr int32_t PICTURE_CHARSET_OFFSET = 2;
static_assert(sizeof(picture_charset) == 23, "22 characters and the terminator");

constexpr char picture_char(int32_t cell_code) { return picture_charset[cell_code + PICTURE_CHARSET_OFFSET]; }

// Each picture line: five z blocks of six two-character cells, four blanks between.
constexpr int32_t PICTURE_LINE_LENGTH = 64;
