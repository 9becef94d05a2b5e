/*
 * Ends the program on a failed check, by exit status or by abort.
 */
#include "process/exit_status.h"

#include <cstdio>
#include <cstdlib>

#include "process/checks.h"

void stop_program_abnormally() {
    std::fflush(stdout);
    std::exit(EXIT_INCONSISTENT);
}

void invariant_failed(const char* condition, const char* file, int line) {
    // abort need not flush stdio buffers, so output still waiting could be lost.
    std::fflush(stdout);
    std::fprintf(stderr, "pellatro: invariant failed: %s (%s:%d)\n", condition, file, line);
    std::abort();
}
