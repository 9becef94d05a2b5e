#include "builtin_e2e_support.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <sstream>

namespace fs = std::filesystem;

namespace builtin_e2e {

captured_streams::captured_streams(const run_setup& setup)
    : out_fd_(console_descriptor(setup.console, folder_ / "stdout")),
      err_fd_(setup.error_stream_closed
                  ? CLOSED
                  : open((folder_ / "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600)) {
    if ((out_fd_ < 0) != (setup.console == console_kind::closed) ||
        (err_fd_ < 0) != setup.error_stream_closed) {
        ADD_FAILURE() << "cannot set up the output streams: " << std::strerror(errno);
    }
}

// Puts `fd` on the standard descriptor `target`, or closes `target`.
void place_descriptor(int fd, int target) {
    if (fd == CLOSED) {
        close(target);
    } else {
        dup2(fd, target);
    }
}

// Starts the program in `folder` with standard input from /dev/null, its two
// output streams on the descriptors given and SIGPIPE at its default, as a
// shell starts it; returns its process id.
pid_t start_program(const fs::path& folder, int out_fd, int err_fd, const launch& how) {
    // Everything the child needs is prepared before the fork.
    const std::string folder_text = folder.string();
    std::string name = "pellatro";
    std::vector<std::string> words = how.args;
    std::vector<char*> argv{name.data()};
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    const rlimit limit{how.file_size_limit, how.file_size_limit};
    const pid_t pid = fork();
    if (pid != 0) return pid;
    const int in_fd = open("/dev/null", O_RDONLY);
    if (chdir(folder_text.c_str()) != 0 || in_fd < 0) _exit(126);
    if (how.file_size_limit != RLIM_INFINITY && setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
    signal(SIGPIPE, SIG_DFL);
    dup2(in_fd, STDIN_FILENO);
    place_descriptor(out_fd, STDOUT_FILENO);
    place_descriptor(err_fd, STDERR_FILENO);
    execv(PELLATRO_EXECUTABLE, argv.data());
    _exit(127);
}

int wait_raw(pid_t pid) {
    int raw = 0;
    while (waitpid(pid, &raw, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return raw;
}

void wait_into(pid_t pid, run_result& result) {
    const int raw = wait_raw(pid);
    result.status = raw >= 0 && WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    result.signal = raw >= 0 && WIFSIGNALED(raw) ? WTERMSIG(raw) : 0;
}

// The descriptor that the console of `kind` is written to; `capture` is the
// file of a captured console.
int console_descriptor(console_kind kind, const fs::path& capture) {
    switch (kind) {
        case console_kind::captured:
            return open(capture.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        case console_kind::closed: return CLOSED;
        case console_kind::full_device: return open("/dev/full", O_WRONLY | O_CLOEXEC);
        case console_kind::discarded: return open("/dev/null", O_WRONLY | O_CLOEXEC);
        case console_kind::broken_pipe: {
            std::array<int, 2> ends{};
            if (pipe2(ends.data(), O_CLOEXEC) != 0) return -1;
            close(ends[0]);
            return ends[1];
        }
    }
    return -1;
}

// Runs the program to its end in `folder`.
run_result run_program_in(const fs::path& folder, const run_setup& setup) {
    captured_streams streams(setup);
    run_result result;
    const pid_t pid = start_program(folder, streams.out_fd(), streams.err_fd(), setup.how);
    streams.close_descriptors();
    if (pid < 0) {
        ADD_FAILURE() << "fork failed: " << std::strerror(errno);
        return result;
    }
    wait_into(pid, result);
    result.out = streams.out();
    result.err = streams.err();
    return result;
}

[[gnu::format(printf, 2, 3)]] void append_format(std::string& text, const char* format, ...) {
    std::array<char, 256> line{};
    va_list args;
    va_start(args, format);
    std::vsnprintf(line.data(), line.size(), format, args);
    va_end(args);
    text += line.data();
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

size_t digits_at(const std::string& text, size_t pos) {
    size_t end = pos;
    while (end < text.size() && is_digit(text[end])) ++end;
    return end - pos;
}

// The length of a duration "HH:MM:SS" at `pos`, with at least two digits of
// hours; 0 when there is none.
size_t duration_length_at(const std::string& text, size_t pos) {
    const size_t hours = digits_at(text, pos);
    if (hours < 2) return 0;
    size_t end = pos + hours;
    for (int field = 0; field < 2; ++field) {
        if (end + 3 > text.size() || text[end] != ':' || text[end + 1] < '0' || text[end + 1] > '5' ||
            !is_digit(text[end + 2])) {
            return 0;
        }
        end += 3;
    }
    return digits_at(text, end) == 0 ? end - pos : 0;
}

// The length of a rate, an optional minus and digits, at `pos`; 0 when there is none.
size_t rate_length_at(const std::string& text, size_t pos) {
    const size_t sign = pos < text.size() && text[pos] == '-' ? 1 : 0;
    const size_t digits = digits_at(text, pos + sign);
    return digits == 0 ? 0 : sign + digits;
}

// Replaces every value that `length_at` finds right after `marker` by `mask`.
std::string mask_after(const std::string& text, const std::string& marker, value_length length_at,
                       const char* mask) {
    std::string masked;
    size_t copied = 0;
    for (size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at + 1)) {
        const size_t value = at + marker.size();
        const size_t length = length_at(text, value);
        if (length == 0) continue;
        masked.append(text, copied, value - copied);
        masked += mask;
        copied = value + length;
    }
    masked.append(text, copied, std::string::npos);
    return masked;
}

// Run times and rates differ from run to run; everything else is fixed. A
// duration of another shape is left as it is, so that it shows in a failure.
std::string mask_timing(const std::string& text) {
    std::string masked = mask_after(text, "run time = ", duration_length_at, "HH:MM:SS");
    masked = mask_after(masked, "last unique solution = ", duration_length_at, "HH:MM:SS");
    return mask_after(masked, "rate = ", rate_length_at, "N");
}

// The value that `length_at` finds after the first `prefix` at or after
// `from` that has `terminator` right after its value; "" when there is none.
std::string value_after(const std::string& text, const std::string& prefix, value_length length_at,
                        const std::string& terminator, size_t from) {
    for (size_t at = text.find(prefix, from); at != std::string::npos; at = text.find(prefix, at + 1)) {
        const size_t value = at + prefix.size();
        const size_t length = length_at(text, value);
        if (length != 0 && text.compare(value + length, terminator.size(), terminator) == 0) {
            return text.substr(value, length);
        }
    }
    return "";
}

std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Up to `count` characters of `text` from `pos`; "" when `pos` lies beyond
// its end, so that a short output fails a comparison instead of throwing.
std::string slice(const std::string& text, size_t pos, size_t count) {
    return pos <= text.size() ? text.substr(pos, count) : std::string();
}

bool starts_with(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

// Whole seconds of an "HH:MM:SS" text.
int64_t seconds_of(const std::string& duration) {
    int64_t hours = 0;
    int minutes = 0;
    int seconds = 0;
    if (std::sscanf(duration.c_str(), "%" SCNd64 ":%d:%d", &hours, &minutes, &seconds) != 3) return -1;
    return hours * 3600 + minutes * 60 + seconds;
}

}  // namespace builtin_e2e
