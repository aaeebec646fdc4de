/*
 * Tests for the upload screen and for the tag-entry modal it presents. The upload tests present
 * the screen through the fixture and check its wiring. Tapping upload reads the chosen file,
 * prints a read-failure line on error and sends nothing. update shows the success animation, and
 * close dismisses the screen. The TagModal fixture opens the modal from the add-tag button. Its
 * tests step the test clock through the timeline that each confirmation starts, and check how tags
 * are ordered and added when the modal or the upload screen is gone.
 */
#include "UploadFixture.h"
#include "Varnelo/browse/TextModalViewController.h"
#include "dispatch/Clock.h"
#include "dispatch/MainLoop.h"
#include "net/ReadLimit.h"
#include "services/AnimationView.h"
#include "services/VectorAnimation.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace {

using uploadtest::UploadRoad;
using varnelo::Images;
using varnelo::TextModalViewController;
using varnelo::UploadFileViewController;

using UploadScreen = UploadRoad;

// A record with no identifier whose url is parsed from the address.
Images recordAt(const std::string& address) {
    return Images{nullptr, std::nullopt, foundation::Url::parse(address)};
}

Images recordOf(const std::filesystem::path& file) {
    return Images{nullptr, std::nullopt, foundation::Url::fileUrl(file)};
}

// Checks that the view shows the named animation, that it loaded, and that it is looping and
// playing.
void expectPlaying(const std::shared_ptr<services::AnimationView>& view, const char* name) {
    ASSERT_TRUE(view);
    EXPECT_EQ(view->animation(), services::VectorAnimation::named(name)) << name;
    EXPECT_TRUE(view->animation()) << name << " did not load";
    EXPECT_EQ(view->loopMode, services::LoopMode::loop);
    EXPECT_TRUE(view->isAnimationPlaying());
}

TEST_F(UploadScreen, IsWiredAndKeepsItsImageRepeatingAfterEachLayout) {
    const auto upload = presentUpload(std::nullopt);
    ASSERT_TRUE(upload);
    const auto tags = upload->tagsCollectionView();
    ASSERT_TRUE(tags && upload->progressLabel() && upload->tagsTextField() &&
                upload->imageContainerHeight());
    EXPECT_EQ(tags->dataSource(), upload);
    EXPECT_EQ(tags->delegate(), upload);
    // No tags have been entered, so the tag grid is empty.
    EXPECT_EQ(upload->numberOfItemsInSection(*tags, 0), 0);
    const auto container = upload->uploadContainer();
    ASSERT_TRUE(container);
    EXPECT_TRUE(container->isHidden());

    const auto image = upload->imageToUpload();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->animationRepeatCount, UploadFileViewController::imageRepeatCount);
    // Changing the count and laying out again brings it back to 50, so layout reapplies the count
    // and does not set it only once.
    image->animationRepeatCount = 3;
    upload->view()->setNeedsLayout();
    upload->view()->layoutIfNeeded();
    EXPECT_EQ(image->animationRepeatCount, 50);
}

TEST_F(UploadScreen, UploadReadsTheChosenFileAndSendsNothing) {
    const auto folder = testsupport::caseFolder();
    const auto missing = folder / "missing.png";
    const auto tooLarge = folder / "large.bin";
    // Creates an empty file, then grows it to one byte past net::wholeBodyLimit.
    std::ofstream(tooLarge).close();
    std::filesystem::resize_file(tooLarge, net::wholeBodyLimit + 1);
    const auto photo = libraryRecords(1);
    ASSERT_EQ(photo.size(), 1u);

    struct Case {
        const char* name;
        std::optional<Images> record;
        const char* uploadAddress;
        long errors;
    };
    // A library photo reads without error, while a missing file, a folder, an oversized file and a
    // web address each print the read-failure line once. With no record or no url, nothing is
    // read. The last case shows that an upload address that fails to parse stops the upload before
    // the missing file is read.
    const Case cases[] = {
        {"a library photo", photo[0], nullptr, 0},
        {"a missing file", recordOf(missing), nullptr, 1},
        {"a folder", recordOf(folder), nullptr, 1},
        {"a file over the limit", recordOf(tooLarge), nullptr, 1},
        {"a web address", recordAt(network.baseUrl() + "/photo.png"), nullptr, 1},
        {"no address", Images{}, nullptr, 0},
        {"no record", std::nullopt, nullptr, 0},
        {"an upload address that does not parse", recordOf(missing), "http://no such host/", 0},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        // The upload address override lasts only for this iteration.
        std::optional<testsupport::ScopedEnv> address;
        if (test.uploadAddress)
            address.emplace("VARNELO_UPLOAD_URL", test.uploadAddress);
        // The console keeps lines across iterations, so each case counts only the lines it added.
        const long before = printed(UploadFileViewController::readFailedLine);
        const auto upload = presentUpload(test.record);
        ASSERT_TRUE(upload);
        const auto button = find(*upload, UploadFileViewController::uploadAction);
        ASSERT_TRUE(button && driver->tap(*button));
        ASSERT_TRUE(testsupport::waitUntilSettled());
        EXPECT_FALSE(upload->uploadContainer()->isHidden());
        expectPlaying(upload->uploadProgressView(), UploadFileViewController::loadingAnimationName);
        EXPECT_EQ(printed(UploadFileViewController::readFailedLine) - before, test.errors);
        EXPECT_TRUE(upload->progressLabel()->text().value_or("").empty());
        // Each case dismisses its screen before the next one is presented.
        navigation->dismiss(false);
        dispatch::mainloop::drain();
    }
    // The check covers every case together: none of them made a request to the recording server.
    EXPECT_TRUE(network.targets().empty()) << "nothing reached the network";
}

