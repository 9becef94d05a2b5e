#include "view/view_cli.h"

#include <string_view>
#include <vector>

#include "search/solutions_file.h"
#include "view/page_render.h"
#include "view/page_writer.h"
#include "view/solutions_reader.h"

#ifndef PELLATRO_VERSION
#define PELLATRO_VERSION "unknown"
#endif

namespace {

constexpr const char* PROGRAM = "pellatro-view";

}  // namespace

int32_t parse_view_args(int argc, const char* const* argv, view_options& options, std::string& error) {
    options = {};
    options.input = SOLUTIONS_FILE_NAME;
    bool have_input = false;
    bool options_done = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (!options_done && arg.size() > 1 && arg[0] == '-') {
            if (arg == "--") {
                options_done = true;
            } else if (arg == "--help" || arg == "-h") {
                return ARGS_HELP;
            } else if (arg == "--version") {
                return ARGS_VERSION;
            } else if (arg == "--all") {
                options.all_runs = 1;
            } else if (arg == "--output" || arg == "-o") {
                if (i + 1 >= argc) {
                    error = "option " + std::string(arg) + " needs a directory";
                    return ARGS_BAD;
                }
                options.output_dir = argv[++i];
                if (options.output_dir.empty()) {
                    error = "option " + std::string(arg) + " needs a directory";
                    return ARGS_BAD;
                }
            } else if (arg.substr(0, 9) == "--output=") {
                options.output_dir = std::string(arg.substr(9));
                if (options.output_dir.empty()) {
                    error = "option --output needs a directory";
                    return ARGS_BAD;
                }
            } else {
                error = "unknown option '" + std::string(arg) + "'";
                return ARGS_BAD;
            }
            continue;
        }
        if (have_input) {
            error = "more than one input file given ('" + options.input + "' and '" + std::string(arg) + "')";
            return ARGS_BAD;
        }
        if (arg.empty()) {
            error = "the input file name is empty";
            return ARGS_BAD;
        }
        options.input = std::string(arg);
        have_input = true;
    }
    return ARGS_RUN;
}

void print_view_help(std::FILE* out) {
    std::fprintf(
        out,
        "Usage: %s [--output DIR] [--all] [FILE]\n"
        "Draws the solutions of a pellatro solutions file as HTML pages, one per solution:\n"
        "the assembled 5x5x5 cube, its five z-layers lifted apart, and a legend of the pieces.\n"
        "\n"
        "  FILE          the solutions file to read (default: %s)\n"
        "  --output DIR  write the pages into DIR (default: the working directory)\n"
        "  --all         draw the solutions of every run record, not only the newest\n"
        "  --help        show this help and exit\n"
        "  --version     show the version and exit\n"
        "\n"
        "Pages are named pellatro-solution-N.html, or pellatro-run-R-solution-N.html with --all\n"
        "(R counts the run records of the file from 1, N is the number of the \"Solution N\" line).\n"
        "Each page is written under a temporary name and renamed into place.\n"
        "\n"
        "Exit status: 0 pages written; 1 the input cannot be read or is not a well-formed\n"
        "solutions file, or a page cannot be written (nothing is written for a bad input);\n"
        "2 a usage error.\n",
        PROGRAM, SOLUTIONS_FILE_NAME);
}

void print_view_version(std::FILE* out) { std::fprintf(out, "%s %s\n", PROGRAM, PELLATRO_VERSION); }

int run_viewer(const view_options& options, std::FILE* out, std::FILE* err) {
    std::string text;
    read_error error;
    solutions_file_view file;
    std::vector<const solution_picture*> chosen;
    if (read_file_text(options.input, text, error) == 0 || parse_solutions_text(text, file, error) == 0 ||
        select_solutions(file, options.all_runs, chosen, error) == 0) {
        std::fprintf(err, "%s: %s\n", PROGRAM, format_read_error(options.input, error).c_str());
        return EXIT_VIEW_BAD_INPUT;
    }
    const page_source source = {options.input, static_cast<int32_t>(file.runs.size())};
    // Every page is drawn before the first is written.
    std::vector<std::string> pages;
    pages.reserve(chosen.size());
    for (const solution_picture* s : chosen) pages.push_back(render_solution_page(*s, source));
    for (size_t i = 0; i < chosen.size(); ++i) {
        const std::string path =
            join_path(options.output_dir,
                      page_name(chosen[i]->run_number, chosen[i]->solution_number, options.all_runs));
        std::string write_error;
        if (write_file_atomically(path, pages[i], write_error) == 0) {
            std::fprintf(err, "%s: %s\n", PROGRAM, write_error.c_str());
            return EXIT_VIEW_BAD_INPUT;
        }
        std::fprintf(out, "%s\n", path.c_str());
    }
    return EXIT_VIEW_OK;
}

int view_main(int argc, const char* const* argv, std::FILE* out, std::FILE* err) {
    view_options options;
    std::string error;
    switch (parse_view_args(argc, argv, options, error)) {
        case ARGS_HELP: print_view_help(out); return EXIT_VIEW_OK;
        case ARGS_VERSION: print_view_version(out); return EXIT_VIEW_OK;
        case ARGS_BAD:
            std::fprintf(err, "%s: %s (try '%s --help')\n", PROGRAM, error.c_str(), PROGRAM);
            return EXIT_VIEW_USAGE;
        default: return run_viewer(options, out, err);
    }
}
