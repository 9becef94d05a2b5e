/*
 * Cuts the input into lines held in one buffer, which next_line fills through fetch_more and gives
 * out views into, so a fetch can move the bytes behind an earlier line. start_lines comes first,
 * as it sets the positions that the later calls advance. Positions count from the buffer's first
 * byte, and buffer_offset ties them to the input. The start of the last line is kept too, which
 * lets unread_line step back and last_line_offset tell where it was. first_bytes looks at the
 * opening without consuming it.
 */
#include "view/record/line_source.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>

namespace {

constexpr size_t FETCH_BYTES = 65536;

// Moves the bytes still needed to the front of the buffer, then appends what
// the input gives next. false with `fault` set when it cannot be read.
bool fetch_more(line_source& s) {
    // Bytes from the last line's start on are kept, not just those from `start`, so that stepping
    // back still works after a fetch. Each index into the buffer then has to shift by the same
    // amount.
    const size_t dropped = s.last_start;
    if (dropped > 0) {
        s.buffer.erase(0, dropped);
        s.buffer_offset += dropped;
        s.start -= dropped;
        s.last_start = 0;
        // The search mark can lie before the cut: with a line feed found at 40 the next line
        // starts at 41, and 40 - 41 would wrap around.
        s.newline_searched -= std::min(s.newline_searched, dropped);
        if (s.newline_at != SIZE_MAX) s.newline_at -= dropped;
    }
    if (s.next_offset >= s.stop_offset) {
        s.at_end = true;
        return true;
    }
    const size_t want = static_cast<size_t>(std::min<uint64_t>(FETCH_BYTES, s.stop_offset - s.next_offset));
    const size_t old = s.buffer.size();
    s.buffer.resize(old + want);
    char* into = s.buffer.data() + old;
    ssize_t got = 0;
    if (s.input.fd < 0) {
        const uint64_t have = s.input.text.size();
        // An offset past the end of the text is pulled back to it, which gives 0 bytes and so
        // marks the end.
        const uint64_t from = std::min<uint64_t>(s.next_offset, have);
        got = static_cast<ssize_t>(std::min<uint64_t>(want, have - from));
        std::memcpy(into, s.input.text.data() + from, static_cast<size_t>(got));
    } else {
        do {
            got = s.input.seekable ? pread(s.input.fd, into, want, static_cast<off_t>(s.next_offset))
                                   : read(s.input.fd, into, want);
        } while (got < 0 && errno == EINTR);
    }
    if (got < 0) {
        s.buffer.resize(old);
        s.fault = std::string("cannot read: ") + std::strerror(errno);
        s.fault_line = 0;
        return false;
    }
    s.buffer.resize(old + static_cast<size_t>(got));
    s.next_offset += static_cast<uint64_t>(got);
    if (got == 0) s.at_end = true;
    // Input that cannot be read twice is kept on the side for the second reading.
    for (size_t done = 0; s.spool_fd >= 0 && done < static_cast<size_t>(got);) {
        const ssize_t put = write(s.spool_fd, into + done, static_cast<size_t>(got) - done);
        if (put < 0 && errno == EINTR) continue;
        // A write may take only part of the bytes, so the loop goes on from `done`. A write that
        // takes nothing sets no errno and is reported as a full disk.
        if (put <= 0) {
            s.fault =
                std::string("cannot keep a copy of the input: ") + std::strerror(put < 0 ? errno : ENOSPC);
            s.fault_line = 0;
            return false;
        }
        done += static_cast<size_t>(put);
    }
    return true;
}

}  // namespace

// stop_offset and spool_fd are left as the caller set them.
void start_lines(line_source& s, const byte_input& input, uint64_t offset, int64_t line_number) {
    s.input = input;
    s.next_offset = offset;
    s.buffer.clear();
    s.start = 0;
    s.buffer_offset = offset;
    s.at_end = false;
    // next_line counts a line before giving it out, so the count starts one lower.
    s.line_number = line_number - 1;
    s.split = false;
    s.last_start = 0;
    s.last_line_number = s.line_number;
    s.last_split = false;
    s.newline_at = SIZE_MAX;
    s.newline_searched = 0;
    s.fault.clear();
    s.fault_line = 0;
}

