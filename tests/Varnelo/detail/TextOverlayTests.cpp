/*
 * Tests the detail screen's text overlay: adding a text, dragging it to the delete zone or off the
 * video, pinching, rotating, cancelling gestures, tapping to edit, and ending typing. Each test
 * runs on the TextOverlay fixture. It opens an item, waits for playback, settles the reveal and
 * clears the haptic log, so each test's expectations count only its own haptics. Tests drive
 * touches through the driver, then call settle() so animations and pending work finish before the
 * end state is checked. Looping tests remove each text from the player so the next case starts
 * without earlier texts.
 */
#include "DetailFixture.h"
#include "dispatch/Clock.h"
#include "dispatch/MainLoop.h"
#include "ui/FeedbackGenerator.h"
#include "ui/Font.h"
#include "ui/PanGestureRecognizer.h"
#include "ui/PinchGestureRecognizer.h"
#include "ui/RotationGestureRecognizer.h"
#include "ui/Screen.h"
#include "ui/TapGestureRecognizer.h"
#include "ui/TextView.h"

#include <cmath>

namespace detailtest {
namespace {

using varnelo::GifDetailViewController;

// Used for scale factors, which come out of transform arithmetic and may not be exactly equal to
// the literal.
constexpr double tolerance = 1e-9;

// The expected heavy impact haptic; every other field keeps its default, and haptics() compares
// whole events apart from time.
ui::HapticEvent impact() {
    ui::HapticEvent event;
    event.impactStyle = ui::ImpactStyle::heavy;
    return event;
}

// The expected success notification haptic, fired when a drag is released inside the delete zone.
ui::HapticEvent success() {
    ui::HapticEvent event;
    event.kind = ui::HapticEvent::Kind::notification;
    event.notificationType = ui::NotificationFeedbackType::success;
    return event;
}

// The kinds and styles of the haptics fired since the last clear; their times vary.
std::vector<ui::HapticEvent> haptics() {
    std::vector<ui::HapticEvent> result;
    for (auto event : ui::HapticLog::events()) {
        // Zeroing the time lets a recorded event equal impact() or success(), whose time is also
        // left at zero.
        event.time = 0;
        result.push_back(event);
    }
    return result;
}

// For a rotation combined with a uniform scale, a = s·cos θ and b = s·sin θ, so atan2(b, a)
// returns θ whatever s is. Its range is (−π, π], so the −1.0 rotation tested below reads back
// unchanged.
double angle(const graphics::AffineTransform& transform) {
    return std::atan2(transform.b, transform.a);
}

// Returns 0 when no animation is stored under the key, so an expected 0 means the change was
// applied without an animation.
double duration(const ui::View& view, const std::string& key) {
    const auto animation = view.layer()->animation(key);
    return animation ? animation->timing.duration : 0;
}

// Uses a looser tolerance than exact equality because points converted between the window and the
// player can differ in the last bits.
void expectNear(graphics::Point actual, graphics::Point expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-6);
    EXPECT_NEAR(actual.y, expected.y, 1e-6);
}

graphics::Point offset(graphics::Point point, double dx, double dy) {
    return {point.x + dx, point.y + dy};
}

// A detail screen playing its item, with no text yet and its reveal over.
class TextOverlay : public DetailScreen {
protected:
    // Returns on a fatal failure in the base SetUp, so the fixture never opens an item on a broken
    // base screen.
    void SetUp() override {
        DetailScreen::SetUp();
        if (HasFatalFailure())
            return;
        detail = open(catalogueItem());
        ASSERT_TRUE(waitForPlayback(*detail));
        player = detail->playerView();
        zone = detail->deleteView();
        picker = detail->collectionView();
        ASSERT_TRUE(player && zone && picker);
        // Lets the reveal run out first, and only then clears the log, so haptics from the reveal
        // are not counted in any test.
        settle();
        ui::HapticLog::clear();
    }

    // Lets every animation, completion and pending tap run out.
    static void settle() {
        // Moves the dispatch clock first, so timers that fall due can queue their work, and then
        // drains the main loop to run that work.
        dispatch::advance(1);
        dispatch::mainloop::drain();
    }

