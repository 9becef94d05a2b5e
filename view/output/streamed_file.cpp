/*
 * Collects text in memory, writes it in large blocks to a temporary file and renames that into
 * place at the end. The calls run open_streamed, append_streamed as often as needed, then
 * finish_streamed. A failed write, or the destructor before the end, goes through give_up, which
 * removes the temporary file.
 */
#include "view/output/streamed_file.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "process/quoting.h"
#include "view/output/page_writer.h"

namespace {

constexpr size_t STREAM_BUFFER = size_t{1} << 16;
constexpr int32_t NAME_TRIES = 100;  // fresh names tried before giving up

bool flush(streamed_file& file, std::string& error) {
    size_t done = 0;
    while (done < file.buffer.size()) {
        // write may take fewer bytes than it was given, so the loop goes on from what is done.
        const ssize_t put = write(file.fd, file.buffer.data() + done, file.buffer.size() - done);
        if (put < 0) {
            if (errno == EINTR) continue;
            error = quoted_name(file.path) + ": cannot write: " + std::strerror(errno);
            return false;
        }
        done += static_cast<size_t>(put);
    }
    file.buffer.clear();
    return true;
}

void give_up(streamed_file& file) {
    // An open descriptor marks the temporary file as still to be removed, so giving up twice, or
    // after the rename, does nothing.
    if (file.fd >= 0) {
        close(file.fd);
        unlink(file.temp.c_str());
    }
    file.fd = -1;
    file.buffer.clear();
}

}  // namespace

streamed_file::~streamed_file() { give_up(*this); }

bool open_streamed(streamed_file& file, const std::string& path, std::string& error) {
    give_up(file);
    file.path = path;
    for (int32_t attempt = 0; attempt < NAME_TRIES && file.fd < 0; ++attempt) {
        if (!temporary_name(path, file.temp)) {
            error = quoted_name(path) + ": cannot make a temporary name: " + std::strerror(errno);
            return false;
        }
        file.fd = open_new_file(file.temp);
        // Only a name already taken is worth another try; any other error ends the loop with errno
        // kept for the message below.
        if (file.fd < 0 && errno != EEXIST) break;
    }
    if (file.fd < 0) {
        error = quoted_name(path) + ": cannot write: " + std::strerror(errno);
        return false;
    }
    return true;
}

bool append_streamed(streamed_file& file, const std::string& text, std::string& error) {
    file.buffer += text;
    if (file.buffer.size() < STREAM_BUFFER) return true;
    if (flush(file, error)) return true;
    give_up(file);
    return false;
}

bool finish_streamed(streamed_file& file, std::string& error) {
    if (!flush(file, error)) {
        give_up(file);
        return false;
    }
    const int fd = file.fd;
    // Cleared before the close, so that the destructor cannot close the same number again. give_up
    // would now skip the file, so each failure below unlinks it itself.
    file.fd = -1;
    if (close(fd) != 0) {
        error = quoted_name(file.path) + ": cannot write: " + std::strerror(errno);
        unlink(file.temp.c_str());
        return false;
    }
    if (std::rename(file.temp.c_str(), file.path.c_str()) != 0) {
        error = quoted_name(file.path) + ": cannot rename into place: " + std::strerror(errno);
        unlink(file.temp.c_str());
        return false;
    }
    return true;
}
