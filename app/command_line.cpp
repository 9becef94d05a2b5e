#include "app/command_line.h"

#include <getopt.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "model/quoting.h"
#include "search/parallel_search.h"

#ifndef PELLATRO_VERSION
#error "PELLATRO_VERSION must be defined by the build"
#endif

namespace {

// getopt_long's codes of the long options without a short form; above every
// character, so that no short option can take them.
constexpr int OPTION_VERSION = 0x100;

// The leading '+' ends the options at the first operand, which is refused,
// instead of moving the operands behind the options.
// The ':' after it makes getopt_long answer ':' for an option whose value is
// missing.
constexpr const char SHORT_OPTIONS[] = "+:hj:";

// A new option is one more row here and one more case in parse_command_line;
// one that takes a value also needs its letter and ':' in SHORT_OPTIONS, and
// a line for a missing value (getopt_long answers ':' for it once
// SHORT_OPTIONS starts with "+:").
const option LONG_OPTIONS[] = {
    {"help", no_argument, nullptr, 'h'},
    {"jobs", required_argument, nullptr, 'j'},
    {"version", no_argument, nullptr, OPTION_VERSION},
    {nullptr, 0, nullptr, 0},
};

constexpr const char* SEE_HELP = "(see pellatro --help)";

// The option name of a long-option word, without any "=value".
int name_length(const char* argument) { return static_cast<int>(std::strcspn(argument, "=")); }

// That name, in quotes, as a message shows it.
std::string quoted_option(const char* argument) {
    return quoted_always(std::string_view(argument, static_cast<size_t>(name_length(argument))));
}

// The one line for an option getopt_long refused; `argument` is the
// command-line word it was reading.
void report_bad_option(const char* argument, int option_code) {
    if (std::strncmp(argument, "--", 2) != 0) {
        const char short_option[] = {'-', static_cast<char>(option_code), '\0'};
        std::fprintf(stderr, "pellatro: unknown option %s %s\n", quoted_always(short_option).c_str(),
                     SEE_HELP);
    } else if (option_code != 0) {
        // A known long option (or an abbreviation of one) given a value.
        std::fprintf(stderr, "pellatro: option %s takes no value %s\n", quoted_option(argument).c_str(),
                     SEE_HELP);
    } else {
        std::fprintf(stderr, "pellatro: unknown option %s %s\n", quoted_option(argument).c_str(), SEE_HELP);
    }
}

// The name of the option -j or --jobs as the word `argument` that gave it a
// value, or ended without one, wrote it: a short one may stand after others
// in one word ("-hj0").
std::string jobs_option_name(const char* argument) {
    if (std::strncmp(argument, "--", 2) != 0) return "-j";
    return std::string(argument, static_cast<size_t>(name_length(argument)));
}

}  // namespace

bool read_jobs(const char* text, int32_t& jobs) {
    if (text == nullptr || *text == '\0') return false;
    int32_t value = 0;
    for (const char* c = text; *c != '\0'; ++c) {
        if (*c < '0' || *c > '9') return false;
        value = value * 10 + (*c - '0');
        if (value > MAX_JOBS) return false;
    }
    if (value < 1) return false;
    jobs = value;
    return true;
}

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
            case 'j':
                if (!read_jobs(optarg, command.jobs)) {
                    std::fprintf(stderr,
                                 "pellatro: option '%s' takes a number of threads from 1 to %d, not %s %s\n",
                                 jobs_option_name(argv[word]).c_str(), MAX_JOBS,
                                 quoted_always(optarg).c_str(), SEE_HELP);
                    command.action = command_action::usage_error;
                    return command;
                }
                break;
            case ':':
                std::fprintf(stderr, "pellatro: option '%s' needs a value %s\n",
                             jobs_option_name(argv[word]).c_str(), SEE_HELP);
                command.action = command_action::usage_error;
                return command;
            default:
                report_bad_option(argv[word], optopt);
                command.action = command_action::usage_error;
                return command;
        }
    }
    if (optind < argc) {
        std::fprintf(stderr, "pellatro: unexpected argument %s %s\n", quoted_always(argv[optind]).c_str(),
                     SEE_HELP);
        command.action = command_action::usage_error;
    } else if (help) {
        command.action = command_action::help;
    } else if (version) {
        command.action = command_action::version;
    }
    return command;
}

void print_usage() {
    std::fputs(
        "Usage: pellatro [OPTION]...\n"
        "Searches every packing of the built-in 5x5x5 cube puzzle, prints the search\n"
        "on standard output and appends a record of the run to PellatroSolutions.txt\n"
        "in the working directory.\n"
        "\n"
        "  -j, --jobs N   search on N threads, 1 to 1024 (default 1); the output is\n"
        "                 the same, only the times differ\n"
        "  -h, --help     print this help and exit\n"
        "      --version  print the version and exit\n",
        stdout);
}

void print_version() { std::fputs("pellatro " PELLATRO_VERSION "\n", stdout); }
