// Run-time checks of the program's invariants. The debug and sanitize builds
// define PELLATRO_CHECKS and check them; the release build compiles them out,
// so that they cost the search nothing.
#pragma once

// Reports a failed check as one line on stderr and aborts.
[[noreturn]] void invariant_failed(const char* condition, const char* file, int line);

#if defined(PELLATRO_CHECKS)
#define PELLATRO_CHECK(condition) ((condition) ? void(0) : invariant_failed(#condition, __FILE__, __LINE__))
#else
// Unevaluated: the condition's names still count as used.
#define PELLATRO_CHECK(condition) static_cast<void>(sizeof(condition))
#endif
