/*
 * Writes and parses the text lines of a part's record, and reads such files in two passes.
 * read_part_file goes through a whole file with line_reader, checks its shape and its checksum,
 * and keeps the header, the listing, the summary and a checksum of everything through the empty
 * line after the solutions. check_part_set compares these facts across files and names the parts
 * that are missing. part_solution_reader needs the same facts: it hands out the solutions one at a
 * time, may close its file in between, and compares its own running checksum with the kept one at
 * the end.
 */
#include "parts/part_record.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cinttypes>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "parts/part_checksum.h"
#include "process/quoting.h"
#include "process/solutions_record.h"

namespace {

// Reads a line's fields in order: each literal must stand where it is
// expected, each number is plain decimal (or hexadecimal) digits.
class line_scanner {
  public:
    // Only a view of the line is held, so its text must outlive the scanner. One mismatch clears
    // good_ for the rest of the chain, so a single done() at its end is enough.
    explicit line_scanner(std::string_view line) : rest_(line) {}
    line_scanner& text(std::string_view literal) {
        if (good_ && rest_.starts_with(literal)) {
            rest_.remove_prefix(literal.size());
        } else {
            good_ = false;
        }
        return *this;
    }
    template <typename T>
    line_scanner& number(T& value, int base = 10) {
        // Signs are refused here because from_chars takes a minus for signed types.
        if (!good_ || rest_.empty() || rest_[0] == '-' || rest_[0] == '+') {
            good_ = false;
            return *this;
        }
        // from_chars stops at the first character that is no digit: of "12 of 40" it takes 12 and
        // leaves " of 40" for the next text(). A number too large for T is an error and does not
        // wrap.
        const auto [end, error] = std::from_chars(rest_.data(), rest_.data() + rest_.size(), value, base);
        if (error != std::errc{}) {
            good_ = false;
        } else {
            rest_.remove_prefix(static_cast<size_t>(end - rest_.data()));
        }
        return *this;
    }
    // Takes whatever is left, even nothing, so a done() after it tells only whether the steps
    // before it matched.
    line_scanner& rest(std::string_view& value) {
        value = rest_;
        rest_ = {};
        return *this;
    }
    bool done() const { return good_ && rest_.empty(); }

