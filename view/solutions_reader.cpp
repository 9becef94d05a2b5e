#include "view/solutions_reader.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "model/index.h"
#include "view/filling_check.h"
#include "view/piece_shapes.h"

namespace {

// A puzzle banner goes on from this same prefix, so one test ends a record of either kind.
constexpr std::string_view BANNER = RUN_BANNER_PREFIX;

// substr cuts its count to the line's length, so a line shorter than the prefix compares unequal
// and nothing is read past its end.
bool starts_with(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// Reads the line at the reader's position, without its newline (and without a
// carriage return before it, so a file that passed through a Windows editor
// still reads). A banner inside a line is where a cut record ends and the next
// one begins: the line stops before it, and the banner is read next as a line
// of its own, with the same number.
bool get_line(solution_reader& r, std::string_view& line) {
    if (r.next >= r.text.size()) return false;
    const size_t end = r.text.find('\n', r.next);
    const size_t stop = end == std::string_view::npos ? r.text.size() : end;
    line = r.text.substr(r.next, stop - r.next);
    if (r.split == 0) ++r.line_number;
    r.split = 0;
    const size_t banner = line.find(BANNER, 1);
    if (banner != std::string_view::npos) {
        line = line.substr(0, banner);
        r.next += banner;
        r.split = 1;
    } else {
        r.next = end == std::string_view::npos ? r.text.size() : end + 1;
    }
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return true;
}

// Where the reader stands, to step back over a line that belongs to the next record.
struct reader_mark {
    size_t next;
    int64_t line_number;
    int32_t split;
};

reader_mark mark(const solution_reader& r) { return {r.next, r.line_number, r.split}; }

void go_back(solution_reader& r, const reader_mark& m) {
    r.next = m.next;
    r.line_number = m.line_number;
    r.split = m.split;
}

// A character as a message shows it: 'c' when printable, else its byte value.
std::string shown_char(char c) {
    char buf[16];
    // Where char is signed, a byte such as 0xE9 is negative and would be widened to FFFFFFE9 in
    // the hexadecimal form.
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
    // With both quotes and the dots a quote has at most 45 characters, which fits the fixed
    // message buffer of next_solution_header.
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
    // A leading zero is refused, so "Solution 0" and "Solution 007" both give 0 and each number
    // has a single spelling.
    if (digits.empty() || digits.size() > MAX_DIGITS || digits[0] == '0') return 0;
    int32_t n = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') return 0;
        n = n * 10 + (c - '0');
    }
    return n;
}

// Reads one picture line for height y into `solution`: 1, or 0 with `error`.
int32_t parse_picture_line(std::string_view line, int64_t line_number, int32_t y, solution_picture& solution,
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
        at(solution.cells, cell_index(x, y, z)) = piece;
    }
    at(solution.lines, INNER_SIDE - y) = std::string(line);
    return 1;
}

// Steps over the rest of a damaged record, up to the next banner or the end.
void skip_rest_of_record(solution_reader& r) {
    std::string_view line;
    for (;;) {
        const reader_mark before = mark(r);
        if (!get_line(r, line)) return;
        if (starts_with(line, BANNER)) {
            go_back(r, before);
            return;
        }
    }
}

}  // namespace

void start_run_solutions(std::string_view text, const run_record& run, int32_t run_number,
                         solution_reader& reader) {
    reader.text = text;
    reader.next = run.banner_offset;
    reader.line_number = run.banner_line - 1;
    reader.split = 0;
    reader.run_number = run_number;
    reader.header_lines.clear();
    std::string_view banner;
    get_line(reader, banner);
}

int32_t next_run_solution(solution_reader& r, solution_picture& solution, read_error& error) {
    error = {};
    std::string_view line;
    char what[200];
    for (;;) {
        const reader_mark before = mark(r);
        if (!get_line(r, line)) return 0;
        if (starts_with(line, BANNER)) {
            go_back(r, before);
            return 0;
        }
        if (starts_with(line, "Solution")) break;  // else piece list, orientations, summary
    }
    const int64_t header_line = r.line_number;
    const int32_t number = solution_header_number(line);
    if (number == 0) {
        std::snprintf(what, sizeof what, "malformed solution header %s: expected \"Solution N\"",
                      quoted_line(line).c_str());
        error = {header_line, what};
        return 0;
    }
    const auto count = static_cast<int32_t>(r.header_lines.size());
    if (number != count + 1) {
        if (number <= count) {
            std::snprintf(what, sizeof what,
                          "Solution %d appears twice in this run record (first at line %" PRId64 ")", number,
                          r.header_lines[static_cast<size_t>(number - 1)]);
        } else {
            std::snprintf(what, sizeof what, "Solution %d out of order: expected Solution %d", number,
                          count + 1);
        }
        error = {header_line, what};
        return 0;
    }
    solution.run_number = r.run_number;
    solution.solution_number = number;
    solution.header_line = header_line;
    solution.cells = fresh_board();
    for (int32_t y = INNER_SIDE; y >= 1; --y) {
        const reader_mark before = mark(r);
        const bool got = get_line(r, line);
        if (!got || starts_with(line, BANNER)) {
            if (got) go_back(r, before);
            std::snprintf(what, sizeof what, "Solution %d is truncated: %s after %d of its %d picture lines",
                          number, got ? "the next run record starts" : "the file ends", INNER_SIDE - y,
                          PICTURE_LINES);
            error = {header_line, what};
            return 0;
        }
        if (parse_picture_line(line, r.line_number, y, solution, error) == 0) return 0;
    }
    if (check_piece_boxes(solution, error) == 0) return 0;
    r.header_lines.push_back(header_line);
    return 1;
}

