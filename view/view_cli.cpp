#include "view/view_cli.h"

#include <getopt.h>

#include <cerrno>
#include <exception>
#include <new>
#include <string_view>
#include <vector>

#include "model/process.h"
#include "model/quoting.h"
#include "model/standard_streams.h"
#include "view/page_render.h"
#include "view/page_writer.h"
#include "view/solutions_reader.h"

#ifndef PELLATRO_VERSION
#define PELLATRO_VERSION "unknown"
#endif

namespace {

constexpr const char* PROGRAM = "pellatro-view";

constexpr int OPTION_VERSION = 'V';  // long only

const option LONG_OPTIONS[] = {
    {"all", no_argument, nullptr, 'a'},
    {"help", no_argument, nullptr, 'h'},
    {"output", required_argument, nullptr, 'o'},
    {"version", no_argument, nullptr, OPTION_VERSION},
    {nullptr, 0, nullptr, 0},
};

// The leading '-' hands every operand back in place, as option 1, whatever
// POSIXLY_CORRECT says; the ':' tells a missing value from an unknown option.
constexpr const char* SHORT_OPTIONS = "-:ho:";

bool is_long(const char* arg) { return arg[0] == '-' && arg[1] == '-'; }

// The option of the output folder as the user wrote it.
std::string output_option(const char* arg) { return is_long(arg) ? "--output" : "-o"; }

// The input file: 1, or 0 with `error` set.
int32_t take_operand(const char* arg, bool& have_input, view_options& options, std::string& error) {
    if (have_input) {
        error = "more than one input file given (" + quoted_always(options.input) + " and " +
                quoted_always(arg) + ")";
        return 0;
    }
    if (*arg == '\0') {
        error = "the input file name is empty";
        return 0;
    }
    options.input = arg;
    have_input = true;
    return 1;
}

}  // namespace

int32_t parse_view_args(int argc, const char* const* argv, view_options& options, std::string& error) {
    options = {};
    options.input = SOLUTIONS_FILE_NAME;
    bool have_input = false;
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
            case 'h': return ARGS_HELP;
            case OPTION_VERSION: return ARGS_VERSION;
            case 'a': options.all_runs = 1; break;
            case 'o':
                if (*optarg == '\0') {
                    error = "option " + output_option(word) + " needs a directory";
                    return ARGS_BAD;
                }
                options.output_dir = optarg;
                break;
            case ':': error = "option " + output_option(word) + " needs a directory"; return ARGS_BAD;
            case 1:
                if (take_operand(optarg, have_input, options, error) == 0) return ARGS_BAD;
                break;
            default:
                if (is_long(word) && optopt != 0) {
                    // A known long option given a value it does not take.
                    const std::string_view w = word;
                    error = "option " + quoted_always(w.substr(0, w.find('='))) + " takes no value";
                } else if (is_long(word)) {
                    error = "unknown option " + quoted_always(word);
                } else {
                    const char short_option[] = {'-', static_cast<char>(optopt), '\0'};
                    error = "unknown option " + quoted_always(short_option);
                }
                return ARGS_BAD;
        }
    }
    // The words after "--".
    for (int i = optind; i < argc; ++i) {
        if (take_operand(argv[i], have_input, options, error) == 0) return ARGS_BAD;
    }
    return ARGS_RUN;
}

void print_view_help(std::FILE* out) {
    std::fprintf(
        out,
        "Usage: %s [--output DIR] [--all] [FILE]\n"
        "Draws the solutions of a pellatro solutions file as HTML pages, one per solution:\n"
        "the assembled 5x5x5 cube, its five z-layers lifted apart, a legend of the pieces,\n"
        "the cube seen from each of its four upper corners, and the 17 steps of building it\n"
        "with the real pieces, from the bottom up, each lowered straight down into its place.\n"
        "\n"
        "  FILE              the solutions file to read (default: %s)\n"
        "  -o, --output DIR  write the pages into DIR (default: the working directory)\n"
        "  --all             draw the solutions of every run record, not only the newest\n"
        "  -h, --help        show this help and exit\n"
        "  --version         show the version and exit\n"
        "\n"
        "Pages are named pellatro-solution-N.html, or pellatro-run-R-solution-N.html with --all\n"
        "(R counts the run records of the file from 1, N is the number of the \"Solution N\" line).\n"
        "Each page is written under a temporary name and renamed into place. A damaged run record\n"
        "is reported on standard error and not drawn.\n"
        "\n"
        "Exit status: 0 pages written; 1 the input cannot be read, is not a solutions file, or the\n"
        "newest run record (with --all: any run record) is damaged, or a page or standard output\n"
        "cannot be written (nothing is written for a bad input without --all); 2 a usage error.\n",
        PROGRAM, SOLUTIONS_FILE_NAME);
}

