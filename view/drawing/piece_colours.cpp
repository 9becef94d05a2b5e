#include "view/drawing/piece_colours.h"

#include <array>
#include <cmath>
#include <cstdio>

#include "builtin/pieces/catalogue.h"
#include "geometry/index.h"

namespace {

// Hand-picked so neighbouring pieces of one family stay apart in hue or lightness.
constexpr std::array<rgb_colour, PIECE_COUNT> base_colours = {{
    // 2x2x3 blocks
    {0xd6, 0x2f, 0x2f},  // red
    {0xf5, 0x7c, 0x1f},  // orange
    {0xf7, 0xb5, 0x2c},  // amber
    {0x9c, 0x3d, 0x1b},  // rust
    {0xf0, 0x6a, 0x7a},  // rose
    {0xf5, 0xe2, 0x7a},  // pale gold
    // 2x1x4 slabs
    {0x1f, 0x6f, 0xc0},  // blue
    {0x7f, 0xb8, 0xea},  // sky
    {0x3b, 0x3f, 0xa8},  // indigo
    {0x8e, 0x63, 0xc8},  // violet
    {0x26, 0xb5, 0xd0},  // cyan
    {0xc4, 0xa7, 0xea},  // lavender
    // unit cubes
    {0x2e, 0x9e, 0x44},  // green
    {0x9c, 0xdb, 0x7c},  // pale green
    {0x17, 0x5e, 0x2f},  // forest
    {0x7c, 0xb3, 0x2a},  // lime
    {0x3f, 0xc4, 0x9a},  // mint
}};

constexpr std::array<double, FACE_KINDS> face_light = {1.0, 0.80, 0.64};

uint8_t scaled(uint8_t channel, double factor) {
    return static_cast<uint8_t>(std::lround(static_cast<double>(channel) * factor));
}

}  // namespace

rgb_colour piece_colour(int32_t piece_number) { return at(base_colours, piece_number); }

rgb_colour face_colour(int32_t piece_number, int32_t face) {
    const rgb_colour c = piece_colour(piece_number);
    const double f = at(face_light, face);
    return {scaled(c.r, f), scaled(c.g, f), scaled(c.b, f)};
}

rgb_colour dimmed_face_colour(int32_t piece_number, int32_t face) {
    constexpr double kept = 0.3;
    const rgb_colour c = face_colour(piece_number, face);
    const auto mix = [](uint8_t from, uint8_t to) {
        return static_cast<uint8_t>(std::lround(kept * from + (1.0 - kept) * to));
    };
    return {mix(c.r, PAGE_BACKGROUND.r), mix(c.g, PAGE_BACKGROUND.g), mix(c.b, PAGE_BACKGROUND.b)};
}

