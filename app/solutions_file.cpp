#include "app/solutions_file.h"

#include <cerrno>
#include <cstdarg>

#include "app/solutions_lock.h"

namespace {

void note_failure(solutions_file_t& file) {
    if (file.first_error == 0) file.first_error = errno != 0 ? errno : EIO;
}

}  // namespace

bool open_solutions_file(solutions_file_t& file, const char* name) {
    file.stream = std::fopen(name, "a+");
    file.first_error = 0;
    if (file.stream == nullptr) return false;
    if (claim_solutions_file(file.stream, name)) return true;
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

void print_to_both(solutions_file_t& file, const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    std::vprintf(format, args);
    errno = 0;
    if (std::vfprintf(file.stream, format, again) < 0) note_failure(file);
    va_end(again);
    va_end(args);
}
