#include "view/output/page_writer.h"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

constexpr int32_t NAME_TRIES = 100;  // fresh names tried before giving up
constexpr size_t RANDOM_CHARS = 16;  // 62^16: about 95 bits

// Writes all of `content` to `fd`: true, or false with errno set.
bool write_all(int fd, const std::string& content) {
    size_t done = 0;
    while (done < content.size()) {
        const ssize_t put = write(fd, content.data() + done, content.size() - done);
        if (put < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<size_t>(put);
    }
    return true;
}

}  // namespace

bool temporary_name(const std::string& path, std::string& name) {
    static constexpr char ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    constexpr size_t ALPHABET_SIZE = sizeof ALPHABET - 1;
    unsigned char bytes[RANDOM_CHARS];
    size_t got = 0;
    while (got < sizeof bytes) {
        const ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        got += static_cast<size_t>(n);
    }
    name = path + ".tmp-";
    // A byte taken modulo 62 favours the first eight characters a little
    // (5 in 256 against 4 in 256), which takes well under a bit off each.
    for (const unsigned char b : bytes) name += ALPHABET[b % ALPHABET_SIZE];
    return true;
}

int open_new_file(const std::string& name) {
    return open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
}

bool write_file_atomically(const std::string& path, const std::string& content, std::string& error) {
    // The temporary file stays in the target's folder, so the rename cannot
    // cross file systems; a name already taken is never opened, whatever is there.
    std::string temp;
    int fd = -1;
    for (int32_t attempt = 0; attempt < NAME_TRIES && fd < 0; ++attempt) {
        if (!temporary_name(path, temp)) {
            error = path + ": cannot make a temporary name: " + std::strerror(errno);
            return false;
        }
        fd = open_new_file(temp);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        error = path + ": cannot write: " + std::strerror(errno);
        return false;
    }
    const bool written = write_all(fd, content);
    const int write_errno = errno;
    const int close_failed = close(fd);
    if (!written || close_failed != 0) {
        error = path + ": cannot write: " + std::strerror(!written ? write_errno : errno);
        unlink(temp.c_str());
        return false;
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        error = path + ": cannot rename into place: " + std::strerror(errno);
        unlink(temp.c_str());
        return false;
    }
    return true;
}

std::string join_path(const std::string& dir, const std::string& name) {
    if (dir.empty()) return name;
    if (dir.back() == '/') return dir + name;
    return dir + "/" + name;
}

std::string page_name(int32_t run_number, int32_t solution_number, bool with_run) {
    if (with_run) {
        return "pellatro-run-" + std::to_string(run_number) + "-solution-" + std::to_string(solution_number) +
               ".html";
    }
    return "pellatro-solution-" + std::to_string(solution_number) + ".html";
}