namespace {

// Ten colours for charts that stay apart in hue and lightness (the Tableau
// 10 palette), in their order.
constexpr std::array<rgb_colour, 10> TEN_COLOURS = {{
    {0x4e, 0x79, 0xa7},  // blue
    {0xf2, 0x8e, 0x2b},  // orange
    {0xe1, 0x57, 0x59},  // red
    {0x76, 0xb7, 0xb2},  // teal
    {0x59, 0xa1, 0x4f},  // green
    {0xed, 0xc9, 0x48},  // yellow
    {0xb0, 0x7a, 0xa1},  // purple
    {0xff, 0x9d, 0xa7},  // pink
    {0x9c, 0x75, 0x5f},  // brown
    {0x8f, 0x87, 0x82},  // grey
}};

// Kelly's colours of greatest contrast (1965) without white and black, in
// his order: each as far from those before it as he could find.
constexpr std::array<rgb_colour, 20> KELLY_COLOURS = {{
    {0xf3, 0xc3, 0x00},  // vivid yellow
    {0x87, 0x56, 0x92},  // strong purple
    {0xf3, 0x84, 0x00},  // vivid orange
    {0xa1, 0xca, 0xf1},  // very light blue
    {0xbe, 0x00, 0x32},  // vivid red
    {0xc2, 0xb2, 0x80},  // greyish yellow
    {0x84, 0x84, 0x82},  // medium grey
    {0x00, 0x88, 0x56},  // vivid green
    {0xe6, 0x8f, 0xac},  // strong purplish pink
    {0x00, 0x67, 0xa5},  // strong blue
    {0xf9, 0x93, 0x79},  // strong yellowish pink
    {0x60, 0x4e, 0x97},  // strong violet
    {0xf6, 0xa6, 0x00},  // vivid orange yellow
    {0xb3, 0x44, 0x6c},  // strong purplish red
    {0xdc, 0xd3, 0x00},  // vivid greenish yellow
    {0x88, 0x2d, 0x17},  // strong reddish brown
    {0x8d, 0xb6, 0x00},  // vivid yellowish green
    {0x65, 0x45, 0x22},  // deep yellowish brown
    {0xe2, 0x58, 0x22},  // reddish orange
    {0x2b, 0x3d, 0x26},  // dark olive green
}};

// 61 colours, as many as a puzzle has kinds at most, chosen one by one from
// a grid over sRGB (lightness 25 to 90, at least 25 in CIE76 from the page's
// background), each as far as could be from those before, then mended
// where two stood nearest: every two are at least 25 apart in CIE76; each
// after the first as far from those before it as was left, so that the
// first few are the most distinct.
constexpr std::array<rgb_colour, 61> SIXTY_ONE_COLOURS = {{
    {0x00, 0x00, 0xf8}, {0x00, 0xf8, 0x00}, {0xf8, 0x00, 0x18}, {0x00, 0x68, 0x78}, {0xf8, 0x00, 0xb0},
    {0xf8, 0xe0, 0x88}, {0x00, 0xf8, 0xb8}, {0xf8, 0xc0, 0xf0}, {0x58, 0x28, 0x68}, {0x00, 0x80, 0x00},
    {0x58, 0x38, 0x18}, {0x28, 0x50, 0xd8}, {0xf8, 0x90, 0x38}, {0x00, 0xa0, 0xf0}, {0xb8, 0x48, 0x68},
    {0xf8, 0xd8, 0x00}, {0x98, 0xc8, 0xc8}, {0xa8, 0xe8, 0x10}, {0x00, 0x58, 0x30}, {0xf8, 0x88, 0xf8},
    {0xf8, 0x00, 0xf8}, {0x00, 0xf8, 0xf8}, {0x00, 0xf8, 0x78}, {0x98, 0x98, 0x20}, {0xa0, 0xf0, 0x88},
    {0x88, 0x78, 0xb0}, {0xf8, 0x30, 0x68}, {0x78, 0x18, 0x08}, {0x98, 0x00, 0x70}, {0x68, 0x40, 0x50},
    {0x98, 0x00, 0xe8}, {0x00, 0xa0, 0x78}, {0x18, 0x40, 0x70}, {0xf8, 0xb0, 0x80}, {0x30, 0xc0, 0x00},
    {0xe0, 0x50, 0x38}, {0x58, 0x08, 0xa0}, {0xa0, 0x70, 0x38}, {0xf8, 0x98, 0xa8}, {0xb0, 0xc8, 0xf8},
    {0xf8, 0x68, 0xb0}, {0xc0, 0x60, 0xf8}, {0xd8, 0xe8, 0x58}, {0x88, 0x88, 0x90}, {0x00, 0x30, 0xe0},
    {0xa0, 0xf0, 0xc8}, {0x00, 0xb8, 0x60}, {0x28, 0x60, 0xc0}, {0xa8, 0xb0, 0x88}, {0x98, 0x80, 0xf8},
    {0x78, 0xb0, 0x18}, {0xb0, 0x00, 0xa8}, {0xd8, 0xa0, 0x00}, {0x38, 0x48, 0x00}, {0x30, 0x40, 0x30},
    {0xa8, 0x50, 0x00}, {0xa8, 0x58, 0xb0}, {0x58, 0x88, 0x40}, {0xa8, 0x70, 0x68}, {0x18, 0xb8, 0xd8},
    {0xf8, 0x60, 0x00},
}};

// The golden angle keeps every new hue far from those before it.
rgb_colour wheel_colour(int32_t entry) {
    const double hue = std::fmod(static_cast<double>(entry) * 137.50776 + 8.0, 360.0);
    constexpr std::array<double, 3> lightness = {0.50, 0.64, 0.38};
    const double l = at(lightness, entry % 3);
    const double s = 0.68;
    const double c = (1.0 - std::fabs(2.0 * l - 1.0)) * s;
    const double h = hue / 60.0;
    const double x = c * (1.0 - std::fabs(std::fmod(h, 2.0) - 1.0));
    double r = 0.0;
    double g = 0.0;
    double b = 0.0;
    if (h < 1.0) {
        r = c, g = x;
    } else if (h < 2.0) {
        r = x, g = c;
    } else if (h < 3.0) {
        g = c, b = x;
    } else if (h < 4.0) {
        g = x, b = c;
    } else if (h < 5.0) {
        r = x, b = c;
    } else {
        r = c, b = x;
    }
    const double m = l - c / 2.0;
    const auto channel = [m](double v) { return static_cast<uint8_t>(std::lround((v + m) * 255.0)); };
    return {channel(r), channel(g), channel(b)};
}

}  // namespace

