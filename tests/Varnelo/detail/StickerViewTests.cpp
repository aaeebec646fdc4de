/*
 * Tests a sticker view that wraps a content view in an inset box with close, flip and rotate
 * handles, and turns gestures into moves, turns with scaling, mirrors, closing and delegate
 * reports. StickerTest calls the gesture handlers directly through a stub recogniser whose state
 * and location each step sets. Reports logs every delegate call with the sticker's centre at that
 * moment, so tests can compare exact centres, transforms, bounds and report sequences.
 * StickerInputTest puts the same stage in a window and sends real touches through hit testing and
 * the recognisers, to check that the handles and the body work together. Numbers are worked from a
 * 200 × 100 content centred at (200, 150).
 */
#include "Varnelo/detail/StickerView.h"
#include "dispatch/Clock.h"
#include "dispatch/MainLoop.h"
#include "render/Canvas.h"
#include "render/Renderer.h"
#include "ui/ImageView.h"
#include "ui/InputDriver.h"
#include "ui/PanGestureRecognizer.h"
#include "ui/TapGestureRecognizer.h"
#include "ui/Window.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

namespace {

using graphics::AffineTransform;
using graphics::Color;
using graphics::Point;
using graphics::Rect;
using graphics::Size;
using State = ui::GestureRecognizerState;
using varnelo::StickerView;
using Log = std::vector<std::string>;

constexpr double pi = std::numbers::pi;

// Formats a point as (x, y) with default stream output, so whole values print without decimals, in
// the same form the expected log strings use.
std::string at(Point point) {
    std::ostringstream out;
    out << "(" << point.x << ", " << point.y << ")";
    return out.str();
}

// Logs each report with where the sticker's centre was when it came.
class Reports : public varnelo::StickerViewDelegate {
public:
    // Every report, in the order it arrived.
    Log log;

    void stickerViewDidBeginMoving(StickerView& view) override { note("beginMoving", view); }
    void stickerViewDidChangeMoving(StickerView& view) override { note("changeMoving", view); }
    void stickerViewDidEndMoving(StickerView& view) override { note("endMoving", view); }
    void stickerViewDidBeginRotating(StickerView& view) override { note("beginRotating", view); }
    void stickerViewDidChangeRotating(StickerView& view) override { note("changeRotating", view); }
    void stickerViewDidEndRotating(StickerView& view) override { note("endRotating", view); }
    // Close is logged with whether the sticker still had a superview. This shows whether the
    // report came before or after removal.
    void stickerViewDidClose(StickerView& view) override {
        log.push_back(std::string("close") + (view.superview() ? " on screen" : " gone"));
    }
    void stickerViewDidTap(StickerView& view) override { note("tap", view); }

private:
    void note(const std::string& step, StickerView& view) {
        log.push_back(step + " " + at(view.center()));
    }
};

// A recogniser whose state and location the test sets, for calling the steps directly.
class StubRecognizer : public ui::GestureRecognizer {
public:
    static std::shared_ptr<StubRecognizer> make() {
        return std::shared_ptr<StubRecognizer>(new StubRecognizer);
    }
    void set(State state, Point location) {
        location_ = location;
        setState(state);
    }
    // Ignores which view asks and returns the stored point, so every handler sees the coordinates
    // the test gave.
    [[nodiscard]] Point location(const ui::View*) const override { return location_; }

private:
    StubRecognizer() = default;
    Point location_;
};

// One recogniser update: the state to set and where the pointer is.
struct Step {
    State state;
    Point pointer;
};

// Reads the angle of the transform's first column. For a pure rotation by θ, a is cos θ and b is
// sin θ, so atan2 gives θ back.
double rotationOf(const AffineTransform& transform) {
    return std::atan2(transform.b, transform.a);
}

// Checks for a rotation by the angle with no scale, shear or translation: a unit first column, a
// second column perpendicular to it (c = −b, d = a), and zero tx and ty. Any size change must
// therefore show up in the bounds.
void expectPureRotation(const AffineTransform& transform, double angle) {
    // A half turn reads as either pi or -pi.
    EXPECT_NEAR(std::remainder(rotationOf(transform) - angle, 2 * pi), 0, 1e-5);
    EXPECT_NEAR(transform.a * transform.a + transform.b * transform.b, 1, 1e-9);
    EXPECT_NEAR(transform.c, -transform.b, 1e-12);
    EXPECT_NEAR(transform.d, transform.a, 1e-12);
    EXPECT_EQ(transform.tx, 0);
    EXPECT_EQ(transform.ty, 0);
}

// A sticker around a 200 × 100 content on a stage, its centre at (200, 150), reporting to a log.
class StickerTest : public ::testing::Test {
public:
    std::shared_ptr<ui::View> stage = ui::View::make(Rect::make(0, 0, 400, 600));
    std::shared_ptr<ui::View> content = ui::View::make(Rect::make(100, 100, 200, 100));
    std::shared_ptr<StickerView> sticker = StickerView::make(content);
    std::shared_ptr<Reports> reports = std::make_shared<Reports>();
    // One stub recogniser is shared by every move and rotate step in a test.
    std::shared_ptr<StubRecognizer> pointer = StubRecognizer::make();
    const Point centre{200, 150};

