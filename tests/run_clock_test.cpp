// Durations and rates, fed with clock readings and counts directly.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "builtin/report/run_rates.h"
#include "builtin/run_state/run_stats.h"
#include "report/run_clock.h"
#include "tests/test_support.h"

namespace {

// The two ends of the range of a clock reading. One millisecond after INT32_HIGH the reading is
// INT32_LOW, so the wrapping cases below count back from one end and on from the other.
constexpr int32_t INT32_LOW = std::numeric_limits<int32_t>::min();
constexpr int32_t INT32_HIGH = std::numeric_limits<int32_t>::max();

class RunClockTest : public testing::Test {
  protected:
    // interval_rate and average_rate work on the global counters and time marks, and a fixed clock
    // stays installed until it is replaced. The reset gives each test fresh ones, whatever ran
    // before it.
    void SetUp() override { reset_program_state(); }
};

struct seconds_case {
    int32_t span_ms;
    int32_t seconds;
};

// Values just short of a second and exactly on it, on both sides of zero, tell truncation from
// rounding and flooring: -999 ms must give 0, where flooring would give -1. The last two rows
// cover the ends of the range: -2147483648 ms is cut to -2147483 s.
constexpr std::array<seconds_case, 8> seconds_cases{{
    {0, 0},
    {999, 0},
    {1000, 1},
    {2999, 2},
    {-999, 0},
    {-1000, -1},
    {INT32_HIGH, 2147483},
    {INT32_LOW, -2147483},
}};

TEST_F(RunClockTest, WholeSecondsTruncateTowardZero) {
    for (const seconds_case& c : seconds_cases) {
        SCOPED_TRACE(c.span_ms);
        EXPECT_EQ(whole_seconds(c.span_ms), c.seconds);
    }
}

struct duration_case {
    int32_t begin_ms;
    int32_t end_ms;
    const char* text;
};

// The expected texts take the span as end minus begin, wrapped to 32 bits, cut to whole seconds
// and then read as unsigned. From 1000 to 0 that is -1 s, read as 4294967295 s: 1193046 full hours
// leave 1695 s, which is 28:15. The longest positive span is 2147483 s: 596 hours leave 1883 s,
// which is 31:23.
constexpr std::array<duration_case, 15> duration_cases{{
    {0, 0, "00:00:00"},
    {0, 999, "00:00:00"},
    {0, 1000, "00:00:01"},
    {0, 59999, "00:00:59"},
    {0, 60000, "00:01:00"},
    {0, 3599999, "00:59:59"},
    {0, 3600000, "01:00:00"},
    {0, 360000000, "100:00:00"},  // hours are not wrapped at a day or at 99
    {0, INT32_HIGH, "596:31:23"},
    {1500, 3000, "00:00:01"},                          // the span counts, not the end reading
    {1000, 0, "1193046:28:15"},                        // -1 s taken as unsigned
    {500, 0, "00:00:00"},                              // -0.5 s truncates to 0
    {INT32_HIGH - 499, INT32_LOW + 1500, "00:00:02"},  // the readings wrapped
    {INT32_LOW, INT32_HIGH - 999, "1193046:28:15"},    // 2^32 - 1000 ms wraps to -1 s
    {INT32_HIGH, INT32_LOW + 999, "00:00:01"},         // 1,000 ms across the wrap
}};

TEST_F(RunClockTest, FormatDurationTable) {
    for (const duration_case& c : duration_cases) {
        SCOPED_TRACE(testing::Message() << c.begin_ms << " to " << c.end_ms);
        duration_buffer text;
        // Filled with a visible character, so that a terminator found below was written by
        // format_duration and was not in the buffer by chance.
        text.fill('#');
        format_duration(c.begin_ms, c.end_ms, text);
        // EXPECT_STREQ reads on until it meets a terminator and would run past the buffer without
        // one, so this assertion ends the test first.
        ASSERT_NE(std::memchr(text.data(), '\0', text.size()), nullptr) << "the text must be terminated";
        EXPECT_STREQ(text.data(), c.text);
    }
}

struct rate_case {
    const char* name;
    // The counts are 64 bits wide while the rate is 32, which is why the rate needs an upper
    // limit.
    int64_t permutations;
    int64_t sample_permutations;
    int32_t now_ms;
    int32_t sample_ms;
    int32_t rate;
};

// The rate is the difference of the counts per second of the wrapped span, cut to a whole number:
// 1,000,000 in 3,000 ms gives 333333. In exact arithmetic 9 in 9 ms would be 1000, so the expected
// 999 pins fractional rounding that an all-integer formula would not reproduce. A zero span gives
// 0 whatever the counts are, and 3,000,000 in 1 ms, which is 3,000,000,000 per second, is held at
// INT32_HIGH.
constexpr std::array<rate_case, 12> rate_cases{{
    {.name = "2,500,000 in 1,250 ms",
     .permutations = 2500001,
     .sample_permutations = 1,
     .now_ms = 1250,
     .sample_ms = 0,
     .rate = 2000000},
    {.name = "1,000,000 in 3,000 ms",
     .permutations = 4000000,
     .sample_permutations = 3000000,
     .now_ms = 8000,
     .sample_ms = 5000,
     .rate = 333333},
    {.name = "9 in 9 ms falls just below 1000",
     .permutations = 10,
     .sample_permutations = 1,
     .now_ms = 9,
     .sample_ms = 0,
     .rate = 999},
    {.name = "zero interval with permutations counted",
     .permutations = 500,
     .sample_permutations = 1,
     .now_ms = 7000,
     .sample_ms = 7000,
     .rate = 0},
    {.name = "zero interval without permutations",
     .permutations = 1,
     .sample_permutations = 1,
     .now_ms = 7000,
     .sample_ms = 7000,
     .rate = 0},
    {.name = "zero interval with the count behind the sample",
     .permutations = 1,
     .sample_permutations = 500,
     .now_ms = 7000,
     .sample_ms = 7000,
     .rate = 0},
    {.name = "nothing counted over a second",
     .permutations = 42,
     .sample_permutations = 42,
     .now_ms = 2000,
     .sample_ms = 1000,
     .rate = 0},
    {.name = "a span that wraps past the largest reading",
     .permutations = 5001,
     .sample_permutations = 1,
     .now_ms = INT32_LOW + 499,
     .sample_ms = INT32_HIGH - 500,
     .rate = 5000},
    {.name = "a negative span gives a negative rate",
     .permutations = 1001,
     .sample_permutations = 1,
     .now_ms = 1000,
     .sample_ms = 1500,
     .rate = -2000},
    {.name = "a rate beyond 32 bits stops at the largest",
     .permutations = 5000000001,
     .sample_permutations = 1,
     .now_ms = 1000,
     .sample_ms = 0,
     .rate = INT32_HIGH},
    {.name = "3,000,000 in 1 ms stops at the largest",
     .permutations = 44000001,
     .sample_permutations = 41000001,
     .now_ms = 1001,
     .sample_ms = 1000,
     .rate = INT32_HIGH},
    {.name = "counts beyond 32 bits over a long interval",
     .permutations = 6000000001,
     .sample_permutations = 1000000001,
     .now_ms = 2000000000,
     .sample_ms = 0,
     .rate = 2500},
}};

TEST_F(RunClockTest, RateBetweenTwoSamples) {
    for (const rate_case& c : rate_cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rate_between(c.permutations, c.sample_permutations, c.now_ms, c.sample_ms), c.rate);
    }
}

