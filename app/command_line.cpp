/*
 * Turns argv into a command_line_t and prints the help and version texts. parse_command_line lets
 * getopt_long read the words, refuses a bad value at once, gathers the operands as part files, and
 * checks which options may stand together only after the last word. A refusal prints one message
 * on standard error and sets the action to usage_error, so a caller has to look at the action
 * before it uses the other fields. The reading position is getopt_long's own global optind, so a
 * second parse in the same process would go on where the first one stopped.
 */
#include "app/command_line.h"

#include <getopt.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "formats/puzzle_convert.h"
#include "parts/part_split.h"
#include "process/option_names.h"
#include "process/program_notice.h"
#include "process/quoting.h"
#include "threads/unit_threads.h"

#ifndef PELLATRO_VERSION
#error "PELLATRO_VERSION must be defined by the build"
#endif

namespace {

// getopt_long's codes of the long options without a short form; above every
// character, so that no short option can take them.
constexpr int OPTION_VERSION = 0x100;
// The codes have to differ from one another, because the switch in parse_command_line tells the
// options apart by them. None may be 0: report_bad_option takes 0 as the sign that getopt_long
// matched no single long option.
constexpr int OPTION_PUZZLE = 0x101;
constexpr int OPTION_SOLUTIONS = 0x102;
constexpr int OPTION_PART = 0x103;
constexpr int OPTION_MERGE = 0x104;
constexpr int OPTION_PROBLEM = 0x105;
constexpr int OPTION_CONVERT = 0x106;
constexpr int OPTION_APART_ONLY = 0x107;
constexpr int OPTION_DISASSEMBLY_MEMORY = 0x108;

// The leading '+' ends the options at the first operand, which is refused,
// instead of moving the operands behind the options.
// The ':' after it makes getopt_long answer ':' for an option whose value is
// missing.
constexpr const char SHORT_OPTIONS[] = "+:dhj:q";

// A new option is one more row here and one more case in parse_command_line;
// one that takes a value also needs its letter and ':' in SHORT_OPTIONS, and
// a line for a missing value (getopt_long answers ':' for it once
// SHORT_OPTIONS starts with "+:").
const option LONG_OPTIONS[] = {
    {"apart-only", no_argument, nullptr, OPTION_APART_ONLY},
    {"disassemble", no_argument, nullptr, 'd'},
    {"disassembly-memory", required_argument, nullptr, OPTION_DISASSEMBLY_MEMORY},
    {"convert", required_argument, nullptr, OPTION_CONVERT},
    {"help", no_argument, nullptr, 'h'},
    {"jobs", required_argument, nullptr, 'j'},
    {"merge", no_argument, nullptr, OPTION_MERGE},
    {"part", required_argument, nullptr, OPTION_PART},
    {"problem", required_argument, nullptr, OPTION_PROBLEM},
    {"puzzle", required_argument, nullptr, OPTION_PUZZLE},
    {"quiet", no_argument, nullptr, 'q'},
    {"solutions", required_argument, nullptr, OPTION_SOLUTIONS},
    {"version", no_argument, nullptr, OPTION_VERSION},
    {nullptr, 0, nullptr, 0},
};

constexpr const char* SEE_HELP = "(see pellatro --help)";

// Whether a word looks like the name of a puzzle file (the suffixes the
// README and the manual use), for a hint in the message about a stray word.
bool names_a_puzzle_file(std::string_view word) {
    // The comparison minds the case: "cube.TOML" gets the plain message without the hint.
    return word.ends_with(".toml") || word.ends_with(".xmpuzzle");
}

// The option name of a long-option word, without any "=value".
int name_length(const char* argument) { return static_cast<int>(std::strcspn(argument, "=")); }

// That name, in quotes, as a message shows it.
std::string quoted_option(const char* argument) {
    // The view ends before the '=', so "--quiet=yes" is shown as --quiet.
    return quoted_always(std::string_view(argument, static_cast<size_t>(name_length(argument))));
}

// The one line for an option getopt_long refused; `argument` is the
// command-line word it was reading.
void report_bad_option(const char* argument, int option_code) {
    // A word with a single dash can bundle several short options, so the message names the refused
    // letter and not the word: for "-dx" it says -x.
    if (std::strncmp(argument, "--", 2) != 0) {
        const char short_option[] = {'-', static_cast<char>(option_code), '\0'};
        std::fprintf(stderr, "pellatro: unknown option %s %s\n", quoted_always(short_option).c_str(),
                     SEE_HELP);
    } else if (option_code != 0) {
        // A known long option (or an abbreviation of one) given a value.
        std::fprintf(stderr, "pellatro: option %s takes no value %s\n", quoted_option(argument).c_str(),
                     SEE_HELP);
    } else if (const std::string meant = options_abbreviated(
                   LONG_OPTIONS,
                   std::string_view(argument + 2, static_cast<size_t>(name_length(argument)) - 2));
               !meant.empty()) {
        // The lookup gets the bare name, without the two dashes and any value: "--p=3" has a name
        // length of 3, which leaves "p". That fits --part, --problem and --puzzle, so it is
        // reported as ambiguous instead of unknown.
        std::fprintf(stderr, "pellatro: option %s is ambiguous: it may be %s %s\n",
                     quoted_option(argument).c_str(), meant.c_str(), SEE_HELP);
    } else {
        std::fprintf(stderr, "pellatro: unknown option %s %s\n", quoted_option(argument).c_str(), SEE_HELP);
    }
}

// The name of the option -j or --jobs as the word `argument` that gave it a
// value, or ended without one, wrote it: a short one may stand after others
// in one word ("-hj0").
std::string jobs_option_name(const char* argument) {
    // The fixed answer holds for any bundle because j is the only letter in SHORT_OPTIONS that
    // takes a value. A second such letter would have to be told apart here.
    if (std::strncmp(argument, "--", 2) != 0) return "-j";
    // The name comes back as typed, abbreviation included: "--jo=0" gives "--jo". The
    // missing-value message relies on this for the other long options too, not just for --jobs.
    return std::string(argument, static_cast<size_t>(name_length(argument)));
}

}  // namespace

