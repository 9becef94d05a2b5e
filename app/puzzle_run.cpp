#include "app/puzzle_run.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/puzzle_disassembly.h"
#include "app/puzzle_search.h"
#include "app/run_shell.h"
#include "app/solutions_file.h"
#include "formats/puzzle_convert.h"
#include "formats/puzzle_file.h"
#include "formats/puzzle_source.h"
#include "grid/grid_shapes.h"
#include "parts/part_checksum.h"
#include "parts/part_record.h"
#include "parts/part_split.h"
#include "pieces/coloured_shape.h"
#include "process/exit_status.h"
#include "process/quoting.h"
#include "process/standard_streams.h"
#include "report/progress_line.h"
#include "report/puzzle_picture.h"
#include "report/run_clock.h"

namespace {

struct puzzle_run {
    const puzzle_definition& puzzle;
    solutions_file_t& file;
    bool console;              // the console shows more than the summary
    bool console_on_terminal;  // the console may share the progress line's screen
    std::vector<char> names;   // per entry
    placement_scratch scratch;
    std::string lines;  // a solution's picture and placements, its room kept from one to the next
    progress_line progress;
    // A part of a split search: its solutions' keys, from the unit each was
    // found in and how many that unit gave before it.
    bool part = false;
    part_key key{-1, 0};
    bool apart_only;                    // the solutions that do not come apart are left out
    int64_t come_apart;                 // of the solutions analysed
    int64_t not_analysed;               // solutions whose analysis reached a bound
    int64_t kept;                       // with apart_only: the solutions shown
    disassembly_pipeline* disassembly;  // with --disassemble
};

// A line for the console, unless it is quiet, then the same for the record.
void print_line(puzzle_run& run, const std::string& line) { write_record(run.file, line, run.console); }

// Text beyond 255 characters is cut. Parts without a fixed bound, such as the puzzle's name or a
// piece's cells, are therefore joined as strings by the callers.
[[gnu::format(printf, 1, 2)]] std::string format_text(const char* format, ...) {
    std::array<char, 256> text{};
    va_list args;
    va_start(args, format);
    std::vsnprintf(text.data(), text.size(), format, args);
    va_end(args);
    return text.data();
}

// The line that names a grid other than cubes, after the banner.
std::string grid_line(grid_kind grid) {
    return std::string(GRID_LINE_START) + std::string(grid_word(grid)) + "\n";
}

std::string box_line(const puzzle_definition& puzzle) {
    const size_t rotations = coloured_shape_symmetries(puzzle.grid, puzzle.box_cells, puzzle.optional_cells,
                                                       puzzle.box_colours, false)
                                 .size();
    const size_t optional = puzzle.optional_cells.size();
    std::string cells = format_text("%zu cells", puzzle.box_cells.size());
    if (optional > 0) {
        cells += format_text(", %zu to fill and %zu that may stay empty", puzzle.box_cells.size() - optional,
                             optional);
        if (puzzle.max_holes >= 0) cells += format_text(", at most %d left empty", puzzle.max_holes);
    }
    return format_text("Box %dx%dx%d, %s, %zu rotations, mirror images counted %s\n", puzzle.size.x,
                       puzzle.size.y, puzzle.size.z, cells.c_str(), rotations,
                       puzzle.mirror ? "as one" : "apart");
}

std::string copies_text(const puzzle_piece& piece) {
    if (piece.optional_copies > 0) return format_text("%d to %d copies", piece.count, piece.most_copies());
    return format_text("%d %s", piece.count, piece.count == 1 ? "copy" : "copies");
}

std::string piece_line(const puzzle_definition& puzzle, const std::vector<packing_piece_facts>& facts,
                       size_t entry) {
    const puzzle_piece& piece = puzzle.pieces[entry];
    const packing_piece_facts& fact = facts[entry];
    std::string line =
        format_text("Piece %c has %zu cells, %s, %d orientations, %d placements", piece.name,
                    piece.cells.size(), copies_text(piece).c_str(), fact.orientations, fact.placements);
    if (fact.same_shape_as >= 0) {
        line +=
            format_text(", same shape as %c", puzzle.pieces[static_cast<size_t>(fact.same_shape_as)].name);
    }
    line += ", cells";
    // As " %d,%d,%d" prints each cell, without a formatted print per cell (a
    // large piece has hundreds).
    // Each number has a window of its own, room for any int32_t, so that no
    // write can pass the end whatever to_chars returns.
    constexpr size_t NUMBER_ROOM = 11;
    std::array<char, 3 * (1 + NUMBER_ROOM)> text{};
    for (const cube_pos& cell : piece.cells) {
        const std::array<int32_t, 3> numbers = {cell.x, cell.y, cell.z};
        char* at = text.data();
        for (size_t i = 0; i < numbers.size(); ++i) {
            char* const window = text.data() + i * (1 + NUMBER_ROOM);
            if (at > window) at = window;
            *at++ = i == 0 ? ' ' : ',';
            at = std::to_chars(at, at + NUMBER_ROOM, numbers[i]).ptr;
        }
        line.append(text.data(), at);
    }
    return line + "\n";
}

// A solution as `number`, with what its analysis found when the run analyses it.
void print_solution_with(puzzle_run& run, const packing_solution& solution, int64_t number,
                         const disassembly_result* apart) {
    const puzzle_definition& puzzle = run.puzzle;
    std::string key;
    if (run.part) {
        run.key = {solution.unit, solution.unit == run.key.unit ? run.key.rank + 1 : 0};
        key = part_key_line(run.key);
    }
    std::array<char, 32> title{};
    std::snprintf(title.data(), title.size(), "Solution %" PRId64 "\n", number);
    std::string& lines = run.lines;
    lines.clear();
    append_puzzle_picture(lines, puzzle.size, solution.entry_of_cell, run.names);
    const size_t picture_size = lines.size();
    append_placements(lines, solution.entry_of_cell, solution.copy_of_cell, run.names, run.scratch);
    // The file first: once the console shows the solution, the file holds it.
    write_record(run.file, key);
    write_record(run.file, title.data());
    write_record(run.file, lines);
    if (apart != nullptr) {
        write_record(run.file, disassembly_line(*apart));
        if (apart->verdict == disassembly_verdict::comes_apart) write_record(run.file, moves_line(*apart));
    }
    flush_solutions_file(run.file);
    if (!run.console) return;
    // On a screen of its own the line stays; sharing the screen, it makes room.
    if (run.console_on_terminal) clear_progress_line(run.progress);
    std::fputs(key.c_str(), stdout);
    std::fputs(title.data(), stdout);
    std::fwrite(lines.data(), 1, picture_size, stdout);
    if (apart != nullptr) std::fputs(disassembly_line(*apart).c_str(), stdout);
    std::fflush(stdout);
}

void print_solution(void* context, const packing_solution& solution) {
    puzzle_run& run = *static_cast<puzzle_run*>(context);
    if (run.disassembly != nullptr) {
        analyse_solution(*run.disassembly, solution);
    } else {
        print_solution_with(run, solution, solution.number, nullptr);
    }
}

void print_analysed(void* context, const packing_solution& solution, const disassembly_result& result) {
    puzzle_run& run = *static_cast<puzzle_run*>(context);
    if (result.verdict == disassembly_verdict::comes_apart) ++run.come_apart;
    if (result.verdict == disassembly_verdict::not_analysed) ++run.not_analysed;
    if (!run.apart_only) {
        print_solution_with(run, solution, solution.number, &result);
    } else if (result.verdict != disassembly_verdict::locked) {
        // The solutions kept are numbered among themselves, in search order.
        print_solution_with(run, solution, ++run.kept, &result);
    }
}

void show_progress(void* context, const packing_progress& progress) {
    puzzle_run& run = *static_cast<puzzle_run*>(context);
    update_progress_line(run.progress, run_clock(),
                         {progress.nodes, progress.solutions, progress.fraction_done});
}

void show_preparing(void* context, const packing_preparing& where) {
    update_preparing_line(*static_cast<progress_line*>(context), run_clock(),
                          {where.step, where.done, where.total});
}

// The banner, the box and the pieces, then an empty line; on the console
// also each piece that fits nowhere in the box and must be placed. True when
// every such piece fits somewhere, so that a filling may exist (a piece that
// may be left out, fitting nowhere, is simply never placed).
bool print_listing(puzzle_run& run, const std::vector<packing_piece_facts>& facts) {
    const puzzle_definition& puzzle = run.puzzle;
    print_line(run, std::string(PUZZLE_BANNER_START) + puzzle.name + "\n");
    if (puzzle.grid != grid_kind::cubes) print_line(run, grid_line(puzzle.grid));
    print_line(run, box_line(puzzle));
    bool all_fit = true;
    for (size_t entry = 0; entry < puzzle.pieces.size(); ++entry) {
        print_line(run, piece_line(puzzle, facts, entry));
    }
    for (size_t entry = 0; entry < puzzle.pieces.size(); ++entry) {
        if (facts[entry].placements > 0 || puzzle.pieces[entry].count == 0) continue;
        all_fit = false;
        if (run.console) std::fputs(no_fit_line(puzzle.pieces[entry].name).c_str(), stdout);
    }
    print_line(run, "\n");
    flush_solutions_file(run.file);
    return all_fit;
}

void print_summary(puzzle_run& run, const packing_result& result, int32_t start_ms) {
    duration_buffer run_time{};
    format_duration(start_ms, run_clock(), run_time);
    std::string summary = summary_lines(result.solutions, result.fillings, result.nodes, run_time.data());
    if (run.disassembly != nullptr) {
        // After the fillings, on the first line.
        std::string apart = format_text(", %" PRId64 " come apart", run.come_apart);
        if (run.not_analysed > 0) apart += format_text(", %" PRId64 " not analysed", run.not_analysed);
        summary.insert(summary.find('\n'), apart);
    }
    // The quiet console shows the summary alone, without the empty line before it.
    std::fputs(run.console ? ("\n" + summary).c_str() : summary.c_str(), stdout);
    write_record(run.file, "\n" + summary);
}

// The part of the search this run makes: all of it, or one part of a split.
struct search_share {
    bool part = false;
    part_header header;
    part_split split;
    std::vector<size_t> units;
};

// The part's last line, after the summary, on the console too. A search
// that was not made (a piece fits nowhere) walked no nodes either.
void print_part_end(puzzle_run& run, const search_share& share, const packing_result& result, bool searched,
                    std::chrono::steady_clock::time_point started) {
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    part_summary summary;
    summary.units = static_cast<int64_t>(share.units.size());
    summary.total_units = static_cast<int64_t>(share.split.units.count());
    summary.walk_nodes = searched ? share.split.units.walk_nodes : 0;
    summary.run_ms = elapsed.count();
    summary.nodes = result.nodes;
    const std::string line = part_end_line(share.header, summary, *run.file.content);
    std::fputs(line.c_str(), stdout);
    write_record(run.file, line);
}

// Whether the file at `path` may take a part's record, which replaces what
// it holds: a file that is absent or empty, or not a regular one (a FIFO, a
// device), or that holds a part's record (a part run again). Anything else,
// a whole run's records say, is kept, after the line that says so.
bool may_hold_part(const char* path, const part_header& header) {
    const int fd = open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return true;  // absent, or a fault the opening reports
    struct stat status {};
    std::array<char, 64> start{};
    ssize_t got = 0;
    if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0) {
        got = read(fd, start.data(), start.size());
    }
    close(fd);
    if (got <= 0 || std::string_view(start.data(), static_cast<size_t>(got)).starts_with(PART_LINE_START))
        return true;
    std::fprintf(stderr, "pellatro: cannot write part %d of %d to %s: it holds something other than a part\n",
                 header.part, header.parts, quoted_name(path).c_str());
    return false;
}

}  // namespace

