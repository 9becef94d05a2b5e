/*
 * Fits the thread count to the processors available, starts helpers until one cannot be had, and
 * tells them to stop before joining them.
 */
#include "threads/unit_threads.h"

#include <sched.h>

#include <algorithm>
#include <new>
#include <system_error>

int32_t usable_processors() {
    cpu_set_t mask;
    CPU_ZERO(&mask);
    if (sched_getaffinity(0, sizeof(mask), &mask) != 0) {
        return std::max(1, static_cast<int32_t>(std::thread::hardware_concurrency()));
    }
    return std::max(1, CPU_COUNT(&mask));
}

int32_t searching_threads(int32_t jobs) { return std::clamp(jobs, 1, usable_processors()); }

int32_t helper_threads::start(int32_t wanted, body_function body, void* context) {
    int32_t started = 0;
    try {
        // A negative `wanted` counts as 0, since the cast would turn it into a huge size.
        threads_.reserve(threads_.size() + static_cast<size_t>(std::max(wanted, 0)));
        for (; started < wanted; ++started) {
            const int32_t helper = count();
            threads_.emplace_back(body, context, helper);
        }
    } catch (const std::bad_alloc&) {
        // Fewer threads do the same work.
    } catch (const std::system_error&) {
        // No more threads can be had: the same.
    }
    return started;
}

void helper_threads::join() {
    if (threads_.empty()) return;
    stop_(stop_context_);
    for (std::thread& thread : threads_) thread.join();
    // With the list emptied, the destructor's join returns at once after an explicit one, without
    // calling `stop_` again.
    threads_.clear();
}
