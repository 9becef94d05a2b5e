// BurrTools puzzle files (.xmpuzzle): XML, usually gzip-compressed, of which
// the cube grid is read and written. A file holds shapes and problems; one
// problem, its goal shape and its pieces, makes a puzzle.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "formats/puzzle_file.h"
#include "formats/xmpuzzle_writer.h"
#include "geometry/puzzle.h"

// Whether `bytes` are a BurrTools file rather than a TOML puzzle file:
// gzip's magic bytes, or XML's opening '<' after any blanks.
bool looks_like_xmpuzzle(std::string_view bytes);

// The problem of a file to solve: `problem` is its number, counted from 1,
// or its name; empty for the first. Separate entries are different kinds of
// piece, and mirror images count as one solution as the file's own program
// counts them (formats/burr_pieces.h). Line and column of a fault are
// those of the XML text (after decompression).
std::optional<puzzle_definition> parse_xmpuzzle(std::string_view bytes, std::string_view default_name,
                                                std::string_view problem, puzzle_file_error& error);

// The name a BurrTools file gives its puzzle when its problem has none: the
// base name without the folder and a final ".xmpuzzle".
std::string default_xmpuzzle_name(std::string_view path);