std::string no_fit_line(char name) {
    return format_text("Piece %c fits nowhere in the box: the puzzle has no filling\n", name);
}

std::string summary_lines(int64_t solutions, int64_t fillings, int64_t nodes, const char* run_time) {
    return format_text("All branches exhausted, %" PRId64 " solutions, %" PRId64 " fillings\n", solutions,
                       fillings) +
           format_text("Total nodes = %" PRId64 ", total run time = %s\n", nodes, run_time);
}

int run_puzzle_program(const puzzle_run_request& request) {
    const int32_t start_ms = run_clock();
    const auto started = std::chrono::steady_clock::now();
    puzzle_file_error fault;
    const std::optional<puzzle_definition> puzzle =
        read_puzzle_source(request.puzzle_path, request.problem, fault);
    if (!puzzle) {
        report_puzzle_file_error(request.puzzle_path, fault);
        return EXIT_PUZZLE_FILE;
    }
    if (request.convert_path != nullptr) {
        // Renamed over the puzzle file, the conversion would put out what it
        // holds beyond this puzzle: other problems, solutions, comments.
        if (same_file(request.convert_path, request.puzzle_path)) {
            std::fprintf(stderr, "pellatro: cannot convert to %s: it is the puzzle file\n",
                         quoted_name(request.convert_path).c_str());
            return EXIT_PUZZLE_FILE;
        }
        const int status = write_converted_puzzle(*puzzle, request.convert_path);
        puzzle_format format = puzzle_format::toml;
        if (status == EXIT_OK && format_of_name(request.convert_path, format)) {
            // Said, so that a conversion is not taken for a run that did nothing.
            std::printf("Wrote puzzle %s to %s, a %s file\n", puzzle->name.c_str(),
                        quoted_name(request.convert_path).c_str(),
                        format == puzzle_format::toml ? "TOML" : "BurrTools");
        }
        return status;
    }
    std::vector<packing_piece_facts> facts;
    progress_line preparing{};
    if (isatty(STDERR_FILENO) == 1) preparing = {stderr, start_ms, start_ms, 0};
    packing_options options;
    options.context = &preparing;
    options.on_preparing = show_preparing;
    const packing_plan_ptr plan = prepare_puzzle_search(*puzzle, facts, options);
    clear_progress_line(preparing);
    search_share share;
    if (request.parts > 0) {
        share.part = true;
        share.header.part = request.part;
        share.header.parts = request.parts;
        if (!checksum_file(request.puzzle_path, share.header.puzzle_checksum)) {
            std::fprintf(stderr, "pellatro: cannot read %s: %s\n", quoted_name(request.puzzle_path).c_str(),
                         std::strerror(errno));
            return EXIT_PUZZLE_FILE;
        }
        share.split = split_search(*plan, request.parts);
        share.header.split_checksum = share.split.checksum;
        share.units = units_of_part(share.split, request.part);
    }

    if (record_is_input(request.solutions_path, request.puzzle_path, "the puzzle file"))
        return EXIT_SOLUTIONS_FILE;
    if (share.part && !may_hold_part(request.solutions_path, share.header)) return EXIT_SOLUTIONS_FILE;
    solutions_file_t file;
    if (!open_record_file(file, request.solutions_path, share.part ? open_part_file : open_solutions_file)) {
        return EXIT_SOLUTIONS_FILE;
    }
    puzzle_run run{*puzzle, file,       !request.quiet, isatty(STDOUT_FILENO) == 1, {}, {}, {},
                   {},      share.part, {-1, 0},        request.apart_only,         0,  0,  0,
                   nullptr};
    disassembly_pipeline disassembly;
    if (request.disassemble) {
        start_disassembly(disassembly, *puzzle, request.jobs, int64_t{request.disassembly_memory_mib} << 20,
                          {&run, print_analysed});
        run.disassembly = &disassembly;
    }
    for (const puzzle_piece& piece : puzzle->pieces) run.names.push_back(piece.name);
    if (isatty(STDERR_FILENO) == 1) run.progress = {stderr, start_ms, start_ms, 0};

    // A part's record carries the checksum of all it holds, so that the merge
    // knows it as it was written.
    checksum_state content;
    if (share.part) {
        file.content = &content;
        print_line(run, part_header_line(share.header));
    }
    packing_result result{0, 0, 0};
    bool searched = false;
    try {
        searched = print_listing(run, facts);
        if (searched) {
            if (request.disassemble) {
                print_line(run, request.apart_only
                                    ? "Disassembly analysed, the solutions that do not come apart left out\n"
                                    : "Disassembly analysed\n");
            }
            const packing_events events{&run, print_solution, show_progress};
            result = share.part
                         ? run_packing_units(*plan, share.split.units, share.units, request.jobs, events)
                         : run_packing_search(*plan, request.jobs, events);
            if (request.disassemble) finish_disassembly(disassembly);
        }
    } catch (const std::bad_alloc&) {
        // Memory this thread needs: the record goes, and the run ends here.
        clear_progress_line(run.progress);
        return end_run_out_of_memory(file);
    }
    clear_progress_line(run.progress);
    print_summary(run, result, start_ms);
    if (share.part) print_part_end(run, share, result, searched, started);

    return finish_run(file, request.solutions_path);
}
