#include "app/standard_streams.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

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
    fill_with_null(STDERR_FILENO, O_WRONLY);
    return output_open;
}

void ignore_file_size_signal() { signal(SIGXFSZ, SIG_IGN); }

int finish_standard_output() {
    errno = 0;
    const bool flushed = std::fflush(stdout) == 0;
    if (flushed && std::ferror(stdout) == 0) return 0;
    // A write that failed earlier left its mark on the stream but not its errno.
    return !flushed && errno != 0 ? errno : EIO;
}

void report_standard_output_failure(int error) {
    std::fprintf(stderr, "pellatro: cannot write standard output: %s\n", std::strerror(error));
}

int standard_output_status() {
    const int error = finish_standard_output();
    if (error == 0) return 0;
    report_standard_output_failure(error);
    return EXIT_STANDARD_OUTPUT;
}