namespace {

// Reads a decimal number from 1 to `most`, digits only, up to `end`.
bool read_count(const char* text, const char* end, int32_t most, int32_t& count) {
    // Catches an empty value and an empty side of K/N, as in "/4" or "3/"; without it they would
    // only fail at the check for 1 below.
    if (text == end) return false;
    int32_t value = 0;
    for (const char* c = text; c != end; ++c) {
        if (*c < '0' || *c > '9') return false;
        value = value * 10 + (*c - '0');
        // Checking after each digit keeps the sum from overflowing: before the next multiplication
        // the value is at most `most`, so even a limit of 1048576 leads to no more than 10485769,
        // well inside int32_t. With a limit of 1024, "10250" goes 1, 10, 102, 1025 and is refused
        // there, before its last digit is read.
        if (value > most) return false;
    }
    // Refuses "0" and "000". Leading zeros before another digit do pass, so "08" reads as 8.
    if (value < 1) return false;
    // The result is written only here, after the last check, so a refused text leaves the caller's
    // value as it was.
    count = value;
    return true;
}

}  // namespace

bool read_jobs(const char* text, int32_t& jobs) {
    // The null test comes first because strlen must not be given a null pointer.
    return text != nullptr && read_count(text, text + std::strlen(text), MAX_JOBS, jobs);
}

bool read_part(const char* text, int32_t& part, int32_t& parts) {
    if (text == nullptr) return false;
    // Splits at the first slash. In "1/2/3" the second number would then be "2/3", which
    // read_count refuses for its slash.
    const char* slash = std::strchr(text, '/');
    if (slash == nullptr) return false;
    // K and N are read into locals so that a good K followed by a bad N, as in "3/x", changes
    // neither output. "3/8" gives 3 and 8, while "4/3" fails on k > n although both numbers are in
    // range.
    int32_t k = 0;
    int32_t n = 0;
    if (!read_count(text, slash, MAX_PARTS, k) ||
        !read_count(slash + 1, slash + std::strlen(slash), MAX_PARTS, n) || k > n)
        return false;
    part = k;
    parts = n;
    return true;
}

namespace {

// The first option given with --convert that would shape a search or its
// record, which a conversion does not make; nullptr for none.
const char* options_idle_in_conversion(const command_line_t& command) {
    // The tests below go in a fixed order, not in the order of the command line: "--quiet
    // --disassemble" with --convert names --disassemble. --problem is not among them, since it
    // picks which puzzle is converted, and --part is refused before this is called.
    if (command.convert_path == nullptr) return nullptr;
    if (command.disassemble) return "--disassemble";
    if (command.apart_only) return "--apart-only";
    if (command.quiet) return "--quiet";
    if (command.jobs_given) return "--jobs";
    if (command.solutions_given) return "--solutions";
    return nullptr;
}

}  // namespace

