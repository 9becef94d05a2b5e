// Writing a puzzle as a TOML puzzle file.
#pragma once

#include <string>

#include "geometry/puzzle.h"

// The puzzle as a puzzle file that reads back as the same puzzle.
std::string puzzle_toml_text(const puzzle_definition& puzzle);
