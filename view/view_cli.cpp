#include "view/view_cli.h"

#include <getopt.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <string_view>
#include <vector>

#include "process/exit_status.h"
#include "process/option_names.h"
#include "process/program_notice.h"
#include "process/quoting.h"
#include "process/solutions_record.h"
#include "process/standard_streams.h"
#include "view/output/box_piece.h"
#include "view/output/builtin/page_render.h"
#include "view/output/grid_stl.h"
#include "view/output/grid_tray.h"
#include "view/output/page_writer.h"
#include "view/output/puzzle_index.h"
#include "view/output/puzzle_page.h"
#include "view/output/solution_list.h"
#include "view/output/stl_writer.h"
#include "view/output/view3d_section.h"
#include "view/record/solution_code.h"
#include "view/record/solutions_reader.h"

#ifndef PELLATRO_VERSION
// Stands in when the build defines no version; a definition must be a string literal or another C
// string, as it is printed with %s.
#define PELLATRO_VERSION "unknown"
#endif

namespace {

constexpr const char* PROGRAM = "pellatro-view";

// The values of the long-only options are letters missing from SHORT_OPTIONS, so -V, -s, -S and -M
// are refused as unknown. They must differ from each other and from the letters in use, since the
// switch in parse_view_args tells options apart by them.
constexpr int OPTION_VERSION = 'V';  // long only

constexpr int OPTION_SOLUTION = 's';      // long only
constexpr int OPTION_STL = 'S';           // long only
constexpr int OPTION_CELL_MM = 'M';       // long only
constexpr int OPTION_CLEARANCE_MM = 'C';  // long only
constexpr int OPTION_WALL_MM = 'W';       // long only
constexpr int OPTION_NO_INDEX = 'N';      // long only

const option LONG_OPTIONS[] = {
    {"all", no_argument, nullptr, 'a'},
    {"cell-mm", required_argument, nullptr, OPTION_CELL_MM},
    {"clearance-mm", required_argument, nullptr, OPTION_CLEARANCE_MM},
    {"solution", required_argument, nullptr, OPTION_SOLUTION},
    {"stl", required_argument, nullptr, OPTION_STL},
    {"help", no_argument, nullptr, 'h'},
    {"no-index", no_argument, nullptr, OPTION_NO_INDEX},
    {"output", required_argument, nullptr, 'o'},
    {"version", no_argument, nullptr, OPTION_VERSION},
    {"wall-mm", required_argument, nullptr, OPTION_WALL_MM},
    {nullptr, 0, nullptr, 0},
};

// The leading '-' hands every operand back in place, as option 1, whatever
// POSIXLY_CORRECT says; the ':' tells a missing value from an unknown option.
constexpr const char* SHORT_OPTIONS = "-:ho:";

// The second character is read only after the first proved to be a dash, so an empty word is not
// read past its end.
bool is_long(const char* arg) { return arg[0] == '-' && arg[1] == '-'; }

// The option of the output folder as the user wrote it.
std::string output_option(const char* arg) { return is_long(arg) ? "--output" : "-o"; }

// "N" or "N-M", N and M from 1, N at most M: true with `range` set.
bool parse_solution_range(std::string_view text, solution_range& range) {
    // Nine digits at most keep n within int32_t, the largest being 999999999, so the sum below
    // cannot overflow. Refusing a leading zero rules out 0 itself as well as forms such as 07.
    const auto number = [](std::string_view digits, int32_t& n) {
        if (digits.empty() || digits.size() > 9 || digits[0] == '0') return false;
        n = 0;
        for (const char c : digits) {
            if (c < '0' || c > '9') return false;
            n = n * 10 + (c - '0');
        }
        return true;
    };
    // "5" becomes 5 to 5 and "3-7" becomes 3 to 7. "3-" and "-7" fail on their empty half, and
    // "1-2-3" fails because its second half, "2-3", is not all digits. A failure may leave `range`
    // partly set, so callers must drop it then.
    const size_t dash = text.find('-');
    if (dash == std::string_view::npos) {
        if (!number(text, range.first)) return false;
        range.last = range.first;
        return true;
    }
    return number(text.substr(0, dash), range.first) && number(text.substr(dash + 1), range.last) &&
           range.first <= range.last;
}

// Millimetres as a plain decimal (digits and at most one point, no sign, no
// exponent, so never NaN or infinite), from `least` (itself allowed only when
// `least_allowed`) to 1000.
bool parse_mm(const char* text, double least, bool least_allowed, double& mm) {
    bool digit = false;
    bool point = false;
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p >= '0' && *p <= '9') {
            digit = true;
        } else if (*p == '.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    if (!digit) return false;
    mm = std::strtod(text, nullptr);
    return (least_allowed ? mm >= least : mm > least) && mm <= 1000.0;
}

// The option as the user wrote it, for messages: its long name up to any '='.
std::string written_option(const char* word) {
    // For "--cell-mm=5" this gives "--cell-mm"; with no '=' find returns npos and the whole word
    // is kept.
    const std::string_view w = word;
    return std::string(w.substr(0, w.find('=')));
}

// The input file: true, or false with `error` set.
bool take_operand(const char* arg, bool& have_input, view_options& options, std::string& error) {
    // options.input already holds the default name by now, so `have_input`, not the text, tells
    // whether the user gave a file.
    if (have_input) {
        error = "more than one input file given (" + quoted_always(options.input) + " and " +
                quoted_always(arg) + ")";
        return false;
    }
    if (*arg == '\0') {
        error = "the input file name is empty";
        return false;
    }
    options.input = arg;
    have_input = true;
    return true;
}

}  // namespace