// The paths, the problem and the part files are stored as pointers into argv, not as copies, so
// argv has to outlive the returned value. A bad value returns at once, which means that "--help
// -j0" is a usage error and not a request for help.
command_line_t parse_command_line(int argc, char** argv) {
    command_line_t command;
    bool help = false;
    bool version = false;
    opterr = 0;  // the refusals are reported here, in the program's own words
    for (;;) {
        // Taken before the call because getopt_long moves optind on. Inside a bundle such as
        // "-hj0" optind stays on the same word until its last letter is read, so argv[word] is the
        // right word for the messages below.
        const int word = optind;
        const int code = getopt_long(argc, argv, SHORT_OPTIONS, LONG_OPTIONS, nullptr);
        if (code == -1) {
            // Operands are part files, for --merge; options may follow them.
            if (optind >= argc || std::strcmp(argv[optind - 1], "--") == 0) break;
            // getopt_long stops at an operand without passing it, so optind is moved by hand;
            // otherwise the loop would meet the same word forever. For "a.txt --quiet b.txt" this
            // takes a.txt, lets the next call read --quiet, and then takes b.txt.
            command.part_files.push_back(argv[optind++]);
            continue;
        }
        switch (code) {
            case 'h': help = true; break;
            case OPTION_VERSION: version = true; break;
            // An option given twice is no error: the later value replaces the earlier one.
            case OPTION_PUZZLE: command.puzzle_path = optarg; break;
            case OPTION_SOLUTIONS:
                command.solutions_path = optarg;
                // The path has a default that is not null, so only this flag tells a chosen file
                // from the default one. The caller needs that to pick the record file of a part,
                // and options_idle_in_conversion to refuse the option.
                command.solutions_given = true;
                break;
            case OPTION_MERGE: command.merge = true; break;
            case OPTION_PART:
                // Success leaves parts at 1 or more, so `parts > 0` serves below as the sign that
                // --part was given, and no separate flag is kept.
                if (!read_part(optarg, command.part, command.parts)) {
                    std::fprintf(stderr,
                                 "pellatro: option '--part' takes K/N, part K of N parts, 1 <= K <= N <= %d, "
                                 "not %s %s\n",
                                 MAX_PARTS, quoted_always(optarg).c_str(), SEE_HELP);
                    command.action = command_action::usage_error;
                    return command;
                }
                break;
            case OPTION_PROBLEM: command.problem = optarg; break;
            case OPTION_CONVERT: command.convert_path = optarg; break;
            case 'q': command.quiet = true; break;
            case 'd': command.disassemble = true; break;
            case OPTION_APART_ONLY: command.apart_only = true; break;
            case OPTION_DISASSEMBLY_MEMORY:
                if (optarg == nullptr ||
                    !read_count(optarg, optarg + std::strlen(optarg), MAX_DISASSEMBLY_MEMORY_MIB,
                                command.disassembly_memory_mib)) {
                    std::fprintf(
                        stderr,
                        "pellatro: option '--disassembly-memory' takes a number of MiB from 1 to %d, not "
                        "%s %s\n",
                        MAX_DISASSEMBLY_MEMORY_MIB, quoted_always(optarg).c_str(), SEE_HELP);
                    command.action = command_action::usage_error;
                    return command;
                }
                // Kept apart from the number, because a given value may equal the default and must
                // still be refused without --disassemble.
                command.disassembly_memory_given = true;
                break;
            case 'j':
                if (!read_jobs(optarg, command.jobs)) {
                    std::fprintf(stderr,
                                 "pellatro: option '%s' takes a number of threads from 1 to %d, not %s %s\n",
                                 jobs_option_name(argv[word]).c_str(), MAX_JOBS,
                                 quoted_always(optarg).c_str(), SEE_HELP);
                    command.action = command_action::usage_error;
                    return command;
                }
                // Lets "--jobs 1" be noticed beside --convert, although it equals the default.
                command.jobs_given = true;
                break;
            case ':':
                // Any option that requires a value can end up here, long ones included; the helper
                // returns a long name as it was typed.
                std::fprintf(stderr, "pellatro: option '%s' needs a value %s\n",
                             jobs_option_name(argv[word]).c_str(), SEE_HELP);
                command.action = command_action::usage_error;
                return command;
            default:
                // getopt_long answers '?' for an option it refuses. optopt then holds the unknown
                // letter, or the code of a long option that was given a value it does not take.
                report_bad_option(argv[word], optopt);
                command.action = command_action::usage_error;
                return command;
        }
    }
    // After "--" every word is a part file.
    for (; optind < argc; ++optind) command.part_files.push_back(argv[optind]);
    // Operands can be judged only now, since --merge may come after them: "a.txt --merge b.txt" is
    // valid. This test stands ahead of help and version, so "--help extra" is a usage error.
    if (!command.merge && !command.part_files.empty()) {
        // Only the first stray word is reported, however many there are.
        const std::string stray = command.part_files.front();
        // The hint is left out when --puzzle already has a file, because the advice to use
        // --puzzle would not fit then.
        if (command.puzzle_path == nullptr && names_a_puzzle_file(stray)) {
            // The usual slip of a first run: the file given without --puzzle.
            std::fprintf(stderr,
                         "pellatro: unexpected argument %s; to solve it, give it to --puzzle: pellatro "
                         "--puzzle %s %s\n",
                         quoted_always(stray).c_str(), quoted_always(stray).c_str(), SEE_HELP);
        } else {
            std::fprintf(stderr, "pellatro: unexpected argument %s %s\n", quoted_always(stray).c_str(),
                         SEE_HELP);
        }
        command.action = command_action::usage_error;
    } else if (help) {
        // Help and version come before the tests of combinations, so "--help --merge" prints the
        // help instead of complaining that there are no part files.
        command.action = command_action::help;
    } else if (version) {
        command.action = command_action::version;
    } else if (command.merge && command.puzzle_path != nullptr) {
        // From here on the chain leans on its order: once this test is passed, a merge has no
        // puzzle_path, and the later tests for a missing puzzle cover --merge as well.
        std::fprintf(stderr, "pellatro: option '--merge' takes part files, not --puzzle %s\n", SEE_HELP);
        command.action = command_action::usage_error;
    } else if (command.merge && command.part_files.empty()) {
        std::fprintf(stderr, "pellatro: option '--merge' needs at least one part file %s\n", SEE_HELP);
        command.action = command_action::usage_error;
    } else if (command.parts > 0 && command.puzzle_path == nullptr) {
        std::fprintf(stderr, "pellatro: option '--part' works with --puzzle only %s\n", SEE_HELP);
        command.action = command_action::usage_error;
    } else if (command.parts > 0 && command.convert_path != nullptr) {
        std::fprintf(stderr, "pellatro: option '--part' searches a part, '--convert' searches nothing %s\n",
                     SEE_HELP);
        command.action = command_action::usage_error;
    } else if (command.puzzle_path == nullptr &&
               (command.problem != nullptr || command.convert_path != nullptr)) {
        // With both options given and no puzzle, the message names --problem.
        const char* option = command.problem != nullptr ? "--problem" : "--convert";
        std::fprintf(stderr, "pellatro: option '%s' works with --puzzle only %s\n", option, SEE_HELP);
        command.action = command_action::usage_error;
    } else if (puzzle_format format{};
               command.convert_path != nullptr && !format_of_name(command.convert_path, format)) {
        // The format found is not kept; the call serves only to test the name. The null test in
        // front of it keeps a run without --convert away from format_of_name.
        std::fprintf(stderr, "pellatro: option '--convert' writes a .toml or .xmpuzzle file, not %s %s\n",
                     quoted_always(command.convert_path).c_str(), SEE_HELP);
        command.action = command_action::usage_error;
    } else if (const char* idle = options_idle_in_conversion(command); idle != nullptr) {
        std::fprintf(stderr,
                     "pellatro: option '%s' has nothing to do with '--convert', which searches nothing %s\n",
                     idle, SEE_HELP);
        command.action = command_action::usage_error;
    } else if (command.quiet && command.puzzle_path == nullptr && !command.merge) {
        // Refuses --quiet for the built-in puzzle, the one kind of run that has neither a puzzle
        // file nor a merge.
        std::fprintf(stderr, "pellatro: option '--quiet' works with --puzzle or --merge only %s\n", SEE_HELP);
        command.action = command_action::usage_error;
    } else if (command.disassemble && command.puzzle_path == nullptr) {
        std::fprintf(stderr, "pellatro: option '--disassemble' works with --puzzle only %s\n", SEE_HELP);
        command.action = command_action::usage_error;
    } else if (command.disassemble && command.parts > 0) {
        // --disassemble certainly has a puzzle by now, as the test before this one refused it
        // without.
        std::fprintf(stderr, "pellatro: option '--disassemble' works with the whole search, not --part %s\n",
                     SEE_HELP);
        command.action = command_action::usage_error;
    } else if (command.disassembly_memory_given && !command.disassemble) {
        // Needs no test of --puzzle of its own: --disassemble without a puzzle has already been
        // refused.
        std::fprintf(stderr, "pellatro: option '--disassembly-memory' works with --disassemble only %s\n",
                     SEE_HELP);
        command.action = command_action::usage_error;
    } else if (command.apart_only && !command.disassemble) {
        std::fprintf(stderr, "pellatro: option '--apart-only' works with --disassemble only %s\n", SEE_HELP);
        command.action = command_action::usage_error;
    }
    // When no branch was taken the action still has its default, run.
    return command;
}

