/*
 * Checks the custom share activity on its own and inside a sharing sheet. The fixture builds one
 * activity from a type, a title, an image name and an action that records every name it is handed
 * in `calls`. The tests read back its fields, feed `canPerform` every item kind, and follow
 * `perform` through renames and a replaced action. They also confirm that prepared items are let
 * go and that its image is looked up again in whichever images folder is current. The sheet test
 * presents a real sheet, chooses the activity by type, and checks that one action call and one
 * completion come out.
 */
#include "Varnelo/detail/CustomActivityController.h"
#include "dispatch/Clock.h"
#include "foundation/Url.h"
#include "graphics/Image.h"
#include "support/TestSupport.h"
#include "support/UiSupport.h"
#include "ui/ActivityViewController.h"
#include "ui/Window.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <type_traits>

namespace {

using varnelo::CustomActivityController;
using Calls = std::vector<std::string>;

// Checked at compile time: the only way to get an activity is `make` with all four fields.
static_assert(!std::is_default_constructible_v<CustomActivityController>,
              "an activity is always made with its fields");

// Members are built in declaration order, so `calls` exists before the action that appends to it
// is captured; each case gets a fresh activity and an empty `calls`.
class CustomActivityTest : public ::testing::Test {
protected:
    // The type is both what the activity answers and the key the sheet test passes to `choose`.
    static constexpr const char* type = "com.varnelo.studio";
    Calls calls;
    std::shared_ptr<CustomActivityController> activity =
        CustomActivityController::make(type, "Open in Studio", "close",
                                       [this](const std::string& name) { calls.push_back(name); });
};

TEST_F(CustomActivityTest, AnswersTheSheetFromItsFields) {
    EXPECT_EQ(activity->activityType(), type);
    EXPECT_EQ(activity->activityTitle(), "Open in Studio");
    // The category stays `share` whatever the fields hold.
    EXPECT_EQ(activity->activityCategory(), ui::ActivityCategory::share);

    // Getters read the current fields, so a setter changes what the sheet is answered from then
    // on.
    activity->setCustomActivityType("com.varnelo.other");
    activity->setActivityName("Other");
    EXPECT_EQ(activity->activityType(), "com.varnelo.other");
    EXPECT_EQ(activity->activityTitle(), "Other");
}

TEST_F(CustomActivityTest, CanPerformAnyItems) {
    struct Case {
        const char* name;
        std::vector<ui::ActivityItem> items;
    };
    // Covers an empty list, each item kind, a null image pointer and a mix; every one must be
    // accepted.
    const Case cases[] = {
        {"none", {}},
        {"text", {std::string("hello")}},
        {"address", {*foundation::Url::parse("https://example.invalid/a.gif")}},
        {"bytes", {std::vector<uint8_t>{'G', 'I', 'F'}}},
        {"empty image", {std::shared_ptr<const graphics::Image>()}},
        {"several", {std::string("a"), std::vector<uint8_t>{}}},
    };
    for (const auto& c : cases) {
        // Names the failing case in the message, since all cases share one loop.
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(activity->canPerform(c.items));
    }
}

// `perform` passes the title current at the moment of the call, and calls the action exactly once
// per `perform`.
TEST_F(CustomActivityTest, PerformHandsTheCurrentNameToTheActionOnce) {
    activity->perform();
    EXPECT_EQ(calls, (Calls{"Open in Studio"}));

    activity->setActivityName("Renamed");
    activity->perform();
    EXPECT_EQ(calls, (Calls{"Open in Studio", "Renamed"}));

    Calls replaced;
    // Assigning the public action field replaces the fixture's action, so later names go only to
    // `replaced`.
    activity->customActionWhenTapped = [&](const std::string& name) { replaced.push_back(name); };
    activity->perform();
    EXPECT_EQ(replaced, (Calls{"Renamed"}));
    EXPECT_EQ(calls.size(), 2U) << "the replaced action is no longer called";
}

TEST_F(CustomActivityTest, KeepsNoneOfTheItemsItIsPreparedWith) {
    auto image = graphics::Image::make(1, 1, {0, 0, 0, 255});
    ASSERT_NE(image, nullptr);
    const std::weak_ptr<const graphics::Image> watched = image;
    // Moving in gives up the test's only strong reference, so `watched` can stay alive only if the
    // activity kept the image.
    activity->prepare({std::move(image)});
    activity->perform();
    EXPECT_TRUE(watched.expired());
}

// The images folder is a program-wide setting: it is remembered before any case changes it and
// restored in `TearDown` so later tests see the app images again.
class CustomActivityImageTest : public CustomActivityTest {
protected:
    std::filesystem::path previousFolder = graphics::Image::imagesFolder();
    std::filesystem::path folder = testsupport::caseFolder();