TEST_F(RunClockTest, IntervalRateMovesItsSample) {
    // The first call measures from program start and from the count 1.
    run_stats.permutations = 2500001;
    // Fresh marks hold the sample at 0 ms and count 1, so this interval has 2,500,000 permutations
    // in 1,250 ms. The call must then store its own reading and count as the next sample.
    set_fixed_clock(1250);
    EXPECT_EQ(interval_rate(), 2000000);
    EXPECT_EQ(time_marks.rate_sample_ms, 1250);
    EXPECT_EQ(time_marks.rate_sample_permutations, 2500001);

    // A second call straight after measures only the gap between the two.
    run_stats.permutations += 50;
    // 50 permutations in the 10 ms since the last sample make 5,000 per second. Measured from
    // program start the rate would be near 2,000,000, so a sample that failed to move would show
    // here.
    set_fixed_clock(1260);
    EXPECT_EQ(interval_rate(), 5000);
    EXPECT_EQ(time_marks.rate_sample_ms, 1260);
    EXPECT_EQ(time_marks.rate_sample_permutations, 2500051);

    // On the same reading again the interval is zero.
    run_stats.permutations += 7;
    // The rate is 0, yet the sample count still moves on by 7. Those permutations are therefore
    // not carried into the next interval.
    EXPECT_EQ(interval_rate(), 0);
    EXPECT_EQ(time_marks.rate_sample_permutations, 2500058);
    EXPECT_EQ(time_marks.rate_sample_ms, 1260);

    // The other time marks belong to the reports, not to the rate.
    EXPECT_EQ(time_marks.now_ms, 0);
    EXPECT_EQ(time_marks.search_start_ms, 0);
    EXPECT_EQ(time_marks.last_solution_ms, 0);
}

