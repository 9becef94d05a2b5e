#include "app/solutions_lock.h"

#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

bool lock_exclusively(int fd, const char* name) {
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
    if (errno != EWOULDBLOCK) return false;
    std::fprintf(stderr, "pellatro: waiting for another run to finish with %s\n", name);
    while (flock(fd, LOCK_EX) != 0) {
        if (errno != EINTR) return false;
    }
    return true;
}

// Writes a line end into `stream` when the file's last byte is not one; only
// a regular file has a last byte to look at.
bool end_cut_line(std::FILE* stream, int fd) {
    struct stat status {};
    if (fstat(fd, &status) != 0) return false;
    if (!S_ISREG(status.st_mode) || status.st_size == 0) return true;
    char last = '\0';
    const ssize_t got = pread(fd, &last, 1, status.st_size - 1);
    if (got < 0) return false;
    if (got == 1 && last != '\n') std::fputc('\n', stream);
    return true;
}

}  // namespace

bool claim_solutions_file(std::FILE* stream, const char* name) {
    const int fd = fileno(stream);
    return lock_exclusively(fd, name) && end_cut_line(stream, fd);
}
