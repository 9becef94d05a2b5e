// Room kept aside so that running out of memory can always be reported.
// Throwing std::bad_alloc itself needs a little memory; the C++ runtime
// keeps an emergency pool for it, but takes that pool at start-up from the
// same heap, and under a tight enough limit (`ulimit -v` of a few MB) it
// gets none, so that the first failed allocation would end the program in
// std::terminate instead of in the program's own out-of-memory line.
#pragma once

#include <cstddef>

// How deep below main the main thread's stack is mapped at the start, so
// that no later call needs address space for it: well over the deepest
// either program goes (some 160 KiB with a puzzle file read), where the
// system maps only some 128 KiB when the program starts. Less when the
// stack's own limit (`ulimit -s`) is less than twice this.
constexpr std::size_t KEPT_STACK_BYTES = 512 * 1024;

// Takes a small spare block and installs a new-handler that gives it back
// and throws std::bad_alloc, so that the exception has room, and, under a
// limit on address space (`ulimit -v`), maps the stack as above. False when even the spare, the stack and the
// heap's first growth cannot be had: the program must then report that it is out of memory and end, having
// begun nothing. Called first thing in main.
bool keep_memory_for_failure();