    void TearDown() override { graphics::Image::setImagesFolder(previousFolder); }

    // Puts the app image `source` into folder under the name `name`.
    void addImage(const std::filesystem::path& into, const std::string& name,
                  const std::string& source) {
        // Creates the target folder first so `copy_file` can write into a new folder; the source
        // must be an app image in the remembered folder.
        std::filesystem::create_directories(into);
        // With default options `copy_file` throws if the target exists, so each name is added at
        // most once per folder.
        std::filesystem::copy_file(previousFolder / (source + ".png"), into / (name + ".png"));
    }
};

TEST_F(CustomActivityImageTest, IsTheAppImageOfItsNameOrNone) {
    const auto image = activity->activityImage();
    ASSERT_NE(image, nullptr);
    // The same image object as a direct lookup of the name given to `make`.
    EXPECT_EQ(image, graphics::Image::named("close"));

    activity->setActivityImageName("no-such-image");
    // An unknown name gives no image rather than a fallback.
    EXPECT_EQ(activity->activityImage(), nullptr);
}

// Proves there is no cache: the same name gives nothing, then an image once the file appears, then
// a different image after the folder changes.
TEST_F(CustomActivityImageTest, IsLookedUpEachTimeItIsAskedFor) {
    activity->setActivityImageName("badge");
    graphics::Image::setImagesFolder(folder / "first");
    EXPECT_EQ(activity->activityImage(), nullptr);

    addImage(folder / "first", "badge", "close");
    const auto added = activity->activityImage();
    ASSERT_NE(added, nullptr) << "an image that appeared later is found";

    addImage(folder / "second", "badge", "love");
    graphics::Image::setImagesFolder(folder / "second");
    const auto other = activity->activityImage();
    ASSERT_NE(other, nullptr);
    // Different pixels show the second lookup came from the copy of "love", not a kept copy of
    // "close".
    EXPECT_NE(other->rgba(), added->rgba()) << "the image of the folder now in use";
}

class CustomActivityInSheetTest : public CustomActivityTest {
protected:
    std::shared_ptr<ui::Window> window = ui::Window::make();
    std::shared_ptr<ui::ViewController> screen = ui::ViewController::make();
    // One entry per completion call, holding the reported activity type and the done flag.
    std::vector<std::pair<std::optional<std::string>, bool>> completions;

    void SetUp() override { testsupport::showInWindow(*window, screen); }

    // Builds a sheet with one byte item and this activity, presents it animated and advances the
    // test clock by one transition so it is fully on screen when returned.
    std::shared_ptr<ui::ActivityViewController> present() {
        const std::vector<uint8_t> gif{'G', 'I', 'F'};
        auto sheet = ui::ActivityViewController::make({gif}, {activity});
        sheet->completionWithItemsHandler = [this](std::optional<std::string> type, bool done) {
            completions.emplace_back(std::move(type), done);
        };
        screen->present(sheet, true);
        dispatch::advance(ui::ViewController::transitionDuration);
        return sheet;
    }
};

TEST_F(CustomActivityInSheetTest, ChosenItRunsTheActionOnceAndTheSheetCloses) {
    // The custom activity comes first, followed by the sheet's own "Save to Downloads".
    auto sheet = present();
    // Listed first, as a sharing target, before the sheet's own "Save to Downloads".
    ASSERT_EQ(sheet->listedActivities().size(), 2U);
    EXPECT_EQ(sheet->listedActivities().front(), activity);

    ASSERT_TRUE(sheet->choose(type));
    // The action has already run when `choose` returns, before any clock advance.
    EXPECT_EQ(calls, (Calls{"Open in Studio"}));
    // One more transition lets the sheet's dismissal finish.
    dispatch::advance(ui::ViewController::transitionDuration);

    EXPECT_FALSE(screen->presentedViewController());
    EXPECT_EQ(sheet->runningActivity(), nullptr);
    ASSERT_EQ(completions.size(), 1U);
    EXPECT_EQ(completions.front().first, type);
    EXPECT_TRUE(completions.front().second);
    // Dismissing and completing do not run the action a second time.
    EXPECT_EQ(calls.size(), 1U);
}

} // namespace