args_outcome parse_view_args(int argc, const char* const* argv, view_options& options, std::string& error) {
    options = {};
    options.input = SOLUTIONS_FILE_NAME;
    bool have_input = false;
    bool have_cell_mm = false;
    bool have_wall_mm = false;
    std::string clearance_text;  // as given, empty when not
    double cell_mm = options.cell_mm;
    // getopt_long only reads the strings, and in this order-keeping mode
    // leaves the vector as it is.
    char* const* args = const_cast<char* const*>(argv);
    opterr = 0;
    optind = 0;  // a fresh scan of this vector
    for (;;) {
        const int at = optind > 0 ? optind : 1;  // the word being read
        const int c = getopt_long(argc, args, SHORT_OPTIONS, LONG_OPTIONS, nullptr);
        if (c == -1) break;
        const char* word = at < argc ? argv[at] : "";
        switch (c) {
            case 'h': return args_outcome::help;
            case OPTION_VERSION: return args_outcome::version;
            case 'a': options.all_runs = true; break;
            case OPTION_NO_INDEX: options.no_index = true; break;
            case 'o':
                if (*optarg == '\0') {
                    error = "option " + output_option(word) + " needs a directory";
                    return args_outcome::bad;
                }
                options.output_dir = optarg;
                break;
            case OPTION_SOLUTION: {
                solution_range range{};
                if (!parse_solution_range(optarg, range)) {
                    error = "option --solution needs N or N-M, numbers from 1 with N at most M, not " +
                            quoted_always(optarg);
                    return args_outcome::bad;
                }
                options.solutions.push_back(range);
                break;
            }
            case OPTION_STL:
                if (*optarg == '\0') {
                    error = "option --stl needs a directory";
                    return args_outcome::bad;
                }
                options.stl_dir = optarg;
                break;
            case OPTION_CELL_MM:
                if (!parse_mm(optarg, 1.0, true, cell_mm)) {
                    error = "option --cell-mm needs millimetres from 1 to 1000, not " + quoted_always(optarg);
                    return args_outcome::bad;
                }
                have_cell_mm = true;
                break;
            case OPTION_CLEARANCE_MM:
                if (!parse_mm(optarg, 0.0, true, options.clearance_mm)) {
                    error = "option --clearance-mm needs millimetres from 0 to 1000, not " +
                            quoted_always(optarg);
                    return args_outcome::bad;
                }
                clearance_text = optarg;
                break;
            case OPTION_WALL_MM:
                if (!parse_mm(optarg, 0.0, false, options.wall_mm)) {
                    error = "option --wall-mm needs millimetres above 0 and at most 1000, not " +
                            quoted_always(optarg);
                    return args_outcome::bad;
                }
                have_wall_mm = true;
                break;
            case ':':
                if (is_long(word) && written_option(word) != "--output") {
                    error = "option " + written_option(word) + " needs a value";
                } else {
                    error = "option " + output_option(word) + " needs a directory";
                }
                return args_outcome::bad;
            case 1:
                if (!take_operand(optarg, have_input, options, error)) return args_outcome::bad;
                break;
            default:
                if (is_long(word) && optopt != 0) {
                    // A known long option given a value it does not take.
                    const std::string_view w = word;
                    error = "option " + quoted_always(w.substr(0, w.find('='))) + " takes no value";
                } else if (is_long(word) &&
                           !options_abbreviated(LONG_OPTIONS, written_option(word).substr(2)).empty()) {
                    error = "option " + quoted_always(written_option(word)) + " is ambiguous: it may be " +
                            options_abbreviated(LONG_OPTIONS, written_option(word).substr(2));
                } else if (is_long(word)) {
                    error = "unknown option " + quoted_always(word);
                } else {
                    const char short_option[] = {'-', static_cast<char>(optopt), '\0'};
                    error = "unknown option " + quoted_always(short_option);
                }
                return args_outcome::bad;
        }
    }
    // The words after "--".
    for (int i = optind; i < argc; ++i) {
        if (!take_operand(argv[i], have_input, options, error)) return args_outcome::bad;
    }
    if (options.stl_dir.empty() && (have_cell_mm || !clearance_text.empty() || have_wall_mm)) {
        error = std::string("option ") +
                (have_cell_mm              ? "--cell-mm"
                 : !clearance_text.empty() ? "--clearance-mm"
                                           : "--wall-mm") +
                " is for --stl";
        return args_outcome::bad;
    }
    // Half a cell off each side would leave nothing of a piece.
    if (2.0 * options.clearance_mm >= cell_mm) {
        char cell[32];
        std::snprintf(cell, sizeof cell, "%g", cell_mm);
        error = "option --clearance-mm needs less than half of a cell's " + std::string(cell) + " mm, not '" +
                clearance_text + "'";
        return args_outcome::bad;
    }
    if (!options.stl_dir.empty() && (!options.solutions.empty() || options.all_runs)) {
        error = "option --stl writes the pieces of the newest record: it takes no --solution or --all";
        return args_outcome::bad;
    }
    options.cell_mm = cell_mm;
    return args_outcome::run;
}

