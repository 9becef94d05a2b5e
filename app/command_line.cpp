#include "app/command_line.h"

#include <getopt.h>

#include <cstdio>
#include <cstring>

#ifndef PELLATRO_VERSION
#error "PELLATRO_VERSION must be defined by the build"
#endif

namespace {

// getopt_long's codes of the long options without a short form; above every
// character, so that no short option can take them.
constexpr int OPTION_VERSION = 0x100;

// The leading '+' ends the options at the first operand, which is refused,
// instead of moving the operands behind the options.
constexpr const char SHORT_OPTIONS[] = "+h";

// A new option is one more row here and one more case in parse_command_line;
// one that takes a value also needs its letter and ':' in SHORT_OPTIONS, and
// a line for a missing value (getopt_long answers ':' for it once
// SHORT_OPTIONS starts with "+:").
const option LONG_OPTIONS[] = {
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, OPTION_VERSION},
    {nullptr, 0, nullptr, 0},
};

constexpr const char* SEE_HELP = "(see pellatro --help)";

// The option name of a long-option word, without any "=value".
int name_length(const char* argument) { return static_cast<int>(std::strcspn(argument, "=")); }

// The one line for an option getopt_long refused; `argument` is the
// command-line word it was reading.
void report_bad_option(const char* argument, int option_code) {
    if (std::strncmp(argument, "--", 2) != 0) {
        std::fprintf(stderr, "pellatro: unknown option '-%c' %s\n", option_code, SEE_HELP);
    } else if (option_code != 0) {
        // A known long option (or an abbreviation of one) given a value.
        std::fprintf(stderr, "pellatro: option '%.*s' takes no value %s\n", name_length(argument), argument,
                     SEE_HELP);
    } else {
        std::fprintf(stderr, "pellatro: unknown option '%.*s' %s\n", name_length(argument), argument,
                     SEE_HELP);
    }
}

}  // namespace

command_line_t parse_command_line(int argc, char** argv) {
    command_line_t command;
    bool help = false;
    bool version = false;
    opterr = 0;  // the refusals are reported here, in the program's own words
    for (;;) {
        const int word = optind;
        const int code = getopt_long(argc, argv, SHORT_OPTIONS, LONG_OPTIONS, nullptr);
        if (code == -1) break;
        switch (code) {
            case 'h': help = true; break;
            case OPTION_VERSION: version = true; break;
            default:
                report_bad_option(argv[word], optopt);
                command.action = COMMAND_USAGE_ERROR;
                return command;
        }
    }
    if (optind < argc) {
        std::fprintf(stderr, "pellatro: unexpected argument '%s' %s\n", argv[optind], SEE_HELP);
        command.action = COMMAND_USAGE_ERROR;
    } else if (help) {
        command.action = COMMAND_HELP;
    } else if (version) {
        command.action = COMMAND_VERSION;
    }
    return command;
}

void print_usage() {
    std::fputs(
        "Usage: pellatro [OPTION]\n"
        "Searches every packing of the built-in 5x5x5 cube puzzle, prints the search\n"
        "on standard output and appends a record of the run to PellatroSolutions.txt\n"
        "in the working directory.\n"
        "\n"
        "  -h, --help     print this help and exit\n"
        "      --version  print the version and exit\n",
        stdout);
}

void print_version() { std::fputs("pellatro " PELLATRO_VERSION "\n", stdout); }
