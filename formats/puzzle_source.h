// A puzzle file of either format, told apart by its content: a TOML puzzle
// file, or a BurrTools file (gzip-compressed or plain XML).
#pragma once

#include <optional>

#include "formats/puzzle_file.h"
#include "geometry/puzzle.h"

// Reads and checks the puzzle at `path`. `problem` (nullptr for the first)
// chooses a problem of a BurrTools file; a TOML file has none to choose.
std::optional<puzzle_definition> read_puzzle_source(const char* path, const char* problem,
                                                    puzzle_file_error& error);
