// What the end-to-end tests of the built-in run share: the program started
// in a folder with its console and error stream caught, closed or broken, and
// the texts it prints read with their times and rates masked.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e_support.h"

namespace builtin_e2e {

// A stream given as CLOSED starts the program without it.
constexpr int CLOSED = -1;

// The command line and the limits of a run.
struct launch {
    std::vector<std::string> args;  // after the program's name
    rlim_t file_size_limit = RLIM_INFINITY;
};

struct run_result {
    std::string out;
    std::string err;
    int status = -1;  // the exit status; -1 when the program did not exit normally
    int signal = 0;   // the signal that ended it, 0 when it exited
};

// Where a run's console goes.
enum class console_kind {
    captured,     // a file, read back into run_result::out
    closed,       // no standard output at all
    full_device,  // /dev/full: every write fails with ENOSPC
    broken_pipe,  // a pipe whose reading end is already closed
    discarded,    // /dev/null
};

struct run_setup {
    launch how;
    console_kind console = console_kind::captured;
    bool error_stream_closed = false;
};

// The two output streams of a run, caught in files of a folder of their own,
// so that the run's folder holds only what the program writes there.
class captured_streams {
  public:
    explicit captured_streams(const run_setup& setup = {});
    ~captured_streams() { close_descriptors(); }
    captured_streams(const captured_streams&) = delete;
    captured_streams& operator=(const captured_streams&) = delete;

    int out_fd() const { return out_fd_; }
    int err_fd() const { return err_fd_; }
    // The parent's copies go once the child has its own.
    void close_descriptors() {
        if (out_fd_ >= 0) close(out_fd_);
        if (err_fd_ >= 0) close(err_fd_);
        out_fd_ = CLOSED;
        err_fd_ = CLOSED;
    }
    std::string out() const { return e2e::read_file(folder_ / "stdout"); }
    std::string err() const { return e2e::read_file(folder_ / "stderr"); }

  private:
    e2e::scratch_folder folder_;
    int out_fd_;
    int err_fd_;
};

// Puts `fd` on the standard descriptor `target`, or closes `target`.
void place_descriptor(int fd, int target);

// Starts the program in `folder` with standard input from /dev/null, its two
// output streams on the descriptors given and SIGPIPE at its default, as a
// shell starts it; returns its process id.
pid_t start_program(const std::filesystem::path& folder, int out_fd, int err_fd, const launch& how = {});

int wait_raw(pid_t pid);
void wait_into(pid_t pid, run_result& result);

// The descriptor that the console of `kind` is written to; `capture` is the
// file of a captured console.
int console_descriptor(console_kind kind, const std::filesystem::path& capture);

// Runs the program to its end in `folder`.
run_result run_program_in(const std::filesystem::path& folder, const run_setup& setup = {});

[[gnu::format(printf, 2, 3)]] void append_format(std::string& text, const char* format, ...);

bool is_digit(char c);
size_t digits_at(const std::string& text, size_t pos);
// The length of a duration "HH:MM:SS" at `pos`, with at least two digits of
// hours; 0 when there is none.
size_t duration_length_at(const std::string& text, size_t pos);
// The length of a rate, an optional minus and digits, at `pos`; 0 when there is none.
size_t rate_length_at(const std::string& text, size_t pos);

using value_length = size_t (*)(const std::string& text, size_t pos);

// Replaces every value that `length_at` finds right after `marker` by `mask`.
std::string mask_after(const std::string& text, const std::string& marker, value_length length_at,
                       const char* mask);
// Run times and rates differ from run to run; everything else is fixed. A
// duration of another shape is left as it is, so that it shows in a failure.
std::string mask_timing(const std::string& text);
// The value that `length_at` finds after the first `prefix` at or after
// `from` that has `terminator` right after its value; "" when there is none.
std::string value_after(const std::string& text, const std::string& prefix, value_length length_at,
                        const std::string& terminator, size_t from = 0);
std::vector<std::string> split_lines(const std::string& text);
// Up to `count` characters of `text` from `pos`; "" when `pos` lies beyond
// its end, so that a short output fails a comparison instead of throwing.
std::string slice(const std::string& text, size_t pos, size_t count = std::string::npos);
bool starts_with(const std::string& text, const std::string& prefix);
// Whole seconds of an "HH:MM:SS" text.
int64_t seconds_of(const std::string& duration);

}  // namespace builtin_e2e
