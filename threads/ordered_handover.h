// The one hand-over of results between threads in order: jobs numbered 0, 1,
// ... are taken in turn by helper threads (or by the calling thread itself),
// and the calling thread takes their results in job order: those of the job
// it is at as they come, those of later jobs once it gets to them. The
// results of a job are handed over in chunks, and the chunks that wait for
// the calling thread are bounded: a helper whose chunks would go beyond the
// bound pauses until the calling thread has taken enough, so that memory
// stays bounded however slowly the calling thread hands results on.
//
// A job's own input and results beside the chunks are the user's, kept by
// job number; the hand-over orders who touches them: a helper between take
// and end, the calling thread after collect has seen the job ended.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

// A chunk of results: values whose meaning is the user's.
using result_chunk = std::vector<int64_t>;

enum class job_state : uint8_t {
    waiting,  // added, not taken
    running,  // taken by a helper, or claimed by the calling thread
    done,     // every chunk of it handed over
    failed,   // given up by its helper (memory ran out, or the run stops): the calling thread redoes it
};

class ordered_handover {
  public:
    ordered_handover() = default;
    ordered_handover(const ordered_handover&) = delete;
    ordered_handover& operator=(const ordered_handover&) = delete;

    // Before any job is taken. `jobs` jobs are there at once, or with -1 they
    // are added one by one with add_job. No job is taken more than `window`
    // jobs ahead of the one the calling thread is at. The chunks waiting
    // take about `waiting_bound` bytes at most: a helper pauses while those
    // of jobs after the calling thread's take more, and the helper of the
    // calling thread's job while its own take more.
    // Throws std::bad_alloc when there is no memory for the window.
    void open(int64_t jobs, int64_t window, size_t waiting_bound);
    bool is_open() const { return !slots_.empty(); }

    // The calling thread's side.
    // The number the next added job gets; whether it may be added now (fewer
    // than `window` jobs not passed).
    int64_t next_job() const { return added_; }
    bool room() const;
    // Adds the next job, its input in place; returns its number.
    int64_t add_job();
    // No job is added after this one: helpers waiting for one stop.
    void close();
    // Takes `job` on this thread when no helper has; false when one has.
    bool claim(int64_t job);
    // Moves the chunks of `job`, the one this thread is at, into `out` and
    // returns its state; with `wait_ms` (-1: as long as it takes), first
    // waits that long while it has no chunk and has not ended.
    job_state collect(int64_t job, std::vector<result_chunk>& out, int32_t wait_ms);
    // Done with `job`: this thread is at the next one.
    void pass(int64_t job);
    // No job is taken any more, and no helper waits any more.
    void stop();

    // A helper's side.
    // The next job nobody has taken: waits for one to be added or for room;
    // -1 when none is left or the hand-over stops.
    int64_t take();
    // The same without waiting: -1 when none can be taken now.
    int64_t try_take();
    // Hands `chunk` over as results of `job` (leaving it empty), then, with
    // `may_pause`, pauses while beyond the bound. False once the hand-over
    // stops, the chunk kept, or when there is no memory to hand it over.
    bool hand_over(int64_t job, result_chunk& chunk, bool may_pause);
    // Whether the calling thread waits for `job` with nothing of it in hand:
    // a helper hands over at once what it has.
    bool wanted(int64_t job) const { return hungry_for_.load(std::memory_order_relaxed) == job; }
    // Ends `job`: done (every chunk handed over) or failed.
    void end(int64_t job, job_state how);
    bool stopping() const { return stopping_.load(std::memory_order_relaxed); }

    // The bytes of the chunks waiting now, for the tests.
    size_t waiting_bytes() const;

  private:
    struct slot {
        std::vector<result_chunk> chunks;
        size_t bytes = 0;
        job_state state = job_state::waiting;
    };
    slot& slot_of(int64_t job) { return slots_[static_cast<size_t>(job % window_)]; }
    bool may_take() const;
    bool beyond_bound(int64_t job);

    mutable std::mutex lock_;
    std::condition_variable for_caller_;  // a chunk handed over, or a job ended
    std::condition_variable
        for_helpers_;          // a job added, less waiting, the calling thread moved on, or a stop
    std::vector<slot> slots_;  // job n in slot n % window_
    int64_t window_ = 1;
    int64_t added_ = 0;  // jobs 0 .. added_ - 1 exist
    bool closed_ = false;
    int64_t next_ = 0;  // the next job to take
    int64_t head_ = 0;  // the job the calling thread is at
    size_t waiting_bound_ = 0;
    size_t waiting_ = 0;  // bytes of every chunk waiting
    std::atomic<int64_t> hungry_for_{-1};
    std::atomic<bool> stopping_{false};
};