TEST_F(UploadScreen, EachTapRestartsTheLoadingAnimationAndReadsAgain) {
    // The file does not exist, so every tap prints one read-failure line.
    const auto upload = presentUpload(recordOf(testsupport::caseFolder() / "gone.gif"));
    ASSERT_TRUE(upload);
    const auto button = find(*upload, UploadFileViewController::uploadAction);
    ASSERT_TRUE(button);
    // update first switches the progress view to the success animation; the taps below must
    // replace it.
    upload->update();
    expectPlaying(upload->uploadProgressView(), UploadFileViewController::successAnimationName);
    const auto progress = upload->uploadProgressView();
    for (int tap = 1; tap <= 3; ++tap) {
        SCOPED_TRACE(tap);
        // Half a second on the test clock moves the playing animation off its start before the
        // next tap.
        dispatch::advance(0.5);
        ASSERT_GT(progress->currentTime(), 0) << "the animation has moved on since the last tap";
        ASSERT_TRUE(driver->tap(*button));
        EXPECT_EQ(progress->currentTime(), 0) << "back to its start";
        ASSERT_TRUE(testsupport::waitUntilSettled());
        expectPlaying(upload->uploadProgressView(), UploadFileViewController::loadingAnimationName);
        EXPECT_EQ(printed(UploadFileViewController::readFailedLine), tap);
    }
}

TEST_F(UploadScreen, UpdateShowsTheSuccessAnimation) {
    const auto upload = presentUpload(std::nullopt);
    ASSERT_TRUE(upload);
    // Performs the update action by name and requires that the screen handles it.
    ASSERT_TRUE(upload->perform(UploadFileViewController::updateAction, upload));
    expectPlaying(upload->uploadProgressView(), UploadFileViewController::successAnimationName);
    // The upload container stays hidden because update does not start an upload.
    EXPECT_TRUE(upload->uploadContainer()->isHidden()) << "no upload step";
}

TEST_F(UploadScreen, CloseDismissesIt) {
    const auto upload = presentUpload(std::nullopt);
    ASSERT_TRUE(upload);
    const auto close = find(*upload, UploadFileViewController::closeAction);
    ASSERT_TRUE(close && driver->tap(*close));
    dispatch::advance(ui::ViewController::transitionDuration);
    dispatch::mainloop::drain();
    EXPECT_FALSE(navigation->presentedViewController());
    EXPECT_EQ(upload->appearanceState(), ui::AppearanceState::disappeared);
}

// ---- The tag-entry modal ----------------------------------------------------------------------

class TagModal : public UploadRoad {
protected:
    // Presents an upload screen with no record, taps add-tag, lets the transition finish and takes
    // the modal the upload screen presents.
    void open() {
        upload = presentUpload(std::nullopt);
        ASSERT_TRUE(upload);
        const auto add = find(*upload, UploadFileViewController::addTagAction);
        ASSERT_TRUE(add && driver->tap(*add));
        dispatch::advance(ui::ViewController::transitionDuration);
        dispatch::mainloop::drain();
        modal =
            std::dynamic_pointer_cast<TextModalViewController>(upload->presentedViewController());
        ASSERT_TRUE(modal);
        label = modal->infoLabel();
        field = modal->modalText();
        animation = modal->animatedView();
        ASSERT_TRUE(label && field && animation);
    }

    void typeTag(const std::string& text) {
        ASSERT_TRUE(driver->tap(*field));
        ASSERT_TRUE(driver->type(text));
    }