    // The delegate is set only here, after make, so a sticker made by make alone has none, which
    // the first test checks.
    void SetUp() override {
        stage->addSubview(sticker);
        sticker->setDelegate(reports);
    }

    // Feeds each step through the stub to the handler in order, as a live recogniser would report
    // them.
    void move(const std::vector<Step>& steps) {
        for (const auto& step : steps) {
            pointer->set(step.state, step.pointer);
            sticker->handleMoveGesture(*pointer);
        }
    }
    void rotate(const std::vector<Step>& steps) {
        for (const auto& step : steps) {
            pointer->set(step.state, step.pointer);
            sticker->handleRotateGesture(*pointer);
        }
    }
};

TEST_F(StickerTest, WrapsItsContentWithTheHandlesInsideItsBounds) {
    // The frame is the content frame grown by the inset on every side. With inset i that is (100 −
    // i, 100 − i, 200 + 2i, 100 + 2i), which keeps the centre at (200, 150).
    const double inset = sticker->defaultInset();
    EXPECT_GT(inset, 0);
    EXPECT_EQ(sticker->frame(),
              Rect::make(100 - inset, 100 - inset, 200 + 2 * inset, 100 + 2 * inset));
    EXPECT_EQ(sticker->center(), centre);
    EXPECT_EQ(content->superview(), sticker);
    // The content moves into the sticker at (inset, inset) and keeps its 200 × 100 size.
    EXPECT_EQ(content->frame(), Rect::make(inset, inset, 200, 100));
    EXPECT_EQ(sticker->contentView(), content);

    // Expected defaults: all three handles enabled and shown, the default minimum size (which is
    // positive), a clear outline, no user info, and no delegate on a fresh sticker.
    EXPECT_TRUE(sticker->enableClose() && sticker->enableRotate() && sticker->enableFlip() &&
                sticker->showEditingHandlers());
    EXPECT_EQ(sticker->minimumSize(), sticker->defaultMinimumSize());
    EXPECT_GT(sticker->defaultMinimumSize(), 0);
    EXPECT_EQ(sticker->outlineBorderColor(), Color::clear());
    EXPECT_FALSE(sticker->userInfo().has_value());
    EXPECT_EQ(StickerView::make(content)->delegate(), nullptr);

    // Each handle has an image, sits wholly inside the sticker's bounds, and is what hit testing
    // returns at its own centre.
    const Rect box = sticker->bounds();
    for (const auto& handle :
         {sticker->closeImageView(), sticker->flipImageView(), sticker->rotateImageView()}) {
        ASSERT_NE(handle, nullptr);
        EXPECT_NE(handle->image(), nullptr);
        EXPECT_EQ(handle->superview(), sticker);
        EXPECT_EQ(box.intersection(handle->frame()), handle->frame());
        EXPECT_EQ(sticker->hitTest(handle->frame().center()), handle) << "handles take touches";
    }
    // Close sits at the top-left corner. Rotate is centred on the bottom-right inset point, and
    // flip on the top inset line.
    EXPECT_EQ(sticker->closeImageView()->frame().origin, box.origin);
    EXPECT_EQ(sticker->rotateImageView()->frame().center().x, box.maxX() - inset);
    EXPECT_EQ(sticker->rotateImageView()->frame().center().y, box.maxY() - inset);
    EXPECT_EQ(sticker->flipImageView()->frame().center().y, box.minY() + inset);
}

TEST_F(StickerTest, EachRecogniserSitsOnItsViewAndWaitsForEveryOtherToFail) {
    // Pairs each recogniser with the view it must be attached to: move and tap on the sticker, and
    // the other three on their own handles.
    const std::vector<std::pair<std::shared_ptr<ui::GestureRecognizer>, std::shared_ptr<ui::View>>>
        placed = {{sticker->moveGesture(), sticker},
                  {sticker->tapGesture(), sticker},
                  {sticker->rotateGesture(), sticker->rotateImageView()},
                  {sticker->closeGesture(), sticker->closeImageView()},
                  {sticker->flipGesture(), sticker->flipImageView()}};
    // The sticker is each recogniser's delegate. shouldBeRequiredToFailBy must answer true for all
    // 25 pairs, including a recogniser paired with itself.
    for (const auto& [recognizer, view] : placed) {
        EXPECT_EQ(recognizer->view(), view);
        EXPECT_EQ(recognizer->delegate.lock().get(), sticker.get());
        for (const auto& [other, unused] : placed)
            EXPECT_TRUE(sticker->shouldBeRequiredToFailBy(*recognizer, *other));
    }
}

TEST_F(StickerTest, TheMoveFollowsThePointerFromWhereItBegan) {
    struct Case {
        const char* name;
        std::vector<Step> steps;
        Point centre;
        Log reports;
    };
    // The pan begins 10 right and 10 below the centre, and later centres keep that offset from the
    // pointer: (240, 120) gives (230, 110), and (250, 200) gives (240, 190). Cancelled and failed
    // neither move nor report, and a possible step does nothing.
    const Point began{210, 160};
    const Case cases[] = {
        {"began only", {{State::began, began}}, {200, 150}, {"beginMoving (200, 150)"}},
        {"changed",
         {{State::began, began}, {State::changed, {240, 120}}},
         {230, 110},
         {"beginMoving (200, 150)", "changeMoving (230, 110)"}},
        {"ended applies the final offset before it reports",
         {{State::began, began}, {State::changed, {240, 120}}, {State::ended, {250, 200}}},
         {240, 190},
         {"beginMoving (200, 150)", "changeMoving (230, 110)", "endMoving (240, 190)"}},
        {"cancelled stays where the last change put it",
         {{State::began, began}, {State::changed, {240, 120}}, {State::cancelled, {300, 300}}},
         {230, 110},
         {"beginMoving (200, 150)", "changeMoving (230, 110)"}},
        {"failed stays where the last change put it",
         {{State::began, began}, {State::changed, {240, 120}}, {State::failed, {300, 300}}},
         {230, 110},
         {"beginMoving (200, 150)", "changeMoving (230, 110)"}},
        {"possible does nothing", {{State::possible, {300, 300}}}, {200, 150}, {}},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // Each case starts from the same centre with an empty log.
        sticker->setCenter(centre);
        reports->log.clear();
        move(testCase.steps);
        EXPECT_EQ(sticker->center(), testCase.centre);
        EXPECT_EQ(reports->log, testCase.reports);
    }
}

TEST_F(StickerTest, ANewMoveCountsFromWhereTheStickerWasLeft) {
    // The first move leaves the centre at (250, 150). The second pan begins at (0, 0), so its
    // offset is (250, 150), and the pointer at (10, 20) puts the centre at (260, 170).
    move({{State::began, {210, 160}}, {State::ended, {260, 160}}});
    move({{State::began, {0, 0}}, {State::changed, {10, 20}}});
    EXPECT_EQ(sticker->center(), (Point{260, 170}));
}

TEST_F(StickerTest, TheRotationTurnsAndScalesAboutTheCentre) {
    const Size size = sticker->bounds().size; // 230 × 130
    const Point right{300, 150};              // 100 points right of the centre
    struct Case {
        const char* name;
        std::function<void(StickerView&)> setUp;
        std::vector<Step> steps;
        double angle;
        Size size;
        Log reports;
    };
    // Turn and scale come from the pointer's angle and distance from the centre, compared with
    // where the pan began. Starting 100 right, (200, 250) is a quarter turn at the same distance,
    // and (400, 150) is no turn at twice the distance, which doubles the bounds. A prior rotation
    // of 0.5 plus 0.25 gives 0.75, and the 2 × 3 scale is dropped. At (210, 150), a tenth of the
    // distance, a minimum of 65 holds the factor at 65/130 = 0.5 (115 × 65). With a minimum of 0,
    // both sides take the full tenth: 23 × 13.
    const Case cases[] = {
        {"a quarter turn",
         {},
         {{State::began, right}, {State::changed, {200, 250}}},
         pi / 2,
         size,
         {"beginRotating (200, 150)", "changeRotating (200, 150)"}},
        {"twice as far",
         {},
         {{State::began, right}, {State::changed, {400, 150}}},
         0,
         {size.width * 2, size.height * 2},
         {"beginRotating (200, 150)", "changeRotating (200, 150)"}},
        {"continues from the view's rotation and drops its scale",
         [](StickerView& view) {
             view.setTransform(AffineTransform::rotation(0.5).scaledBy(2, 3));
         },
         {{State::began, right},
          {State::changed, {200 + 100 * std::cos(0.25), 150 + 100 * std::sin(0.25)}}},
         0.75,
         size,
         {"beginRotating (200, 150)", "changeRotating (200, 150)"}},
        {"never below the least size",
         [](StickerView& view) { view.setMinimumSize(65); },
         {{State::began, right}, {State::changed, {210, 150}}},
         0,
         {size.width * 0.5, 65},
         {"beginRotating (200, 150)", "changeRotating (200, 150)"}},
        {"without a least size it shrinks freely",
         [](StickerView& view) { view.setMinimumSize(0); },
         {{State::began, right}, {State::changed, {210, 150}}},
         0,
         {size.width * 0.1, size.height * 0.1},
         {"beginRotating (200, 150)", "changeRotating (200, 150)"}},
        {"began on the centre only turns",
         {},
         {{State::began, {200, 150}}, {State::changed, {200, 250}}},
         pi / 2,
         size,
         {"beginRotating (200, 150)", "changeRotating (200, 150)"}},
        {"ended only reports",
         {},
         {{State::began, right}, {State::changed, {400, 150}}, {State::ended, {200, 160}}},
         0,
         {size.width * 2, size.height * 2},
         {"beginRotating (200, 150)", "changeRotating (200, 150)", "endRotating (200, 150)"}},
        {"cancelled and failed do nothing",
         {},
         {{State::began, right}, {State::cancelled, {200, 250}}, {State::failed, {400, 150}}},
         0,
         size,
         {"beginRotating (200, 150)"}},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // Each case uses a fresh sticker, so one case's set-up and transform cannot carry into the
        // next.
        auto view = StickerView::make(ui::View::make(Rect::make(100, 100, 200, 100)));
        stage->addSubview(view);
        view->setDelegate(reports);
        reports->log.clear();
        if (testCase.setUp)
            testCase.setUp(*view);
        for (const auto& step : testCase.steps) {
            pointer->set(step.state, step.pointer);
            view->handleRotateGesture(*pointer);
        }
        // Only cases whose second step is a change produce a rotation worth checking. The
        // cancelled case is checked on size and reports alone.
        if (testCase.steps.size() > 1 && testCase.steps[1].state == State::changed)
            expectPureRotation(view->transform(), testCase.angle);
        EXPECT_NEAR(view->bounds().size.width, testCase.size.width, 1e-9);
        EXPECT_NEAR(view->bounds().size.height, testCase.size.height, 1e-9);
        // Scaling changes only the bounds size. The origin and the centre stay where they were.
        EXPECT_EQ(view->bounds().origin, (Point{0, 0}));
        EXPECT_EQ(view->center(), centre);
        EXPECT_EQ(reports->log, testCase.reports);
        view->removeFromSuperview();
    }
}

TEST_F(StickerTest, BoundsWithoutAWidthOrHeightScaleWithoutALeastSizeAndStayFinite) {
    // Starting from a zero width, height or both, the doubled distance must give finite sizes
    // exactly twice the flat ones, so a zero side stays zero.
    for (const Size flat : {Size{230, 0}, Size{0, 130}, Size{0, 0}}) {
        SCOPED_TRACE(at({flat.width, flat.height}));
        // The transform is reset and the flat bounds set before each pan, so each case starts
        // unturned.
        sticker->setTransform({});
        sticker->setBounds(Rect{{0, 0}, flat});
        rotate({{State::began, {300, 150}}, {State::changed, {400, 150}}});
        const Rect box = sticker->bounds();
        EXPECT_TRUE(std::isfinite(box.size.width) && std::isfinite(box.size.height));
        EXPECT_EQ(box.size.width, flat.width * 2);
        EXPECT_EQ(box.size.height, flat.height * 2);
    }
}

TEST_F(StickerTest, ARotationKeepsWhatItStoredAtBeganUntilTheNextBegan) {
    rotate({{State::began, {300, 150}}, {State::changed, {200, 250}}});
    // The next change still counts from the first began: a half turn, twice as far.
    rotate({{State::changed, {0, 150}}});
    // (0, 150) lies 200 left of the centre: a half turn at twice the stored 100-point distance, so
    // the width is 2 × 230 = 460.
    expectPureRotation(sticker->transform(), pi);
    EXPECT_NEAR(sticker->bounds().size.width, 460, 1e-9);
    // A new began starts from the view as it is now.
    rotate({{State::began, {0, 150}}, {State::changed, {200, -50}}});
    // Measured from the new began at angle π, the pointer at angle −π/2 adds a quarter turn to the
    // stored half turn, which reads as −π/2. The distance is unchanged, so the width stays 460.
    expectPureRotation(sticker->transform(), -pi / 2);
    EXPECT_NEAR(sticker->bounds().size.width, 460, 1e-9);
}

TEST_F(StickerTest, CloseReportsThenLeavesTheScreen) {
    // The close report must arrive while the sticker is still on the stage, and the sticker is
    // gone afterwards.
    sticker->handleCloseGesture(*pointer);
    EXPECT_EQ(reports->log, (Log{"close on screen"}));
    EXPECT_EQ(sticker->superview(), nullptr);
}

TEST_F(StickerTest, FlipMirrorsTheContentAndSendsNoReport) {
    const auto before = sticker->bounds();
    // Flip mirrors only the content and animates the content's transform over flipDuration. The
    // sticker's own transform and bounds stay untouched, and a second flip restores identity.
    sticker->handleFlipGesture(*pointer);
    EXPECT_EQ(content->transform(), AffineTransform::scale(-1, 1));
    auto animation =
        std::dynamic_pointer_cast<ui::BasicAnimation>(content->layer()->animation("transform"));
    ASSERT_NE(animation, nullptr);
    EXPECT_EQ(animation->timing.duration, StickerView::flipDuration);
    EXPECT_EQ(sticker->transform(), AffineTransform::identity());
    EXPECT_EQ(sticker->bounds(), before);

    sticker->handleFlipGesture(*pointer);
    EXPECT_EQ(content->transform(), AffineTransform::identity());
    EXPECT_TRUE(reports->log.empty());
}

TEST_F(StickerTest, FlipKeepsTheContentsOwnTransform) {
    content->setTransform(AffineTransform::rotation(0.3));
    // The mirror is composed onto the content's existing rotation instead of replacing it.
    sticker->handleFlipGesture(*pointer);
    EXPECT_EQ(content->transform(), AffineTransform::rotation(0.3).scaledBy(-1, 1));
}

TEST_F(StickerTest, TapReports) {
    // The tap report carries the centre at the moment of the tap.
    sticker->handleTapGesture(*pointer);
    EXPECT_EQ(reports->log, (Log{"tap (200, 150)"}));
}

TEST_F(StickerTest, WithoutADelegateEveryStepStillActs) {
    sticker->setDelegate(nullptr);
    // Without a delegate the steps still act: the ended pointer at (230, 180), 10 right and below
    // the began point's offset, puts the centre at (220, 170).
    move({{State::began, {210, 160}}, {State::changed, {220, 170}}, {State::ended, {230, 180}}});
    EXPECT_EQ(sticker->center(), (Point{220, 170}));
    // (320, 170) is 100 right of the moved centre and (220, 370) is 200 below it: a quarter turn
    // at twice the distance, so the width becomes 460.
    rotate({{State::began, {320, 170}}, {State::changed, {220, 370}}, {State::ended, {0, 0}}});
    expectPureRotation(sticker->transform(), pi / 2);
    EXPECT_NEAR(sticker->bounds().size.width, 460, 1e-9);
    sticker->handleFlipGesture(*pointer);
    EXPECT_EQ(content->transform(), AffineTransform::scale(-1, 1));
    sticker->handleTapGesture(*pointer);
    sticker->handleCloseGesture(*pointer);
    // Close still removes the sticker, and the log stays empty throughout.
    EXPECT_EQ(sticker->superview(), nullptr);
    EXPECT_TRUE(reports->log.empty());
}

TEST_F(StickerTest, TheSwitchesHideTheHandlesAtTheNextLayout) {
    struct Case {
        const char* name;
        // Pointer to the setter under test. Each case turns it off, checks, then turns it back on,
        // so the next case starts with every handle shown.
        void (StickerView::*setFlag)(bool);
        std::vector<bool> shown; // close, flip, rotate
    };
    const Case cases[] = {
        {"close", &StickerView::setEnableClose, {false, true, true}},
        {"flip", &StickerView::setEnableFlip, {true, false, true}},
        {"rotate", &StickerView::setEnableRotate, {true, true, false}},
        {"all", &StickerView::setShowEditingHandlers, {false, false, false}},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        ((*sticker).*testCase.setFlag)(false);
        // Hiding is applied at layout, so a layout is forced after the switch.
        sticker->setNeedsLayout();
        sticker->layoutIfNeeded();
        EXPECT_EQ((std::vector<bool>{!sticker->closeImageView()->isHidden(),
                                     !sticker->flipImageView()->isHidden(),
                                     !sticker->rotateImageView()->isHidden()}),
                  testCase.shown);
        ((*sticker).*testCase.setFlag)(true);
    }
}

TEST_F(StickerTest, TheOutlineTakesItsColour) {
    // Setting the colour also sets the layer's border colour, and the border gets a positive
    // width.
    sticker->setOutlineBorderColor(Color::systemBlue());
    EXPECT_EQ(sticker->outlineBorderColor(), Color::systemBlue());
    EXPECT_EQ(sticker->layer()->borderColor(), Color::systemBlue());
    EXPECT_GT(sticker->layer()->borderWidth(), 0);
}

TEST(StickerViewDeathTest, TheArchiveAndFrameInitialisersStopTheProgram) {
    // Both initialisers must end the process with these exact messages. The threadsafe style
    // re-runs the test binary for each death check.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(StickerView::initWithCoder(),
                 "Fatal error: init\\(coder:\\) has not been implemented");
    EXPECT_DEATH(StickerView::initWithFrame(Rect::make(0, 0, 10, 10)),
                 "Use of unimplemented initializer 'init\\(frame:\\)' for class "
                 "'Varnelo\\.StickerView'");
}

