#include "app/solutions_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "process/quoting.h"

bool lock_solutions_file(int fd, const char* path) {
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
    if (errno != EWOULDBLOCK) return false;
    // The holder may be another run (an exclusive lock) or a viewer (a shared one).
    std::fprintf(stderr, "pellatro: waiting for another run or a viewer to finish with %s\n",
                 quoted_name(path).c_str());
    while (flock(fd, LOCK_EX) != 0) {
        if (errno != EINTR) return false;
    }
    return true;
}

file_end solutions_file_end(int fd, const char* path, off_t size) {
    if (size <= 0) return file_end::line_end;
    // The run's own descriptor is for appending only, so that a FIFO has a
    // reader other than this run; the byte is read through a second one,
    // opened without waiting and only used if it is the same file.
    const int reader = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (reader < 0) return file_end::line_end;
    struct stat ours {};
    struct stat theirs {};
    file_end answer = file_end::line_end;
    if (fstat(fd, &ours) == 0 && fstat(reader, &theirs) == 0 && S_ISREG(theirs.st_mode) &&
        ours.st_dev == theirs.st_dev && ours.st_ino == theirs.st_ino) {
        char last = '\0';
        const ssize_t got = pread(reader, &last, 1, size - 1);
        if (got < 0) {
            answer = file_end::read_error;
        } else if (got == 1 && last != '\n') {
            answer = file_end::cut_line;
        }
    }
    const int error = errno;
    close(reader);
    errno = error;
    return answer;
}
