// Sharing the solutions file between runs, and with viewers, in one folder.
#pragma once

#include <sys/types.h>

// Takes an exclusive advisory lock (flock) on the solutions file open on
// `fd`, held until the file is closed. When another run or a viewer holds a
// lock on it, says so once on standard error and waits. False with errno set
// when the lock cannot be taken.
bool lock_solutions_file(int fd, const char* path);

// How the file that a run appends to ends.
enum class file_end {
    line_end,    // a line end, nothing at all, or nothing that can be read back
    cut_line,    // a record cut short (by a full disk, a size limit or a kill)
    read_error,  // the last byte could not be read; errno says why
};

// How the file open on `fd` under the name `path`, of `size` bytes, ends.
// Only a regular file that can be opened for reading has a last byte to
// look at: a FIFO, a device or a file without read permission ends in a
// line end as far as a run is concerned.
file_end solutions_file_end(int fd, const char* path, off_t size);