void print_view_version(std::FILE* out) { std::fprintf(out, "%s %s\n", PROGRAM, PELLATRO_VERSION); }

namespace {

void note_wait(void* context, const std::string& path) {
    std::fprintf(static_cast<std::FILE*>(context), "%s: waiting for a run to finish with %s\n", PROGRAM,
                 quoted_name(path).c_str());
}

int run_from_args(int argc, const char* const* argv, std::FILE* out, std::FILE* err, bool output_open) {
    view_options options;
    std::string error;
    switch (parse_view_args(argc, argv, options, error)) {
        case ARGS_HELP: print_view_help(out); return EXIT_OK;
        case ARGS_VERSION: print_view_version(out); return EXIT_OK;
        case ARGS_BAD:
            std::fprintf(err, "%s: %s (try '%s --help')\n", PROGRAM, error.c_str(), PROGRAM);
            return EXIT_USAGE;
        default: break;
    }
    if (!output_open) {
        report_output_failure(PROGRAM, EBADF, err);
        return EXIT_STANDARD_OUTPUT;
    }
    return run_viewer(options, out, err);
}

}  // namespace

int run_viewer(const view_options& options, std::FILE* out, std::FILE* err) {
    // The file is read whole under its shared lock, which is let go before
    // the first page is drawn; what is kept of it is the text and one small
    // entry per run record.
    std::string text;
    read_error error;
    std::vector<run_record> runs;
    std::vector<int32_t> plan;
    if (read_file_text(options.input, text, error, note_wait, err) == 0 ||
        scan_run_records(text, runs, error) == 0 ||
        plan_run_records(runs, options.all_runs, plan, error) == 0) {
        std::fprintf(err, "%s: %s\n", PROGRAM, format_read_error(quoted_name(options.input), error).c_str());
        return EXIT_SOLUTIONS_FILE;
    }
    const page_source source = {options.input, static_cast<int32_t>(runs.size())};
    int status = EXIT_OK;
    solution_reader reader{};
    solution_picture solution{};
    // One page at a time: read, drawn, written and let go before the next.
    for (size_t i = 0; i < runs.size(); ++i) {
        const auto run_number = static_cast<int32_t>(i + 1);
        if (plan[i] == RECORD_REPORT) {
            std::fprintf(err, "%s: %s\n", PROGRAM,
                         format_damaged_record(quoted_name(options.input), runs[i], run_number).c_str());
            if (options.all_runs != 0) status = EXIT_SOLUTIONS_FILE;
            continue;
        }
        if (plan[i] != RECORD_DRAW) continue;
        start_run_solutions(text, runs[i], run_number, reader);
        while (next_run_solution(reader, solution, error) == 1) {
            const std::string path =
                join_path(options.output_dir,
                          page_name(solution.run_number, solution.solution_number, options.all_runs));
            std::string write_error;
            if (write_file_atomically(path, render_solution_page(solution, source), write_error) == 0) {
                std::fprintf(err, "%s: %s\n", PROGRAM, write_error.c_str());
                return EXIT_PAGE;
            }
            std::fprintf(out, "%s\n", path.c_str());
        }
    }
    return status;
}

int view_main(int argc, const char* const* argv, std::FILE* out, std::FILE* err, bool output_open) {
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
    return status == EXIT_OK ? output : status;
}
