/*
 * Builds drawing text by appending to the caller's string, so pieces land in the order of the
 * calls. The arrow is written through appendf, while html_escape returns a new string.
 */
#include "view/drawing/svg_text.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>

void appendf(std::string& out, const char* format, ...) {
    va_list args;
    va_start(args, format);
    // The measuring pass uses up `args`, so the writing pass needs its own copy.
    va_list again;
    va_copy(again, args);
    const int n = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    // Zero or a negative result, a formatting error, leaves `out` as it was.
    if (n > 0) {
        // vsnprintf writes a terminator too: make room for it, then drop it.
        const size_t at = out.size();
        out.resize(at + static_cast<size_t>(n) + 1);
        std::vsnprintf(&out[at], static_cast<size_t>(n) + 1, format, again);
        out.resize(at + static_cast<size_t>(n));
    }
    va_end(again);
}

std::string html_escape(const std::string& text) {
    std::string out;
    // One pass over the input, so the ampersands it writes are not escaped again; escaping a
    // result twice would do that.
    for (const char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default: out += c;
        }
    }
    return out;
}

void append_move_arrow(std::string& svg, double from_x, double from_y, double to_x, double to_y,
                       double cell) {
    const double dx = to_x - from_x;
    const double dy = to_y - from_y;
    const double length = std::sqrt(dx * dx + dy * dy);
    // Also keeps the divisions by `length` below away from zero.
    if (length < 1.0) return;
    const double head = std::max(6.0, cell / 3.0);
    const double ux = dx / length;
    const double uy = dy / length;
    const double base_x = to_x - ux * head;
    const double base_y = to_y - uy * head;
    // (-uy, ux) is the direction turned a quarter, so the head is as wide as it is long: with cell
    // 30, 10 by 10.
    appendf(svg,
            "<g class=\"move-arrow\"><path d=\"M%.1f %.1fL%.1f %.1f\"/><polygon points=\"%.1f,%.1f %.1f,%.1f "
            "%.1f,%.1f\"/></g>\n",
            from_x, from_y, base_x, base_y, to_x, to_y, base_x - uy * head / 2, base_y + ux * head / 2,
            base_x + uy * head / 2, base_y - ux * head / 2);
}