    std::shared_ptr<ui::TextView> addText() { return tapAddText(*detail); }
    // A text with content, no longer edited, typing over.
    std::shared_ptr<ui::TextView> typedText(const std::string& content) {
        auto text = addText();
        // Uses EXPECT rather than ASSERT because an ASSERT cannot be used in a function that
        // returns a value; the text is still returned when typing fails.
        EXPECT_TRUE(driver->type(content));
        endTyping();
        return text;
    }
    // Taps the overlay at the left edge of the player, where no text covers it.
    void endTyping() {
        tapOverlay(*detail);
        settle();
    }

    // center() is in the superview's coordinates, so the point is converted through the superview.
    // The view must be in a view hierarchy.
    [[nodiscard]] graphics::Point windowCentre(const ui::View& view) const {
        return view.superview()->convertToWindow(view.center());
    }
    // Where a text is placed for typing: half the screen width and a fifth of its height. On a
    // 390×844 screen that is (195, 168.8).
    [[nodiscard]] graphics::Point newTextCentre() const {
        const auto screen = ui::Screen::main().bounds();
        return {screen.width() * 0.5, screen.height() / 5};
    }
    // The video layer's frame centre, in the player's coordinates, is where texts are recentred
    // to.
    [[nodiscard]] graphics::Point videoCentre() const {
        return player->avLayer()->frame().center();
    }
    // A deleted text is removed from the player, so being outside the player's subviews is how
    // deletion is detected.
    [[nodiscard]] bool isTextOnScreen(const ui::View& text) const {
        return text.superview() == player;
    }
    [[nodiscard]] double overlayAlpha() const { return detail->overlayView()->alpha(); }