line_status next_line(line_source& s, std::string_view& line) {
    s.last_start = s.start;
    s.last_line_number = s.line_number;
    s.last_split = s.split;
    // A match of the banner that the buffer's end cuts short is looked for
    // again once more bytes are in, from this far back.
    constexpr size_t BANNER_TAIL = RUN_BANNER.size() - 1;
    // A banner at the line's first byte opens the line and does not cut it, so the search starts
    // one byte later.
    size_t banner_from = s.start + 1;
    for (;;) {
        const std::string_view bytes = s.buffer;
        if (s.newline_at == SIZE_MAX || s.newline_at < s.start) {
            s.newline_at = SIZE_MAX;
            // Bytes already searched for a line feed are skipped, which keeps a long line linear
            // over many fetches.
            const size_t from = std::max(s.start, s.newline_searched);
            const size_t found = bytes.find('\n', from);
            s.newline_at = found == std::string_view::npos ? SIZE_MAX : found;
            s.newline_searched = found == std::string_view::npos ? bytes.size() : found;
        }
        const size_t limit = s.newline_at == SIZE_MAX ? bytes.size() : s.newline_at;
        size_t banner = std::string_view::npos;
        if (banner_from < limit) banner = bytes.substr(0, limit).find(RUN_BANNER, banner_from);
        // A banner line is never cut: the puzzle's name in it may hold the
        // banner's words. (A banner found inside the line means the line's
        // own first bytes are in the buffer, so its start can be judged.)
        if (banner != std::string_view::npos && bytes.compare(s.start, RUN_BANNER.size(), RUN_BANNER) == 0) {
            banner = std::string_view::npos;
            banner_from = limit;
        }
        if (banner != std::string_view::npos || s.newline_at != SIZE_MAX || s.at_end) {
            // Nothing is left after `start`. A last line without a line feed still has bytes there
            // and is given out first.
            if (banner == std::string_view::npos && s.newline_at == SIZE_MAX && s.start == bytes.size()) {
                return line_status::end;
            }
            if (!s.split) ++s.line_number;
            size_t stop = bytes.size();
            if (banner != std::string_view::npos) {
                stop = banner;
                s.start = banner;
                s.split = true;
            } else if (s.newline_at != SIZE_MAX) {
                stop = s.newline_at;
                s.start = stop + 1;
                s.split = false;
            } else {
                s.start = stop;
                s.split = false;
            }
            line = bytes.substr(s.last_start, stop - s.last_start);
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            return line_status::line;
        }
        // Tested before each further fetch, so the unfinished line in the buffer never grows past
        // the limit by more than one fetch.
        if (bytes.size() - s.start > LINE_MAX_BYTES) {
            char what[96];
            std::snprintf(what, sizeof what,
                          "line %" PRId64 " is longer than %zu bytes: not a solutions file",
                          s.line_number + (s.split ? 0 : 1), LINE_MAX_BYTES);
            s.fault = what;
            s.fault_line = 0;
            return line_status::fault;
        }
        banner_from = std::max(s.start + 1, bytes.size() > BANNER_TAIL ? bytes.size() - BANNER_TAIL : 0);
        // fetch_more drops this many bytes and sets last_start to 0, so the amount is saved first:
        // with the line at 100, a banner_from of 101 becomes 1.
        const size_t before = s.last_start;
        if (!fetch_more(s)) return line_status::fault;
        banner_from -= before;
    }
}

// newline_at needs no change: it was found from this same start, so it is still the first line
// feed after it.
void unread_line(line_source& s) {
    s.start = s.last_start;
    s.line_number = s.last_line_number;
    s.split = s.last_split;
}

uint64_t last_line_offset(const line_source& s) { return s.buffer_offset + s.last_start; }

opening first_bytes(line_source& s) {
    while (s.buffer.size() - s.start < RUN_BANNER.size() && !s.at_end) {
        if (!fetch_more(s)) return opening::fault;
    }
    const std::string_view head = std::string_view(s.buffer).substr(s.start);
    if (head.empty()) return opening::empty;
    if (head.substr(0, RUN_BANNER.size()) == RUN_BANNER) return opening::banner;
    if (head.starts_with(PART_LINE_START)) return opening::part_file;
    return head.substr(0, 3) == "\xEF\xBB\xBF" ? opening::byte_order_mark : opening::other;
}