  private:
    std::string_view rest_;
    bool good_ = true;
};

// Keeps part within 1 to parts, which check_part_set relies on when it uses part as an index. On
// false the header may be partly filled.
bool read_header(std::string_view line, part_header& header) {
    return line_scanner(line)
               .text(PART_LINE_START)
               .number(header.part)
               .text(" of ")
               .number(header.parts)
               .text(", puzzle file checksum ")
               .number(header.puzzle_checksum, 16)
               .text(", split checksum ")
               .number(header.split_checksum, 16)
               .done() &&
           header.parts >= 1 && header.part >= 1 && header.part <= header.parts;
}

// A solution's "Placed" line, without its line end: the copies placed after
// a blank, or nothing at all where the solution places none.
bool is_placed_line(std::string_view line) { return line == "Placed" || line.starts_with("Placed "); }

bool read_key(std::string_view line, part_key& key) {
    return line_scanner(line).text("Key ").number(key.unit).text(".").number(key.rank).done();
}

// ", checksum HEX" at the end of the last line.
constexpr std::string_view CHECKSUM_FIELD = ", checksum ";

// The last line but its checksum; as an older build wrote it, it is all of it.
bool read_end_fields(std::string_view line, const part_header& header, part_summary& summary) {
    // Read into locals and compared with the first line's numbers, so that a last line of another
    // part is refused.
    int32_t part = 0;
    int32_t parts = 0;
    return line_scanner(line)
               .text("Part ")
               .number(part)
               .text(" of ")
               .number(parts)
               .text(" done, ")
               .number(summary.units)
               .text(" of ")
               .number(summary.total_units)
               .text(" units, ")
               .number(summary.walk_nodes)
               .text(" walk nodes, run time ")
               .number(summary.run_ms)
               .text(" ms")
               .done() &&
           part == header.part && parts == header.parts;
}

// The last line: its fields, then the checksum; `fields` is the text the
// checksum ends with.
bool read_end(std::string_view line, const part_header& header, part_summary& summary,
              std::string_view& fields) {
    // Splits at the last checksum field: what stands before it goes to `fields`, what follows must
    // be hexadecimal digits to the end. `fields` points into the line and lasts no longer than it.
    const size_t at = line.rfind(CHECKSUM_FIELD);
    if (at == std::string_view::npos) return false;
    fields = line.substr(0, at);
    return read_end_fields(fields, header, summary) &&
           line_scanner(line.substr(at)).text(CHECKSUM_FIELD).number(summary.content_checksum, 16).done();
}

// The file at `path` opened for reading when it is a regular file; nullptr
// with errno set when it cannot be opened, or with errno 0 when it is
// something else (a FIFO would wait here for a writer). `status` is its.
std::FILE* open_regular(const char* path, struct stat& status) {
    // With O_NONBLOCK the opening of a FIFO returns at once, so its type can be looked at; the
    // flag is cleared again before any reading.
    const int fd = open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return nullptr;
    const int flags = fcntl(fd, F_GETFL);
    if (fstat(fd, &status) != 0 || flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        // close may overwrite the errno that the caller reports.
        const int error = errno;
        close(fd);
        errno = error;
        return nullptr;
    }
    if (!S_ISREG(status.st_mode)) {
        close(fd);
        errno = 0;
        return nullptr;
    }
    // On success the stream owns the descriptor and fclose closes both; on failure it is still
    // ours to close.
    std::FILE* in = fdopen(fd, "rb");
    if (in == nullptr) {
        const int error = errno;
        close(fd);
        errno = error;
    }
    return in;
}

// Reads a part file line by line, each line without its line end; a last
// line without one counts as cut short. The checksum of the lines before
// the current one is kept.
class line_reader {
  public:
    ~line_reader() {
        // getline allocates and grows this buffer with malloc, hence free.
        std::free(buffer_);
        if (in_ != nullptr) std::fclose(in_);
    }
    // False with errno set, or 0 for a file that is not a regular one.
    bool open(const char* path) {
        struct stat status {};
        in_ = open_regular(path, status);
        return in_ != nullptr;
    }
    // False at the end of the file, at a cut line, or on a read error.
    bool next() {
        // The line being left is summed before getline overwrites the buffer line_ points into. On
        // the first call there is no such line, and number_ being 0 keeps a stray line end out of
        // the sum.
        add_to_checksum(sum_, line_.data(), line_.size());
        if (number_ > 0) add_to_checksum(sum_, "\n", 1);
        line_ = {};
        const ssize_t got = getline(&buffer_, &capacity_, in_);
        if (got <= 0 || buffer_[got - 1] != '\n') {
            // A plain end or a cut line leaves error_ at 0, which is how callers tell them from a
            // read error; EIO keeps a read error from looking like them.
            if (got < 0 && std::ferror(in_) != 0) error_ = errno != 0 ? errno : EIO;
            return false;
        }
        ++number_;
        line_ = std::string_view(buffer_, static_cast<size_t>(got) - 1);
        return true;
    }
    // Valid until next() is called again.
    std::string_view line() const { return line_; }
    int64_t number() const { return number_; }
    int error() const { return error_; }
    // Of every line before the current one, line ends included.
    const checksum_state& sum_before() const { return sum_; }

  private:
    std::FILE* in_ = nullptr;
    char* buffer_ = nullptr;
    size_t capacity_ = 0;
    std::string_view line_;
    int64_t number_ = 0;
    int error_ = 0;
    checksum_state sum_;
};

}  // namespace

// read_header takes this line apart again, so the two must change together.
std::string part_header_line(const part_header& header) {
    return std::string(PART_LINE_START) + std::to_string(header.part) + " of " +
           std::to_string(header.parts) + ", puzzle file checksum " + checksum_text(header.puzzle_checksum) +
           ", split checksum " + checksum_text(header.split_checksum) + "\n";
}

std::string part_key_line(const part_key& key) {
    return "Key " + std::to_string(key.unit) + "." + std::to_string(key.rank) + "\n";
}

