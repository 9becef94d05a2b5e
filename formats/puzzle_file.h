// Reading a puzzle file: the TOML text, its keys and values, the shapes drawn
// in it and every check a puzzle must pass before it is searched.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/puzzle_checks.h"
#include "formats/toml_writer.h"
#include "geometry/puzzle.h"

// Where a puzzle file is wrong and what is wrong there. Lines and columns
// count from 1, columns in characters (UTF-8 code points), as the TOML
// reader counts them.
struct puzzle_file_error {
    int32_t line = 0;  // 0: the file as a whole, no place in it (it cannot be read)
    int32_t column = 0;
    std::string what;
};

// Reads and checks the puzzle in `text`; `default_name` names it when the
// text gives no name. On failure, the first fault found is in `error`.
std::optional<puzzle_definition> parse_puzzle_text(std::string_view text, std::string_view default_name,
                                                   puzzle_file_error& error);

// The name a puzzle file gives its puzzle when it holds no `name`: its base
// name without the folder and without a final ".toml".
std::string default_puzzle_name(std::string_view path);

// The whole file at `path`, up to the most a puzzle file may take (16 MiB).
bool read_file_bytes(const char* path, std::string& text, puzzle_file_error& error);

// Reads the file at `path` and checks it, as parse_puzzle_text.
std::optional<puzzle_definition> read_puzzle_file(const char* path, puzzle_file_error& error);

// The one line for a bad puzzle file, on standard error:
// "pellatro: FILE:LINE:COLUMN: what is wrong".
void report_puzzle_file_error(const char* path, const puzzle_file_error& error);
