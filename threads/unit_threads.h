// What both searches share to run on several threads: how many threads a
// run may have, the units of a split search handed out in search order, and
// helper threads that are joined however the calling thread leaves, started
// as threads and memory allow.
#pragma once

#include <atomic>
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

// The units of a split search, numbered 0 .. count - 1 in search order and
// taken in that order, each by one thread, from any thread.
class unit_queue {
  public:
    // Before any thread takes a unit.
    void open(int64_t count) {
        count_ = count;
        next_.store(0, std::memory_order_relaxed);
    }
    // The next unit nobody has taken, or -1 when none is left.
    int64_t take() {
        const int64_t unit = next_.fetch_add(1, std::memory_order_relaxed);
        return unit < count_ ? unit : -1;
    }
    // Takes unit `unit` when it is the next one; false when another thread
    // has taken it (or it does not exist).
    bool claim(int64_t unit) {
        int64_t expected = unit;
        return unit < count_ && next_.compare_exchange_strong(expected, unit + 1, std::memory_order_relaxed);
    }
    // No unit is handed out any more.
    void close() { next_.store(count_, std::memory_order_relaxed); }
    int64_t count() const { return count_; }

  private:
    std::atomic<int64_t> next_{0};
    int64_t count_ = 0;
};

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