void print_view_help(std::FILE* out) {
    std::fprintf(
        out,
        "Usage: %s [--output DIR] [--all] [--solution N[-M]]... [--no-index] [FILE]\n"
        "       %s --stl DIR [--cell-mm MM] [--clearance-mm MM] [--wall-mm MM] [FILE]\n"
        "Draws the solutions of a pellatro solutions file as HTML pages, one per solution.\n"
        "For the built-in puzzle: the assembled 5x5x5 cube, its five z-layers lifted apart, a\n"
        "legend of the pieces, the cube seen from each of its four upper corners, and the 17\n"
        "steps of building it with the real pieces, from the bottom up, each lowered straight\n"
        "down into its place. For a puzzle run (pellatro --puzzle): the same for its box and\n"
        "pieces, drawn to the box's size, each step lowering its piece, sliding it in from a\n"
        "side, or saying that it goes in together with the pieces around it; and an index.\n"
        "\n"
        "  FILE               the solutions file to read (default: %s)\n"
        "  -o, --output DIR   write the pages into DIR (default: the working directory)\n"
        "  --all              draw the solutions of every run record, not only the newest\n"
        "  --solution N[-M]   draw solution N only, or N to M; may be given again\n"
        "  --no-index         write no index of a puzzle run's solutions\n"
        "  --stl DIR          instead of pages, write each kind of piece of the newest record as\n"
        "                     DIR/piece-V.stl, V the piece's name, for a 3D printer, a tray\n"
        "                     for the box as DIR/box.stl, and how many of each to print in\n"
        "                     DIR/pieces.txt; DIR is made if need be\n"
        "  --cell-mm MM       the edge of a cell in those files, 1 to 1000 mm (default 20)\n"
        "  --clearance-mm MM  take MM off every outer face of each piece, so that the printed\n"
        "                     pieces fit back into the box (default 0)\n"
        "  --wall-mm MM       the thickness of the tray's walls and floor (default 2)\n"
        "  -h, --help         show this help and exit\n"
        "  --version          show the version and exit\n"
        "\n"
        "Pages are named pellatro-solution-N.html, or pellatro-run-R-solution-N.html with --all\n"
        "(R counts the run records of the file from 1, N is the number of the \"Solution N\" line).\n"
        "A puzzle run's record also gets an index, pellatro-index.html (pellatro-run-R-index.html\n"
        "with --all), in pages of %d solutions, its first %d solutions drawn, and without\n"
        "--solution only the pages of its first %d solutions. Each file is written under a\n"
        "temporary name and renamed into place.\n"
        "A damaged run record is reported on standard error and not drawn.\n"
        "\n"
        "Exit status: 0 pages written; 1 the input cannot be read, is not a solutions file, or the\n"
        "newest run record (with --all: any run record) is damaged, or has no solution chosen, or\n"
        "a page, a piece or standard output cannot be written (nothing is written for a bad input\n"
        "without --all); 2 a usage error.\n"
        "\n",
        PROGRAM, PROGRAM, SOLUTIONS_FILE_NAME, INDEX_PAGE_SOLUTIONS, INDEX_MOST_SOLUTIONS, DEFAULT_PAGES);
    std::fputs(BUG_REPORT_LINES, out);
}

