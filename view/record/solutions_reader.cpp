#include "view/record/solutions_reader.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "geometry/index.h"
#include "view/record/builtin/filling_check.h"
#include "view/record/builtin/piece_shapes.h"

namespace {

constexpr std::string_view BANNER = RUN_BANNER_PREFIX;

bool starts_with(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// The next line of the reader's record, or none: at the end of the input,
// at a fault of the input (`error` set), or at the next record's banner,
// which is left to be read again.
enum class next_kind : uint8_t { line, end_of_record, fault };

next_kind record_line(solution_reader& r, std::string_view& line, read_error& error) {
    const line_status got = next_line(r.lines, line);
    if (got == line_status::fault) {
        error = {r.lines.fault_line, r.lines.fault};
        return next_kind::fault;
    }
    if (got == line_status::end) return next_kind::end_of_record;
    if (starts_with(line, BANNER)) {
        unread_line(r.lines);
        return next_kind::end_of_record;
    }
    return next_kind::line;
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

// Reads one picture line for height y into `solution`: true, or false with `error`.
bool parse_picture_line(std::string_view line, int64_t line_number, int32_t y, solution_picture& solution,
                        read_error& error) {
    char what[160];
    if (line.size() != static_cast<size_t>(PICTURE_LINE_LENGTH)) {
        std::snprintf(what, sizeof what, "picture line %d of Solution %d has %zu characters, expected %d",
                      INNER_SIDE - y + 1, solution.solution_number, line.size(), PICTURE_LINE_LENGTH);
        error = {line_number, what};
        return false;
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
                return false;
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
            return false;
        }
        at(solution.cells, cell_index(x, y, z)) = piece;
    }
    at(solution.lines, INNER_SIDE - y) = std::string(line);
    return true;
}

// Steps over the rest of a damaged record, up to the next banner or the end,
// counting the lines stepped over: false with `error` set when the input
// itself fails.
bool skip_rest_of_record(solution_reader& r, int64_t& skipped, read_error& error) {
    std::string_view line;
    skipped = 0;
    for (;;) {
        const next_kind got = record_line(r, line, error);
        if (got == next_kind::fault) return false;
        if (got == next_kind::end_of_record) return true;
        ++skipped;
    }
}

// The summary of a run that finished: every record ends with it unless the
// run was stopped or the disk filled.
constexpr std::string_view BUILT_IN_SUMMARY = "All permutations exhausted, ";
constexpr std::string_view PUZZLE_SUMMARY = "All branches exhausted, ";

// Finds the next "Solution N" line of the record and checks its number:
// true with `number` and `header_line` set; false at the record's end
// (`error.what` empty) or at a fault.
bool next_solution_header(solution_reader& r, int32_t& number, int64_t& header_line, read_error& error) {
    std::string_view line;
    for (;;) {
        const next_kind got = record_line(r, line, error);
        if (got != next_kind::line) return false;
        if (starts_with(line, "Solution")) break;  // else piece list, orientations, summary
        if (starts_with(line, BUILT_IN_SUMMARY) || starts_with(line, PUZZLE_SUMMARY)) r.finished = true;
    }
    char what[200];
    header_line = r.lines.line_number;
    number = solution_header_number(line);
    if (number == 0) {
        std::snprintf(what, sizeof what, "malformed solution header %s: expected \"Solution N\"",
                      quoted_line(line).c_str());
        error = {header_line, what};
        return false;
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
        return false;
    }
    return true;
}

// Reads the banner line where the reader stands.
void read_banner(solution_reader& reader) {
    std::string_view banner;
    next_line(reader.lines, banner);
}

}  // namespace

void start_run_solutions(const byte_input& input, uint64_t stop_offset, const run_record& run,
                         int32_t run_number, solution_reader& reader) {
    start_lines(reader.lines, input, run.banner_offset, run.banner_line);
    reader.lines.stop_offset = stop_offset;
    reader.run_number = run_number;
    reader.header_lines.clear();
    reader.holes.clear();
    read_banner(reader);
    if (run.kind == record_kind::puzzle) {
        // The header was checked when the record was scanned: up to its empty line.
        std::string_view line;
        for (;;) {
            if (next_line(reader.lines, line) != line_status::line || line.empty()) break;
        }
    }
}

void start_run_solutions(std::string_view text, const run_record& run, int32_t run_number,
                         solution_reader& reader) {
    start_run_solutions(byte_input{-1, text, true}, UINT64_MAX, run, run_number, reader);
}

bool next_run_solution(solution_reader& r, solution_picture& solution, read_error& error) {
    error = {};
    int32_t number = 0;
    int64_t header_line = 0;
    if (!next_solution_header(r, number, header_line, error)) return false;
    solution.run_number = r.run_number;
    solution.solution_number = number;
    solution.header_line = header_line;
    solution.cells = fresh_board();
    std::string_view line;
    char what[200];
    for (int32_t y = INNER_SIDE; y >= 1; --y) {
        const next_kind got = record_line(r, line, error);
        if (got == next_kind::fault) return false;
        if (got == next_kind::end_of_record) {
            const bool banner = r.lines.start < r.lines.buffer.size() || !r.lines.at_end;
            std::snprintf(what, sizeof what, "Solution %d is truncated: %s after %d of its %d picture lines",
                          number, banner ? "the next run record starts" : "the file ends", INNER_SIDE - y,
                          PICTURE_LINES);
            error = {header_line, what};
            return false;
        }
        if (!parse_picture_line(line, r.lines.line_number, y, solution, error)) return false;
    }
    if (!check_piece_boxes(solution, error)) return false;
    r.header_lines.push_back(header_line);
    return true;
}

bool next_puzzle_solution(solution_reader& r, const puzzle_header& header, puzzle_solution& solution,
                          read_error& error) {
    error = {};
    int32_t number = 0;
    int64_t header_line = 0;
    if (!next_solution_header(r, number, header_line, error)) return false;
    solution.run_number = r.run_number;
    solution.solution_number = number;
    solution.header_line = header_line;
    if (!read_puzzle_filling(r.lines, header, r.holes, solution, error)) return false;
    r.header_lines.push_back(header_line);
    return true;
}

bool scan_run_records(line_source& source, std::vector<run_record>& runs, read_error& error) {
    runs.clear();
    switch (first_bytes(source)) {
        case opening::fault: error = {0, source.fault}; return false;
        case opening::empty: error = {1, "not a solutions file: the file is empty"}; return false;
        case opening::other:
            error = {1, "not a solutions file: the first line is not a \"" + std::string(RUN_BANNER) +
                            "\" banner"};
            return false;
        case opening::part_file:
            error = {1,
                     "not a solutions file but a part file of a split search: merge the parts first "
                     "(pellatro --merge PART-FILE...)"};
            return false;
        case opening::byte_order_mark:
            error = {1, "not a solutions file: it starts with a byte-order mark, not a \"" +
                            std::string(RUN_BANNER) + "\" banner"};
            return false;
        case opening::banner: break;
    }
    solution_reader r;
    r.lines = std::move(source);
    std::string_view line;
    solution_picture solution{};
    puzzle_solution filling;
    for (;;) {
        // The reader stands at a banner.
        const line_status got = next_line(r.lines, line);
        if (got == line_status::end) break;
        if (got == line_status::fault) {
            error = {r.lines.fault_line, r.lines.fault};
            return false;
        }
        if (runs.size() >= static_cast<size_t>(INT32_MAX)) {
            error = {r.lines.line_number, "too many run records"};
            return false;
        }
        run_record run{};
        run.banner_line = r.lines.line_number;
        run.banner_offset = last_line_offset(r.lines);
        r.run_number = static_cast<int32_t>(runs.size()) + 1;
        r.header_lines.clear();
        r.holes.clear();
        r.finished = false;
        read_error fault;
        bool header_read = true;
        if (is_puzzle_banner(line)) {
            run.kind = record_kind::puzzle;
            header_read = read_puzzle_header(r.lines, line, run.puzzle, fault);
            if (header_read) {
                while (next_puzzle_solution(r, run.puzzle, filling, fault)) {
                }
            }
        } else {
            while (next_run_solution(r, solution, fault)) {
            }
        }
        if (!r.lines.fault.empty()) {
            error = {r.lines.fault_line, r.lines.fault};
            return false;
        }
        run.solution_count = static_cast<int32_t>(r.header_lines.size());
        run.finished = r.finished;
        run.intact = fault.what.empty();
        if (!run.intact) {
            run.damage = fault;
            int64_t skipped = 0;
            if (!skip_rest_of_record(r, skipped, error)) return false;
            // Nothing after the fault: the record ends in it, as a kill or a
            // full disk leaves a record whose run was writing a solution.
            run.cut_short = header_read && skipped == 0;
        }
        runs.push_back(std::move(run));
    }
    source = std::move(r.lines);
    return true;
}

bool scan_run_records(std::string_view text, std::vector<run_record>& runs, read_error& error) {
    line_source source;
    start_lines(source, byte_input{-1, text, true}, 0, 1);
    return scan_run_records(source, runs, error);
}

bool parse_solutions_text(std::string_view text, solutions_file_view& out, read_error& error) {
    out = {};
    if (!scan_run_records(text, out.runs, error)) return false;
    for (const run_record& run : out.runs) {
        if (!run.intact) {
            error = run.damage;
            return false;
        }
    }
    solution_reader reader;
    solution_picture solution{};
    puzzle_solution filling;
    for (size_t i = 0; i < out.runs.size(); ++i) {
        run_record& run = out.runs[i];
        start_run_solutions(text, run, static_cast<int32_t>(i) + 1, reader);
        if (run.kind == record_kind::puzzle) {
            run.first_solution = static_cast<int32_t>(out.puzzle_solutions.size());
            while (next_puzzle_solution(reader, run.puzzle, filling, error))
                out.puzzle_solutions.push_back(filling);
        } else {
            run.first_solution = static_cast<int32_t>(out.solutions.size());
            while (next_run_solution(reader, solution, error)) out.solutions.push_back(solution);
        }
    }
    return true;
}

bool open_solutions_file(const std::string& path, opened_input& input, read_error& error, wait_notice on_wait,
                         void* context) {
    input = {};
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = {0, std::string("cannot open: ") + std::strerror(errno)};
        return false;
    }
    input.fd = fd;
    struct stat st {};
    input.regular = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    // A run holds an exclusive lock while it appends its record to a
    // regular file; the shared lock waits for it to finish. A FIFO or a
    // device is read without one, as a run writes it without one. Where
    // the file system has no locks, the file is read without one.
    if (input.regular && flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
        if (on_wait != nullptr) on_wait(context, path);
        while (flock(fd, LOCK_SH) != 0 && errno == EINTR) {
        }
    }
    if (!input.regular && !S_ISDIR(st.st_mode)) {
        // Read once, kept on the side for the pages: a pipe cannot be read again.
        std::FILE* spool = std::tmpfile();
        if (spool == nullptr) {
            error = {0, std::string("cannot keep a copy of the input: ") + std::strerror(errno)};
            close_solutions_file(input);
            return false;
        }
        input.spool_fd = dup(fileno(spool));
        std::fclose(spool);
        if (input.spool_fd < 0) {
            error = {0, std::string("cannot keep a copy of the input: ") + std::strerror(errno)};
            close_solutions_file(input);
            return false;
        }
    }
    return true;
}