// The sticker in a window, driven by touches through hit testing and the recognisers.
class StickerInputTest : public StickerTest {
public:
    // The driver is declared after the window, so it is built bound to a window that already
    // exists.
    std::shared_ptr<ui::Window> window = ui::Window::make();
    ui::InputDriver driver{window};

    // The stage goes into a visible key window. The drain runs queued appearance work before any
    // touch is sent.
    void SetUp() override {
        StickerTest::SetUp();
        window->addSubview(stage);
        window->makeKeyAndVisible();
        dispatch::mainloop::drain();
    }

    // Centre of the view's bounds in window coordinates, where touches are given.
    Point inWindow(const ui::View& view) const {
        return view.convertToWindow(view.bounds().center());
    }

    // Drags from the point: a first move of 12 points along `first` starts the pan, then
    // the finger goes to `to` and lifts.
    void drag(Point from, Point firstStep, Point to) {
        // The first move starts the pan. The drain lets queued gesture handling finish before any
        // check.
        driver.touchDown({from});
        driver.touchMove({firstStep});
        driver.touchMove({to});
        driver.touchUp();
        dispatch::mainloop::drain();
    }

    // The finger travels (62, 30) in all, but the centre must move (50, 30), because the move
    // counts from where the pan began, 12 points in. A tap on the content must then give exactly
    // one report.
    void expectTheBodyStillMovesAndTaps() {
        const Point start = sticker->center();
        const Point body = sticker->convertToWindow(sticker->bounds().center());
        reports->log.clear();
        drag(body, {body.x + 12, body.y}, {body.x + 62, body.y + 30});
        EXPECT_EQ(sticker->center(), (Point{start.x + 50, start.y + 30}));
        ASSERT_FALSE(reports->log.empty());
        EXPECT_EQ(reports->log.front(), "beginMoving " + at(start));
        EXPECT_EQ(reports->log.back(), "endMoving " + at(sticker->center()));

        reports->log.clear();
        EXPECT_TRUE(driver.tap(*content));
        EXPECT_EQ(reports->log, (Log{"tap " + at(sticker->center())}));
    }
};

