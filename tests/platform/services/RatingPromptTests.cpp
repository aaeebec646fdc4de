/*
 * Tests the rating prompt's timing rules, the counters it keeps in user defaults and the alert it
 * presents. Each case gets its own folder and defaults file, and the prompt reads time from the
 * fixture's `now`, which only `pass` moves. `launch` and `significantEvents` feed the counters.
 * `isPromptDue` or `showPromptIfNeeded` then read them against the settings in `makePrompt`: four
 * days, six uses or four significant events, and two days before reminding. The alert cases start
 * from a due state and answer through `choose`, which also lets the dismissal transition finish.
 */
#include "dispatch/Clock.h"
#include "foundation/UserDefaults.h"
#include "services/RatingPrompt.h"
#include "services/ReviewRequest.h"
#include "support/TestSupport.h"
#include "support/UiSupport.h"
#include "ui/AlertController.h"
#include "ui/ViewController.h"
#include "ui/Window.h"

#include <gtest/gtest.h>

namespace {

using services::RatingPrompt;
using namespace std::chrono_literals;

// Lets whole days be written as `4 * day` and passed straight to `pass`.
constexpr auto day = std::chrono::hours(24);

// The prompt as the app configures it, on its own defaults file and a clock the test moves.
class RatingPromptTest : public ::testing::Test {
protected:
    // A folder of this case's own, so counters never carry over from another test.
    std::filesystem::path folder = testsupport::caseFolder();
    std::filesystem::path defaultsFile = folder / "defaults.json";
    std::unique_ptr<foundation::UserDefaults> defaults =
        std::make_unique<foundation::UserDefaults>(defaultsFile);
    // A fixed starting time point; only the offsets added by `pass` matter to the tests.
    std::chrono::system_clock::time_point now =
        std::chrono::system_clock::time_point(std::chrono::seconds(1'800'000'000));
    // Built last because `makePrompt` reads `defaults` and `now`, which members declared above
    // have already set up.
    std::shared_ptr<RatingPrompt> prompt = makePrompt();

    std::shared_ptr<RatingPrompt> makePrompt() {
        // The clock lambda captures `this`, so each later `pass` is seen by the prompt without
        // rebuilding it.
        auto made = RatingPrompt::make(*defaults, [this] { return now; });
        made->settings = {
            .appStoreIdentifier = "1234567890",
            .daysUntilPrompt = 4,
            .usesUntilPrompt = 6,
            .significantEventsUntilPrompt = 4,
            .daysBeforeReminding = 2,
            .showsRemindButton = true,
            .appName = "VarNelo",
            .prefersSystemReviewDialog = false,
        };
        return made;
    }

    void launch(int times) {
        for (int launch = 0; launch < times; ++launch)
            prompt->appLaunched();
    }
    void significantEvents(int count) {
        for (int event = 0; event < count; ++event)
            prompt->userDidSignificantEvent();
    }
    // The cast truncates to the system clock's tick, so a fractional count of days such as 3.99
    // still lands just short of four.
    template <class Duration> void pass(Duration duration) {
        now += std::chrono::duration_cast<std::chrono::system_clock::duration>(duration);
    }
};

TEST_F(RatingPromptTest, IsDueOnceTheDaysAndEitherTheLaunchesOrTheSignificantEventsAreReached) {
    struct Case {
        const char* name;
        int launches;
        int significantEvents;
        double daysSinceFirstLaunch;
        bool due;
    };
    // Time is required in every row, and then either six launches or four significant events
    // suffice: one launch with four events at four days is due, while twenty of each at zero days
    // is not.
    const Case cases[] = {
        {"six launches over four days", 6, 0, 4.0, true},
        {"five launches", 5, 0, 10.0, false},
        {"not quite four days", 6, 0, 3.99, false},
        {"four significant events", 1, 4, 4.0, true},
        {"three significant events", 1, 3, 4.0, false},
        {"many uses, no time", 20, 20, 0.0, false},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // A fresh defaults file per row gives each row a new first-use date at the current `now`.
        // Because of that, the time already passed by earlier rows does not count toward this one.
        defaults = std::make_unique<foundation::UserDefaults>(
            folder / (std::string(testCase.name) + ".json"));
        prompt = makePrompt();
        launch(testCase.launches);
        significantEvents(testCase.significantEvents);
        // Days are measured from the first launch recorded in this row's file, which was stamped
        // at the `now` before this step.
        pass(std::chrono::duration<double, std::ratio<86400>>(testCase.daysSinceFirstLaunch));
        EXPECT_EQ(prompt->isPromptDue(), testCase.due);
    }
}

TEST_F(RatingPromptTest, CountersLiveInTheUserDefaultsAcrossLaunches) {
    launch(2);
    significantEvents(1);
    // Read after the first launch so it can be checked against the value left once the file has
    // been reloaded.
    const auto firstLaunch = defaults->doubleForKey(RatingPrompt::firstUseDateKey);
    pass(3 * day);

    // Reopens the same file, as a new app launch would; the new prompt must pick up the stored
    // counters rather than start from zero.
    defaults = std::make_unique<foundation::UserDefaults>(defaultsFile);
    prompt = makePrompt();
    launch(1);

    // Two launches before the reload plus one after give three.
    EXPECT_EQ(defaults->integerForKey(RatingPrompt::useCountKey), 3);
    EXPECT_EQ(defaults->integerForKey(RatingPrompt::significantEventCountKey), 1);
    EXPECT_EQ(defaults->doubleForKey(RatingPrompt::firstUseDateKey), firstLaunch)
        << "only the first launch starts the days";
}

class RatingPromptAlertTest : public RatingPromptTest {
protected:
    std::shared_ptr<ui::Window> window = ui::Window::make();
    std::shared_ptr<ui::ViewController> screen = ui::ViewController::make();

    // Six launches and four days leave every case here due before it asks anything.
    void SetUp() override {
        testsupport::showInWindow(*window, screen);
        launch(6);
        pass(4 * day);
    }

    std::shared_ptr<ui::AlertController> shownAlert() const {
        return std::dynamic_pointer_cast<ui::AlertController>(screen->presentedViewController());
    }

    // If no action has this title, nothing is chosen; the advance still runs so any dismissal
    // transition completes before the caller checks.
    void choose(const std::string& title) {
        const auto alert = shownAlert();
        ASSERT_TRUE(alert);
        for (const auto& action : alert->actions())
            if (action->title() == title)
                alert->choose(action);
        dispatch::advance(ui::ViewController::transitionDuration + 0.01);
    }
};

TEST_F(RatingPromptAlertTest, AsksWithAnAlertOfThreeAnswersWhenDue) {
    prompt->showPromptIfNeeded(screen);

    const auto alert = shownAlert();
    ASSERT_TRUE(alert);
    // The title and the first action are both built as "Rate " followed by `appName`.
    EXPECT_EQ(alert->title(), "Rate VarNelo");
    EXPECT_EQ(alert->message(), prompt->alertMessage());
    std::vector<std::string> titles;
    for (const auto& action : alert->actions())
        titles.push_back(action->title());
    EXPECT_EQ(titles, (std::vector<std::string>{"Rate VarNelo", "Remind me later", "No, Thanks"}));
}

TEST_F(RatingPromptAlertTest, AsksNothingBeforeItIsDueOrWithoutAScreen) {
    // Going back one day leaves three days since the first launch, which is short of the four
    // needed.
    pass(-1 * day);
    prompt->showPromptIfNeeded(screen);
    EXPECT_FALSE(screen->presentedViewController());

    pass(1 * day);
    // With no screen there is nothing to present on, and the due state is left untouched.
    prompt->showPromptIfNeeded(nullptr);
    EXPECT_TRUE(prompt->isPromptDue()) << "an unshown prompt stays due";
}

TEST_F(RatingPromptAlertTest, OffersNoReminderWhenTheButtonIsOff) {
    prompt->settings.showsRemindButton = false;
    prompt->showPromptIfNeeded(screen);
    ASSERT_TRUE(shownAlert());
    EXPECT_EQ(shownAlert()->actions().size(), 2u);
}

TEST_F(RatingPromptAlertTest, ShowsOneAlertAtATime) {
    prompt->showPromptIfNeeded(screen);
    const auto first = shownAlert();
    dispatch::advance(ui::ViewController::transitionDuration + 0.01);
    // The second call happens after the first alert finished appearing; it must neither replace
    // that alert nor stack another on top of it.
    prompt->showPromptIfNeeded(screen);
    EXPECT_EQ(shownAlert(), first);
    EXPECT_FALSE(first->presentedViewController());
}

TEST_F(RatingPromptAlertTest, EachAnswerDecidesWhetherItAsksAgain) {
    struct Case {
        const char* answer;
        bool dueRightAfter;
        bool dueTwoDaysLater;
        bool opensStore;
    };
    // Rating opens the store page with the configured identifier and is never asked again,
    // reminding comes back after `daysBeforeReminding` (two days), and declining never asks again.
    const Case cases[] = {
        {"Rate VarNelo", false, false, true},
        {"Remind me later", false, true, false},
        {"No, Thanks", false, false, false},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.answer);
        defaults = std::make_unique<foundation::UserDefaults>(
            folder / (std::string(testCase.answer) + ".json"));
        prompt = makePrompt();
        std::vector<std::string> opened;
        // Takes the place of the real store opener so the test sees which identifier would be
        // opened.
        prompt->openStorePage = [&opened](const std::string& id) { opened.push_back(id); };
        launch(6);
        pass(4 * day);

        prompt->showPromptIfNeeded(screen);
        choose(testCase.answer);

        EXPECT_FALSE(screen->presentedViewController());
        EXPECT_EQ(prompt->isPromptDue(), testCase.dueRightAfter);
        pass(2 * day);
        EXPECT_EQ(prompt->isPromptDue(), testCase.dueTwoDaysLater);
        EXPECT_EQ(opened, testCase.opensStore ? std::vector<std::string>{"1234567890"}
                                              : std::vector<std::string>{});
    }
}

TEST_F(RatingPromptAlertTest, PrefersTheSystemReviewRequestAndWaitsTheReminderDelayAfterIt) {
    prompt->settings.prefersSystemReviewDialog = true;
    const int before = services::ReviewRequest::requestCount();

    // The second call on the same day makes no new request, and no alert is presented when the
    // system dialog is preferred.
    prompt->showPromptIfNeeded(screen);
    prompt->showPromptIfNeeded(screen);
    EXPECT_FALSE(screen->presentedViewController());
    EXPECT_EQ(services::ReviewRequest::requestCount(), before + 1);

    // After the two-day reminder delay a second request goes out.
    pass(2 * day);
    prompt->showPromptIfNeeded(screen);
    EXPECT_EQ(services::ReviewRequest::requestCount(), before + 2);
}

TEST(RatingPromptClock, WallTimeMovesWithTheMainClock) {
    const auto start = RatingPrompt::mainClockWallTime();
    // Moves the dispatch clock by two days in seconds; the wall time derived from it must move by
    // the same amount within a millisecond.
    dispatch::advance(2 * 86400.0);
    const auto elapsed = RatingPrompt::mainClockWallTime() - start;
    EXPECT_NEAR(std::chrono::duration<double>(elapsed).count(), 2 * 86400.0, 0.001);
}

} // namespace