// `content` is the sum of everything written before this line; it comes by value, so the caller's
// state stays as it was. The fields are added to it, the checksum field and its line end are not:
// read_part_file recomputes exactly this.
std::string part_end_line(const part_header& header, const part_summary& summary, checksum_state content) {
    const std::string fields = "Part " + std::to_string(header.part) + " of " + std::to_string(header.parts) +
                               " done, " + std::to_string(summary.units) + " of " +
                               std::to_string(summary.total_units) + " units, " +
                               std::to_string(summary.walk_nodes) + " walk nodes, run time " +
                               std::to_string(summary.run_ms) + " ms";
    add_to_checksum(content, fields.data(), fields.size());
    return fields + std::string(CHECKSUM_FIELD) + checksum_text(content.value) + "\n";
}

bool read_part_file(const char* path, part_facts& facts, std::string& message) {
    facts = part_facts{};
    facts.path = path;
    const std::string name = quoted_name(path);
    line_reader in;
    if (!in.open(path)) {
        message = errno != 0 ? "cannot read " + name + ": " + std::strerror(errno)
                             : name + " is not a regular file: a part file is read twice, so it must be one";
        return false;
    }
    // Any failure after the first line: a read error, a cut, or a line out of place.
    auto fault = [&](bool at_end) {
        // The read error is asked for first, since next() returns false for it just as for a cut.
        // The line number counts from 1 and is that of the line last read, the one refused.
        if (in.error() != 0) {
            message = "cannot read " + name + ": " + std::strerror(in.error());
        } else if (at_end) {
            message = name + " has no summary: part " + std::to_string(facts.header.part) + " of " +
                      std::to_string(facts.header.parts) + " was cut short or is still running";
        } else {
            message = name + ":" + std::to_string(in.number()) + ": not a line of a part record";
        }
        return false;
    };
    if (!in.next() || !read_header(in.line(), facts.header)) {
        if (in.error() != 0) return fault(true);
        message = name + " is not a part file of pellatro --part";
        return false;
    }
    // The whole run's listing, up to its empty line.
    if (!in.next()) return fault(true);
    if (!in.line().starts_with(PUZZLE_BANNER_START)) return fault(false);
    // The listing is kept with its line ends and its closing empty line, as check_part_set
    // compares it whole.
    for (;;) {
        facts.listing.append(in.line()).push_back('\n');
        if (in.line().empty()) break;
        if (!in.next()) return fault(true);
    }
    // The solutions, then the summary.
    int64_t solutions = 0;
    part_key last{-1, 0};
    for (;;) {
        if (!in.next()) return fault(true);
        if (in.line().empty()) {
            // An empty line where a key would stand ends the solutions. sum_before() leaves out
            // the current line, so its line end is added here: part_solution_reader sums each line
            // as it reads it, this one included, and must arrive at the same value.
            checksum_state through = in.sum_before();
            add_to_checksum(through, "\n", 1);
            facts.solutions_checksum = through.value;
            break;
        }
        part_key key;
        // Keys must rise strictly, so a repeated key is refused too. The first key has none before
        // it to compare with.
        if (!read_key(in.line(), key) || (solutions > 0 && !(last < key))) return fault(false);
        last = key;
        ++solutions;
        int64_t number = 0;
        if (!in.next()) return fault(true);
        // Solutions are numbered from 1 within the file; the count was raised just above, so the
        // first must read "Solution 1".
        if (!line_scanner(in.line()).text("Solution ").number(number).done() || number != solutions)
            return fault(false);
        int32_t picture_lines = 0;
        for (;;) {
            if (!in.next()) return fault(true);
            // A picture has at least one line, each starting with a blank. A "Placed" line right
            // after the solution's number passes neither test and is refused.
            if (is_placed_line(in.line()) && picture_lines > 0) break;
            if (!in.line().starts_with(" ")) return fault(false);
            ++picture_lines;
        }
    }
    part_summary& summary = facts.summary;
    std::string_view run_time;
    if (!in.next()) return fault(true);
    // The number of solutions stated must be the number counted above.
    if (!line_scanner(in.line())
             .text("All branches exhausted, ")
             .number(summary.solutions)
             .text(" solutions, ")
             .number(summary.fillings)
             .text(" fillings")
             .done() ||
        summary.solutions != solutions)
        return fault(false);
    if (!in.next()) return fault(true);
    // The run time is accepted as any text and not kept.
    if (!line_scanner(in.line())
             .text("Total nodes = ")
             .number(summary.nodes)
             .text(", total run time = ")
             .rest(run_time)
             .done())
        return fault(false);
    if (!in.next()) return fault(true);
    std::string_view fields;
    if (!read_end(in.line(), facts.header, summary, fields)) {
        // Fields that are right but lack a checksum get a message of their own, not that of a line
        // out of place.
        if (read_end_fields(in.line(), facts.header, summary)) {
            message = name + " has no checksum: an older pellatro wrote it; run part " +
                      std::to_string(facts.header.part) + " of " + std::to_string(facts.header.parts) +
                      " again";
            return false;
        }
        return fault(false);
    }
    // All lines before the last one with their line ends, then the last one up to its checksum
    // field, as in part_end_line.
    checksum_state content = in.sum_before();
    add_to_checksum(content, fields.data(), fields.size());
    if (content.value != summary.content_checksum) {
        message = name + " was changed after its part wrote it: its content does not match its checksum";
        return false;
    }
    if (in.next()) return fault(false);
    if (in.error() != 0) return fault(true);
    return true;
}

