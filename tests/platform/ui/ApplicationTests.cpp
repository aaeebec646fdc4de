/*
 * Checks the application life cycle end to end: launching with or without a registered main
 * storyboard, each state change and the activation notification, and `main` running the main loop
 * until it is stopped. A fixture-wide observer on the default notification center appends
 * "notified" to the same shared log the delegate and the storyboard scene write to, so each
 * expectation fixes the order across all three. The screen and device singletons are checked
 * separately; the screen is reset at the end so later code sees the default size.
 */
#include "Recorder.h"
#include "dispatch/MainLoop.h"
#include "dispatch/Queue.h"
#include "foundation/NotificationCenter.h"
#include "support/TestSupport.h"
#include "ui/Application.h"
#include "ui/Device.h"
#include "ui/Screen.h"
#include "ui/Storyboard.h"
#include "ui/Window.h"

#include <gtest/gtest.h>

namespace {

using Log = std::vector<std::string>;

// Records each life-cycle callback in the shared log; the launch entry reads the inherited
// `window` member, which the expectations show is set before `didFinishLaunching` when a main
// storyboard loads and left null when none is registered.
class Delegate : public ui::ApplicationDelegate {
public:
    explicit Delegate(std::shared_ptr<Log> log) : log_(std::move(log)) {}
    bool didFinishLaunching(ui::Application&, const ui::LaunchOptions&) override {
        log_->push_back(window ? "launched with window" : "launched without window");
        return true;
    }
    void didBecomeActive(ui::Application&) override { log_->push_back("active"); }
    void willResignActive(ui::Application&) override { log_->push_back("resign"); }
    void didEnterBackground(ui::Application&) override { log_->push_back("background"); }
    void willEnterForeground(ui::Application&) override { log_->push_back("foreground"); }

private:
    std::shared_ptr<Log> log_;
};

class ApplicationTest : public ::testing::Test {
protected:
    // Shared by pointer with the delegate, the scene closure and the observer so that all of them
    // append to one ordered log.
    std::shared_ptr<Log> log = std::make_shared<Log>();
    foundation::NotificationCenter::Token token;

    void SetUp() override {
        // The observer's entry follows the delegate's "active" in every expected log; TearDown
        // removes it so later tests on the shared default center do not write into a finished
        // fixture's log.
        token = foundation::NotificationCenter::defaultCenter().addObserver(
            ui::Application::didBecomeActiveNotification, nullptr, nullptr,
            [this](const foundation::Notification&) { log->push_back("notified"); });
    }
    void TearDown() override {
        foundation::NotificationCenter::defaultCenter().removeObserver(token);
    }
};

TEST_F(ApplicationTest, LaunchLoadsTheMainStoryboardThenBecomesActiveAndPosts) {
    ui::StoryboardDefinition main;
    main.initialScene = "Splash";
    // The closure copies the log pointer because the registered storyboard outlives this test.
    main.scenes["Splash"] = [log = log](ui::Storyboard&) {
        return uitest::Recorder::make("splash", log);
    };
    ui::Storyboard::registerStoryboard("Main", std::move(main));

    auto delegate = std::make_shared<Delegate>(log);
    auto application = ui::Application::shared();
    application->mainStoryboardName = "Main";
    application->launch(delegate);
    dispatch::mainloop::drain();

    // The view controller is awoken and loaded before `didFinishLaunching`, appears only after it,
    // and `viewDidAppear` lands after the active state and its notification.
    EXPECT_EQ(*log, (Log{"splash.awakeFromNib", "splash.viewDidLoad", "launched with window",
                         "splash.viewWillAppear", "active", "notified", "splash.viewDidAppear"}));
    ASSERT_NE(delegate->window, nullptr);
    EXPECT_TRUE(delegate->window->isKeyWindow());
    EXPECT_EQ(application->keyWindow(), delegate->window);
    EXPECT_EQ(delegate->window->bounds(), ui::Screen::main().bounds());
    EXPECT_EQ(application->state(), ui::ApplicationState::active);
    EXPECT_EQ(application->delegate(), delegate);
}

TEST_F(ApplicationTest, LifeCycleStepsReachTheDelegateEachTime) {
    auto delegate = std::make_shared<Delegate>(log);
    auto application = ui::Application::shared();
    // No storyboard is registered under this name, so launch goes ahead without a window.
    application->mainStoryboardName = "NoStoryboard";
    application->launch(delegate);
    application->resignActive();
    application->enterBackground();
    EXPECT_EQ(application->state(), ui::ApplicationState::background);
    application->enterForeground();
    // Each return to active repeats both the delegate call and the notification.
    application->becomeActive();
    EXPECT_EQ(*log, (Log{"launched without window", "active", "notified", "resign", "background",
                         "foreground", "active", "notified"}));
}

TEST_F(ApplicationTest, MainRunsTheLoopUntilItIsStopped) {
    auto delegate = std::make_shared<Delegate>(log);
    ui::Application::shared()->mainStoryboardName = "NoStoryboard";
    // Queued before `main` starts, this block runs only once `main` has launched the application
    // and entered the loop; stopping the loop is what lets `main` return 0.
    dispatch::Queue::main().async([log = log] {
        log->push_back("loop running");
        dispatch::mainloop::stop();
    });
    EXPECT_EQ(ui::Application::main(delegate), 0);
    EXPECT_EQ(*log, (Log{"launched without window", "active", "notified", "loop running"}));
}

TEST(Screen, DefaultsToAPhoneScreenAndCanBeChanged) {
    auto& screen = ui::Screen::main();
    EXPECT_EQ(screen.bounds(), graphics::Rect::make(0, 0, 390, 844));
    screen.setBounds(graphics::Rect::make(0, 0, 820, 1180));
    // A window made after the change takes the new screen size.
    EXPECT_EQ(ui::Window::make()->bounds().size, (graphics::Size{820, 1180}));
    // Restores the phone size so that windows in later tests are 390 × 844 again.
    screen.reset();
    EXPECT_EQ(screen.bounds().size, (graphics::Size{390, 844}));
}

TEST(Device, TheIdiomComesFromTheEnvironment) {
    struct Case {
        const char* value;
        ui::UserInterfaceIdiom idiom;
    };
    for (const auto& c :
         {Case{"pad", ui::UserInterfaceIdiom::pad}, Case{"phone", ui::UserInterfaceIdiom::phone},
          Case{"tv", ui::UserInterfaceIdiom::phone}}) {
        SCOPED_TRACE(c.value);
        testsupport::ScopedEnv device("VARNELO_DEVICE", c.value);
        // Makes the singleton read the environment again while the scoped variable is set.
        ui::Device::current().reset();
        EXPECT_EQ(ui::Device::current().userInterfaceIdiom(), c.idiom);
    }
}

TEST(Device, ComparesSystemVersionsNumerically) {
    auto& device = ui::Device::current();
    struct Case {
        const char* system;
        const char* wanted;
        bool atLeast;
    };
    for (const auto& c :
         {Case{"17.0", "14.5", true}, Case{"14.5", "14.5", true}, Case{"14.4.1", "14.5", false},
          Case{"14.10", "14.5", true}, Case{"9", "14.5", false}}) {
        SCOPED_TRACE(std::string(c.system) + " vs " + c.wanted);
        device.setSystemVersion(c.system);
        EXPECT_EQ(device.isSystemVersionAtLeast(c.wanted), c.atLeast);
    }
}

} // namespace