TEST_F(StickerInputTest, ADragOnTheRotateHandleTurnsAndScalesWithoutMovingTheCentre) {
    // Everything here is in window coordinates. The handle's offset from the centre gives the
    // radial direction.
    const Point c = inWindow(*sticker);
    const Point handle = inWindow(*sticker->rotateImageView());
    const double dx = handle.x - c.x, dy = handle.y - c.y;
    const double length = std::hypot(dx, dy);
    // Outwards along the radius to start the pan, then a quarter turn one and a half times as
    // far from the centre as where the pan began.
    const Point started{handle.x + 12 * dx / length, handle.y + 12 * dy / length};
    // The pan begins at distance length + 12. The end point is that vector turned a quarter, (−dy,
    // dx), and stretched to 1.5 times that distance, so the result must be a quarter turn with
    // bounds 1.5 times as large.
    const double factor = 1.5 * (length + 12) / length;
    const Point turned{c.x - dy * factor, c.y + dx * factor};
    const Size size = sticker->bounds().size;

    drag(handle, started, turned);

    expectPureRotation(sticker->transform(), pi / 2);
    EXPECT_NEAR(sticker->bounds().size.width, size.width * 1.5, 1e-3);
    EXPECT_NEAR(sticker->bounds().size.height, size.height * 1.5, 1e-3);
    // The centre stays at (200, 150) throughout a rotate drag, and every report carries it. The
    // body must still move and tap afterwards.
    EXPECT_EQ(sticker->center(), centre);
    ASSERT_EQ(reports->log.size(), 3u);
    EXPECT_EQ(reports->log[0], "beginRotating (200, 150)");
    EXPECT_EQ(reports->log[1], "changeRotating (200, 150)");
    EXPECT_EQ(reports->log[2], "endRotating (200, 150)");
    expectTheBodyStillMovesAndTaps();
}

