#include "app/merge_run.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <deque>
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

// The parts' files open at once during the merge: as many as the limit on
// open files allows beside the program's own (its standard streams, the
// record), at most MOST_OPEN_PARTS; the others are paused and opened again
// when their turn comes. The limit is first raised as far as it may be.
constexpr rlim_t MOST_OPEN_PARTS = 256;
constexpr rlim_t FILES_KEPT_FREE = 16;

size_t parts_open_at_once() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return 1;
    if (limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        if (setrlimit(RLIMIT_NOFILE, &limit) != 0) getrlimit(RLIMIT_NOFILE, &limit);
    }
    if (limit.rlim_cur <= FILES_KEPT_FREE + 1) return 1;
    return static_cast<size_t>(std::min(limit.rlim_cur - FILES_KEPT_FREE, MOST_OPEN_PARTS));
}

// The summary of one run, the parts' figures added up, the walk's nodes
// once; false when a sum would overflow (a damaged part's figures).
bool add_up_summaries(const std::vector<part_facts>& parts, part_summary& sum) {
    sum = part_summary{};
    sum.nodes = parts.front().summary.walk_nodes;
    for (const part_facts& part : parts) {
        const part_summary& one = part.summary;
        if (__builtin_add_overflow(sum.solutions, one.solutions, &sum.solutions) ||
            __builtin_add_overflow(sum.fillings, one.fillings, &sum.fillings) ||
            __builtin_add_overflow(sum.nodes, one.nodes, &sum.nodes) ||
            __builtin_add_overflow(sum.run_ms, one.run_ms, &sum.run_ms))
            return false;
    }
    return true;
}

// A file this merge created and left empty, taken away again: a refused
// merge leaves no file behind.
void remove_if_created_empty(const char* path, bool existed) {
    struct stat status {};
    if (!existed && stat(path, &status) == 0 && S_ISREG(status.st_mode) && status.st_size == 0) unlink(path);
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
    part_summary sum;
    if (!add_up_summaries(parts, sum)) {
        std::fputs("pellatro: the parts' summaries add up to more than a count can hold: a part is damaged\n",
                   stderr);
        return EXIT_SOLUTIONS_FILE;
    }
    const size_t open_at_once = parts_open_at_once();
    std::vector<std::unique_ptr<part_solution_reader>> readers;
    for (const part_facts& part : parts) readers.push_back(std::make_unique<part_solution_reader>(part));

    struct stat before {};
    const bool existed = stat(request.solutions_path, &before) == 0;
    solutions_file_t file;
    if (!open_record_file(file, request.solutions_path)) return EXIT_SOLUTIONS_FILE;
    // A part that cannot be read on, or reads otherwise than it did: the
    // record goes, and so does a file made for it.
    auto give_up = [&](size_t i) {
        discard_solutions_record(file);
        remove_if_created_empty(request.solutions_path, existed);
        std::fflush(stdout);
        const std::string name = quoted_name(parts[i].path);
        if (readers[i]->error() != 0) {
            std::fprintf(stderr, "pellatro: cannot read %s: %s\n", name.c_str(),
                         std::strerror(readers[i]->error()));
        } else {
            std::fprintf(stderr, "pellatro: %s changed while it was merged\n", name.c_str());
        }
        return EXIT_SOLUTIONS_FILE;
    };
    const std::string& listing = parts.front().listing;
    write_record(file, listing);
    if (!request.quiet) std::fputs(console_listing(listing).c_str(), stdout);

    // The parts' solutions, least key first: the search order of one run.
    // The files open at most `open_at_once` at a time, the one opened
    // longest ago paused first.
    std::deque<size_t> open_parts;
    auto read_next = [&](size_t i, part_solution& solution) {
        if (!readers[i]->is_open()) {
            if (open_parts.size() >= open_at_once) {
                readers[open_parts.front()]->pause();
                open_parts.pop_front();
            }
            open_parts.push_back(i);
        }
        return readers[i]->next(solution);
    };
    std::vector<part_solution> next(parts.size());
    std::priority_queue<head> heads;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (read_next(i, next[i])) heads.push({next[i].key, i});
        if (readers[i]->failed() || readers[i]->error() != 0) return give_up(i);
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
        if (read_next(i, next[i])) heads.push({next[i].key, i});
        if (readers[i]->failed() || readers[i]->error() != 0) return give_up(i);
    }
    const std::string summary =
        summary_lines(sum.solutions, sum.fillings, sum.nodes, format_long_duration(sum.run_ms).c_str());
    std::fputs(request.quiet ? summary.c_str() : ("\n" + summary).c_str(), stdout);
    write_record(file, "\n" + summary);

    return finish_run(file, request.solutions_path);
}
