// The record of one part of a split search (pellatro --part K/N), as its
// part file holds it, and the reading of such files back for the merge.
//
// A part file holds one record: a first line of its own, then the lines
// that a run of the whole puzzle writes, with a key line before each
// solution and a last line after the summary:
//
//   Pellatro part K of N, puzzle file checksum HEX, split checksum HEX
//   Pellatro Solver, puzzle NAME          (the banner, box and piece lines,
//   ...                                    as a whole run writes them)
//
//   Key U.R                               (unit U of the split, its R-th solution)
//   Solution 1                            (numbered within the part)
//   ...picture lines...
//   Placed ...
//
//   All branches exhausted, S solutions, F fillings
//   Total nodes = M, total run time = HH:MM:SS
//   Part K of N done, U of T units, W walk nodes, run time MS ms, checksum HEX
//
// M counts the nodes below the part's units; the walk's W nodes are the same
// in every part and count once in the merge. A file without the last line
// was cut short. HEX is the checksum (part_checksum) of every byte of the
// file before ", checksum ": a part whose solutions or summary were changed
// since is not merged.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "parts/part_checksum.h"

struct part_header {
    int32_t part = 0;  // 1 to parts
    int32_t parts = 0;
    uint64_t puzzle_checksum = 0;  // of the puzzle file's content
    uint64_t split_checksum = 0;   // of the split's units and their parts
};

struct part_summary {
    uint64_t content_checksum = 0;  // of the file up to the last line's ", checksum "
    int64_t solutions = 0;
    int64_t fillings = 0;
    int64_t nodes = 0;  // below the part's units
    int64_t units = 0;
    int64_t total_units = 0;
    int64_t walk_nodes = 0;
    int64_t run_ms = 0;
};

// The key of a solution: its unit and its number among the unit's
// solutions, from 0. Keys in ascending order are the search order.
struct part_key {
    int64_t unit = 0;
    int64_t rank = 0;
    bool operator<(const part_key& other) const {
        return unit != other.unit ? unit < other.unit : rank < other.rank;
    }
};

std::string part_header_line(const part_header& header);
std::string part_key_line(const part_key& key);
// The last line, its checksum that of `content` (all that the file holds
// before it) with the line's own text up to ", checksum " added.
std::string part_end_line(const part_header& header, const part_summary& summary, checksum_state content);

// What the merge knows of a part file once it has read it through.
struct part_facts {
    std::string path;
    part_header header;
    std::string listing;  // the whole run's lines before the first solution, the empty line included
    part_summary summary;
    uint64_t solutions_checksum = 0;  // of the file up to the empty line after the solutions
};

// Reads the part file at `path` through and checks it: a regular file (the
// merge reads it twice, which a FIFO cannot give), its lines in order, keys
// ascending, solutions numbered 1, 2, ... and as many as the summary says,
// and its content as its checksum says. False with the one line that says
// what is wrong (without the program's name) in `message`.
bool read_part_file(const char* path, part_facts& facts, std::string& message);

// A solution of a part file as the merge writes it.
struct part_solution {
    part_key key;
    std::string picture;  // its picture lines
    std::string placed;   // its "Placed" line
};

// The solutions of a part file read again, one after another, for the merge.
// The file need not stay open from one solution to the next: `pause` closes
// it, and the next solution opens it again where it was, so that a merge of
// more parts than the process may open files at once still reads them all.
class part_solution_reader {
  public:
    explicit part_solution_reader(const part_facts& facts) : facts_(facts) {}
    ~part_solution_reader();
    part_solution_reader(const part_solution_reader&) = delete;
    part_solution_reader& operator=(const part_solution_reader&) = delete;

    // The next solution; false after the last, or when the file cannot be
    // read (`error` is then its errno) or no longer reads as it did (then
    // `failed` is true). After the last, `failed` is also true when the
    // file's solutions are not those its first reading checked.
    bool next(part_solution& solution);
    bool failed() const { return failed_; }
    int error() const { return error_; }
    bool is_open() const { return in_ != nullptr; }
    // Closes the file until the next solution is asked for.
    void pause();

  private:
    bool reopen();
    bool read_line();
    bool fail();
    const part_facts& facts_;
    std::FILE* in_ = nullptr;
    dev_t device_ = 0;
    ino_t inode_ = 0;
    bool opened_ = false;  // once, and found to be the file first read
    off_t offset_ = 0;     // where the next line starts, while paused
    checksum_state sum_;   // of the lines read so far
    char* buffer_ = nullptr;
    size_t capacity_ = 0;
    std::string_view line_;
    bool failed_ = false;
    int error_ = 0;
};

// Checks that the parts, each read by read_part_file, make one whole search:
// one puzzle, one number of parts and one split, each part once, none
// missing. "" when they do; otherwise the one line that says what is wrong.
std::string check_part_set(const part_facts* parts, size_t count);

// A span of milliseconds as HH:MM:SS, the hours as many digits as they take.
std::string format_long_duration(int64_t span_ms);