void close_solutions_file(opened_input& input) {
    if (input.fd >= 0) close(input.fd);
    if (input.spool_fd >= 0) close(input.spool_fd);
    input = {};
}

bool read_file_text(const std::string& path, std::string& text, read_error& error) {
    text.clear();
    opened_input input;
    if (!open_solutions_file(path, input, error)) return false;
    char buf[65536];
    bool ok = true;
    for (uint64_t offset = 0;;) {
        const ssize_t got = input.regular ? pread(input.fd, buf, sizeof buf, static_cast<off_t>(offset))
                                          : read(input.fd, buf, sizeof buf);
        if (got == 0) break;
        if (got < 0) {
            if (errno == EINTR) continue;
            error = {0, std::string("cannot read: ") + std::strerror(errno)};
            ok = false;
            break;
        }
        text.append(buf, static_cast<size_t>(got));
        offset += static_cast<uint64_t>(got);
    }
    close_solutions_file(input);
    return ok;
}

namespace {

// Whether what a record holds is good to use: all of it, or, when it was
// cut short in a solution, all before that solution (its pieces, and its
// whole solutions when it has any; `pieces_only` asks for the pieces alone).
bool usable(const run_record& run, bool pieces_only) {
    return run.intact || (run.cut_short && (pieces_only || run.solution_count > 0));
}

}  // namespace