void print_view_version(std::FILE* out) {
    std::fprintf(out, "%s %s\n", PROGRAM, PELLATRO_VERSION);
    std::fputs(VERSION_NOTICE, out);
}

namespace {

void note_wait(void* context, const std::string& path) {
    // `context` is the stream that run_viewer passes beside this function to open_solutions_file,
    // so it must be a FILE pointer.
    std::fprintf(static_cast<std::FILE*>(context), "%s: waiting for a run to finish with %s\n", PROGRAM,
                 quoted_name(path).c_str());
}

int run_from_args(int argc, const char* const* argv, std::FILE* out, std::FILE* err, bool output_open) {
    view_options options;
    std::string error;
    switch (parse_view_args(argc, argv, options, error)) {
        case args_outcome::help: print_view_help(out); return EXIT_OK;
        case args_outcome::version: print_view_version(out); return EXIT_OK;
        case args_outcome::bad:
            std::fprintf(err, "%s: %s (try '%s --help')\n", PROGRAM, error.c_str(), PROGRAM);
            return EXIT_USAGE;
        default: break;
    }
    // Checked after parsing, so a usage error is reported first, and before run_viewer, so no file
    // is written when its name could not be listed. Help and version skip this test and rely on
    // output_status in view_main.
    if (!output_open) {
        report_output_failure(PROGRAM, EBADF, err);
        return EXIT_STANDARD_OUTPUT;
    }
    return run_viewer(options, out, err);
}

}  // namespace

