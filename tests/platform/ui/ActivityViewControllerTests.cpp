#include "dispatch/Clock.h"
#include "dispatch/MainLoop.h"
#include "ui/ActivityViewController.h"
#include "ui/Device.h"
#include "ui/Window.h"

#include <gtest/gtest.h>

namespace {

using Log = std::vector<std::string>;

// An activity that logs what the sheet asks of it and finishes only when told.
class Recording : public ui::Activity {
public:
    Recording(std::string type, ui::ActivityCategory category, bool performs, Log& log)
        : type_(std::move(type)), category_(category), performs_(performs), log_(log) {}

    std::optional<std::string> activityType() const override { return type_; }
    std::optional<std::string> activityTitle() const override { return "Title " + type_; }
    ui::ActivityCategory activityCategory() const override { return category_; }
    bool canPerform(const std::vector<ui::ActivityItem>&) const override { return performs_; }
    void prepare(const std::vector<ui::ActivityItem>& items) override {
        log_.push_back(type_ + " prepare " + std::to_string(items.size()));
    }
    void perform() override { log_.push_back(type_ + " perform"); }

private:
    std::string type_;
    ui::ActivityCategory category_;
    bool performs_;
    Log& log_;
};

class ShareSheetTest : public ::testing::Test {
protected:
    Log log;
    std::shared_ptr<ui::Window> window = ui::Window::make();
    std::shared_ptr<ui::ViewController> screen = ui::ViewController::make();
    std::shared_ptr<Recording> copy =
        std::make_shared<Recording>("copy", ui::ActivityCategory::action, true, log);
    std::shared_ptr<Recording> post =
        std::make_shared<Recording>("post", ui::ActivityCategory::share, true, log);
    std::shared_ptr<Recording> print =
        std::make_shared<Recording>("print", ui::ActivityCategory::action, false, log);

    void SetUp() override {
        window->setRootViewController(screen);
        window->makeKeyAndVisible();
        dispatch::mainloop::drain();
    }
    void TearDown() override { ui::Device::current().reset(); }

    std::shared_ptr<ui::ActivityViewController> present() {
        const std::vector<uint8_t> gif{'G', 'I', 'F'};
        auto sheet = ui::ActivityViewController::make({gif}, {copy, post, print});
        sheet->completionWithItemsHandler = [this](std::optional<std::string> type, bool done) {
            log.push_back("closed " + type.value_or("none") + (done ? " done" : " not done"));
        };
        screen->present(sheet, true);
        dispatch::advance(ui::ViewController::transitionDuration);
        return sheet;
    }
};

TEST_F(ShareSheetTest, ListsWhatCanPerformTheItemsSharingTargetsFirst) {
    auto sheet = present();
    std::vector<std::string> listed;
    for (const auto& activity : sheet->listedActivities())
        listed.push_back(*activity->activityType());
    EXPECT_EQ(listed, (std::vector<std::string>{"post", "copy"}));
    ASSERT_EQ(sheet->activityItems().size(), 1U);
    EXPECT_EQ(std::get<std::vector<uint8_t>>(sheet->activityItems()[0]).size(), 3U);
    sheet->excludedActivityTypes = {"post"};
    EXPECT_EQ(sheet->listedActivities().size(), 1U);
    EXPECT_FALSE(sheet->choose("print")) << "not listed";
}

TEST_F(ShareSheetTest, ClosesOnlyWhenThePerformedActivityFinishes) {
    auto sheet = present();
    ASSERT_TRUE(sheet->choose("post"));
    dispatch::advance(1);
    EXPECT_EQ(screen->presentedViewController(), sheet) << "still open while the activity works";
    EXPECT_EQ(log, (Log{"post prepare 1", "post perform"}));

    copy->activityDidFinish(true);
    dispatch::advance(1);
    EXPECT_EQ(screen->presentedViewController(), sheet) << "another activity cannot close it";

    post->activityDidFinish(true);
    dispatch::advance(ui::ViewController::transitionDuration);
    EXPECT_FALSE(screen->presentedViewController());
    EXPECT_EQ(log.back(), "closed post done");
}

TEST_F(ShareSheetTest, CancelClosesWithNothingDone) {
    auto sheet = present();
    sheet->cancel();
    dispatch::advance(ui::ViewController::transitionDuration);
    EXPECT_FALSE(screen->presentedViewController());
    EXPECT_EQ(log, (Log{"closed none not done"}));
}

TEST_F(ShareSheetTest, ThePadPresentsItAsAPopover) {
    EXPECT_EQ(ui::ActivityViewController::make({}, {})->popoverPresentationController(), nullptr);
    ui::Device::current().setUserInterfaceIdiom(ui::UserInterfaceIdiom::pad);
    auto sheet = ui::ActivityViewController::make({}, {});
    EXPECT_EQ(sheet->modalPresentationStyle, ui::ModalPresentationStyle::popover);
    auto* popover = sheet->popoverPresentationController();
    ASSERT_NE(popover, nullptr);
    popover->sourceView = screen->view();
    popover->sourceRect = graphics::Rect::make(195, 422, 0, 0);
    popover->permittedArrowDirections = ui::PopoverArrowDirection::none;
    EXPECT_EQ(sheet->popoverPresentationController()->sourceView.lock(), screen->view());
}

} // namespace
