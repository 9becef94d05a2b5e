// What every search shares to run on several threads: how many threads a
// run may have, and helper threads that are joined however the calling
// thread leaves, started as threads and memory allow. The jobs they do are
// handed out, and their results handed back in order, by
// threads/ordered_handover.h.
#pragma once

#include <cstdint>
#include <thread>
#include <vector>

// The most threads a search runs on (--jobs).
constexpr int32_t MAX_JOBS = 1024;

// The processors this process may run on (its affinity mask; without one,
// those of the system), at least 1.
int32_t usable_processors();

// How many threads search when `jobs` are asked for: no more than the
// processors this process may run on, and 1 (the plain run) when it may use
// only one.
int32_t searching_threads(int32_t jobs);

// Threads besides the calling one, each running body(context, helper) with
// helper = 0, 1, ... The body must return soon once `stop` has been called
// (no unit taken after it, no wait that outlasts it); it may throw nothing.
// Joined by join() or, however the calling thread leaves (an exception
// included), by the destructor, each after calling `stop`.
class helper_threads {
  public:
    using body_function = void (*)(void* context, int32_t helper) noexcept;
    using stop_function = void (*)(void* context);

    helper_threads(stop_function stop, void* stop_context) : stop_(stop), stop_context_(stop_context) {}
    helper_threads(const helper_threads&) = delete;
    helper_threads& operator=(const helper_threads&) = delete;
    ~helper_threads() { join(); }

    // Starts up to `wanted` helpers; stops at the first that cannot be had,
    // for want of threads or of memory, so that fewer threads do the work.
    // The number started by this call.
    int32_t start(int32_t wanted, body_function body, void* context);

    int32_t count() const { return static_cast<int32_t>(threads_.size()); }

    // Calls `stop` (when any helper runs) and joins every helper.
    void join();

  private:
    std::vector<std::thread> threads_;
    stop_function stop_;
    void* stop_context_;
};
