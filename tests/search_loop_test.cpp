// The program's search loop against the reference search: the same console
// output at every report, the same file record and the same final state.
#include <gtest/gtest.h>

#include <string>

#include "app/driver.h"
#include "builtin/dedupe/solution_store.h"
#include "builtin/run_state/run_stats.h"
#include "builtin/run_state/search_state.h"
#include "builtin/search/search_loop.h"
#include "geometry/board.h"
#include "report/run_clock.h"
#include "tests/reference/reference_search.h"
#include "tests/test_support.h"

namespace {

TEST(SearchLoop, WholeRunMatchesTheReferenceSearch) {
    int64_t taken = 0;
    const search_outcome fast =
        run_with([&](const search_events& events) { taken = run_search_using(events, subtree_use::take); });
    const search_outcome reference = run_with(run_reference_search);

    expect_same_outcome(fast, reference);
    // Many subtrees are counted from the table, not searched.
    EXPECT_GT(taken, 1000);

    // The deterministic signature of the whole search.
    EXPECT_EQ(reference.stats.permutations, 44324893);
    EXPECT_EQ(reference.stats.tiles_attempted, 141989181);
    EXPECT_EQ(reference.stats.tiles_succeeded, 16406148);
    EXPECT_EQ(reference.stats.solutions, 1);
    EXPECT_EQ(reference.stats.duplicates, 2);
    EXPECT_NE(
        reference.console.find("permutations = 1000000, tiles attempted = 3488850, tiles succeeded = 362095"),
        std::string::npos);
}

// Every subtree the search would take from its table is searched again and
// must come out with the stored counts and anchors; the search stops the
// program otherwise. The run is then the same as the one that takes them.
TEST(SearchLoop, StoredSubtreesMatchTheSearchOfTheSame) {
    int64_t taken = 0;
    const search_outcome fast =
        run_with([&](const search_events& events) { taken = run_search_using(events, subtree_use::take); });
    int64_t checked = 0;
    const search_outcome checking = run_with(
        [&](const search_events& events) { checked = run_search_using(events, subtree_use::check); });
    EXPECT_GT(checked, taken);
    EXPECT_EQ(without_timings(checking.console), without_timings(fast.console));
    EXPECT_EQ(without_timings(checking.file), without_timings(fast.file));
    EXPECT_EQ(checking.stats.tiles_attempted, fast.stats.tiles_attempted);
    EXPECT_EQ(checking.anchors, fast.anchors);
}

}  // namespace
