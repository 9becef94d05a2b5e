#include "process/standard_streams.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "process/exit_status.h"

namespace {

bool descriptor_open(int fd) { return fcntl(fd, F_GETFD) != -1 || errno != EBADF; }

// /dev/null on a closed descriptor `fd`. The lowest free number may be
// another closed standard descriptor, so the new one is moved into place.
void fill_with_null(int fd, int flags) {
    if (descriptor_open(fd)) return;
    const int opened = open("/dev/null", flags);
    if (opened < 0 || opened == fd) return;
    dup2(opened, fd);
    close(opened);
}

}  // namespace

bool secure_standard_descriptors() {
    const bool output_open = descriptor_open(STDOUT_FILENO);
    fill_with_null(STDIN_FILENO, O_RDONLY);
    fill_with_null(STDOUT_FILENO, O_RDONLY);
    fill_with_null(STDERR_FILENO, O_WRONLY);
    return output_open;
}

void ignore_file_size_signal() { signal(SIGXFSZ, SIG_IGN); }

int finish_output(std::FILE* out) {
    errno = 0;
    const bool flushed = std::fflush(out) == 0;
    if (flushed && std::ferror(out) == 0) return 0;
    // A write that failed earlier left its mark on the stream but not its errno.
    return !flushed && errno != 0 ? errno : EIO;
}

void report_output_failure(const char* program, int error, std::FILE* err) {
    std::fprintf(err, "%s: cannot write standard output: %s\n", program, std::strerror(error));
}

int output_status(const char* program, std::FILE* out, std::FILE* err) {
    const int error = finish_output(out);
    if (error == 0) return 0;
    report_output_failure(program, error, err);
    return EXIT_STANDARD_OUTPUT;
}
