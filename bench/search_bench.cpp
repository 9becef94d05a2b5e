// A full search from a fresh board to exhaustion, console output discarded:
// the time of a whole run and the time per tile attempt.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include "app/driver.h"
#include "model/run_stats.h"
#include "report/run_clock.h"
#include "search/search_loop.h"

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

void full_search(benchmark::State& state) {
    int64_t attempts = 0;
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
            run_search(program_events(file));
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

}  // namespace

BENCHMARK(full_search)->Unit(benchmark::kMillisecond)->MinTime(2.0);

BENCHMARK_MAIN();