part_solution_reader::~part_solution_reader() {
    std::free(buffer_);
    if (in_ != nullptr) std::fclose(in_);
}

// Returns false so that a caller can mark the failure and leave in one statement; next() hands out
// nothing once failed_ is set.
bool part_solution_reader::fail() {
    failed_ = true;
    return false;
}

bool part_solution_reader::read_line() {
    const ssize_t got = getline(&buffer_, &capacity_, in_);
    if (got <= 0 || buffer_[got - 1] != '\n') {
        if (got < 0 && std::ferror(in_) != 0) error_ = errno != 0 ? errno : EIO;
        return false;
    }
    // Unlike in line_reader, the line keeps its line end and is summed at once, so sum_ covers the
    // file from its start to the end of this line.
    line_ = std::string_view(buffer_, static_cast<size_t>(got));
    add_to_checksum(sum_, line_.data(), line_.size());
    return true;
}

void part_solution_reader::pause() {
    if (in_ == nullptr) return;
    // ftello gives the place of the next unread byte, not how far the stream has read ahead, so
    // reading goes on with the next line. sum_ is left alone and runs on across the pause.
    offset_ = ftello(in_);
    std::fclose(in_);
    in_ = nullptr;
    if (offset_ < 0) failed_ = true;
}

// The file opened again where it was paused: the same file, or a failure.
bool part_solution_reader::reopen() {
    struct stat status {};
    in_ = open_regular(facts_.path.c_str(), status);
    if (in_ == nullptr) {
        // This is 0 for something that is not a regular file; failed_ marks that case.
        error_ = errno;
        return fail();
    }
    // After a pause the path may lead to another file, for which offset_ and sum_ would mean
    // nothing, so device and inode must be those of the first opening.
    if (opened_ ? status.st_dev != device_ || status.st_ino != inode_ : false) return fail();
    if (!opened_) {
        device_ = status.st_dev;
        inode_ = status.st_ino;
        opened_ = true;
        // The part line, then the listing up to its empty line.
        if (!read_line()) return fail();
        do {
            if (!read_line()) return fail();
        } while (line_ != "\n");
        return true;
    }
    if (fseeko(in_, offset_, SEEK_SET) != 0) {
        error_ = errno;
        return fail();
    }
    return true;
}

