// The TOML library's syntax errors in a puzzle writer's words where its own
// words mislead: a string left open is reported by the library as a control
// character (the line end) or the end of the file inside the string.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct toml_syntax_fault {
    int32_t line = 0;  // from 1, as the library counts
    int32_t column = 0;
    std::string what;
};

// The fault the library found at `line`:`column` of `text`, with its
// `description`: a missing closing quote said so, at the quote that opens
// the string where it can be found; any other fault as the library says it
// (control characters escaped, so that the message stays one line).
toml_syntax_fault explain_toml_syntax_fault(std::string_view text, int32_t line, int32_t column,
                                            std::string_view description);
