// Sharing the solutions file between runs in one folder.
#pragma once

#include <cstdio>

// Takes an exclusive advisory lock (flock) on the just opened solutions file,
// held until the file is closed. When another run holds it, says so once on
// standard error and waits. Then, when the file's last byte is not a line
// end (a record cut short by a full disk, a size limit or a kill), writes one,
// so that this run's record starts on a line of its own. False with errno set
// when the lock cannot be taken or the last byte cannot be read.
bool claim_solutions_file(std::FILE* stream, const char* name);
