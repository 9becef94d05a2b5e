// pellatro --puzzle IN --convert OUT: the puzzle written in the format OUT's
// ending names (.toml or .xmpuzzle), nothing searched.
#pragma once

#include <string_view>

#include "geometry/puzzle.h"

enum class puzzle_format { toml, xmpuzzle };

// The format a file name's ending names; false for neither.
bool format_of_name(std::string_view path, puzzle_format& format);

// Writes the puzzle to `path` whole or not at all (a file beside it, renamed
// over it once written). Returns the exit status; a failure is one line on
// standard error.
int write_converted_puzzle(const puzzle_definition& puzzle, const char* path);