TEST_F(StickerInputTest, TouchesOnTheHandlesActOnTheHandleAloneAndTheNextGestureStillWorks) {
    struct Case {
        const char* name;
        std::function<void(StickerInputTest&)> gesture;
        std::function<void(StickerInputTest&)> check;
    };
    // Each case taps or drags one part, checks what only that part does, and restores the sticker.
    // Close puts the sticker back on the stage so the body checks can run.
    const Case cases[] = {
        {"close",
         [](StickerInputTest& test) {
             EXPECT_TRUE(test.driver.tap(*test.sticker->closeImageView()));
         },
         [](StickerInputTest& test) {
             EXPECT_EQ(test.reports->log, (Log{"close on screen"}));
             EXPECT_EQ(test.sticker->superview(), nullptr);
             test.stage->addSubview(test.sticker);
         }},
        {"flip",
         [](StickerInputTest& test) {
             EXPECT_TRUE(test.driver.tap(*test.sticker->flipImageView()));
         },
         [](StickerInputTest& test) {
             EXPECT_TRUE(test.reports->log.empty());
             EXPECT_EQ(test.content->transform(), AffineTransform::scale(-1, 1));
             EXPECT_EQ(test.sticker->transform(), AffineTransform::identity());
         }},
        {"body tap", [](StickerInputTest& test) { EXPECT_TRUE(test.driver.tap(*test.content)); },
         [](StickerInputTest& test) { EXPECT_EQ(test.reports->log, (Log{"tap (200, 150)"})); }},
        {"body drag",
         [](StickerInputTest& test) {
             const Point body = test.inWindow(*test.content);
             test.drag(body, {body.x, body.y + 12}, {body.x, body.y + 40});
         },
         [](StickerInputTest& test) {
             // The finger went 40 down, but the pan began 12 in, so the centre moves 28 to (200,
             // 178).
             EXPECT_EQ(test.sticker->center(), (Point{200, 178}));
             EXPECT_EQ(test.reports->log.front(), "beginMoving (200, 150)");
         }},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // Every case starts from the same centre with unflipped content and an empty log.
        sticker->setCenter(centre);
        content->setTransform({});
        dispatch::mainloop::drain();
        reports->log.clear();
        testCase.gesture(*this);
        testCase.check(*this);
        // Twice: a gesture that was held up once would hold up the one after it too.
        expectTheBodyStillMovesAndTaps();
        expectTheBodyStillMovesAndTaps();
    }
}

