// The colour of every piece and the shades of its three visible faces.
#pragma once

#include <cstdint>
#include <string>

#include "view/drawing/iso_geometry.h"

struct rgb_colour {
    uint8_t r;
    uint8_t g;
    uint8_t b;

    constexpr bool operator==(const rgb_colour&) const = default;
};

// Blocks in warm reds and oranges, slabs in blues and violets, unit cubes in greens.
rgb_colour piece_colour(int32_t piece_number);

// The colour a face of the piece is filled with: full on top, darker at the sides.
rgb_colour face_colour(int32_t piece_number, int32_t face);

// The face colour of a piece placed in an earlier step: faded most of the way
// towards the page's background, so the newest piece stands out.
rgb_colour dimmed_face_colour(int32_t piece_number, int32_t face);

// The colour of entry `entry` (from 0) of a puzzle of `kinds` piece entries:
// for up to 10 kinds from a palette of ten colours made to stay apart, for
// up to 20 from Kelly's twenty colours of greatest contrast, each taken in
// its palette's order so that the first few are the most distinct; up to 61
// (the most kinds a puzzle has) from a palette of 61 whose every two colours
// are at least 25 apart in CIE76; beyond that, hues spread round the wheel in
// three lightnesses. None is near the page's background.
rgb_colour entry_colour(int32_t entry, int32_t kinds);

// Shades that tell copies of one piece apart: level 0 is the colour itself,
// then lighter, darker and lighter still; levels repeat after COPY_SHADES.
constexpr int32_t COPY_SHADES = 4;
rgb_colour copy_shade(rgb_colour c, int32_t level);

// A colour shaded for face kind `face`: full on top, darker at the sides.
rgb_colour shaded(rgb_colour c, int32_t face);

// A colour faded most of the way towards the page's background.
rgb_colour faded(rgb_colour c);

// The page's background.
constexpr rgb_colour PAGE_BACKGROUND = {0xf6, 0xf4, 0xef};

// A colour the label stays readable on: near-black on light, white on dark.
rgb_colour label_colour(rgb_colour background);

// "#rrggbb", as SVG and CSS write a colour.
std::string colour_hex(rgb_colour c);