void print_usage() {
    // The limits in this text (1024 threads, 10000 parts, 512 MiB) are typed out, not taken from
    // MAX_JOBS, MAX_PARTS and DISASSEMBLY_DEFAULT_MEMORY_MIB, so a change of one of those needs a
    // change here. fputs reads no format, so a '%' could stand here as it is.
    std::fputs(
        "Usage: pellatro [OPTION]...\n"
        "Searches every packing of the built-in 5x5x5 cube puzzle, or of the puzzle\n"
        "in a puzzle file, prints the search on standard output and appends a record\n"
        "of the run to PellatroSolutions.txt in the working directory.\n"
        "\n"
        "  -j, --jobs N            search on N threads, 1 to 1024 (default 1); the\n"
        "                          output is the same, only the times differ\n"
        "      --puzzle FILE       solve the puzzle of the TOML or BurrTools file FILE\n"
        "                          instead: every filling of its box, counted up to\n"
        "                          the box's rotations; the summary gives\n"
        "                          \"N solutions\" and \"M fillings\"\n"
        "      --problem N         with a BurrTools file, solve its problem N (from 1)\n"
        "                          or the problem named N instead of the first\n"
        "      --convert OUT       with --puzzle, write the puzzle to OUT as a TOML\n"
        "                          (.toml) or BurrTools (.xmpuzzle) file and search\n"
        "                          nothing (never over FILE itself)\n"
        "      --part K/N          with --puzzle, search only part K of N (1 <= K <=\n"
        "                          N <= 10000) and write its record to the part\n"
        "                          file, pellatro-part-K-of-N.txt unless --solutions\n"
        "                          names another (a part's record there is replaced,\n"
        "                          a file holding anything else refused)\n"
        "      --merge PART-FILE...\n"
        "                          merge the part files of all N parts into the\n"
        "                          record and console of one run of the whole puzzle\n"
        "  -q, --quiet             with --puzzle or --merge, print the summary only\n"
        "  -d, --disassemble       with --puzzle, find whether each solution comes\n"
        "                          apart and its level; the summary adds \"K come apart\"\n"
        "      --apart-only        with --disassemble, leave out the solutions that do\n"
        "                          not come apart (they are still counted)\n"
        "      --disassembly-memory MIB\n"
        "                          with --disassemble, the memory in MiB each thread's\n"
        "                          analysis may use (512); a solution that needs more\n"
        "                          is not analysed\n"
        "      --solutions FILE    append the record to FILE instead of\n"
        "                          PellatroSolutions.txt\n"
        "  -h, --help              print this help and exit\n"
        "      --version           print the version and exit\n"
        "\n"
        "A puzzle file is TOML: box = [X, Y, Z] or a shape string, an optional name\n"
        "and mirror = true (mirror images counted as one solution), and a [[piece]]\n"
        "table for each piece with a one-character name (1-9, A-Z, a-z), a shape\n"
        "string or size = [X, Y, Z], and an optional count of identical copies (N, or\n"
        "[MIN, MAX] for a range). In a shape string # is a cell and . a hole, and in\n"
        "the box + is a cell that may stay empty; a line is a row along x, the lines\n"
        "go along y and an empty line starts the next layer along z. See pellatro(1).\n"
        "\n",
        stdout);
    std::fputs(BUG_REPORT_LINES, stdout);
}

void print_version() {
    // PELLATRO_VERSION has to be a string literal, because it is joined with its neighbours at
    // compile time.
    std::fputs("pellatro " PELLATRO_VERSION "\n", stdout);
    std::fputs(VERSION_NOTICE, stdout);
}
