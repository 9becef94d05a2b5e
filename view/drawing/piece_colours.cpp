#include "view/drawing/piece_colours.h"

#include <array>
#include <cmath>
#include <cstdio>

#include "geometry/index.h"
#include "pieces/catalogue.h"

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

rgb_colour entry_colour(int32_t entry) {
    // The golden angle keeps every new hue far from those before it.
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