TEST_F(StickerInputTest, AFlipShowsTheContentMirroredOnceItsAnimationEnds) {
    const Rect box = content->bounds();
    // The content is split into a red left half and a blue right half, so a mirror swaps the
    // colours read at fixed points.
    auto left = ui::View::make(Rect::make(0, 0, box.size.width / 2, box.size.height));
    auto right =
        ui::View::make(Rect::make(box.size.width / 2, 0, box.size.width / 2, box.size.height));
    left->setBackgroundColor(Color{1, 0, 0, 1});
    right->setBackgroundColor(Color{0, 0, 1, 1});
    content->addSubview(left);
    content->addSubview(right);
    render::Renderer renderer;
    // Draws the whole stage afresh and reads the pixel at x on the centre's row.
    const auto colourAt = [&](double x) {
        const auto size = stage->bounds().size;
        render::Canvas canvas(static_cast<int>(size.width), static_cast<int>(size.height));
        renderer.draw(*stage, canvas, 1);
        return canvas.pixel(static_cast<int>(x), static_cast<int>(centre.y));
    };
    const Color red{1, 0, 0, 1};
    const Color blue{0, 0, 1, 1};
    // A quarter of the content in from each side, clear of the handles.
    const double leftX = centre.x - box.size.width / 4;
    const double rightX = centre.x + box.size.width / 4;
    // With the 200-wide content these points are x = 150 and x = 250. Before any flip, red is on
    // the left.
    EXPECT_EQ(colourAt(leftX), red);
    EXPECT_EQ(colourAt(rightX), blue);

    EXPECT_TRUE(driver.tap(*sticker->flipImageView()));
    // The clock moves by the flip duration and the queue drains, so the drawing shows the finished
    // mirror and not a frame part way through.
    dispatch::advance(StickerView::flipDuration);
    dispatch::mainloop::drain();
    EXPECT_EQ(colourAt(leftX), blue);
    EXPECT_EQ(colourAt(rightX), red);

    // A second flip must bring the colours back to their first sides.
    EXPECT_TRUE(driver.tap(*sticker->flipImageView()));
    dispatch::advance(StickerView::flipDuration);
    dispatch::mainloop::drain();
    EXPECT_EQ(colourAt(leftX), red);
    EXPECT_EQ(colourAt(rightX), blue);
}

} // namespace
