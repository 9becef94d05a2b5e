// The lines of a solutions file, read front to back through a small buffer:
// from a descriptor (the file itself, never held whole) or from a text in
// memory. Each byte is looked at a bounded number of times, so reading stays
// linear in the size of the input, even for one long line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "process/solutions_record.h"

// Every record starts with a line that begins with this banner.
constexpr std::string_view RUN_BANNER = RECORD_BANNER_START;

// No line of a record comes near this; a longer one (endless input, or not a
// solutions file at all) is refused instead of being gathered.
constexpr size_t LINE_MAX_BYTES = size_t{1} << 20;

// Where the bytes come from: a descriptor read from `offset` on with pread
// (or, when it cannot seek, read in turn), or a text.
struct byte_input {
    int fd = -1;            // -1: `text` holds everything
    std::string_view text;  // when fd is -1
    bool seekable = true;   // pread works on fd
};

enum class line_status : uint8_t { line, end, fault };

struct line_source {
    byte_input input;
    uint64_t next_offset = 0;           // of the next byte to fetch from the input
    uint64_t stop_offset = UINT64_MAX;  // fetch nothing at or past this offset
    int spool_fd = -1;                  // every byte fetched is copied here too, when >= 0
    std::string buffer;                 // bytes fetched and not yet given out, from `start`
    size_t start = 0;
    uint64_t buffer_offset = 0;  // input offset of buffer[0]
    bool at_end = false;         // the input has no more bytes
    int64_t line_number = 0;     // of the last line given out
    bool split = false;          // the next line is the rest of a line cut at a banner
    // The line given out last, to step back over it once.
    size_t last_start = 0;
    int64_t last_line_number = 0;
    bool last_split = false;
    // Where the first line feed at or after `start` is, when known; else no
    // line feed lies in [start, newline_searched).
    size_t newline_at = SIZE_MAX;
    size_t newline_searched = 0;
    std::string fault;  // what went wrong, with line_status::fault; line 0 for the input as a whole
    int64_t fault_line = 0;
};

// Sets `source` to read `input` from byte `offset`, the first line there
// numbered `line_number`.
void start_lines(line_source& source, const byte_input& input, uint64_t offset, int64_t line_number);

// The next line, without its line feed (nor a carriage return before it). A
// banner inside a line is where a cut record ends and the next begins: the
// line stops before it, and the banner is read next as a line of its own, with
// the same number. A line that starts with the banner is not cut so: a
// puzzle's name may hold the banner's words. The line stays valid until the next call. `fault` with
// `source.fault` set when the input cannot be read or a line is longer than
// LINE_MAX_BYTES.
line_status next_line(line_source& source, std::string_view& line);

// Steps back over the line given out last, so that it is read again next.
void unread_line(line_source& source);

// Input offset where the line given out last starts.
uint64_t last_line_offset(const line_source& source);

enum class opening : uint8_t { banner, part_file, byte_order_mark, other, empty, fault };

// How the input starts, looking at no more bytes than the banner's length.
opening first_bytes(line_source& source);