// Unlike the interval rate, the average divides by whole seconds once the span reaches one second,
// so its cases need a table of their own.
struct average_case {
    const char* name;
    int64_t permutations;
    int32_t start_ms;
    int32_t end_ms;
    int32_t rate;
};

// From one second up the divisor is the truncated seconds: 7,000 in 1,999 ms is still 7,000. Below
// that the milliseconds count, so 44,324,893 in 250 ms gives 177,299,572, and a span of 0 ms is
// taken as 1 ms to avoid a division by zero. A span of -1 s becomes the divisor 4294967295, which
// goes into 8589934590 exactly twice.
constexpr std::array<average_case, 12> average_cases{{
    {.name = "2,999 ms divides by 2 whole seconds",
     .permutations = 10000000,
     .start_ms = 0,
     .end_ms = 2999,
     .rate = 5000000},
    {.name = "the span counts, not the end reading",
     .permutations = 10000000,
     .start_ms = 1000,
     .end_ms = 3999,
     .rate = 5000000},
    {.name = "1,000 ms divides by 1", .permutations = 7000, .start_ms = 0, .end_ms = 1000, .rate = 7000},
    {.name = "1,999 ms divides by 1 too",
     .permutations = 7000,
     .start_ms = 500,
     .end_ms = 2499,
     .rate = 7000},
    {.name = "under a second: by the milliseconds",
     .permutations = 44324893,
     .start_ms = 0,
     .end_ms = 250,
     .rate = 177299572},
    {.name = "999 ms", .permutations = 999, .start_ms = 0, .end_ms = 999, .rate = 1000},
    {.name = "1 ms", .permutations = 1234, .start_ms = 100, .end_ms = 101, .rate = 1234000},
    {.name = "0 ms counts as 1 ms", .permutations = 1234, .start_ms = 100, .end_ms = 100, .rate = 1234000},
    {.name = "a span that wraps",
     .permutations = 10000000,
     .start_ms = INT32_HIGH - 999,
     .end_ms = INT32_LOW + 1000,
     .rate = 5000000},
    {.name = "-1 s divides by the unsigned whole seconds",
     .permutations = 8589934590,
     .start_ms = 1000,
     .end_ms = 0,
     .rate = 2},
    {.name = "a rate beyond 32 bits stops at the largest",
     .permutations = 6000000000,
     .start_ms = 0,
     .end_ms = 2000,
     .rate = INT32_HIGH},
    {.name = "44,324,893 in 10 ms, beyond 32 bits",
     .permutations = 44324893,
     .start_ms = 0,
     .end_ms = 10,
     .rate = INT32_HIGH},
}};

TEST_F(RunClockTest, AverageRateOverTheSearch) {
    for (const average_case& c : average_cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(average_rate_over(c.permutations, c.start_ms, c.end_ms), c.rate);
    }
}

TEST_F(RunClockTest, AverageRateUsesTheSearchMarks) {
    // The marks are 2,999 ms apart, which counts as 2 whole seconds, so the average is 10,000,000
    // / 2. The other readings are set far enough off that using one of them would change the
    // result.
    run_stats.permutations = 10000000;
    time_marks.search_start_ms = 1001;
    time_marks.now_ms = 4000;
    time_marks.rate_sample_ms = 3999;  // has no influence on the average
    set_fixed_clock(99999);            // nor has the clock: the summary's reading counts
    EXPECT_EQ(average_rate(), 5000000);
    // Computing the average must leave the stored reading alone and not replace it with the
    // current clock.
    EXPECT_EQ(time_marks.now_ms, 4000);
}

TEST_F(RunClockTest, RunClockFollowsTheReaderItIsGiven) {
    set_fixed_clock(123456);
    EXPECT_EQ(run_clock(), 123456);
    // A second, negative reading shows that the clock is read anew at each call and passed on
    // unchanged, sign included.
    set_fixed_clock(-5);
    EXPECT_EQ(run_clock(), -5);
    // The real clock counts from program start, which was moments ago.
    set_run_clock(nullptr);
    // The real clock allows only loose bounds. Ten minutes leaves room for a slow test run, and
    // two calls in a row may fall in the same millisecond, so the second need not be larger.
    const int32_t first = run_clock();
    const int32_t second = run_clock();
    EXPECT_GE(first, 0);
    EXPECT_LT(first, 10 * 60 * 1000);
    EXPECT_GE(second, first);
}

}  // namespace
