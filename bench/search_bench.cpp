// A full search from a fresh board to exhaustion, console output discarded:
// the time of a whole run and the time per tile attempt, on one thread and
// on several.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>

#include "app/driver.h"
#include "builtin/dedupe/solution_store.h"
#include "builtin/run_state/run_stats.h"
#include "builtin/search/parallel_search.h"
#include "builtin/search/search_loop.h"
#include "report/run_clock.h"
#include "threads/unit_threads.h"

namespace {

// The tiles a full run attempts; a run that attempts any other number did
// not do the same work.
constexpr int64_t FULL_RUN_ATTEMPTS = 141989181;

// Sends standard output to /dev/null while it lives.
class discarded_console {
  public:
    discarded_console() : saved_(dup(STDOUT_FILENO)) {
        std::fflush(stdout);
        const int null_fd = open("/dev/null", O_WRONLY);
        dup2(null_fd, STDOUT_FILENO);
        close(null_fd);
    }
    ~discarded_console() {
        std::fflush(stdout);
        dup2(saved_, STDOUT_FILENO);
        close(saved_);
    }
    discarded_console(const discarded_console&) = delete;
    discarded_console& operator=(const discarded_console&) = delete;

  private:
    int saved_;
};

// Full runs with `jobs` threads (1: the search on this thread alone).
void time_full_runs(benchmark::State& state, int32_t jobs) {
    int64_t attempts = 0;
    if (!reserve_solution_store()) {
        state.SkipWithError("no memory for the solution store");
        return;
    }
    for (auto _ : state) {
        solutions_file_t file;
        file.stream = std::tmpfile();
        if (file.stream == nullptr) {
            state.SkipWithError("no temporary file for the solutions");
            return;
        }
        {
            const discarded_console quiet;
            run_stats = run_stats_t{};
            time_marks = time_marks_t{};
            start_up(file);
            if (jobs == 1) {
                run_search(program_events(file));
            } else {
                run_search_in_parallel(program_events(file), jobs);
            }
        }
        std::fclose(file.stream);
        attempts = run_stats.tiles_attempted;
        if (attempts != FULL_RUN_ATTEMPTS) {
            state.SkipWithError("the search attempted a different number of tiles");
            return;
        }
    }
    state.counters["per_attempt"] =
        benchmark::Counter(static_cast<double>(attempts),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["attempts"] = static_cast<double>(attempts);
}

void full_search(benchmark::State& state) { time_full_runs(state, 1); }

// The same on N threads; the time is the wall time of a run.
void full_search_on_threads(benchmark::State& state) {
    time_full_runs(state, static_cast<int32_t>(state.range(0)));
}

// 2 threads, and as many as the process may use.
void thread_counts(benchmark::internal::Benchmark* bench) {
    const auto hardware = static_cast<int64_t>(usable_processors());
    bench->Arg(2);
    if (hardware > 2) bench->Arg(hardware);
}

}  // namespace

BENCHMARK(full_search)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(full_search_on_threads)
    ->Apply(thread_counts)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);

BENCHMARK_MAIN();
