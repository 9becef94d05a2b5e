// The run-time checks of the debug and sanitize builds: a failed one stops
// the program with one line on stderr; the release build has none.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "geometry/index.h"
#include "process/checks.h"

namespace {

#if defined(PELLATRO_CHECKS)
constexpr bool CHECKS_ON = true;
#else
constexpr bool CHECKS_ON = false;
#endif

std::array<int32_t, 3> table = {7, 8, 9};

TEST(ChecksDeathTest, IndexOutsideTheTableStops) {
    EXPECT_EQ(at(table, 2), 9);
    EXPECT_EQ(at(table, uint8_t{0}), 7);
    if (!CHECKS_ON) GTEST_SKIP() << "the release build checks nothing";
    EXPECT_DEATH(at(table, 3), "^pellatro: invariant failed: .*index.h:[0-9]+\\)\n$");
    EXPECT_DEATH(at(table, -1), "invariant failed");
}

TEST(ChecksDeathTest, FailedCheckNamesItsCondition) {
    if (!CHECKS_ON) GTEST_SKIP() << "the release build checks nothing";
    const int32_t depth = 17;
    EXPECT_DEATH(PELLATRO_CHECK(depth < 17),
                 "^pellatro: invariant failed: depth < 17 \\(.*checks_test.cpp:[0-9]+\\)\n$");
}

}  // namespace
