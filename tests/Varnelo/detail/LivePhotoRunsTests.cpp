/*
 * Checks that LivePhotoRuns lets one run go at a time: begin starts its callback at once when no
 * run is under way, and otherwise holds it until end has been called for each run queued before
 * it, in the order begin was called.
 */
#include "Varnelo/detail/LivePhotoRuns.h"

#include <gtest/gtest.h>
#include <string>

namespace {

using varnelo::LivePhotoRuns;

TEST(LivePhotoRuns, EachRunStartsWhenTheOneBeforeItHasEnded) {
    std::string started;
    LivePhotoRuns::begin([&] { started += "a"; });
    LivePhotoRuns::begin([&] { started += "b"; });
    LivePhotoRuns::begin([&] { started += "c"; });
    EXPECT_EQ(started, "a");
    LivePhotoRuns::end();
    EXPECT_EQ(started, "ab");
    LivePhotoRuns::end();
    EXPECT_EQ(started, "abc");
    // The third end leaves no run under way, and each case ends every run it began, since the runs
    // are shared by all cases.
    LivePhotoRuns::end();

    LivePhotoRuns::begin([&] { started += "d"; });
    EXPECT_EQ(started, "abcd") << "with none under way a run starts at once";
    LivePhotoRuns::end();
}

TEST(LivePhotoRuns, AnEndWithNoRunUnderWayStartsNothingAndSkipsNoTurn) {
    // The sheet's last steps end a run whether or not one began: called on their own, they
    // must leave the turns as they were.
    std::string started;
    LivePhotoRuns::end();
    LivePhotoRuns::end();
    LivePhotoRuns::begin([&] { started += "a"; });
    EXPECT_EQ(started, "a") << "with none under way a run starts at once";
    LivePhotoRuns::begin([&] { started += "b"; });
    LivePhotoRuns::begin([&] { started += "c"; });
    EXPECT_EQ(started, "a") << "later runs still wait for the one under way";
    LivePhotoRuns::end();
    EXPECT_EQ(started, "ab");
    LivePhotoRuns::end();
    EXPECT_EQ(started, "abc");
    LivePhotoRuns::end();
    // An end past the last run starts nothing and leaves the result unchanged.
    LivePhotoRuns::end();
    EXPECT_EQ(started, "abc");
}

} // namespace