    [[nodiscard]] int tagCells() const {
        const auto tags = upload->tagsCollectionView();
        // Lays out first, so the visible cells reflect the current tags.
        tags->layoutIfNeeded();
        return static_cast<int>(tags->visibleCells().size());
    }

    std::shared_ptr<UploadFileViewController> upload;
    std::shared_ptr<TextModalViewController> modal;
    std::shared_ptr<ui::Label> label;
    std::shared_ptr<ui::TextField> field;
    std::shared_ptr<services::AnimationView> animation;
};

TEST_F(TagModal, OpensOverTheUploadScreenWithItsStyle) {
    open();
    EXPECT_EQ(modal->storyboardIdentifier(), TextModalViewController::sceneIdentifier);
    EXPECT_EQ(modal->modalPresentationStyle, ui::ModalPresentationStyle::overCurrentContext);
    EXPECT_EQ(modal->modalTransitionStyle, ui::ModalTransitionStyle::crossDissolve);
    EXPECT_EQ(modal->delegate(), upload);
    EXPECT_EQ(label->alpha(), 0);
    EXPECT_EQ(modal->confirmButton()->layer()->cornerRadius(), 10);
    EXPECT_EQ(modal->modalContainer()->layer()->cornerRadius(), 10);
    EXPECT_TRUE(modal->modalTitle());
    expectPlaying(modal->animatedView(), "funny");
    EXPECT_EQ(animation->contentMode, ui::ContentMode::scaleAspectFit);
    EXPECT_EQ(animation->alpha(), 1);
}

TEST_F(TagModal, ConfirmingAddsTheTagAndPlaysTheTimeline) {
    open();
    typeTag("cats");
    // Confirming clears the field and sets the label text at once, but the tag reaches the upload
    // screen only when the main loop runs.
    modal->confirmText();
    EXPECT_TRUE(upload->tags().empty()) << "added on a later turn";
    EXPECT_EQ(field->text(), "");
    EXPECT_EQ(label->text(), "Added");
    EXPECT_EQ(label->textColor, graphics::Color::systemGreen());
    EXPECT_EQ(label->alpha(), 0);
    dispatch::mainloop::drain();
    EXPECT_EQ(upload->tags(), std::vector<std::string>{"cats"});
    // After the tag is added, the full tag list is printed once.
    EXPECT_EQ(printed(R"(["cats"])"), 1);
    EXPECT_EQ(tagCells(), 1);

    struct Step {
        double at;
        double labelAlpha;
        double animationAlpha;
        const char* animationName;
    };
    // Each step is a moment just before or after one of the timeline's marks.
    const Step steps[] = {
        {0.09, 0, 1, "funny"},
        {0.11, 1, 1, "successUploading"},
        {2.59, 1, 1, "successUploading"},
        {2.61, 0, 0, "successUploading"},
        {2.89, 0, 0, "successUploading"},
        {2.91, 0, 1, "funny"},
        {3.5, 0, 1, "funny"},
    };
    // now holds the clock time since confirmation, so each advance moves only the gap to the next
    // step. The marks are a reveal at 0.1 s, a hide at 2.6 s and the return of "funny" at 2.9 s.
    double now = 0;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.at);
        dispatch::advance(step.at - now);
        now = step.at;
        EXPECT_EQ(label->alpha(), step.labelAlpha);
        EXPECT_EQ(animation->alpha(), step.animationAlpha);
        EXPECT_EQ(animation->animation(), services::VectorAnimation::named(step.animationName));
        EXPECT_TRUE(animation->isAnimationPlaying());
    }
    // The timeline never dismisses the modal.
    EXPECT_EQ(upload->presentedViewController(), modal) << "stays until dismissed";
}

