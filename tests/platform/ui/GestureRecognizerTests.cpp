/*
 * Drives the gesture recognisers with synthetic touches from an InputDriver, on a window that
 * holds one canvas view. Each recogniser sends its actions to a Screen, which logs the action with
 * the recogniser's state at that moment. The canvas logs the raw touches it still receives, so a
 * case can check both what recognised and what reached the view. The cases cover each recogniser
 * kind's sequence of states, values read and reset inside an action, failure requirements and
 * delegates that order or block recognisers, and the handover of touches from view to recogniser.
 * Timed behaviour is moved forward with dispatch::advance.
 */
#include "dispatch/Clock.h"
#include "dispatch/MainLoop.h"
#include "ui/Button.h"
#include "ui/InputDriver.h"
#include "ui/PanGestureRecognizer.h"
#include "ui/PinchGestureRecognizer.h"
#include "ui/RotationGestureRecognizer.h"
#include "ui/SwipeGestureRecognizer.h"
#include "ui/TapGestureRecognizer.h"
#include "ui/Window.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

namespace {

using graphics::Point;
using graphics::Rect;
using State = ui::GestureRecognizerState;

// Turns a state into the word used in the Screen's log. "?" covers a value outside the
// enumeration.
std::string name(State state) {
    switch (state) {
    case State::possible:
        return "possible";
    case State::began:
        return "began";
    case State::changed:
        return "changed";
    case State::ended:
        return "ended";
    case State::cancelled:
        return "cancelled";
    case State::failed:
        return "failed";
    }
    return "?";
}

// The target of the recognisers: logs "action state" for each action it receives.
class Screen : public ui::Responder {
public:
    std::vector<std::string> log;

    void handle(const std::string& action) {
        // Captures action by value so each registration logs its own name. The reference
        // dynamic_cast throws std::bad_cast if the sender is not a gesture recogniser.
        registerAction(action, [this, action](const std::shared_ptr<ui::Responder>& sender) {
            const auto& recognizer = dynamic_cast<ui::GestureRecognizer&>(*sender);
            log.push_back(action + " " + name(recognizer.state()));
        });
    }
};

// A view that logs the touches it gets.
class TouchLog : public ui::View {
public:
    std::vector<std::string> log;
    static std::shared_ptr<TouchLog> make(const Rect& frame) {
        // The constructor is private, so the object is built with new here; std::make_shared could
        // not reach that constructor.
        auto view = std::shared_ptr<TouchLog>(new TouchLog(frame));
        return view;
    }
    void touchesBegan(const std::vector<ui::Touch>&) override { log.push_back("began"); }
    void touchesMoved(const std::vector<ui::Touch>&) override { log.push_back("moved"); }
    void touchesEnded(const std::vector<ui::Touch>&) override { log.push_back("ended"); }
    void touchesCancelled(const std::vector<ui::Touch>&) override { log.push_back("cancelled"); }

private:
    explicit TouchLog(const Rect& frame) : View(frame) {}
};

// Lets a recogniser act alongside any other. The tests attach it as a delegate where two
// recognisers must both see the same touches.
class Simultaneous : public ui::GestureRecognizerDelegate {
public:
    bool shouldRecognizeSimultaneously(ui::GestureRecognizer&, ui::GestureRecognizer&) override {
        return true;
    }
};

class GestureTest : public ::testing::Test {
public:
    std::shared_ptr<ui::Window> window = ui::Window::make();
    // The canvas sits 100 points down the window and is 400 high, so a canvas point becomes a
    // window point by adding 100 to y.
    std::shared_ptr<TouchLog> canvas = TouchLog::make(Rect::make(0, 100, 390, 400));
    std::shared_ptr<Screen> screen = std::make_shared<Screen>();
    ui::InputDriver driver{window};

    void SetUp() override {
        window->addSubview(canvas);
        window->makeKeyAndVisible();
        // Registers every action the cases name up front, so each recogniser built with one of
        // them finds a handler on the screen.
        for (const char* action : {"tap:", "doubleTap:", "pan:", "pinch:", "rotate:", "swipe:"})
            screen->handle(action);
    }