namespace {

// Whether solution `n` is one the user asked for.
bool chosen(const std::vector<solution_range>& ranges, int32_t n) {
    // Both ends of a range count. An empty list chooses nothing here, though to the user it means
    // no restriction, so callers test for that first.
    for (const solution_range& r : ranges) {
        if (n >= r.first && n <= r.last) return true;
    }
    return false;
}

// Whether a page of that name stands in the output folder already.
bool page_present(const std::string& dir, const std::string& name) {
    struct stat st {};
    return stat(join_path(dir, name).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Whether the page at `path` shows the solution of code `code`: a page of
// another record left under the same name does not.
bool page_shows(const std::string& path, const std::string& code) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return false;
    std::string text;
    char buffer[65536];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, got);
    std::fclose(file);
    return text.find("<code class=\"solution-code\">" + code + "</code>") != std::string::npos;
}

// Writes one file and names it on `out`: false with the reason on `err`.
bool write_named(const std::string& path, const std::string& content, std::FILE* out, std::FILE* err) {
    std::string write_error;
    // The path is listed after the write has succeeded, so the names on `out` are those of
    // finished files.
    if (!write_file_atomically(path, content, write_error)) {
        std::fprintf(err, "%s: %s\n", PROGRAM, write_error.c_str());
        return false;
    }
    std::fprintf(out, "%s\n", path.c_str());
    return true;
}

// The pages of one built-in run's record: every solution, or those chosen.
bool draw_built_in_record(const view_options& options, const page_source& source, const run_record& run,
                          solution_reader& reader, std::FILE* out, std::FILE* err) {
    solution_picture solution{};
    read_error error;
    // One page at a time: read, drawn, written and let go before the next;
    // none of a solution that a cut left unfinished.
    while (static_cast<int32_t>(reader.header_lines.size()) < run.solution_count &&
           next_run_solution(reader, solution, error)) {
        if (!options.solutions.empty() && !chosen(options.solutions, solution.solution_number)) continue;
        const std::string path = join_path(
            options.output_dir, page_name(solution.run_number, solution.solution_number, options.all_runs));
        if (!write_named(path, render_solution_page(solution, source), out, err)) return false;
    }
    if (!error.what.empty()) {
        std::fprintf(err, "%s: %s\n", PROGRAM, format_read_error(quoted_name(options.input), error).c_str());
        return false;
    }
    return true;
}

// The pages of one puzzle run's record: without a choice, the pages of its
// first solutions and its index (unless --no-index); else the chosen
// solutions alone.
bool draw_puzzle_record(const view_options& options, const page_source& source, const run_record& run,
                        solution_reader& reader, bool& wants_script, std::FILE* out, std::FILE* err) {
    const bool first_pages = options.solutions.empty();
    const int32_t run_number = reader.run_number;
    const std::string first_index = index_name_of(run_number, options.all_runs, 1);
    // Chosen pages are linked from an index that an earlier run left in the
    // folder: its pages that list them, its list of all and its levels page
    // are written again.
    const bool index_there =
        !first_pages && !options.no_index && page_present(options.output_dir, first_index);
    const bool index = (first_pages && !options.no_index) || index_there;
    index_writer pages{};
    start_index(pages, run.puzzle, source, run_number, options.all_runs, run.solution_count,
                first_pages ? std::min(run.solution_count, DEFAULT_PAGES) : 0);
    // A page this run writes, or one an earlier run left in the folder.
    const auto drawn = [&](int32_t n) {
        return first_pages ? n <= DEFAULT_PAGES : chosen(options.solutions, n);
    };
    const auto has_page = [&](int32_t n) {
        return drawn(n) || page_present(options.output_dir, page_name(run_number, n, options.all_runs));
    };
    const auto linked_page = [&](int32_t n) {
        if (n < 1 || n > run.solution_count) return std::string();
        return has_page(n) ? page_name(run_number, n, options.all_runs) : std::string();
    };
    pages.has_page = has_page;
    pages.list_page = list_page_name(run_number, options.all_runs);
    if (index_there) {
        pages.draws_page = [&](int32_t p) {
            for (const solution_range& r : options.solutions) {
                if (r.first <= p * INDEX_PAGE_SOLUTIONS && r.last > (p - 1) * INDEX_PAGE_SOLUTIONS)
                    return true;
            }
            return false;
        };
    }
    // The list of all, begun once the first page is written: a folder that
    // takes no page is named as the page's.
    solution_list list;
    bool list_started = false;
    std::string list_error;
    const std::string list_path = join_path(options.output_dir, pages.list_page);
    puzzle_solution solution;
    read_error error;
    while (static_cast<int32_t>(reader.header_lines.size()) < run.solution_count &&
           next_puzzle_solution(reader, run.puzzle, solution, error)) {
        const int32_t n = solution.solution_number;
        const std::string path = join_path(options.output_dir, page_name(run_number, n, options.all_runs));
        // A page an earlier run left beside one written now is written again,
        // so that its previous and next links lead to it too.
        const bool neighbour = !drawn(n) && (drawn(n - 1) || drawn(n + 1)) &&
                               page_present(options.output_dir, page_name(run_number, n, options.all_runs)) &&
                               page_shows(path, solution_code(run.puzzle, solution));
        if (drawn(n) || neighbour) {
            // Past the index's drawings, its list of all solutions.
            const std::string back = options.no_index ? ""
                                     : in_index(n)    ? index_name_of(run_number, options.all_runs, n)
                                                      : pages.list_page + "#n" + std::to_string(n);
            wants_script = true;
            const page_links links = {back, linked_page(n - 1), linked_page(n + 1)};
            if (!write_named(path, render_puzzle_page(solution, run.puzzle, source, links), out, err))
                return false;
        }
        if (!index) continue;
        if (!list_started && !start_list(list, list_path, run.puzzle, source, run_number, run.solution_count,
                                         first_index, list_error)) {
            std::fprintf(err, "%s: %s\n", PROGRAM, list_error.c_str());
            return false;
        }
        list_started = true;
        if (!add_to_list(list, run.puzzle, solution, linked_page(n), list_error)) {
            std::fprintf(err, "%s: %s\n", PROGRAM, list_error.c_str());
            return false;
        }
        if (!in_index(n)) continue;
        add_to_index(pages, solution);
        if (index_page_full(pages)) {
            const bool written = index_page_drawn(pages);
            const std::string index_path = join_path(options.output_dir, current_index_name(pages));
            const std::string page = finish_index_page(pages);
            if (written && !write_named(index_path, page, out, err)) return false;
        }
    }
    if (index && !index_there && error.what.empty() && index_page_count(pages) > 1) {
        const std::string path = join_path(options.output_dir, index_list_name(pages));
        if (!write_named(path, index_list_page(pages), out, err)) return false;
    }
    if (index && error.what.empty() && pages.analysed) {
        const std::string path = join_path(options.output_dir, levels_page_name(pages));
        if (!write_named(path, levels_page(pages), out, err)) return false;
    }
    if (index && error.what.empty()) {
        if (!list_started && !start_list(list, list_path, run.puzzle, source, run_number, run.solution_count,
                                         first_index, list_error)) {
            std::fprintf(err, "%s: %s\n", PROGRAM, list_error.c_str());
            return false;
        }
        if (!finish_list(list, first_index, pages.analysed ? levels_page_name(pages) : "", list_error)) {
            std::fprintf(err, "%s: %s\n", PROGRAM, list_error.c_str());
            return false;
        }
        std::fprintf(out, "%s\n", list_path.c_str());
    }
    if (!error.what.empty()) {
        std::fprintf(err, "%s: %s\n", PROGRAM, format_read_error(quoted_name(options.input), error).c_str());
        return false;
    }
    return true;
}

// Writes one file and says on `out` what it is: false with the reason on `err`.
bool write_described(const std::string& path, const std::string& content, const std::string& what,
                     std::FILE* out, std::FILE* err) {
    std::string write_error;
    if (!write_file_atomically(path, content, write_error)) {
        std::fprintf(err, "%s: %s\n", PROGRAM, write_error.c_str());
        return false;
    }
    std::fprintf(out, "%s: %s\n", path.c_str(), what.c_str());
    return true;
}

// The folder for the STL files, made when it is not there (its parent must
// be): false with one line on `err` naming the folder.
bool make_stl_folder(const std::string& dir, std::FILE* err) {
    struct stat st {};
    if (stat(dir.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return true;
        std::fprintf(err, "%s: cannot write the pieces into %s: it is not a folder\n", PROGRAM,
                     quoted_name(dir).c_str());
        return false;
    }
    if (mkdir(dir.c_str(), 0777) == 0 || errno == EEXIST) return true;
    std::fprintf(err, "%s: cannot make the folder %s: %s\n", PROGRAM, quoted_name(dir).c_str(),
                 std::strerror(errno));
    return false;
}

// The box's floor seen from above: per cell x + X y, whether any cell of the
// box stands on it. A shaped box's holes are read off its first solution;
// false when there is none to read.
bool box_footprint(const run_record& run, solution_reader& reader, cube_pos& size,
                   std::vector<bool>& footprint) {
    if (run.kind != record_kind::puzzle) {
        size = {INNER_SIDE, INNER_SIDE, INNER_SIDE};
        footprint.assign(static_cast<size_t>(INNER_SIDE * INNER_SIDE), true);
        return true;
    }
    size = run.puzzle.size;
    footprint.assign(static_cast<size_t>(size.x * size.y), false);
    if (run.puzzle.box_cells == cuboid_cells(size)) {
        footprint.assign(footprint.size(), true);
        return true;
    }
    puzzle_solution solution;
    read_error error;
    if (!next_puzzle_solution(reader, run.puzzle, solution, error)) return false;
    const auto stand = [&](int32_t index) {
        footprint[static_cast<size_t>(index % (size.x * size.y))] = true;
    };
    for (size_t index = 0; index < solution.copy_at.size(); ++index) {
        if (solution.copy_at[index] >= 0) stand(static_cast<int32_t>(index));
    }
    for (const int32_t index : solution.empty_cells) stand(index);
    return true;
}

// The stored positions (x, y, 0) of a footprint, per position x + X y.
std::vector<cube_pos> footprint_cells(const cube_pos& size, const std::vector<bool>& footprint) {
    std::vector<cube_pos> cells;
    for (int32_t i = 0; i < static_cast<int32_t>(footprint.size()); ++i) {
        if (footprint[static_cast<size_t>(i)]) cells.push_back({i % size.x, i / size.x, 0});
    }
    return cells;
}

// The cells of a box on the grids whose trays follow the cells (spheres,
// rhombic, tetra-octa): every cell of the grid in its cuboid where the box
// has them all, else those its first solution shows; false when there is
// none to read.
bool grid_box_cells(const run_record& run, solution_reader& reader, std::vector<cube_pos>& cells) {
    const cube_pos size = run.puzzle.size;
    cells.clear();
    for (int32_t z = 0; z < size.z; ++z) {
        for (int32_t y = 0; y < size.y; ++y) {
            for (int32_t x = 0; x < size.x; ++x) {
                if (is_grid_cell(run.puzzle.grid, {x, y, z})) cells.push_back({x, y, z});
            }
        }
    }
    if (static_cast<int64_t>(cells.size()) == run.puzzle.box_cells) return true;
    cells.clear();
    puzzle_solution solution;
    read_error error;
    if (!next_puzzle_solution(reader, run.puzzle, solution, error)) return false;
    const auto cell_at = [&](int32_t index) {
        return cube_pos{index % size.x, (index / size.x) % size.y, index / (size.x * size.y)};
    };
    for (size_t index = 0; index < solution.copy_at.size(); ++index) {
        const auto i = static_cast<int32_t>(index);
        if (solution.copy_at[index] >= 0 ||
            std::binary_search(solution.empty_cells.begin(), solution.empty_cells.end(), i))
            cells.push_back(cell_at(i));
    }
    return !cells.empty();
}

// One STL file per kind of piece of the newest record, the tray for its box,
// and pieces.txt saying how many of each to print.
bool write_piece_files(const view_options& options, const run_record& run, solution_reader& reader,
                       std::FILE* out, std::FILE* err) {
    if (!make_stl_folder(options.stl_dir, err)) return false;
    const std::vector<stl_piece> pieces = record_pieces(run);
    const grid_kind grid = run.kind == record_kind::puzzle ? run.puzzle.grid : grid_kind::cubes;
    for (const stl_piece& piece : pieces) {
        const std::string path = join_path(options.stl_dir, piece.file);
        const std::string stl = grid != grid_kind::cubes
                                    ? grid_piece_stl(grid, piece.cells, options.cell_mm, options.clearance_mm)
                                : options.clearance_mm > 0.0
                                    ? shrunk_piece_stl(piece.cells, options.cell_mm, options.clearance_mm)
                                    : piece_stl(piece.cells, options.cell_mm);
        std::string copies = std::to_string(piece.copies) + (piece.copies == 1 ? " copy" : " copies");
        if (piece.fewest_copies != piece.copies)
            copies = std::to_string(piece.fewest_copies) + " to " + copies;
        if (!write_described(path, stl, "print " + copies, out, err)) return false;
    }
    cube_pos size{};
    std::vector<bool> footprint;
    // A piece as large as the box is its frame: no tray for it.
    const int32_t frame = run.kind == record_kind::puzzle ? box_piece(run.puzzle) : -1;
    // On cubes and prisms the box is the same all the way up; on the other
    // grids its tray follows its cells.
    const bool follows_cells = grid != grid_kind::cubes && grid != grid_kind::prisms;
    std::vector<cube_pos> box_cells;
    bool tray = frame < 0 && (follows_cells ? grid_box_cells(run, reader, box_cells)
                                            : box_footprint(run, reader, size, footprint));
    bool too_large = false;
    if (tray) {
        const std::string stl =
            follows_cells
                ? grid_tray_stl(grid, box_cells, options.cell_mm, options.clearance_mm, options.wall_mm)
            : grid == grid_kind::prisms
                ? prism_tray_stl(footprint_cells(size, footprint), size.z, options.cell_mm,
                                 options.clearance_mm, options.wall_mm)
                : tray_stl(size, footprint, options.cell_mm, options.clearance_mm, options.wall_mm);
        too_large = stl.empty();
        tray = !too_large;
        if (tray && !write_described(join_path(options.stl_dir, "box.stl"), stl,
                                     "print 1, the tray for the box", out, err))
            return false;
    }
    const std::string title = run.kind == record_kind::puzzle ? "Pieces of " + run.puzzle.name
                                                              : std::string("Pieces of the built-in puzzle");
    std::string list =
        pieces_list(title, pieces, options.cell_mm, options.clearance_mm, options.wall_mm, tray, grid);
    if (too_large) list += "no tray: the box is too large for walls of that thickness\n";
    if (frame >= 0) {
        list += std::string("no tray: piece ") + run.puzzle.entries[static_cast<size_t>(frame)].name +
                " is as large as the box and holds the other pieces\n";
    }
    return write_described(join_path(options.stl_dir, "pieces.txt"), list, "what to print, and how many", out,
                           err);
}

}  // namespace

int run_viewer(const view_options& options, std::FILE* out, std::FILE* err) {
    // The file is read once, front to back, under its shared lock, to check
    // every record; the lock is let go before the first page is drawn, and
    // the records drawn are read again from where they start, no further
    // than the first reading went. What is kept is one small entry per record.
    opened_input input;
    read_error error;
    std::vector<run_record> runs;
    std::vector<record_action> plan;
    line_source lines;
    bool read = open_solutions_file(options.input, input, error, note_wait, err);
    if (read) {
        start_lines(lines, byte_input{input.fd, {}, input.regular}, 0, 1);
        lines.spool_fd = input.spool_fd;
        read = scan_run_records(lines, runs, error) &&
               plan_run_records(runs, options.all_runs, plan, error, !options.stl_dir.empty());
    }
    if (!read) {
        std::fprintf(err, "%s: %s\n", PROGRAM, format_read_error(quoted_name(options.input), error).c_str());
        close_solutions_file(input);
        return EXIT_SOLUTIONS_FILE;
    }
    const uint64_t scanned = lines.next_offset;
    lines = {};
    flock(input.fd, LOCK_UN);
    const byte_input again =
        input.spool_fd >= 0 ? byte_input{input.spool_fd, {}, true} : byte_input{input.fd, {}, true};
    // A chosen solution that no record drawn has is an error before any page:
    // each number asked for, the first of a range, must be reached.
    if (!options.solutions.empty()) {
        int32_t most = 0;
        int32_t wanted = 0;
        for (size_t i = 0; i < runs.size(); ++i) {
            if (plan[i] == record_action::draw) most = std::max(most, runs[i].solution_count);
        }
        for (const solution_range& r : options.solutions) wanted = std::max(wanted, r.first);
        if (wanted > most) {
            std::fprintf(err, "%s: %s: no record drawn has a Solution %d (the most it has is %d)\n", PROGRAM,
                         quoted_name(options.input).c_str(), wanted, most);
            close_solutions_file(input);
            return EXIT_SOLUTIONS_FILE;
        }
    }
    const page_source source = {options.input, static_cast<int32_t>(runs.size())};
    int status = EXIT_OK;
    solution_reader reader;
    bool wants_script = false;  // a puzzle page was written, whose 3-D view needs its script
    for (size_t i = 0; i < runs.size(); ++i) {
        const auto run_number = static_cast<int32_t>(i + 1);
        if (plan[i] == record_action::report) {
            std::fprintf(err, "%s: %s\n", PROGRAM,
                         format_damaged_record(quoted_name(options.input), runs[i], run_number).c_str());
            if (options.all_runs) status = EXIT_SOLUTIONS_FILE;
            continue;
        }
        if (plan[i] != record_action::draw) continue;
        bool done = true;
        if (!options.stl_dir.empty()) {
            start_run_solutions(again, scanned, runs[i], run_number, reader);
            done = write_piece_files(options, runs[i], reader, out, err);
        } else {
            if (runs[i].cut_short) {
                std::fprintf(err, "%s: %s\n", PROGRAM,
                             format_cut_record(quoted_name(options.input), runs[i], run_number).c_str());
            }
            page_source record_source = source;
            record_source.finished = runs[i].finished;
            record_source.found = runs[i].solution_count;
            start_run_solutions(again, scanned, runs[i], run_number, reader);
            done = runs[i].kind == record_kind::puzzle
                       ? draw_puzzle_record(options, record_source, runs[i], reader, wants_script, out, err)
                       : draw_built_in_record(options, record_source, runs[i], reader, out, err);
        }
        if (!done) {
            close_solutions_file(input);
            return EXIT_PAGE;
        }
    }
    close_solutions_file(input);
    // The 3-D view's script, once for all the pages, after them: a page whose
    // script is missing still shows every drawing, and says so in its view.
    if (wants_script && !write_named(join_path(options.output_dir, VIEW3D_SCRIPT_FILE),
                                     std::string(view3d_script()), out, err))
        return EXIT_PAGE;
    return status;
}

int view_main(int argc, const char* const* argv, std::FILE* out, std::FILE* err, bool output_open) {
    // An exception leaves this value in place, because the assignment below is not reached; the
    // two handlers differ in their message alone.
    int status = EXIT_OUT_OF_MEMORY;
    try {
        status = run_from_args(argc, argv, out, err, output_open);
    } catch (const std::bad_alloc&) {
        std::fprintf(err, "%s: out of memory\n", PROGRAM);
    } catch (const std::exception& e) {
        std::fprintf(err, "%s: %s\n", PROGRAM, e.what());
    }
    // Whatever went to standard output must have got there: a full disk or
    // a closed descriptor is a failure like any other.
    const int output = output_status(PROGRAM, out, err);
    // An earlier failure keeps its own status, and a failure of standard output counts when all
    // else went well. output_status is called in both cases.
    return status == EXIT_OK ? output : status;
}