TEST_F(TagModal, TwoConfirmationsWithinTheTimelineEachRunTheirOwnRevealAndHide) {
    open();
    const auto confirm = modal->confirmButton();
    ASSERT_TRUE(confirm);
    const auto confirmTag = [&](const std::string& text) {
        typeTag(text);
        // Uses a real tap on the confirm button rather than calling confirmText.
        ASSERT_TRUE(driver->tap(*confirm));
    };
    confirmTag("first");

    struct Step {
        double at; // seconds since the first confirmation
        double labelAlpha;
        double animationAlpha;
        const char* animationName;
        double animationTime; // seconds into the animation shown
    };
    // The second confirmation comes at 1 s: its reveal at 1.1 s restarts "successUploading",
    // the first hide still fades everything out at 2.6 s, and the second one does again at
    // 3.6 s after "funny" came back from the first.
    const Step steps[] = {
        {0.11, 1, 1, "successUploading", 0.01},
        {1.0, 1, 1, "successUploading", 0.9},
        {1.11, 1, 1, "successUploading", 0.01},
        {2.59, 1, 1, "successUploading", 0.29},
        {2.61, 0, 0, "successUploading", 0.31},
        {2.91, 0, 1, "funny", 0.01},
        {3.59, 0, 1, "funny", 0.69},
        {3.61, 0, 0, "funny", 0.71},
        {3.91, 0, 1, "funny", 0.01},
    };
    double now = 0;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.at);
        dispatch::advance(step.at - now);
        now = step.at;
        // The second confirmation is made right after reaching 1.0 s, while the first reveal is
        // still showing; the label text is set again at once.
        if (step.at == 1.0) {
            confirmTag("second");
            EXPECT_EQ(label->text(), "Added");
        }
        EXPECT_EQ(label->alpha(), step.labelAlpha);
        EXPECT_EQ(animation->alpha(), step.animationAlpha);
        EXPECT_EQ(animation->animation(), services::VectorAnimation::named(step.animationName));
        // The tolerance absorbs floating-point error in the summed clock steps.
        EXPECT_NEAR(animation->currentTime(), step.animationTime, 1e-6);
    }
    // Both tags are kept, in the order confirmed.
    EXPECT_EQ(upload->tags(), (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(tagCells(), 2);
    EXPECT_EQ(upload->presentedViewController(), modal);
}

TEST_F(TagModal, TagsAreAddedInOrderEmptyOnesToo) {
    open();
    // An empty tag and one with quotes are both added unchanged.
    for (const char* text : {"one", "", "two \"quoted\""}) {
        typeTag(text);
        const auto confirm = modal->confirmButton();
        ASSERT_TRUE(driver->tap(*confirm));
        dispatch::mainloop::drain();
    }
    EXPECT_EQ(upload->tags(), (std::vector<std::string>{"one", "", "two \"quoted\""}));
    // The printed list escapes the inner quotes; only the final, three-tag state matches this
    // line.
    EXPECT_EQ(printed(R"(["one", "", "two \"quoted\""])"), 1);
    EXPECT_EQ(tagCells(), 3);
}

TEST_F(TagModal, WithoutADelegateConfirmingDoesNothing) {
    open();
    // With no delegate, confirming must leave the field, the label and the tags untouched, even
    // after 3 s.
    modal->setDelegate(nullptr);
    typeTag("kept");
    modal->confirmText();
    dispatch::advance(3);
    EXPECT_EQ(field->text(), "kept");
    EXPECT_FALSE(label->text().has_value() && !label->text()->empty());
    EXPECT_EQ(label->alpha(), 0);
    EXPECT_TRUE(upload->tags().empty());
}

TEST_F(TagModal, DismissingRightAfterConfirmingStillAddsTheTag) {
    open();
    typeTag("late");
    modal->confirmText();
    // Dismissing in the same turn as confirming still lets the queued tag reach the upload screen.
    modal->perform(TextModalViewController::dismissAction, modal);
    dispatch::advance(ui::ViewController::transitionDuration);
    dispatch::mainloop::drain();
    EXPECT_FALSE(upload->presentedViewController());
    EXPECT_EQ(upload->tags(), std::vector<std::string>{"late"});

    // The closed modal lives on only through its scheduled steps: the hide step still runs, but
    // "funny" does not come back once nothing holds the modal.
    const std::weak_ptr<TextModalViewController> watch = modal;
    modal.reset();
    // The scheduled timeline steps are what keep the released modal alive.
    EXPECT_FALSE(watch.expired()) << "its scheduled steps hold it";
    // Past the hide step, both views are invisible and the modal is released.
    dispatch::advance(2.3);
    EXPECT_EQ(label->alpha(), 0);
    EXPECT_EQ(animation->alpha(), 0);
    EXPECT_TRUE(watch.expired());
    // Another second passes the point where "funny" would return; the animation stays
    // "successUploading" and invisible.
    dispatch::advance(1);
    EXPECT_EQ(animation->animation(), services::VectorAnimation::named("successUploading"));
    EXPECT_EQ(animation->alpha(), 0);
}

// An upload screen released before the main loop runs: the queued tag neither keeps it alive nor
// prints a tag list.
TEST(UploadTags, ATagForAGoneUploadScreenIsDropped) {
    foundation::Console::Capture console;
    auto upload = UploadFileViewController::make();
    upload->didEnterText("orphan");
    upload.reset();
    dispatch::mainloop::drain();
    EXPECT_TRUE(console.lines().empty());
}

} // namespace
