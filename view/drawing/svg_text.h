// Writing the text of an SVG drawing into a string.
#pragma once

#include <string>

// printf into the end of `out`.
[[gnu::format(printf, 2, 3)]] void appendf(std::string& out, const char* format, ...);

// Text made safe inside HTML and SVG elements and attribute values.
std::string html_escape(const std::string& text);

// The arrow of a move, from (from_x, from_y) to (to_x, to_y) on the page: a
// line and a head as long as a third of a cell and at least 6 units. Nothing
// for an arrow shorter than one unit.
void append_move_arrow(std::string& svg, double from_x, double from_y, double to_x, double to_y, double cell);
