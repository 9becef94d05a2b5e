#include "app/solutions_file.h"

#include <fcntl.h>
#include <stdio_ext.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <string>

#include "app/solutions_lock.h"

namespace {

void note_failure(solutions_file_t& file) {
    if (file.first_error == 0) file.first_error = errno != 0 ? errno : EIO;
}

constexpr int APPEND_FLAGS = O_WRONLY | O_APPEND | O_CLOEXEC | O_NOCTTY;
constexpr mode_t NEW_FILE_MODE = 0666;  // less the umask, as for any new file

// The solutions file created and locked under a name of its own beside
// `path`, then linked to `path`: locked from the moment it has that name.
// -1 when `path` came to exist meanwhile or cannot be made this way (a
// dangling link, a file system without links); errno is then meaningless.
int create_locked(const char* path) {
    const std::string own_name = std::string(path) + ".new-" + std::to_string(getpid());
    const int fd = open(own_name.c_str(), APPEND_FLAGS | O_CREAT | O_EXCL, NEW_FILE_MODE);
    if (fd < 0) return -1;
    const bool linked = flock(fd, LOCK_EX | LOCK_NB) == 0 && link(own_name.c_str(), path) == 0;
    unlink(own_name.c_str());
    if (linked) return fd;
    close(fd);
    return -1;
}

// A descriptor for appending to `path`, created when absent, with the run's
// lock on it when it is a regular file; -1 with errno set.
int open_locked(const char* path) {
    int fd = open(path, APPEND_FLAGS);
    if (fd < 0 && errno == ENOENT) {
        fd = create_locked(path);
        if (fd >= 0) return fd;
        // Created meanwhile by another run (which locked it first), or a name
        // that only a plain create can fill: opened as any writer opens it.
        fd = open(path, APPEND_FLAGS | O_CREAT, NEW_FILE_MODE);
    }
    if (fd < 0) return -1;
    // Only a regular file holds records that a reader could see half
    // written: a FIFO, a device or a socket is written without the lock,
    // so that runs on /dev/null never queue and a FIFO's reader, which
    // takes no lock either, gets its record while it is written.
    struct stat status {};
    if (fstat(fd, &status) == 0 && !S_ISREG(status.st_mode)) return fd;
    if (lock_solutions_file(fd, path)) return fd;
    const int error = errno;
    close(fd);
    errno = error;
    return -1;
}

// Where a regular file holds this run's record from; -1 for anything else.
// Then a line end when the file's last line was cut short.
bool start_record(solutions_file_t& file, int fd, const char* path) {
    struct stat status {};
    if (fstat(fd, &status) != 0) return false;
    if (!S_ISREG(status.st_mode)) return true;
    file.record_start = status.st_size;
    switch (solutions_file_end(fd, path, status.st_size)) {
        case file_end::line_end: return true;
        case file_end::cut_line: std::fputc('\n', file.stream); return true;
        case file_end::read_error: return false;
    }
    return false;
}

}  // namespace

bool open_solutions_file(solutions_file_t& file, const char* path) {
    file = solutions_file_t{};
    const int fd = open_locked(path);
    if (fd < 0) return false;
    file.stream = fdopen(fd, "a");
    if (file.stream == nullptr) {
        const int error = errno;
        close(fd);
        errno = error;
        return false;
    }
    if (start_record(file, fd, path)) return true;
    const int error = errno;
    std::fclose(file.stream);
    file.stream = nullptr;
    errno = error;
    return false;
}

void flush_solutions_file(solutions_file_t& file) {
    errno = 0;
    if (std::fflush(file.stream) != 0) note_failure(file);
}

int close_solutions_file(solutions_file_t& file) {
    flush_solutions_file(file);
    if (std::ferror(file.stream) != 0) note_failure(file);
    errno = 0;
    if (std::fclose(file.stream) != 0) note_failure(file);
    file.stream = nullptr;
    return file.first_error;
}

void discard_solutions_record(solutions_file_t& file) {
    if (file.stream == nullptr) return;
    // What the stream still holds is dropped unwritten, which is all a FIFO
    // or a device can be spared; what a regular file was given already is
    // cut off. The lock is held until the close.
    __fpurge(file.stream);
    if (file.record_start >= 0) {
        const int ignored = ftruncate(fileno(file.stream), file.record_start);
        static_cast<void>(ignored);
    }
    std::fclose(file.stream);
    file.stream = nullptr;
}

bool open_part_file(solutions_file_t& file, const char* path) {
    if (!open_solutions_file(file, path)) return false;
    if (file.record_start > 0) {
        __fpurge(file.stream);  // a line end for an earlier cut line, unwritten
        if (ftruncate(fileno(file.stream), 0) != 0) {
            const int error = errno;
            std::fclose(file.stream);
            file.stream = nullptr;
            errno = error;
            return false;
        }
        file.record_start = 0;
    }
    return true;
}

void write_record(solutions_file_t& file, std::string_view text, bool on_console) {
    if (on_console) std::fwrite(text.data(), 1, text.size(), stdout);
    if (file.content != nullptr) add_to_checksum(*file.content, text.data(), text.size());
    errno = 0;
    if (std::fwrite(text.data(), 1, text.size(), file.stream) != text.size()) note_failure(file);
}

void print_to_both(solutions_file_t& file, const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    const int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string text(static_cast<size_t>(std::max(length, 0)), '\0');
    std::vsnprintf(text.data(), text.size() + 1, format, again);
    va_end(again);
    write_record(file, text, true);
}