    // The driver works in window coordinates, hence the conversion of the canvas's centre.
    Point centre() const { return canvas->convertToWindow(canvas->bounds().center()); }
};

TEST_F(GestureTest, RecognisersGoThroughTheirStatesAsTheFingersMove) {
    struct Case {
        const char* name;
        std::function<std::shared_ptr<ui::GestureRecognizer>(Screen&)> make;
        std::function<void(GestureTest&)> gesture;
        std::vector<std::string> expected;
    };
    // Each row builds one recogniser, plays one gesture and lists the log it should leave.
    // Continuous recognisers report began, then changed for later steps, then a closing state;
    // swipe and tap log only ended. A gesture that misses leaves the log empty: a 5-point pan, an
    // upward swipe, or a tap that slides 30 points.
    const Case cases[] = {
        {"pan",
         [](Screen& screen) {
             return ui::PanGestureRecognizer::make(screen.shared_from_this(), "pan:");
         },
         [](GestureTest& test) {
             // Four steps of 25 points: the first move begins the pan, the next three change it,
             // and lifting the finger ends it.
             test.driver.drag(test.centre(), {test.centre().x + 100, test.centre().y}, 4);
         },
         {"pan: began", "pan: changed", "pan: changed", "pan: changed", "pan: ended"}},
        {"pan cancelled half way",
         [](Screen& screen) {
             return ui::PanGestureRecognizer::make(screen.shared_from_this(), "pan:");
         },
         [](GestureTest& test) {
             test.driver.touchDown({test.centre()});
             test.driver.touchMove({{test.centre().x, test.centre().y + 40}});
             test.driver.touchMove({{test.centre().x, test.centre().y + 80}});
             // Cancelling the touches after two moves ends the pan as cancelled rather than ended.
             test.driver.cancelTouches();
         },
         {"pan: began", "pan: changed", "pan: cancelled"}},
        {"pan that never moves far enough",
         [](Screen& screen) {
             return ui::PanGestureRecognizer::make(screen.shared_from_this(), "pan:");
         },
         [](GestureTest& test) {
             test.driver.drag(test.centre(), {test.centre().x + 5, test.centre().y}, 2);
         },
         {}},
        {"pinch",
         [](Screen& screen) {
             return ui::PinchGestureRecognizer::make(screen.shared_from_this(), "pinch:");
         },
         [](GestureTest& test) { test.driver.pinch(*test.canvas, 2, 3); },
         {"pinch: began", "pinch: changed", "pinch: changed", "pinch: ended"}},
        {"rotation",
         [](Screen& screen) {
             return ui::RotationGestureRecognizer::make(screen.shared_from_this(), "rotate:");
         },
         [](GestureTest& test) { test.driver.rotate(*test.canvas, 0.6, 3); },
         {"rotate: began", "rotate: changed", "rotate: changed", "rotate: ended"}},
        {"swipe",
         [](Screen& screen) {
             return ui::SwipeGestureRecognizer::make(screen.shared_from_this(), "swipe:");
         },
         [](GestureTest& test) { test.driver.swipe(*test.canvas, ui::SwipeDirection::right); },
         {"swipe: ended"}},
        {"swipe the wrong way",
         [](Screen& screen) {
             return ui::SwipeGestureRecognizer::make(screen.shared_from_this(), "swipe:");
         },
         [](GestureTest& test) { test.driver.swipe(*test.canvas, ui::SwipeDirection::up); },
         {}},
        {"tap",
         [](Screen& screen) {
             return ui::TapGestureRecognizer::make(screen.shared_from_this(), "tap:");
         },
         [](GestureTest& test) { test.driver.tap(*test.canvas); },
         {"tap: ended"}},
        {"tap that slides away",
         [](Screen& screen) {
             return ui::TapGestureRecognizer::make(screen.shared_from_this(), "tap:");
         },
         [](GestureTest& test) {
             test.driver.drag(test.centre(), {test.centre().x + 30, test.centre().y}, 3);
         },
         {}},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        auto recognizer = testCase.make(*screen);
        canvas->addGestureRecognizer(recognizer);
        // The log is cleared after adding the recogniser, so only the gesture's actions are
        // compared.
        screen->log.clear();
        testCase.gesture(*this);
        EXPECT_EQ(screen->log, testCase.expected);
        EXPECT_EQ(recognizer->state(), State::possible) << "reset once the touches are over";
        // Removing it leaves the canvas bare for the next row, so recognisers from earlier rows
        // cannot compete.
        canvas->removeGestureRecognizer(*recognizer);
    }
}

TEST_F(GestureTest, PanReportsTranslationVelocityAndTakesANewTranslation) {
    auto pan = ui::PanGestureRecognizer::make();
    canvas->addGestureRecognizer(pan);
    std::vector<Point> translations;
    std::vector<Point> velocities;
    screen->registerAction("pan:", [&](const std::shared_ptr<ui::Responder>&) {
        // Each action reads translation and velocity and then zeroes the translation, so every
        // later reading is the movement since the previous action.
        translations.push_back(pan->translation(canvas.get()));
        velocities.push_back(pan->velocity(canvas.get()));
        pan->setTranslation({0, 0}, canvas.get());
    });
    pan->addTarget(screen, "pan:");
    const Point start = centre();
    // Three points over 0.2 seconds give two legs of 0.1 seconds each: 20 points right, then 30
    // points down. The third action comes at the end of the drag.
    driver.drag({start, {start.x + 20, start.y}, {start.x + 20, start.y + 30}}, 0.2);
    ASSERT_EQ(translations.size(), 3U);
    EXPECT_EQ(translations[0], (Point{20, 0}));
    EXPECT_EQ(translations[1], (Point{0, 30})) << "counted from the last setTranslation";
    EXPECT_EQ(velocities[1], (Point{0, 300})) << "30 points in 0.1 s";
    EXPECT_EQ(pan->location(canvas.get()), (Point{0, 0})) << "no touches once reset";
}

TEST_F(GestureTest, PinchAndRotationValuesApplySinceTheyWereLastSet) {
    auto pinch = ui::PinchGestureRecognizer::make();
    auto rotation = ui::RotationGestureRecognizer::make();
    auto both = std::make_shared<Simultaneous>();
    // Both recognisers share the Simultaneous delegate, so neither blocks the other on the
    // canvas's touches.
    pinch->delegate = both;
    rotation->delegate = both;
    canvas->addGestureRecognizer(pinch);
    canvas->addGestureRecognizer(rotation);
    double product = 1;
    double turned = 0;
    screen->registerAction("pinch:", [&](const std::shared_ptr<ui::Responder>&) {
        // Multiplying in each scale and resetting it to 1 makes the product the total scale, so a
        // pinch to 3 comes back as 3 whatever the number of steps. The rotation handler sums its
        // increments the same way.
        product *= pinch->scale();
        pinch->setScale(1);
    });
    screen->registerAction("rotate:", [&](const std::shared_ptr<ui::Responder>&) {
        turned += rotation->rotation();
        rotation->setRotation(0);
    });
    pinch->addTarget(screen, "pinch:");
    rotation->addTarget(screen, "rotate:");
    driver.pinch(*canvas, 3, 6);
    EXPECT_NEAR(product, 3, 1e-9);
    driver.rotate(*canvas, -std::numbers::pi / 2, 6);
    EXPECT_NEAR(turned, -std::numbers::pi / 2, 1e-9);
}

TEST_F(GestureTest, ASingleTapThatRequiresTheDoubleTapToFailWaitsForIt) {
    auto single = ui::TapGestureRecognizer::make(screen, "tap:");
    auto twice = ui::TapGestureRecognizer::make(screen, "doubleTap:");
    twice->numberOfTapsRequired = 2;
    // single waits for twice to fail before it may act.
    single->requireToFail(twice);
    canvas->addGestureRecognizer(single);
    canvas->addGestureRecognizer(twice);

    driver.tap(*canvas);
    EXPECT_TRUE(screen->log.empty()) << "the double tap may still come";
    // Once the longest gap between taps has passed with no second tap, the double tap fails and
    // the waiting single tap ends.
    dispatch::advance(ui::TapGestureRecognizer::maximumTapInterval);
    EXPECT_EQ(screen->log, (std::vector<std::string>{"tap: ended"}));

    screen->log.clear();
    driver.tap(*canvas, 2);
    // Advancing one second lets any pending timer fire. The single tap still never acts, because
    // the double tap succeeded.
    dispatch::advance(1);
    EXPECT_EQ(screen->log, (std::vector<std::string>{"doubleTap: ended"}));
    EXPECT_EQ(single->state(), State::possible);
    EXPECT_EQ(twice->state(), State::possible);
}

TEST_F(GestureTest, WithoutTheRequirementTheSingleTapActsAtOnce) {
    auto single = ui::TapGestureRecognizer::make(screen, "tap:");
    auto twice = ui::TapGestureRecognizer::make(screen, "doubleTap:");
    twice->numberOfTapsRequired = 2;
    canvas->addGestureRecognizer(twice);
    canvas->addGestureRecognizer(single);
    // With no requirement, the single tap ends on the first tap and the double tap on the second.
    // That order holds even though twice was added first.
    driver.tap(*canvas, 2);
    EXPECT_EQ(screen->log, (std::vector<std::string>{"tap: ended", "doubleTap: ended"}));
}

TEST_F(GestureTest, OnlyOneRecogniserActsUnlessADelegateAllowsBoth) {
    for (const bool together : {false, true}) {
        SCOPED_TRACE(together);
        // Each pass makes a fresh pair, and both are removed at the end so the second pass starts
        // clean.
        auto pan = ui::PanGestureRecognizer::make(screen, "pan:");
        auto swipe = ui::SwipeGestureRecognizer::make(screen, "swipe:");
        auto delegate = std::make_shared<Simultaneous>();
        if (together)
            swipe->delegate = delegate;
        canvas->addGestureRecognizer(pan);
        canvas->addGestureRecognizer(swipe);
        screen->log.clear();
        // The pan begins at the first move; the swipe would recognise at the second.
        driver.swipe(*canvas, ui::SwipeDirection::right);
        EXPECT_EQ(screen->log.front(), "pan: began");
        // Counting "swipe: ended" separates the two passes: it appears once with the delegate and
        // never without.
        const bool swiped = std::count(screen->log.begin(), screen->log.end(), "swipe: ended") == 1;
        EXPECT_EQ(swiped, together);
        canvas->removeGestureRecognizer(*pan);
        canvas->removeGestureRecognizer(*swipe);
    }
}

TEST_F(GestureTest, ARecogniserTakesTheTouchesFromTheViewWhenItRecognises) {
    auto pan = ui::PanGestureRecognizer::make(screen, "pan:");
    canvas->addGestureRecognizer(pan);
    driver.drag(centre(), {centre().x, centre().y + 100}, 3);
    // The pan recognises at the first move and cancels the view's touch, so the view sees no
    // moves.
    EXPECT_EQ(canvas->log, (std::vector<std::string>{"began", "cancelled"}));

    canvas->log.clear();
    pan->cancelsTouchesInView = false;
    driver.drag(centre(), {centre().x, centre().y + 100}, 2);
    // With cancelsTouchesInView off, the view keeps every event: two moves for a two-step drag,
    // then the lift.
    EXPECT_EQ(canvas->log, (std::vector<std::string>{"began", "moved", "moved", "ended"}));
}

TEST_F(GestureTest, AButtonKeepsItsTapFromATapRecogniserAbove) {
    // In window points the button's frame is (20, 120, 100, 44), inside the canvas, which spans y
    // 100 to 500.
    auto button = ui::Button::make(ui::Button::Type::system, Rect::make(20, 20, 100, 44));
    canvas->addSubview(button);
    int pressed = 0;
    button->addAction([&](ui::Control&) { ++pressed; }, ui::ControlEvent::touchUpInside);
    canvas->addGestureRecognizer(ui::TapGestureRecognizer::make(screen, "tap:"));

    // A tap on the button works the button and leaves the canvas's tap recogniser silent.
    EXPECT_TRUE(driver.tap(*button));
    EXPECT_EQ(pressed, 1);
    EXPECT_TRUE(screen->log.empty());
    // (300, 400) is on the canvas but clear of the button, so there the recogniser acts.
    driver.tap({300, 400});
    EXPECT_EQ(screen->log, (std::vector<std::string>{"tap: ended"}));
}

// Makes every recogniser it answers for wait until the asking one has failed.
class EveryoneWaits : public ui::GestureRecognizerDelegate {
public:
    bool shouldBeRequiredToFailBy(ui::GestureRecognizer&, ui::GestureRecognizer&) override {
        return true;
    }
};

TEST_F(GestureTest, InACycleOfWaitsTheRecogniserNearestTheTouchActsAndTheNextGestureStillWorks) {
    struct Case {
        const char* name;
        std::function<std::shared_ptr<ui::GestureRecognizer>(Screen&, const std::string&)> make;
        std::function<void(GestureTest&, Point)> gesture;
        const char* inner;
        const char* outer;
    };
    // Both factories return the base recogniser type, so either fits the Case's make field.
    const auto tap = [](Screen& screen, const std::string& action) {
        return std::shared_ptr<ui::GestureRecognizer>(ui::TapGestureRecognizer::make(
            std::static_pointer_cast<ui::Responder>(screen.shared_from_this()), action));
    };
    const auto pan = [](Screen& screen, const std::string& action) {
        return std::shared_ptr<ui::GestureRecognizer>(ui::PanGestureRecognizer::make(
            std::static_pointer_cast<ui::Responder>(screen.shared_from_this()), action));
    };
    const auto tapAt = [](GestureTest& test, Point at) { test.driver.tap(at); };
    const auto dragFrom = [](GestureTest& test, Point at) {
        test.driver.drag(at, {at.x + 60, at.y}, 3);
    };
    // inner and outer are the first log lines expected for a gesture on the inner view and for one
    // on the canvas alone.
    const Case cases[] = {
        {"taps", tap, tapAt, "inner ended", "outer ended"},
        {"pans", pan, dragFrom, "inner began", "outer began"},
    };
    for (const auto& testCase : cases) {
        for (const bool explicitly : {false, true}) {
            SCOPED_TRACE(std::string(testCase.name) + (explicitly ? " explicit" : " delegated"));
            auto inner = TouchLog::make(Rect::make(20, 20, 80, 80));
            canvas->addSubview(inner);
            screen->handle("inner");
            screen->handle("outer");
            auto innerRecognizer = testCase.make(*screen, "inner");
            auto outerRecognizer = testCase.make(*screen, "outer");
            auto waits = std::make_shared<EveryoneWaits>();
            // Either each recogniser requires the other to fail, or both answer to EveryoneWaits.
            // Either way builds a cycle of waits.
            if (explicitly) {
                innerRecognizer->requireToFail(outerRecognizer);
                outerRecognizer->requireToFail(innerRecognizer);
            } else {
                innerRecognizer->delegate = waits;
                outerRecognizer->delegate = waits;
            }
            inner->addGestureRecognizer(innerRecognizer);
            canvas->addGestureRecognizer(outerRecognizer);
            // The inner view is (20, 20, 80, 80) in the canvas, so its centre is (60, 60) there
            // and (60, 160) in the window. (300, 300) on the canvas is (300, 400) in the window,
            // clear of the inner view.
            const Point onInner = inner->convertToWindow(inner->bounds().center());
            const Point onCanvasOnly = canvas->convertToWindow({300, 300});

            // Two rounds show the cycle does not stick. After each gesture both recognisers are
            // back in possible, and the next gesture still recognises.
            for (int round = 0; round < 2; ++round) {
                screen->log.clear();
                testCase.gesture(*this, onInner);
                ASSERT_FALSE(screen->log.empty());
                EXPECT_EQ(screen->log.front(), testCase.inner);
                // The outer recogniser must stay silent while the inner one acts.
                EXPECT_EQ(std::count_if(screen->log.begin(), screen->log.end(),
                                        [](const auto& line) { return line.starts_with("outer"); }),
                          0);
                EXPECT_EQ(innerRecognizer->state(), State::possible);
                EXPECT_EQ(outerRecognizer->state(), State::possible);

                screen->log.clear();
                testCase.gesture(*this, onCanvasOnly);
                ASSERT_FALSE(screen->log.empty());
                EXPECT_EQ(screen->log.front(), testCase.outer);
            }
            // The inner view leaves the tree with its recogniser still attached, and the outer one
            // is removed from the canvas by hand. The next pass then starts with a bare canvas.
            inner->removeFromSuperview();
            canvas->removeGestureRecognizer(*outerRecognizer);
        }
    }
}

TEST_F(GestureTest, ADelegateThatSaysNoStopsTheRecogniser) {
    class Refuses : public ui::GestureRecognizerDelegate {
        // Refusing to begin keeps the tap from acting at all.
        bool gestureRecognizerShouldBegin(ui::GestureRecognizer&) override { return false; }
    };
    auto refuses = std::make_shared<Refuses>();
    auto tap = ui::TapGestureRecognizer::make(screen, "tap:");
    tap->delegate = refuses;
    canvas->addGestureRecognizer(tap);
    driver.tap(*canvas);
    EXPECT_TRUE(screen->log.empty());
    // The recogniser never took the touches, so the canvas gets them through to ended, with no
    // cancel.
    EXPECT_EQ(canvas->log, (std::vector<std::string>{"began", "ended"}));
}

} // namespace