int32_t scan_run_records(std::string_view text, std::vector<run_record>& runs, read_error& error) {
    runs.clear();
    solution_reader r{text, 0, 0, 0, 0, {}};
    std::string_view line;
    if (!get_line(r, line)) {
        error = {1, "not a solutions file: the file is empty"};
        return 0;
    }
    if (!starts_with(line, BANNER)) {
        error = {1, "not a solutions file: the first line is not a \"Pellatro Solver, \" banner"};
        return 0;
    }
    // The reader now stands after the first banner, and after each record
    // before the next banner or at the end of the text.
    size_t banner_offset = 0;
    int64_t banner_line = 1;
    solution_picture solution{};
    for (;;) {
        if (runs.size() >= static_cast<size_t>(INT32_MAX)) {
            error = {banner_line, "too many run records"};
            return 0;
        }
        run_record run{};
        run.banner_line = banner_line;
        run.banner_offset = banner_offset;
        r.run_number = static_cast<int32_t>(runs.size()) + 1;
        r.header_lines.clear();
        read_error fault;
        while (next_run_solution(r, solution, fault) == 1) {
        }
        run.solution_count = static_cast<int32_t>(r.header_lines.size());
        run.intact = fault.what.empty() ? 1 : 0;
        if (run.intact == 0) {
            run.damage = fault;
            skip_rest_of_record(r);
        }
        runs.push_back(run);
        banner_offset = r.next;
        if (!get_line(r, line)) return 1;
        banner_line = r.line_number;
    }
}

int32_t parse_solutions_text(std::string_view text, solutions_file_view& out, read_error& error) {
    out = {};
    if (scan_run_records(text, out.runs, error) == 0) return 0;
    for (const run_record& run : out.runs) {
        if (run.intact == 0) {
            error = run.damage;
            return 0;
        }
    }
    solution_reader reader{};
    solution_picture solution{};
    for (size_t i = 0; i < out.runs.size(); ++i) {
        run_record& run = out.runs[i];
        run.first_solution = static_cast<int32_t>(out.solutions.size());
        start_run_solutions(text, run, static_cast<int32_t>(i) + 1, reader);
        while (next_run_solution(reader, solution, error) == 1) out.solutions.push_back(solution);
    }
    return 1;
}

namespace {

// Closes a descriptor on every way out.
struct descriptor_guard {
    int fd;
    ~descriptor_guard() { close(fd); }
};

}  // namespace

int32_t read_file_text(const std::string& path, std::string& text, read_error& error, wait_notice on_wait,
                       void* context) {
    text.clear();
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = {0, std::string("cannot open: ") + std::strerror(errno)};
        return 0;
    }
    const descriptor_guard guard{fd};
    // A run holds an exclusive lock while it appends its record; the shared
    // lock waits for it to finish. Where the file system has no locks, the
    // file is read without one.
    if (flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
        if (on_wait != nullptr) on_wait(context, path);
        while (flock(fd, LOCK_SH) != 0 && errno == EINTR) {
        }
    }
    struct stat st {};
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
        text.reserve(static_cast<size_t>(st.st_size));
    }
    char buf[65536];
    for (;;) {
        const ssize_t got = read(fd, buf, sizeof buf);
        if (got == 0) break;
        if (got < 0) {
            if (errno == EINTR) continue;
            error = {0, std::string("cannot read: ") + std::strerror(errno)};
            return 0;
        }
        text.append(buf, static_cast<size_t>(got));
    }
    return 1;
}

int32_t plan_run_records(const std::vector<run_record>& runs, int32_t all_runs, std::vector<int32_t>& plan,
                         read_error& error) {
    plan.assign(runs.size(), RECORD_SKIP);
    if (runs.empty()) {
        error = {0, "no run record"};
        return 0;
    }
    if (all_runs != 0) {
        int32_t any = 0;
        for (size_t i = 0; i < runs.size(); ++i) {
            if (runs[i].intact == 0) {
                plan[i] = RECORD_REPORT;
            } else if (runs[i].solution_count > 0) {
                plan[i] = RECORD_DRAW;
            }
            if (plan[i] != RECORD_SKIP) any = 1;
        }
        if (any == 0) {
            error = {0, "no run record has a solution"};
            return 0;
        }
        return 1;
    }
    const run_record& newest = runs.back();
    if (newest.intact == 0) {
        error = newest.damage;
        return 0;
    }
    if (newest.solution_count == 0) {
        char what[120];
        std::snprintf(what, sizeof what,
                      "the newest run record (run %zu) has no solution; --all shows older runs", runs.size());
        error = {newest.banner_line, what};
        return 0;
    }
    for (size_t i = 0; i + 1 < runs.size(); ++i) {
        if (runs[i].intact == 0) plan[i] = RECORD_REPORT;
    }
    plan.back() = RECORD_DRAW;
    return 1;
}

std::string format_read_error(const std::string& path, const read_error& error) {
    if (error.line == 0) return path + ": " + error.what;
    return path + ":" + std::to_string(error.line) + ": " + error.what;
}

std::string format_damaged_record(const std::string& path, const run_record& run, int32_t run_number) {
    return format_read_error(path, run.damage) + "; run " + std::to_string(run_number) + " is not drawn";
}
