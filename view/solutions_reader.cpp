#include "view/solutions_reader.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "view/filling_check.h"
#include "view/piece_shapes.h"

namespace {

// One line of the file, without its newline (and without a carriage return
// before it, so a file that passed through a Windows editor still reads).
struct line_cursor {
    std::string_view text;
    size_t next = 0;
    int32_t number = 0;

    bool get(std::string_view& line) {
        if (next >= text.size()) return false;
        const size_t end = text.find('\n', next);
        const size_t stop = end == std::string_view::npos ? text.size() : end;
        line = text.substr(next, stop - next);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        next = end == std::string_view::npos ? text.size() : end + 1;
        ++number;
        return true;
    }
};

bool starts_with(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// A character as a message shows it: 'c' when printable, else its byte value.
std::string shown_char(char c) {
    char buf[16];
    const auto u = static_cast<unsigned char>(c);
    if (u >= 0x20 && u < 0x7f) {
        std::snprintf(buf, sizeof buf, "'%c'", c);
    } else {
        std::snprintf(buf, sizeof buf, "byte 0x%02X", static_cast<unsigned>(u));
    }
    return buf;
}

// The start of a line for quoting it, cut and made printable.
std::string quoted_line(std::string_view line) {
    constexpr size_t QUOTE_MAX = 40;
    std::string out = "\"";
    for (size_t i = 0; i < line.size() && i < QUOTE_MAX; ++i) {
        const auto u = static_cast<unsigned char>(line[i]);
        out += (u >= 0x20 && u < 0x7f) ? line[i] : '?';
    }
    if (line.size() > QUOTE_MAX) out += "...";
    return out + "\"";
}

// "Solution N" with N a decimal from 1 up, nothing before or after: N, or 0.
int32_t solution_header_number(std::string_view line) {
    constexpr std::string_view prefix = "Solution ";
    constexpr size_t MAX_DIGITS = 9;  // keeps N well inside int32_t
    if (!starts_with(line, prefix)) return 0;
    const std::string_view digits = line.substr(prefix.size());
    if (digits.empty() || digits.size() > MAX_DIGITS || digits[0] == '0') return 0;
    int32_t n = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') return 0;
        n = n * 10 + (c - '0');
    }
    return n;
}

// Reads one picture line for height y into `solution`: 1, or 0 with `error`.
int32_t parse_picture_line(std::string_view line, int32_t line_number, int32_t y, solution_picture& solution,
                           read_error& error) {
    char what[160];
    if (line.size() != static_cast<size_t>(PICTURE_LINE_LENGTH)) {
        std::snprintf(what, sizeof what, "picture line %d of Solution %d has %zu characters, expected %d",
                      INNER_SIDE - y + 1, solution.solution_number, line.size(), PICTURE_LINE_LENGTH);
        error = {line_number, what};
        return 0;
    }
    constexpr int32_t BLOCK_WIDTH = 2 * (INNER_SIDE + 1) + 1;  // six two-column cells and a separator
    for (int32_t col = 0; col < PICTURE_LINE_LENGTH; ++col) {
        const char c = line[static_cast<size_t>(col)];
        const int32_t block = col / BLOCK_WIDTH;
        const int32_t offset = col % BLOCK_WIDTH;
        // A cell character stands at the odd offsets 1..9 of its block.
        const bool cell_column = offset % 2 == 1 && offset < 2 * INNER_SIDE;
        if (!cell_column) {
            if (c != ' ') {
                std::snprintf(what, sizeof what, "column %d must be blank, found %s", col + 1,
                              shown_char(c).c_str());
                error = {line_number, what};
                return 0;
            }
            continue;
        }
        // Blocks run from z = 5 on the left down to z = 1 on the right.
        const int32_t x = (offset + 1) / 2;
        const int32_t z = INNER_SIDE - block;
        const int32_t piece = piece_from_char(c);
        if (piece == NOT_A_PIECE) {
            if (c == ' ') {
                std::snprintf(what, sizeof what,
                              "cell (%d,%d,%d) at column %d is blank: a solution fills every cell", x, y, z,
                              col + 1);
            } else {
                std::snprintf(what, sizeof what, "%s at column %d is not a piece character (1-9, A-H)",
                              shown_char(c).c_str(), col + 1);
            }
            error = {line_number, what};
            return 0;
        }
        solution.cells[static_cast<size_t>(cell_index(x, y, z))] = piece;
    }
    solution.lines[static_cast<size_t>(INNER_SIDE - y)] = std::string(line);
    return 1;
}

// A fresh board: walls on the border, empty inside.
void clear_cells(board_cells& cells) {
    for (int32_t x = 0; x < BOARD_SIDE; ++x) {
        for (int32_t y = 0; y < BOARD_SIDE; ++y) {
            for (int32_t z = 0; z < BOARD_SIDE; ++z) {
                cells[static_cast<size_t>(cell_index(x, y, z))] =
                    is_inner({x, y, z}) ? CELL_EMPTY : CELL_WALL;
            }
        }
    }
}

}  // namespace

