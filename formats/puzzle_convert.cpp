#include "formats/puzzle_convert.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "formats/burr_pieces.h"
#include "formats/puzzle_file.h"
#include "formats/xmpuzzle_file.h"
#include "process/exit_status.h"
#include "process/quoting.h"

namespace {

bool ends_with(std::string_view text, std::string_view end) {
    return text.size() > end.size() && text.substr(text.size() - end.size()) == end;
}

// The name of the temporary file beside `path`, for mkstemp: OUT.XXXXXX,
// or, where OUT's own name leaves no room for the six letters and the dot
// within the longest name a folder holds, .pellatro-XXXXXX in its folder.
std::string temporary_name(std::string_view path) {
    const size_t slash = path.rfind('/');
    const size_t base = slash == std::string_view::npos ? 0 : slash + 1;
    constexpr std::string_view LETTERS = ".XXXXXX";
    if (path.size() - base + LETTERS.size() <= NAME_MAX) return std::string(path) + std::string(LETTERS);
    return std::string(path.substr(0, base)) + ".pellatro-XXXXXX";
}

// Writes all of `bytes` to a new file beside `path`, then renames it over
// `path`; errno tells why it failed.
bool write_whole(const char* path, const std::string& bytes) {
    std::string temporary = temporary_name(path);
    const int fd = mkstemp(temporary.data());
    if (fd < 0) return false;
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote = write(fd, bytes.data() + done, bytes.size() - done);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) {
            const int fault = wrote < 0 ? errno : ENOSPC;
            close(fd);
            unlink(temporary.c_str());
            errno = fault;
            return false;
        }
        done += static_cast<size_t>(wrote);
    }
    // Readable as a file the user made: mkstemp's own mode is 0600.
    const mode_t mask = umask(0);
    umask(mask);
    if (fchmod(fd, 0666 & ~mask) != 0 || fsync(fd) != 0 || close(fd) != 0 ||
        std::rename(temporary.c_str(), path) != 0) {
        const int fault = errno;
        unlink(temporary.c_str());
        errno = fault;
        return false;
    }
    return true;
}

}  // namespace

bool format_of_name(std::string_view path, puzzle_format& format) {
    if (ends_with(path, ".toml")) {
        format = puzzle_format::toml;
        return true;
    }
    if (ends_with(path, ".xmpuzzle")) {
        format = puzzle_format::xmpuzzle;
        return true;
    }
    return false;
}

int write_converted_puzzle(const puzzle_definition& puzzle, const char* path) {
    puzzle_format format = puzzle_format::toml;
    format_of_name(path, format);
    std::string bytes;
    if (format == puzzle_format::toml) {
        if (mirror_copies_limited(puzzle)) {
            std::fprintf(stderr,
                         "pellatro: cannot convert to %s: the BurrTools file leaves some copies without a "
                         "mirror-image partner by the order of its pieces, which a TOML file cannot say\n",
                         quoted_name(path).c_str());
            return EXIT_PUZZLE_FILE;
        }
        bytes = puzzle_toml_text(puzzle);
    } else {
        std::string why;
        bytes = xmpuzzle_text(puzzle, why);
        if (bytes.empty()) {
            std::fprintf(stderr, "pellatro: cannot convert to %s: %s\n", quoted_name(path).c_str(),
                         why.c_str());
            return EXIT_PUZZLE_FILE;
        }
    }
    if (!write_whole(path, bytes)) {
        std::fprintf(stderr, "pellatro: cannot write %s: %s\n", quoted_name(path).c_str(),
                     std::strerror(errno));
        return EXIT_PUZZLE_FILE;
    }
    return EXIT_OK;
}