rgb_colour entry_colour(int32_t entry, int32_t kinds) {
    if (kinds <= static_cast<int32_t>(TEN_COLOURS.size())) return at(TEN_COLOURS, entry);
    if (kinds <= static_cast<int32_t>(KELLY_COLOURS.size())) return at(KELLY_COLOURS, entry);
    if (entry < static_cast<int32_t>(SIXTY_ONE_COLOURS.size())) return at(SIXTY_ONE_COLOURS, entry);
    return wheel_colour(entry);
}

rgb_colour copy_shade(rgb_colour c, int32_t level) {
    const auto towards = [](rgb_colour from, rgb_colour to, double part) {
        const auto mix = [part](uint8_t a, uint8_t b) {
            return static_cast<uint8_t>(std::lround((1.0 - part) * a + part * b));
        };
        return rgb_colour{mix(from.r, to.r), mix(from.g, to.g), mix(from.b, to.b)};
    };
    constexpr rgb_colour WHITE = {0xff, 0xff, 0xff};
    constexpr rgb_colour BLACK = {0x00, 0x00, 0x00};
    switch (level % COPY_SHADES) {
        case 1: return towards(c, WHITE, 0.38);
        case 2: return towards(c, BLACK, 0.30);
        case 3: return towards(c, WHITE, 0.62);
        default: return c;
    }
}

rgb_colour shaded(rgb_colour c, int32_t face) {
    const double f = at(face_light, face);
    return {scaled(c.r, f), scaled(c.g, f), scaled(c.b, f)};
}

rgb_colour faded(rgb_colour c) {
    constexpr double kept = 0.3;
    const auto mix = [](uint8_t from, uint8_t to) {
        return static_cast<uint8_t>(std::lround(kept * from + (1.0 - kept) * to));
    };
    return {mix(c.r, PAGE_BACKGROUND.r), mix(c.g, PAGE_BACKGROUND.g), mix(c.b, PAGE_BACKGROUND.b)};
}

rgb_colour label_colour(rgb_colour background) {
    // Rec. 601 luma is enough to pick between two label colours.
    const double luma = 0.299 * background.r + 0.587 * background.g + 0.114 * background.b;
    return luma > 150.0 ? rgb_colour{0x1a, 0x1d, 0x24} : rgb_colour{0xff, 0xff, 0xff};
}

std::string colour_hex(rgb_colour c) {
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", static_cast<unsigned>(c.r), static_cast<unsigned>(c.g),
                  static_cast<unsigned>(c.b));
    return text;
}
