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
    LivePhotoRuns::end();

    LivePhotoRuns::begin([&] { started += "d"; });
    EXPECT_EQ(started, "abcd") << "with none under way a run starts at once";
    LivePhotoRuns::end();
}

} // namespace