// False means the end as well as a failure; failed_ and error_ tell them apart. After the end it
// must not be called again, as the summary would be taken for a key and count as a failure. A
// change to the file that still parses shows only at the empty line, after the solutions were
// handed out.
bool part_solution_reader::next(part_solution& solution) {
    if (failed_ || error_ != 0) return false;
    if (in_ == nullptr && !reopen()) return false;
    if (!read_line()) return fail();
    if (line_ == "\n") {
        // The summary follows: what was merged is what was checked.
        if (sum_.value != facts_.solutions_checksum) failed_ = true;
        return false;
    }
    std::string_view key_line = line_;
    key_line.remove_suffix(1);
    // The order matters: key_line points into the buffer that read_line overwrites.
    if (!read_key(key_line, solution.key) || !read_line() || !line_.starts_with("Solution ")) return fail();
    solution.picture.clear();
    for (;;) {
        if (!read_line()) return fail();
        // read_line lets no line through without its line end, so there is one to drop here.
        if (is_placed_line(line_.substr(0, line_.size() - 1))) break;
        solution.picture.append(line_);
    }
    solution.placed.assign(line_);
    return true;
}

// Returns an empty string for a complete set, or else a message on the first trouble found. Needs
// at least one part, as the others are measured against parts[0].
std::string check_part_set(const part_facts* parts, size_t count) {
    const part_facts& first = parts[0];
    const std::string first_name = quoted_name(first.path.c_str());
    std::vector<const part_facts*> seen(static_cast<size_t>(first.header.parts) + 1, nullptr);
    for (size_t i = 0; i < count; ++i) {
        const part_facts& part = parts[i];
        const std::string name = quoted_name(part.path.c_str());
        if (part.header.puzzle_checksum != first.header.puzzle_checksum) {
            return name + " is a part of another puzzle than " + first_name + " (puzzle file checksum " +
                   checksum_text(part.header.puzzle_checksum) + ", not " +
                   checksum_text(first.header.puzzle_checksum) + ")";
        }
        // One file may hold several puzzles (the problems of a BurrTools file):
        // their listings tell them apart.
        if (part.listing != first.listing) {
            return name + " is a part of another puzzle than " + first_name +
                   " (another puzzle of the same file)";
        }
        // Must come before `seen` is indexed: only with equal `parts` is every part number within
        // its size.
        if (part.header.parts != first.header.parts) {
            return name + " is part " + std::to_string(part.header.part) + " of " +
                   std::to_string(part.header.parts) + ", but " + first_name + " is part " +
                   std::to_string(first.header.part) + " of " + std::to_string(first.header.parts);
        }
        // The parts of one split must agree on all three: its checksum, the total of units and the
        // walk nodes.
        if (part.header.split_checksum != first.header.split_checksum ||
            part.summary.total_units != first.summary.total_units ||
            part.summary.walk_nodes != first.summary.walk_nodes) {
            return name + " was split otherwise than " + first_name + " (by another build of pellatro)";
        }
        // A reference to the slot, so that the assignment below fills it.
        const part_facts*& earlier = seen[static_cast<size_t>(part.header.part)];
        if (earlier != nullptr) {
            return "part " + std::to_string(part.header.part) + " of " + std::to_string(part.header.parts) +
                   " is given twice: " + quoted_name(earlier->path.c_str()) + " and " + name;
        }
        earlier = &part;
    }
    std::string missing;
    int32_t absent = 0;
    for (int32_t k = 1; k <= first.header.parts; ++k) {
        if (seen[static_cast<size_t>(k)] != nullptr) continue;
        ++absent;
        // A long list is cut after its first ten.
        if (absent <= 10) missing += (absent == 1 ? "" : ", ") + std::to_string(k);
    }
    if (absent == 0) return "";
    // With only part 12 of 12 given, 11 are absent: the text lists 1 to 10 and goes on ", ... (11
    // in all) of 12 are missing".
    if (absent > 10) missing += ", ... (" + std::to_string(absent) + " in all)";
    return std::string(absent == 1 ? "part " : "parts ") + missing + " of " +
           std::to_string(first.header.parts) + (absent == 1 ? " is" : " are") + " missing";
}

// Milliseconds are cut off, not rounded: 3725999 gives 01:02:05. Hours are not folded into days
// and may take more than two digits: 360000000 gives 100:00:00.
std::string format_long_duration(int64_t span_ms) {
    const int64_t seconds = span_ms / 1000;
    std::array<char, 32> text{};
    std::snprintf(text.data(), text.size(), "%02" PRId64 ":%02" PRId64 ":%02" PRId64, seconds / 3600,
                  (seconds % 3600) / 60, seconds % 60);
    return text.data();
}
