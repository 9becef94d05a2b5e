// The ordered hand-over of results between threads: results in job order
// whoever did the job, the chunks that wait within their bound (those of the
// job the calling thread is at too), no job taken beyond the window, failed
// jobs seen as such, and a stop that frees every helper.
#include "threads/ordered_handover.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "threads/unit_threads.h"

namespace {

constexpr size_t CHUNK_VALUES = 512;  // 4 KiB
constexpr size_t CHUNK_BYTES = CHUNK_VALUES * sizeof(int64_t);

struct run {
    ordered_handover handover;
    int64_t chunks_per_job = 0;
    int64_t window = 0;
    int64_t fail_every = 0;               // jobs whose number is a multiple fail after their first chunk
    std::atomic<int64_t> passed{0};       // jobs the calling thread is done with
    std::atomic<size_t> most_waiting{0};  // bytes, as the helpers saw them
    std::atomic<bool> beyond_window{false};
};

void note_waiting(run& r) {
    const size_t now = r.handover.waiting_bytes();
    size_t seen = r.most_waiting.load();
    while (now > seen && !r.most_waiting.compare_exchange_weak(seen, now)) {
    }
}

// Job j hands over chunks whose values are (j, i): j * 1000000 + i.
void produce(void* context, int32_t) noexcept {
    run& r = *static_cast<run*>(context);
    for (int64_t job = r.handover.take(); job >= 0; job = r.handover.take()) {
        if (job >= r.passed.load() + r.window) r.beyond_window = true;
        bool stopped = false;
        for (int64_t i = 0; i < r.chunks_per_job && !stopped; ++i) {
            result_chunk chunk(CHUNK_VALUES, job * 1000000 + i);
            stopped = !r.handover.hand_over(job, chunk, true);
            note_waiting(r);
            if (r.fail_every > 0 && job % r.fail_every == 0) break;
        }
        r.handover.end(job,
                       r.fail_every > 0 && job % r.fail_every == 0 ? job_state::failed : job_state::done);
    }
}

void stop_run(void* context) { static_cast<run*>(context)->handover.stop(); }

// Collects every job in order, taking `pause` over each chunk; with
// `may_claim`, a job that nobody has taken is done here. The first value of
// each chunk, in order, and -job for a failed job.
std::vector<int64_t> collect_all(run& r, int64_t jobs, std::chrono::microseconds pause,
                                 bool may_claim = true) {
    std::vector<int64_t> firsts;
    std::vector<result_chunk> taken;
    for (int64_t job = 0; job < jobs; ++job) {
        if (may_claim && r.handover.claim(job)) {
            for (int64_t i = 0; i < r.chunks_per_job; ++i) firsts.push_back(job * 1000000 + i);
        } else {
            job_state state = job_state::running;
            while (state != job_state::done && state != job_state::failed) {
                state = r.handover.collect(job, taken, -1);
                for (const result_chunk& chunk : taken) {
                    EXPECT_EQ(chunk.size(), CHUNK_VALUES);
                    firsts.push_back(chunk.front());
                    std::this_thread::sleep_for(pause);
                }
                taken.clear();
            }
            if (state == job_state::failed) firsts.push_back(-job);
        }
        r.passed = job + 1;
        r.handover.pass(job);
    }
    return firsts;
}

std::vector<int64_t> expected_firsts(int64_t jobs, int64_t chunks, int64_t fail_every) {
    std::vector<int64_t> firsts;
    for (int64_t job = 0; job < jobs; ++job) {
        const bool fails = fail_every > 0 && job % fail_every == 0;
        for (int64_t i = 0; i < (fails ? 1 : chunks); ++i) firsts.push_back(job * 1000000 + i);
        if (fails) firsts.push_back(-job);
    }
    return firsts;
}

TEST(OrderedHandover, ResultsInJobOrderOnAnyNumberOfHelpers) {
    for (const int32_t helpers : {1, 3, 8}) {
        SCOPED_TRACE(testing::Message() << helpers << " helpers");
        run r;
        r.chunks_per_job = 5;
        r.window = 300;
        r.handover.open(300, 300, 1 << 20);
        helper_threads threads(stop_run, &r);
        threads.start(helpers, produce, &r);
        EXPECT_EQ(collect_all(r, 300, std::chrono::microseconds(0)), expected_firsts(300, 5, 0));
    }
}

// A failed job shows as failed once the chunks it handed over are taken.
TEST(OrderedHandover, FailedJobsAreSeenAfterTheirChunks) {
    run r;
    r.chunks_per_job = 3;
    r.window = 60;
    r.fail_every = 7;
    r.handover.open(60, 60, 1 << 20);
    helper_threads threads(stop_run, &r);
    threads.start(3, produce, &r);
    EXPECT_EQ(collect_all(r, 60, std::chrono::microseconds(0), false), expected_firsts(60, 3, 7));
}

// However slowly the calling thread takes them, the chunks that wait stay
// within the bound: those of later jobs together, and those of the job it
// is at on their own, each beyond by no more than a chunk per helper.
TEST(OrderedHandover, ChunksWaitingStayWithinTheBound) {
    constexpr size_t BOUND = 16 * CHUNK_BYTES;
    for (const int32_t helpers : {1, 4}) {
        SCOPED_TRACE(testing::Message() << helpers << " helpers");
        run r;
        r.chunks_per_job = 100;  // each job alone is far beyond the bound
        r.window = 8;
        r.handover.open(8, 8, BOUND);
        helper_threads threads(stop_run, &r);
        threads.start(helpers, produce, &r);
        EXPECT_EQ(collect_all(r, 8, std::chrono::microseconds(200), false), expected_firsts(8, 100, 0));
        EXPECT_LE(r.most_waiting.load(), 2 * BOUND + static_cast<size_t>(helpers + 1) * CHUNK_BYTES);
        EXPECT_GT(r.most_waiting.load(), BOUND / 2) << "the helpers never got ahead";
    }
}

// Jobs added one by one into a window of four: none is taken more than four
// ahead of the one the calling thread is at.
TEST(OrderedHandover, NoJobTakenBeyondTheWindow) {
    run r;
    r.chunks_per_job = 1;
    r.window = 4;
    r.handover.open(-1, 4, 1 << 20);
    helper_threads threads(stop_run, &r);
    threads.start(3, produce, &r);
    std::vector<int64_t> firsts;
    std::vector<result_chunk> taken;
    for (int64_t job = 0; job < 100; ++job) {
        while (!r.handover.room()) {
            const int64_t head = r.passed.load();
            while (r.handover.collect(head, taken, -1) != job_state::done) {
            }
            for (const result_chunk& chunk : taken) firsts.push_back(chunk.front());
            taken.clear();
            r.passed = head + 1;
            r.handover.pass(head);
        }
        EXPECT_EQ(r.handover.add_job(), job);
    }
    for (int64_t head = r.passed.load(); head < 100; ++head) {
        while (r.handover.collect(head, taken, -1) != job_state::done) {
        }
        for (const result_chunk& chunk : taken) firsts.push_back(chunk.front());
        taken.clear();
        r.passed = head + 1;
        r.handover.pass(head);
    }
    r.handover.close();
    EXPECT_EQ(firsts, expected_firsts(100, 1, 0));
    EXPECT_FALSE(r.beyond_window.load());
}

// Helpers paused beyond the bound, and helpers waiting for a job, end at a
// stop; a hand-over after it is refused.
TEST(OrderedHandover, AStopFreesEveryHelper) {
    run r;
    r.chunks_per_job = 1000;
    r.window = 6;
    r.handover.open(-1, 6, 4 * CHUNK_BYTES);
    helper_threads threads(stop_run, &r);
    ASSERT_EQ(threads.start(4, produce, &r), 4);
    for (int i = 0; i < 3; ++i) r.handover.add_job();  // three paused, one waiting for a job
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    threads.join();  // stops, then joins: it returns only if every helper ended
    result_chunk chunk(CHUNK_VALUES, 0);
    EXPECT_FALSE(r.handover.hand_over(0, chunk, false));
    EXPECT_EQ(r.handover.take(), -1);
}

}  // namespace
