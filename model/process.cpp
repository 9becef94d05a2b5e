/*
 * Ends the program on a failed consistency check, console flushed first.
 */
#include "model/process.h"

#include <cstdio>
#include <cstdlib>

void stop_program_abnormally() {
    std::fflush(stdout);
    std::exit(EXIT_INCONSISTENT);
}
