#include "formats/toml_syntax.h"

#include <optional>

#include "process/quoting.h"

namespace {

// The text of line `line` (from 1), without its line end; empty past the end.
std::string_view line_of(std::string_view text, int32_t line) {
    size_t start = 0;
    for (int32_t at = 1; at < line; ++at) {
        const size_t end = text.find('\n', start);
        if (end == std::string_view::npos) return {};
        start = end + 1;
    }
    const size_t end = text.find('\n', start);
    return text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
}

bool is_string_fault(std::string_view description) {
    const bool in_a_string = description.starts_with("Error while parsing string") ||
                             description.starts_with("Error while parsing literal string") ||
                             description.starts_with("Error while parsing multi-line");
    const bool at_its_end = description.find("control characters") != std::string_view::npos ||
                            description.find("end-of-file") != std::string_view::npos;
    return in_a_string && at_its_end;
}

// Where a string that the line leaves open starts (0-based), and its quote.
struct open_string {
    size_t start;
    char quote;
};

// Walks one line as TOML reads it: basic strings with their escapes, literal
// strings without, a comment outside strings ending the line. A string that
// opens with three quotes may go on to later lines and is not counted open.
std::optional<open_string> string_left_open(std::string_view line) {
    for (size_t at = 0; at < line.size(); ++at) {
        const char c = line[at];
        if (c == '#') return std::nullopt;
        if (c != '"' && c != '\'') continue;
        if (line.substr(at, 3) == std::string_view(c == '"' ? "\"\"\"" : "'''")) return std::nullopt;
        const size_t start = at;
        for (++at; at < line.size() && line[at] != c; ++at) {
            if (c == '"' && line[at] == '\\') ++at;
        }
        if (at >= line.size()) return open_string{start, c};
    }
    return std::nullopt;
}

}  // namespace

toml_syntax_fault explain_toml_syntax_fault(std::string_view text, int32_t line, int32_t column,
                                            std::string_view description) {
    if (is_string_fault(description)) {
        if (const std::optional<open_string> open = string_left_open(line_of(text, line))) {
            const std::string quote(1, open->quote);
            return {line, static_cast<int32_t>(open->start) + 1,
                    "a closing quote " + quote +
                        " is missing: this string does not end on its line (a shape of "
                        "several lines goes between " +
                        quote + quote + quote + " and " + quote + quote + quote + ")"};
        }
        if (description.find("end-of-file") != std::string_view::npos) {
            // A string of several lines left open: the last three quotes
            // that open one are where it starts.
            const size_t basic = text.rfind("\"\"\"");
            const size_t literal = text.rfind("'''");
            const bool is_basic =
                literal == std::string_view::npos || (basic != std::string_view::npos && basic > literal);
            const size_t start = is_basic ? basic : literal;
            if (start != std::string_view::npos) {
                const std::string_view before = text.substr(0, start);
                const size_t line_start = before.rfind('\n') + 1;  // npos + 1 is 0
                int32_t start_line = 1;
                for (const char c : before) start_line += c == '\n' ? 1 : 0;
                const std::string quotes = is_basic ? "\"\"\"" : "'''";
                return {start_line, static_cast<int32_t>(start - line_start) + 1,
                        "a closing " + quotes +
                            " is missing: the string that starts here runs to the end of the file"};
            }
            return {line, column, "a closing quote is missing: a string runs to the end of the file"};
        }
    }
    return {line, column, escaped_controls(description)};
}
