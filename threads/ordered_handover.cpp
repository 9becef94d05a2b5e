/*
 * Jobs pass through a ring of `window_` slots under one mutex, with `added_`, `next_` and `head_`
 * marking how far adding, taking and collecting have come. A helper brings a taken job through
 * hand_over to end, while the calling thread empties its slot with collect and frees it with pass.
 * Each side sleeps on its own condition variable until the other changes something it waits for.
 */
#include "threads/ordered_handover.h"

#include <chrono>
#include <new>
#include <utility>

void ordered_handover::open(int64_t jobs, int64_t window, size_t waiting_bound) {
    const std::lock_guard<std::mutex> hold(lock_);
    window_ = window > 0 ? window : 1;
    slots_.assign(static_cast<size_t>(window_), slot{});
    added_ = jobs >= 0 ? jobs : 0;
    closed_ = jobs >= 0;
    next_ = 0;
    head_ = 0;
    waiting_bound_ = waiting_bound;
    waiting_ = 0;
    hungry_for_.store(-1, std::memory_order_relaxed);
    for_helpers_.notify_all();
}

bool ordered_handover::room() const {
    const std::lock_guard<std::mutex> hold(lock_);
    // With a window of 4 and `head_` at 2, jobs 2 to 5 fill the ring: 6 - 2 is not below 4, and
    // job 6 would land in the slot of job 2.
    return added_ - head_ < window_;
}

int64_t ordered_handover::add_job() {
    const std::lock_guard<std::mutex> hold(lock_);
    const int64_t job = added_++;
    slot_of(job).state = job_state::waiting;
    for_helpers_.notify_one();
    return job;
}

void ordered_handover::close() {
    const std::lock_guard<std::mutex> hold(lock_);
    closed_ = true;
    for_helpers_.notify_all();
}

bool ordered_handover::claim(int64_t job) {
    const std::lock_guard<std::mutex> hold(lock_);
    if (job != next_ || job >= added_) return false;
    ++next_;
    slot_of(job).state = job_state::running;
    return true;
}

job_state ordered_handover::collect(int64_t job, std::vector<result_chunk>& out, int32_t wait_ms) {
    std::unique_lock<std::mutex> hold(lock_);
    slot& s = slot_of(job);
    auto has_news = [&] {
        return !s.chunks.empty() || s.state == job_state::done || s.state == job_state::failed;
    };
    if (wait_ms != 0 && !has_news()) {
        hungry_for_.store(job, std::memory_order_relaxed);
        if (wait_ms < 0) {
            for_caller_.wait(hold, has_news);
        } else {
            for_caller_.wait_for(hold, std::chrono::milliseconds(wait_ms), has_news);
        }
        hungry_for_.store(-1, std::memory_order_relaxed);
    }
    // State and chunks are read under one lock, so `done` means that these chunks are the last, as
    // end follows the final hand_over.
    const job_state state = s.state;
    if (s.chunks.empty()) return state;
    for (result_chunk& chunk : s.chunks) out.push_back(std::move(chunk));
    s.chunks.clear();
    waiting_ -= s.bytes;
    s.bytes = 0;
    hold.unlock();
    for_helpers_.notify_all();
    return state;
}

void ordered_handover::pass(int64_t job) {
    {
        const std::lock_guard<std::mutex> hold(lock_);
        slot& s = slot_of(job);
        waiting_ -= s.bytes;
        s.chunks.clear();
        s.bytes = 0;
        // The slot next serves job + `window_`, which add_job never sets to waiting when the job
        // count was fixed in open.
        s.state = job_state::waiting;
        head_ = job + 1;
    }
    for_helpers_.notify_all();
}

void ordered_handover::stop() {
    {
        const std::lock_guard<std::mutex> hold(lock_);
        // Set under the lock, or a helper that has checked its condition but is not yet asleep
        // would miss the wake-up.
        stopping_.store(true, std::memory_order_relaxed);
    }
    for_helpers_.notify_all();
}

bool ordered_handover::may_take() const { return next_ < added_ && next_ - head_ < window_; }

int64_t ordered_handover::take() {
    std::unique_lock<std::mutex> hold(lock_);
    for_helpers_.wait(hold, [&] { return stopping() || may_take() || (closed_ && next_ >= added_); });
    if (stopping() || !may_take()) return -1;
    const int64_t job = next_++;
    slot_of(job).state = job_state::running;
    return job;
}

int64_t ordered_handover::try_take() {
    const std::lock_guard<std::mutex> hold(lock_);
    if (stopping() || !may_take()) return -1;
    const int64_t job = next_++;
    slot_of(job).state = job_state::running;
    return job;
}

// The job the calling thread is at waits only for its own chunks; the
// others for every chunk waiting.
bool ordered_handover::beyond_bound(int64_t job) {
    // Chunks of later jobs stay until the calling thread gets to them, so counting them against
    // its current job could stall both. With a bound of 100 and 120 bytes waiting, 10 of them its
    // own, that job goes on.
    return job == head_ ? slot_of(job).bytes > waiting_bound_ : waiting_ > waiting_bound_;
}

bool ordered_handover::hand_over(int64_t job, result_chunk& chunk, bool may_pause) {
    std::unique_lock<std::mutex> hold(lock_);
    if (stopping()) return false;
    slot& s = slot_of(job);
    if (!chunk.empty()) {
        try {
            s.chunks.push_back(std::move(chunk));
        } catch (const std::bad_alloc&) {
            // A push_back that fails to allocate has not moved `chunk`, so the helper still holds
            // its values.
            return false;
        }
        // Capacity rather than size, since that is the memory the chunk holds.
        const size_t bytes = s.chunks.back().capacity() * sizeof(int64_t);
        s.bytes += bytes;
        waiting_ += bytes;
        chunk = result_chunk();
        for_caller_.notify_one();
    }
    if (may_pause) for_helpers_.wait(hold, [&] { return stopping() || !beyond_bound(job); });
    return !stopping();
}

void ordered_handover::end(int64_t job, job_state how) {
    {
        const std::lock_guard<std::mutex> hold(lock_);
        slot_of(job).state = how;
    }
    for_caller_.notify_one();
}

size_t ordered_handover::waiting_bytes() const {
    const std::lock_guard<std::mutex> hold(lock_);
    return waiting_;
}