    std::shared_ptr<GifDetailViewController> detail;
    std::shared_ptr<varnelo::GifPlayerView> player;
    std::shared_ptr<ui::ImageView> zone;
    std::shared_ptr<ui::CollectionView> picker;
};

// ---- Adding -------------------------------------------------------------------------------

TEST_F(TextOverlay, TheAddTextButtonPutsAnEditedTextOverTheDimmedVideo) {
    // The new text must be the frontmost subview of the player and as wide as the screen.
    const auto text = addText();
    ASSERT_TRUE(text);

    EXPECT_EQ(player->subviews().back(), text);
    EXPECT_EQ(text->bounds().size, (graphics::Size{ui::Screen::main().bounds().width(),
                                                   GifDetailViewController::newTextHeight}));
    // Made with its top at the player's centre, then moved up for typing.
    EXPECT_EQ(detail->lastTextViewTransCenter(),
              (graphics::Point{ui::Screen::main().bounds().width() / 2,
                               player->center().y + GifDetailViewController::newTextHeight / 2}));
    EXPECT_EQ(detail->lastTextViewTransform(), graphics::AffineTransform::identity());
    EXPECT_EQ(text->center(), newTextCentre());
    // The move up to newTextCentre animates over textMoveDuration.
    EXPECT_DOUBLE_EQ(duration(*text, "position"), GifDetailViewController::textMoveDuration);

    ASSERT_TRUE(text->font());
    EXPECT_EQ(text->font()->familyName(), "Liberation Sans");
    EXPECT_EQ(text->font()->pointSize(), 35);
    EXPECT_EQ(text->textAlignment, ui::TextAlignment::center);
    EXPECT_EQ(text->textColor, graphics::Color::white());
    EXPECT_EQ(text->autocorrectionType, ui::TextAutocorrectionType::no);
    EXPECT_FALSE(text->isScrollEnabled());
    EXPECT_EQ(text->layer()->shadowColor(), graphics::Color::black());
    EXPECT_EQ(text->layer()->shadowOffset(), (graphics::Size{1, 0}));
    EXPECT_DOUBLE_EQ(text->layer()->shadowOpacity(), 0.2);
    EXPECT_DOUBLE_EQ(text->layer()->shadowRadius(), 1);
    EXPECT_EQ(text->layer()->backgroundColor(), graphics::Color::clear());

    EXPECT_TRUE(text->isFirstResponder());
    EXPECT_TRUE(window->isKeyboardShown());
    EXPECT_EQ(detail->activeTextView(), text);
    EXPECT_EQ(detail->lastTextViewFont(), text->font());
    EXPECT_TRUE(detail->isTyping());
    EXPECT_FALSE(detail->isMoving());
    // While typing, the overlay is fully visible and touchable. It fades in over
    // editorFadeDuration.
    EXPECT_EQ(overlayAlpha(), 1);
    EXPECT_EQ(picker->alpha(), 1);
    EXPECT_DOUBLE_EQ(duration(*detail->overlayView(), "opacity"),
                     GifDetailViewController::editorFadeDuration);
}

// Checks the order of the recognisers as well as their types. The pan takes exactly one touch, so
// two-finger gestures reach the pinch and rotation recognisers. Only the tap recogniser has no
// delegate.
TEST_F(TextOverlay, ATextHasItsFourRecognisersInOrder) {
    const auto text = addText();
    const auto screen = std::static_pointer_cast<ui::GestureRecognizerDelegate>(detail);
    const auto& recognizers = text->gestureRecognizers();
    ASSERT_EQ(recognizers.size(), 4u);
    const auto pan = std::dynamic_pointer_cast<ui::PanGestureRecognizer>(recognizers[0]);
    ASSERT_TRUE(pan);
    EXPECT_EQ(pan->minimumNumberOfTouches, 1);
    EXPECT_EQ(pan->maximumNumberOfTouches, 1);
    EXPECT_EQ(pan->delegate.lock(), screen);
    ASSERT_TRUE(std::dynamic_pointer_cast<ui::PinchGestureRecognizer>(recognizers[1]));
    EXPECT_EQ(recognizers[1]->delegate.lock(), screen);
    ASSERT_TRUE(std::dynamic_pointer_cast<ui::RotationGestureRecognizer>(recognizers[2]));
    EXPECT_EQ(recognizers[2]->delegate.lock(), screen);
    const auto tap = std::dynamic_pointer_cast<ui::TapGestureRecognizer>(recognizers[3]);
    ASSERT_TRUE(tap);
    EXPECT_EQ(tap->numberOfTapsRequired, 1);
    EXPECT_FALSE(tap->delegate.lock());
    EXPECT_EQ(text->delegate.lock(), std::static_pointer_cast<ui::TextViewDelegate>(detail));
}

// Adding again must end the first editing. Ending it puts back the saved font (Sans 35) over the
// Serif set while typing, and leaves the text where it was typed.
TEST_F(TextOverlay, AddingWhileEditingEndsTheEarlierEditingFirst) {
    const auto first = addText();
    ASSERT_TRUE(driver->type("First"));
    // A family chosen while typing.
    first->setFont(ui::Font::named("Liberation Serif", 20));
    const auto typedAt = first->center();
    const auto second = addText();
    ASSERT_NE(first, second);

    EXPECT_FALSE(first->isFirstResponder());
    EXPECT_EQ(first->font()->familyName(), "Liberation Sans");
    EXPECT_EQ(first->font()->pointSize(), 35);
    EXPECT_EQ(first->center(), typedAt);
    EXPECT_EQ(second->center(), newTextCentre());
    EXPECT_TRUE(second->isFirstResponder());
    EXPECT_EQ(detail->activeTextView(), second);
    EXPECT_EQ(player->subviews().back(), second);
}

TEST_F(TextOverlay, ATextAddedBeforeTheRevealShowsAndATapOnTheOverlayEndsItsTyping) {
    // Closes the fixture's screen and reopens one whose player never reveals, so text is added
    // while the loading indicator still runs.
    detail->dismiss(false);
    dispatch::mainloop::drain();
    // An original without an MP4: the player is never revealed.
    detail = open(sizedItem("270", "480"));
    player = detail->playerView();
    picker = detail->collectionView();
    // No overlay exists before the first text is added.
    ASSERT_FALSE(detail->overlayView());
    ASSERT_EQ(player->alpha(), 0);

    const auto text = addText();
    ASSERT_TRUE(text && detail->overlayView());
    const auto overlay = detail->overlayView();
    EXPECT_EQ(overlay->superview(), player);
    EXPECT_EQ(overlay->alpha(), 1);
    EXPECT_EQ(player->subviews().back(), text);
    EXPECT_EQ(player->alpha(), 1) << "the text shows at once";
    // A 0 duration means the player became visible with no fade.
    EXPECT_EQ(duration(*player, "opacity"), 0);

    endTyping();
    EXPECT_FALSE(detail->isTyping());
    EXPECT_FALSE(text->isFirstResponder());
    EXPECT_EQ(overlay->alpha(), 0);
    EXPECT_EQ(picker->alpha(), 0);
    EXPECT_TRUE(isTextOnScreen(*text));
    EXPECT_TRUE(detail->loadingIndicator()->isAnimating()) << "still not revealed";

    // Should playback start after all, it keeps the overlay.
    detail->playerViewDidStartPlaying(*player);
    EXPECT_EQ(detail->overlayView(), overlay);
    EXPECT_EQ(std::count(player->subviews().begin(), player->subviews().end(), overlay), 1);
}

// ---- Dragging -----------------------------------------------------------------------------

TEST_F(TextOverlay, DraggingShrinksOverTheDeleteZoneAndDeletesOnlyWhenReleasedThere) {
    // Table-driven. Each entry into the zone fires one impact and shrinks the text to a quarter of
    // its size. Releasing inside deletes the text with a success haptic. Leaving the zone, or
    // cancelling, restores scale 1 and fires no success. finalScale is only checked when the text
    // survives.
    const struct {
        const char* name;
        // Finger positions after the press on the text: "z" the zone's centre, "o" a point
        // outside the zone, above it.
        std::string path;
        bool cancel;
        double scaleInside;
        double finalScale;
        bool deleted;
        std::vector<ui::HapticEvent> haptics;
    } cases[] = {
        {"into the zone and out", "ozo", false, 0.25, 1, false, {impact()}},
        {"released inside", "oz", false, 0.25, 0, true, {impact(), success()}},
        {"in, out and in again", "ozoz", false, 0.25, 0, true, {impact(), impact(), success()}},
        {"cancelled inside", "oz", true, 0.25, 1, false, {impact()}},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        const auto text = typedText("Bin");
        ui::HapticLog::clear();
        const auto zoneCentre = windowCentre(*zone);
        // 120 points straight above the zone's centre, which is treated as outside the zone.
        const auto outside = offset(zoneCentre, 0, -120);
        // The press starts on the text's centre, so the pan recogniser of that text takes the
        // drag.
        driver->touchDown({windowCentre(*text)});
        for (const char step : each.path) {
            driver->touchMove({step == 'z' ? zoneCentre : outside});
            EXPECT_TRUE(detail->isMoving());
            EXPECT_FALSE(zone->isHidden());
            EXPECT_EQ(overlayAlpha(), 1);
            if (step == 'z') {
                EXPECT_NEAR(text->transform().a, each.scaleInside, tolerance);
                // While inside the zone, the text snaps its centre to the zone's centre and the
                // shrink animates over textMoveDuration.
                expectNear(text->center(), player->convertFromWindow(zoneCentre));
                EXPECT_DOUBLE_EQ(duration(*text, "transform"),
                                 GifDetailViewController::textMoveDuration);
            }
        }
        if (each.cancel)
            driver->cancelTouches();
        else
            driver->touchUp();
        settle();

        EXPECT_EQ(!isTextOnScreen(*text), each.deleted);
        if (!each.deleted) {
            EXPECT_NEAR(text->transform().a, each.finalScale, tolerance);
        }
        EXPECT_EQ(haptics(), each.haptics);
        EXPECT_FALSE(detail->isMoving());
        EXPECT_FALSE(detail->lastPanPoint());
        EXPECT_TRUE(zone->isHidden());
        // However the drag ends, the zone hides again and the overlay goes back to alpha 0.
        EXPECT_EQ(overlayAlpha(), 0);
        EXPECT_EQ(presented(), detail);
        // Removes the text if it survived, so the next case starts with no leftover text.
        text->removeFromSuperview();
    }
}

// A drag that starts inside the zone fires no impact and never applies the shrink. Leaving the
// zone and releasing keeps the text at identity.
TEST_F(TextOverlay, ADragThatBeganInsideTheZoneNeverGrowsTheText) {
    const auto text = typedText("Inside");
    // Placed over the zone, so the press is already inside it.
    text->setCenter(zone->center());
    // The drag begins with the finger still inside, then leaves.
    driver->touchDown({windowCentre(*zone)});
    driver->touchMove({offset(windowCentre(*zone), 15, 0)});
    // The small first move makes sure the pan has begun and recorded a point before the finger
    // leaves the zone.
    ASSERT_TRUE(detail->lastPanPoint());
    driver->touchMove({offset(windowCentre(*zone), 0, -120)});
    driver->touchUp();
    settle();
    EXPECT_TRUE(isTextOnScreen(*text));
    EXPECT_EQ(text->transform(), graphics::AffineTransform::identity());
    EXPECT_TRUE(haptics().empty());
}

TEST_F(TextOverlay, ATextReleasedOutsideTheVideoGoesBackToItsCentre) {
    // The player's frame in window coordinates, so the release points below can be placed relative
    // to the video's top and bottom.
    const auto playerFrame = player->convert(player->bounds(), nullptr);
    const struct {
        const char* name;
        // Where the finger is released, in the window; beside the delete zone.
        graphics::Point to;
        bool recentred;
    } cases[] = {
        {"inside the video", {300, playerFrame.midY()}, false},
        {"above the video", {300, playerFrame.minY() - 40}, true},
        {"low on the screen, below the video", {300, playerFrame.maxY() + 40}, true},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        const auto text = typedText("Away");
        driver->drag(windowCentre(*text), each.to);
        // A release within the video's vertical span leaves the text under the finger. Above or
        // below it, the text animates back to the video's centre.
        expectNear(text->center(),
                   each.recentred ? videoCentre() : player->convertFromWindow(each.to));
        if (each.recentred) {
            EXPECT_DOUBLE_EQ(duration(*text, "position"),
                             GifDetailViewController::textMoveDuration);
        }
        settle();
        EXPECT_TRUE(isTextOnScreen(*text));
        EXPECT_EQ(presented(), detail) << "releasing a text never closes the screen";
        // The screen's view must not have been moved by the drag.
        EXPECT_EQ(detail->view()->frame().minY(), 0);
        text->removeFromSuperview();
    }
}

// ---- Pinching and rotating ----------------------------------------------------------------

TEST_F(TextOverlay, APinchScalesTheFontBelowTheLargestSizeAndNeverBelowTheSmallest) {
    // The expected sizes are size × scale whenever that stays within the limits: 35×2 = 70 and
    // 30×2.9 = 87. When the product passes the largest size, the font keeps its old size: 45×2 =
    // 90 stays 45 and 80×1.5 = 120 stays 80. So the largest size lies between 87 and 90. Below 8
    // the size is clamped to 8: 12×0.5 = 6 gives 8. A missing font starts from systemFont(12), so
    // 12×2 = 24.
    const struct {
        const char* name;
        std::optional<double> size;
        double scale;
        double expected;
    } cases[] = {
        {"larger", 35, 2, 70},
        {"smaller", 35, 0.5, 17.5},
        {"just below the largest", 30, 2.9, 87},
        {"reaching the largest", 45, 2, 45},
        {"past the largest", 80, 1.5, 80},
        {"down to the smallest", 12, 0.5, 8},
        {"at the smallest", 8, 0.5, 8},
        {"no font counts as the default", std::nullopt, 2, 24},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        const auto text = typedText("Pinch me");
        text->setFont(each.size ? ui::Font::named("Liberation Sans", *each.size) : std::nullopt);
        // One move: the whole scale arrives in one event.
        ASSERT_TRUE(driver->pinch(*text, each.scale, 1)) << driver->dump();
        settle();

        ASSERT_TRUE(text->font());
        EXPECT_NEAR(text->font()->pointSize(), each.expected, 1e-6);
        EXPECT_EQ(text->font()->familyName(),
                  each.size ? "Liberation Sans" : ui::Font::systemFont(12).familyName());
        // After scaling, the bounds are refitted: the width to the intrinsic width and the height
        // to the screen-wide fit.
        EXPECT_EQ(text->bounds().width(), text->intrinsicContentSize().width);
        EXPECT_EQ(text->bounds().height(), text->sizeThatFits({ui::Screen::main().bounds().width(),
                                                               std::numeric_limits<double>::max()})
                                               .height);
        // The pinch changes the font, not the transform.
        EXPECT_EQ(text->transform(), graphics::AffineTransform::identity());
        EXPECT_FALSE(detail->isMoving());
        EXPECT_EQ(overlayAlpha(), 0);
        text->removeFromSuperview();
    }
}

TEST_F(TextOverlay, APinchOverManyEventsAppliesEachChangeOnce) {
    const auto text = typedText("Steps");
    // Five events totalling a scale of 2 must give 70. If each event's scale were applied
    // cumulatively, the result would be larger.
    ASSERT_TRUE(driver->pinch(*text, 2, 5));
    EXPECT_NEAR(text->font()->pointSize(), 70, 1e-6);
}

TEST_F(TextOverlay, ARotationTurnsTheTextByTheWholeAngle) {
    for (const double radians : {0.5, -1.0}) {
        SCOPED_TRACE(radians);
        const auto text = typedText("Turn");
        ASSERT_TRUE(driver->rotate(*text, radians)) << driver->dump();
        // The rotation goes into the transform, and the font size stays at 35.
        EXPECT_NEAR(angle(text->transform()), radians, 1e-6);
        EXPECT_EQ(text->font()->pointSize(), 35);
        EXPECT_FALSE(detail->isMoving());
        settle();
        EXPECT_EQ(overlayAlpha(), 0);
        text->removeFromSuperview();
    }
}

// ---- Cancelled gestures -------------------------------------------------------------------

TEST_F(TextOverlay, ACancelledGestureEndsTheMovingSoTapsWorkAgain) {
    // Finger positions are offsets from the text's centre. The pinch moves the fingers from 100 to
    // 160 points apart. The rotation tilts the line between the fingers away from horizontal.
    const struct {
        const char* name;
        std::vector<graphics::Point> down;
        std::vector<graphics::Point> moved;
    } cases[] = {
        {"drag", {{0, 0}}, {{0, 40}}},
        {"pinch", {{-50, 0}, {50, 0}}, {{-80, 0}, {80, 0}}},
        {"rotation", {{-50, 0}, {50, 0}}, {{-49, -10}, {49, 10}}},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        const auto text = typedText("Cancel");
        const auto centre = windowCentre(*text);
        std::vector<graphics::Point> down, moved;
        for (const auto& finger : each.down)
            down.push_back(offset(centre, finger.x, finger.y));
        for (const auto& finger : each.moved)
            moved.push_back(offset(centre, finger.x, finger.y));
        driver->touchDown(down);
        driver->touchMove(moved);
        // The gesture must be under way, with the overlay shown, before it is cancelled.
        ASSERT_TRUE(detail->isMoving());
        EXPECT_EQ(overlayAlpha(), 1);
        driver->cancelTouches();
        settle();

        EXPECT_FALSE(detail->isMoving());
        EXPECT_FALSE(detail->lastPanPoint());
        EXPECT_TRUE(zone->isHidden());
        EXPECT_EQ(overlayAlpha(), 0);
        EXPECT_TRUE(isTextOnScreen(*text));
        // A tap that edits again after the cancel shows the moving state was cleared.
        ASSERT_TRUE(driver->tap(*text));
        EXPECT_TRUE(text->isFirstResponder());
        endTyping();
        text->removeFromSuperview();
    }
}

// ---- Tapping and editing ------------------------------------------------------------------

TEST_F(TextOverlay, ATapEditsATextAfterABumpAndAHaptic) {
    // A tap fires one impact, brings the text to the front and starts editing it. Text with
    // content stays in place and bumps to a 1.2 scale, which animates back to identity over
    // bumpDuration. An empty text moves to newTextCentre instead of bumping.
    const struct {
        const char* name;
        std::string content;
        bool movesForTyping;
    } cases[] = {
        {"with content: stays", "Hello", false},
        {"empty: moves up for typing", "", true},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        const auto text = addText();
        if (!each.content.empty()) {
            ASSERT_TRUE(driver->type(each.content));
        }
        endTyping();
        // Somewhere else than where new texts are typed.
        driver->drag(windowCentre(*text), offset(windowCentre(*text), 0, 60));
        settle();
        const auto placed = text->center();
        ui::HapticLog::clear();

        ASSERT_TRUE(driver->tap(*text));
        EXPECT_EQ(haptics(), std::vector{impact()});
        EXPECT_EQ(player->subviews().back(), text);
        EXPECT_TRUE(text->isFirstResponder());
        EXPECT_TRUE(detail->isTyping());
        EXPECT_EQ(overlayAlpha(), 1);
        EXPECT_EQ(text->center(), each.movesForTyping ? newTextCentre() : placed);
        if (!each.movesForTyping) {
            EXPECT_EQ(text->transform(), graphics::AffineTransform::scale(1.2, 1.2));
        }
        // Lets only the bump's duration pass before checking that the scale has returned to
        // identity.
        dispatch::advance(GifDetailViewController::bumpDuration);
        dispatch::mainloop::drain();
        EXPECT_EQ(text->transform(), graphics::AffineTransform::identity());
        if (!each.movesForTyping) {
            EXPECT_DOUBLE_EQ(duration(*text, "transform"), GifDetailViewController::bumpDuration);
        }
        endTyping();
        text->removeFromSuperview();
    }
}

// While another text is being typed, tapping either text changes nothing: there is no haptic, no
// bump and no change of the active text.
TEST_F(TextOverlay, ATapOnATextWhileTypingDoesNothing) {
    const auto earlier = typedText("Earlier");
    driver->drag(windowCentre(*earlier), offset(windowCentre(*earlier), 0, 70));
    settle();
    const auto typed = addText();
    settle();
    ui::HapticLog::clear();

    for (const auto& text : {earlier, typed}) {
        ASSERT_TRUE(driver->tap(*text));
        settle();
    }
    EXPECT_FALSE(earlier->isFirstResponder());
    EXPECT_TRUE(typed->isFirstResponder());
    EXPECT_EQ(detail->activeTextView(), typed);
    EXPECT_TRUE(haptics().empty());
    EXPECT_EQ(earlier->transform(), graphics::AffineTransform::identity());
    EXPECT_EQ(player->subviews().back(), typed);
}

TEST_F(TextOverlay, TypingRefitsTheHeightOfAnUnrotatedText) {
    const auto text = addText();
    ASSERT_TRUE(driver->type("Hello"));
    const auto frame = text->frame();
    // The height is refitted to the content at the current width, using an effectively unbounded
    // height limit.
    EXPECT_EQ(frame.height(), text->sizeThatFits({frame.width(), 1e300}).height);

    ASSERT_TRUE(driver->pressReturn());
    ASSERT_TRUE(driver->type("two lines"));
    // A second line grows the text downward. The top edge and the width stay fixed.
    EXPECT_GT(text->frame().height(), frame.height());
    EXPECT_EQ(text->frame().minY(), frame.minY());
    EXPECT_EQ(text->frame().width(), frame.width());

    // Once the text is rotated, typing leaves its frame exactly as it was, so the refit applies
    // only to unrotated texts.
    text->setTransform(graphics::AffineTransform::rotation(0.3));
    const auto rotated = text->frame();
    ASSERT_TRUE(driver->pressReturn());
    ASSERT_TRUE(driver->type("three"));
    EXPECT_EQ(text->frame(), rotated);
}

TEST_F(TextOverlay, EndingTheEditingGivesTheFontBackAndRecentresOnlyBeyondTheMargin) {
    const double videoHeight = player->avLayer()->frame().height();
    // The cases show that a text whose frame extends 24 points beyond the video's top or bottom
    // stays, while one extending 26 points is recentred. So the margin lies between those two
    // values.
    const struct {
        const char* name;
        // Where the text's frame is put while it is edited.
        double top;
        bool recentred;
    } cases[] = {
        {"inside", videoHeight / 2, false},
        {"24 points above", -24, false},
        {"26 points above", -26, true},
        {"bottom 24 points below", videoHeight + 24, false},
        {"bottom 26 points below", videoHeight + 26, true},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        const auto text = addText();
        ASSERT_TRUE(driver->type("Edge"));
        const double height = text->frame().height();
        // A case past the video's height gives the bottom edge, so the text's height is subtracted
        // to get its top. With a height of 40, videoHeight + 26 becomes a top of videoHeight − 14.
        const double top = each.top > videoHeight ? each.top - height : each.top;
        text->setCenter({text->center().x, top + height / 2});
        const auto placed = text->center();
        text->setFont(ui::Font::named("Liberation Mono", 50));
        endTyping();

        EXPECT_EQ(text->center(), each.recentred ? videoCentre() : placed);
        // Ending the edit puts back the saved font, replacing the Mono 50 set during editing.
        EXPECT_EQ(text->font(), ui::Font::named("Liberation Sans", 35));
        EXPECT_FALSE(detail->activeTextView());
        EXPECT_FALSE(text->isFirstResponder());
        EXPECT_FALSE(detail->isTyping());
        EXPECT_EQ(overlayAlpha(), 0);
        EXPECT_EQ(picker->alpha(), 0);
        text->removeFromSuperview();
    }
}

TEST_F(TextOverlay, ATextWithoutAFontGetsTheDefaultFontBack) {
    const auto text = typedText("Plain");
    text->setFont(std::nullopt);
    ASSERT_TRUE(driver->tap(*text));
    // A text with no font records systemFont(12) as its saved font, and that font is given back
    // when editing ends.
    EXPECT_EQ(detail->lastTextViewFont(), ui::Font::systemFont(12));
    endTyping();
    EXPECT_EQ(text->font(), ui::Font::systemFont(12));
}

// A drag or pinch during typing ends the editing of that text, but the typing state and the
// visible overlay remain until the overlay is tapped. The restored font is only checked for the
// drag.
TEST_F(TextOverlay, ADragWhileTypingEndsTheEditingAndTheOverlayStillEndsTheTyping) {
    for (const bool drag : {true, false}) {
        SCOPED_TRACE(drag ? "dragged" : "pinched");
        const auto text = addText();
        ASSERT_TRUE(driver->type("Busy"));
        text->setFont(ui::Font::named("Liberation Serif", 20));
        if (drag)
            driver->drag(windowCentre(*text), offset(windowCentre(*text), 30, 50));
        else
            ASSERT_TRUE(driver->pinch(*text, 1.5));
        settle();

        EXPECT_FALSE(text->isFirstResponder());
        EXPECT_FALSE(detail->activeTextView());
        if (drag) {
            EXPECT_EQ(text->font(), ui::Font::named("Liberation Sans", 35));
        }
        EXPECT_TRUE(detail->isTyping());
        EXPECT_FALSE(detail->isMoving());
        EXPECT_EQ(overlayAlpha(), 1) << "the overlay stays touchable while typing";
        EXPECT_EQ(picker->alpha(), 1);

        endTyping();
        EXPECT_FALSE(detail->isTyping());
        EXPECT_EQ(overlayAlpha(), 0);
        EXPECT_EQ(picker->alpha(), 0);
        text->removeFromSuperview();
    }
}

TEST_F(TextOverlay, ADoubleTapTogglesTheFavouriteOnlyWhenNotTyping) {
    const auto text = addText();
    // A double tap while typing must neither set the favourite nor call the handler counted by the
    // fixture.
    ASSERT_TRUE(driver->tap(*text, 2));
    settle();
    EXPECT_FALSE(detail->isFavorite());
    EXPECT_EQ(handlerCalls, 0);

    endTyping();
    // Once typing has ended, a double tap on the player sets the favourite and calls the handler
    // exactly once.
    ASSERT_TRUE(driver->tap(*player, 2));
    settle();
    EXPECT_TRUE(detail->isFavorite());
    EXPECT_EQ(handlerCalls, 1);
}

} // namespace
} // namespace detailtest
