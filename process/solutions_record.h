// The solutions file both programs share: its default name and the banner
// that starts each of its records.
#pragma once

#include <string_view>

constexpr const char* SOLUTIONS_FILE_NAME = "PellatroSolutions.txt";

// Every record of the solutions file starts with a banner line that begins
// so; a reader knows a record by its start. The text of the banners lives
// here alone.
constexpr std::string_view RECORD_BANNER_START = "Pellatro Solver, ";
// The built-in run's banner, and the empty line after it.
constexpr std::string_view RECORD_BANNER = "Pellatro Solver, exhaustive 5x5x5 packing search\n\n";
// A puzzle run's banner begins so, then the puzzle's name.
constexpr std::string_view PUZZLE_BANNER_START = "Pellatro Solver, puzzle ";
// A part file of a split search (pellatro --part) starts with a line that
// begins so; it holds a record only once merged (pellatro --merge).
constexpr std::string_view PART_LINE_START = "Pellatro part ";
static_assert(RECORD_BANNER.starts_with(RECORD_BANNER_START) &&
              PUZZLE_BANNER_START.starts_with(RECORD_BANNER_START));
// On a grid other than cubes, the line after a puzzle run's banner begins so,
// then the grid's word (geometry/grid_kind.h): "Grid prisms". A record
// without it is on the cube grid.
constexpr std::string_view GRID_LINE_START = "Grid ";