bool plan_run_records(const std::vector<run_record>& runs, bool all_runs, std::vector<record_action>& plan,
                      read_error& error, bool pieces_only) {
    plan.assign(runs.size(), record_action::skip);
    if (runs.empty()) {
        error = {0, "no run record"};
        return false;
    }
    if (all_runs) {
        bool any = false;
        for (size_t i = 0; i < runs.size(); ++i) {
            if (!usable(runs[i], false)) {
                plan[i] = record_action::report;
            } else if (runs[i].solution_count > 0) {
                plan[i] = record_action::draw;
            }
            if (plan[i] != record_action::skip) any = true;
        }
        if (!any) {
            error = {0, "no run record has a solution"};
            return false;
        }
        return true;
    }
    const run_record& newest = runs.back();
    if (!usable(newest, pieces_only)) {
        error = newest.damage;
        return false;
    }
    if (newest.solution_count == 0 && !pieces_only) {
        char what[120];
        std::snprintf(what, sizeof what,
                      "the newest run record (run %zu) has no solution; --all shows older runs", runs.size());
        error = {newest.banner_line, what};
        return false;
    }
    for (size_t i = 0; i + 1 < runs.size(); ++i) {
        if (!usable(runs[i], false)) plan[i] = record_action::report;
    }
    plan.back() = record_action::draw;
    return true;
}

std::string format_read_error(const std::string& path, const read_error& error) {
    if (error.line == 0) return path + ": " + error.what;
    return path + ":" + std::to_string(error.line) + ": " + error.what;
}

std::string format_damaged_record(const std::string& path, const run_record& run, int32_t run_number) {
    return format_read_error(path, run.damage) + "; run " + std::to_string(run_number) + " is not drawn";
}

std::string format_cut_record(const std::string& path, const run_record& run, int32_t run_number) {
    return format_read_error(path, run.damage) + "; run " + std::to_string(run_number) +
           " was cut short there, in Solution " + std::to_string(run.solution_count + 1) +
           ", and is drawn up to Solution " + std::to_string(run.solution_count);
}
