/*
 * Loads the bytes once, then hands that same buffer to the parser its content calls for, with a
 * default name taken from the path.
 */
#include "formats/puzzle_source.h"

#include <string>

#include "formats/xmpuzzle_file.h"

std::optional<puzzle_definition> read_puzzle_source(const char* path, const char* problem,
                                                    puzzle_file_error& error) {
    std::string bytes;
    if (!read_file_bytes(path, bytes, error)) return std::nullopt;
    if (looks_like_xmpuzzle(bytes)) {
        return parse_xmpuzzle(bytes, default_xmpuzzle_name(path), problem != nullptr ? problem : "", error);
    }
    // A given `problem` is refused here rather than silently ignored.
    if (problem != nullptr) {
        error = {0, 0, "--problem chooses a problem of a BurrTools file, and this is a TOML puzzle file"};
        return std::nullopt;
    }
    return parse_puzzle_text(bytes, default_puzzle_name(path), error);
}
