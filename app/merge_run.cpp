#include "app/merge_run.h"

#include <sys/resource.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <memory>
#include <queue>
#include <string>
#include <string_view>

#include "app/puzzle_run.h"
#include "app/run_shell.h"
#include "app/solutions_file.h"
#include "parts/part_record.h"
#include "process/exit_status.h"
#include "process/quoting.h"

namespace {

// Every part file is open at once during the merge: as many descriptors as
// the hard limit allows.
void allow_open_files() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

// The console's listing: the record's, with a line for each piece that fits
// nowhere (its piece line says "0 placements") and must be placed (its
// copies are no range "0 to N") before the empty line.
std::string console_listing(const std::string& listing) {
    std::string console = listing.substr(0, listing.size() - 1);
    for (size_t at = 0; at < console.size();) {
        const size_t end = console.find('\n', at);
        const std::string_view line(console.data() + at, end - at);
        if (line.starts_with("Piece ") && line.size() > 6 &&
            line.find(", 0 placements") != std::string_view::npos &&
            line.find(", 0 to ") == std::string_view::npos) {
            console += no_fit_line(line[6]);
        }
        at = end + 1;
    }
    return console + "\n";
}

struct head {
    part_key key;
    size_t part;
    bool operator<(const head& other) const { return other.key < key; }  // the least key on top
};

}  // namespace

int run_merge_program(const merge_request& request) {
    std::vector<part_facts> parts(request.part_files.size());
    std::string message;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (!read_part_file(request.part_files[i], parts[i], message)) {
            std::fprintf(stderr, "pellatro: %s\n", message.c_str());
            return EXIT_SOLUTIONS_FILE;
        }
    }
    message = check_part_set(parts.data(), parts.size());
    if (!message.empty()) {
        std::fprintf(stderr, "pellatro: %s\n", message.c_str());
        return EXIT_SOLUTIONS_FILE;
    }
    for (const part_facts& part : parts) {
        if (record_is_input(request.solutions_path, part.path.c_str(), "one of the parts"))
            return EXIT_SOLUTIONS_FILE;
    }
    allow_open_files();
    std::vector<std::unique_ptr<part_solution_reader>> readers;
    for (const part_facts& part : parts) {
        readers.push_back(std::make_unique<part_solution_reader>());
        if (!readers.back()->open(part.path.c_str())) {
            std::fprintf(stderr, "pellatro: cannot read %s: %s\n", quoted_name(part.path).c_str(),
                         std::strerror(errno));
            return EXIT_SOLUTIONS_FILE;
        }
    }

    solutions_file_t file;
    if (!open_record_file(file, request.solutions_path)) return EXIT_SOLUTIONS_FILE;
    const std::string& listing = parts.front().listing;
    write_record(file, listing);
    if (!request.quiet) std::fputs(console_listing(listing).c_str(), stdout);

    // The parts' solutions, least key first: the search order of one run.
    std::vector<part_solution> next(parts.size());
    std::priority_queue<head> heads;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (readers[i]->next(next[i])) heads.push({next[i].key, i});
    }
    int64_t number = 0;
    while (!heads.empty()) {
        const size_t i = heads.top().part;
        heads.pop();
        const part_solution& solution = next[i];
        const std::string title = "Solution " + std::to_string(++number) + "\n";
        write_record(file, title);
        write_record(file, solution.picture);
        write_record(file, solution.placed);
        flush_solutions_file(file);
        if (!request.quiet) {
            std::fputs(title.c_str(), stdout);
            std::fputs(solution.picture.c_str(), stdout);
        }
        if (readers[i]->next(next[i])) heads.push({next[i].key, i});
    }
    int64_t solutions = 0;
    int64_t fillings = 0;
    int64_t nodes = parts.front().summary.walk_nodes;
    int64_t run_ms = 0;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (readers[i]->failed()) {
            discard_solutions_record(file);
            std::fflush(stdout);
            std::fprintf(stderr, "pellatro: %s changed while it was merged\n",
                         quoted_name(parts[i].path).c_str());
            return EXIT_SOLUTIONS_FILE;
        }
        solutions += parts[i].summary.solutions;
        fillings += parts[i].summary.fillings;
        nodes += parts[i].summary.nodes;
        run_ms += parts[i].summary.run_ms;
    }
    const std::string summary =
        summary_lines(solutions, fillings, nodes, format_long_duration(run_ms).c_str());
    std::fputs(request.quiet ? summary.c_str() : ("\n" + summary).c_str(), stdout);
    write_record(file, "\n" + summary);

    return finish_run(file, request.solutions_path);
}
