/*
 * Tests a value holder whose observe call returns an Observation handle. Each set notifies live
 * observations with the old and/or new value the options ask for, and an initial call can be made
 * at observe time. An Observation stops its callbacks when destroyed or invalidated, can be moved,
 * may end itself from its callback and may outlive the value. Once invalidate returns, no callback
 * may run, even while another thread keeps setting.
 */
#include "foundation/Observable.h"

#include <atomic>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace foundation {
namespace {

using Change = ObservedChange<int>;

TEST(Observable, ReportsTheValuesItsOptionsAskFor) {
    struct Case {
        const char* name;
        ObservingOptions options;
        std::vector<Change> expected;
    };
    using O = ObservingOptions;
    // With the initial option, observe itself calls back with the current value 1 and no old
    // value. "all" gives {none, 1} and then {1, 2}. "none" still calls on set, with both values
    // empty.
    const std::vector<Case> cases = {
        {"new", O::newValue, {{std::nullopt, 2}}},
        {"old and new", O::oldValue | O::newValue, {{1, 2}}},
        {"initial and new", O::initial | O::newValue, {{std::nullopt, 1}, {std::nullopt, 2}}},
        {"all", O::initial | O::oldValue | O::newValue, {{std::nullopt, 1}, {1, 2}}},
        {"none", O::none, {{std::nullopt, std::nullopt}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Observable<int> value(1);
        std::vector<Change> seen;
        Observation observation =
            value.observe(c.options, [&](const Change& change) { seen.push_back(change); });
        value.set(2);
        ASSERT_EQ(seen.size(), c.expected.size());
        for (size_t i = 0; i < seen.size(); ++i) {
            EXPECT_EQ(seen[i].oldValue, c.expected[i].oldValue) << "call " << i;
            EXPECT_EQ(seen[i].newValue, c.expected[i].newValue) << "call " << i;
        }
    }
}

// Setting an equal value still notifies, so two sets give two calls.
TEST(Observable, NotifiesOnEverySetEvenWithoutAChange) {
    Observable<std::string> title("a");
    int calls = 0;
    Observation observation =
        title.observe(ObservingOptions::newValue, [&](const auto&) { ++calls; });
    title.set("a");
    title.set("b");
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(title.value(), "b");
}

TEST(Observable, ObservationEndsWhenReleasedOrInvalidated) {
    Observable<int> value;
    int released = 0;
    int invalidated = 0;
    {
        // This observation is destroyed at the end of the scope, so only set(1) reaches it. The
        // second observation gets 2 but not 3.
        Observation observation =
            value.observe(ObservingOptions::newValue, [&](const Change&) { ++released; });
        value.set(1);
    }
    Observation observation =
        value.observe(ObservingOptions::newValue, [&](const Change&) { ++invalidated; });
    value.set(2);
    observation.invalidate();
    EXPECT_FALSE(observation.isValid());
    value.set(3);
    EXPECT_EQ(released, 1);
    EXPECT_EQ(invalidated, 1);
}

TEST(Observable, MovedObservationKeepsObserving) {
    Observable<int> value;
    int calls = 0;
    Observation kept;
    {
        Observation original =
            value.observe(ObservingOptions::newValue, [&](const Change&) { ++calls; });
        // The moved-to handle keeps the subscription; destroying the moved-from original does not
        // end it.
        kept = std::move(original);
    }
    value.set(1);
    EXPECT_EQ(calls, 1);
}

TEST(Observable, CallbackMayEndItsOwnObservation) {
    Observable<int> value;
    int calls = 0;
    Observation observation;
    // The callback invalidates its own observation on its first call, so the second set finds it
    // ended.
    observation = value.observe(ObservingOptions::newValue, [&](const Change&) {
        ++calls;
        observation.invalidate();
    });
    value.set(1);
    value.set(2);
    EXPECT_EQ(calls, 1);
}

TEST(Observable, ObservationMayOutliveTheValue) {
    Observation observation;
    {
        Observable<int> value;
        observation = value.observe(ObservingOptions::newValue, [](const Change&) {});
    }
    // The value is already destroyed here, so invalidate must not touch it.
    observation.invalidate();
}

TEST(Observable, NoCallbackRunsOnceAnObservationEndedWhileAnotherThreadSets) {
    Observable<int> value;
    std::atomic<bool> stop = false;
    std::thread setter([&] {
        for (int i = 0; !stop; ++i)
            value.set(i);
    });
    for (int round = 0; round < 200; ++round) {
        // The flag is shared and captured by value, and it is cleared only after invalidate
        // returns. A callback that sees it false has therefore run after the end, which the test
        // counts. 200 rounds widen the race window.
        auto alive = std::make_shared<std::atomic<bool>>(true);
        std::atomic<int> callsAfterEnd = 0;
        Observation observation =
            value.observe(ObservingOptions::newValue, [&, alive](const Change&) {
                if (!*alive)
                    ++callsAfterEnd;
            });
        std::this_thread::yield();
        observation.invalidate();
        *alive = false;
        std::this_thread::yield();
        EXPECT_EQ(callsAfterEnd, 0);
    }
    stop = true;
    setter.join();
}

} // namespace
} // namespace foundation
