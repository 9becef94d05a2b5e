// Writing the text of an SVG drawing into a string.
#pragma once

#include <string>

// printf into the end of `out`.
[[gnu::format(printf, 2, 3)]] void appendf(std::string& out, const char* format, ...);

// Text made safe inside HTML and SVG elements and attribute values.
std::string html_escape(const std::string& text);