int32_t parse_solutions_text(std::string_view text, solutions_file_view& out, read_error& error) {
    out = {};
    line_cursor cursor{text};
    std::string_view line;
    char what[200];
    if (!cursor.get(line)) {
        error = {1, "not a solutions file: the file is empty"};
        return 0;
    }
    if (!starts_with(line, RUN_BANNER_PREFIX)) {
        error = {1, "not a solutions file: the first line is not a \"Pellatro Solver, \" banner"};
        return 0;
    }
    do {
        if (starts_with(line, RUN_BANNER_PREFIX)) {
            out.runs.push_back({cursor.number, static_cast<int32_t>(out.solutions.size()), 0});
            continue;
        }
        if (!starts_with(line, "Solution")) continue;  // piece list, orientations, summary
        const int32_t header_line = cursor.number;
        const int32_t number = solution_header_number(line);
        if (number == 0) {
            std::snprintf(what, sizeof what, "malformed solution header %s: expected \"Solution N\"",
                          quoted_line(line).c_str());
            error = {header_line, what};
            return 0;
        }
        run_record& run = out.runs.back();
        if (number != run.solution_count + 1) {
            if (number <= run.solution_count) {
                const solution_picture& earlier =
                    out.solutions[static_cast<size_t>(run.first_solution + number - 1)];
                std::snprintf(what, sizeof what,
                              "Solution %d appears twice in this run record (first at line %d)", number,
                              earlier.header_line);
            } else {
                std::snprintf(what, sizeof what, "Solution %d out of order: expected Solution %d", number,
                              run.solution_count + 1);
            }
            error = {header_line, what};
            return 0;
        }
        solution_picture solution{};
        solution.run_number = static_cast<int32_t>(out.runs.size());
        solution.solution_number = number;
        solution.header_line = header_line;
        clear_cells(solution.cells);
        for (int32_t y = INNER_SIDE; y >= 1; --y) {
            if (!cursor.get(line)) {
                std::snprintf(what, sizeof what,
                              "Solution %d is truncated: the file ends after %d of its %d picture lines",
                              number, INNER_SIDE - y, PICTURE_LINES);
                error = {header_line, what};
                return 0;
            }
            if (parse_picture_line(line, cursor.number, y, solution, error) == 0) return 0;
        }
        if (check_piece_boxes(solution, error) == 0) return 0;
        out.solutions.push_back(solution);
        ++run.solution_count;
    } while (cursor.get(line));
    return 1;
}

int32_t read_file_text(const std::string& path, std::string& text, read_error& error) {
    text.clear();
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) {
        error = {0, std::string("cannot open: ") + std::strerror(errno)};
        return 0;
    }
    char buf[65536];
    for (;;) {
        const size_t got = std::fread(buf, 1, sizeof buf, f);
        text.append(buf, got);
        if (got < sizeof buf) break;
    }
    const int read_failed = std::ferror(f);
    const int saved_errno = errno;
    std::fclose(f);
    if (read_failed != 0) {
        error = {0, std::string("cannot read: ") + std::strerror(saved_errno)};
        return 0;
    }
    return 1;
}

int32_t select_solutions(const solutions_file_view& file, int32_t all_runs,
                         std::vector<const solution_picture*>& chosen, read_error& error) {
    chosen.clear();
    if (file.runs.empty()) {
        error = {0, "no run record"};
        return 0;
    }
    const run_record& newest = file.runs.back();
    if (all_runs != 0) {
        for (const solution_picture& s : file.solutions) chosen.push_back(&s);
        if (chosen.empty()) {
            error = {0, "no run record has a solution"};
            return 0;
        }
        return 1;
    }
    for (int32_t i = 0; i < newest.solution_count; ++i) {
        chosen.push_back(&file.solutions[static_cast<size_t>(newest.first_solution + i)]);
    }
    if (chosen.empty()) {
        char what[120];
        std::snprintf(what, sizeof what,
                      "the newest run record (run %zu) has no solution; --all shows older runs",
                      file.runs.size());
        error = {newest.banner_line, what};
        return 0;
    }
    return 1;
}

std::string format_read_error(const std::string& path, const read_error& error) {
    if (error.line == 0) return path + ": " + error.what;
    return path + ":" + std::to_string(error.line) + ": " + error.what;
}
