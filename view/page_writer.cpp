/*
 * Builds output paths and puts finished pages in place. The whole content goes to a temporary file
 * first, and only a fully written and closed file is renamed to its final name, so a failed write
 * leaves an earlier page untouched.
 */
#include "view/page_writer.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

int32_t write_file_atomically(const std::string& path, const std::string& content, std::string& error) {
    // The temporary name is unique per process and stays in the target's folder,
    // so the rename cannot cross file systems.
    const std::string temp = path + ".tmp-" + std::to_string(static_cast<long>(getpid()));
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    if (f == nullptr) {
        error = path + ": cannot write: " + std::strerror(errno);
        return 0;
    }
    const size_t written = std::fwrite(content.data(), 1, content.size(), f);
    // Kept now because fclose may change errno before the message is made.
    const int write_errno = errno;
    // Closing flushes what is still buffered, so a full disk may show up only here; a complete
    // fwrite count alone does not prove success.
    const int close_failed = std::fclose(f);
    if (written != content.size() || close_failed != 0) {
        error = path + ": cannot write: " + std::strerror(written != content.size() ? write_errno : errno);
        std::remove(temp.c_str());
        return 0;
    }
    // On POSIX systems the rename replaces an existing file in one step.
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        error = path + ": cannot rename into place: " + std::strerror(errno);
        std::remove(temp.c_str());
        return 0;
    }
    return 1;
}

std::string join_path(const std::string& dir, const std::string& name) {
    if (dir.empty()) return name;
    if (dir.back() == '/') return dir + name;
    return dir + "/" + name;
}

// Without the run number, solution 3 of two different runs would get the same name.
std::string page_name(int32_t run_number, int32_t solution_number, int32_t with_run) {
    if (with_run != 0) {
        return "pellatro-run-" + std::to_string(run_number) + "-solution-" + std::to_string(solution_number) +
               ".html";
    }
    return "pellatro-solution-" + std::to_string(solution_number) + ".html";
}
