#include "dispatch/MainLoop.h"
#include "dispatch/Queue.h"
#include "services/ProgressOverlay.h"
#include "ui/Window.h"

#include <gtest/gtest.h>

namespace {

using services::ProgressOverlay;
using services::ProgressOverlayKind;
using services::ProgressOverlayMaskType;

TEST(ProgressOverlayThreads, CallsFromOtherQueuesArriveOnTheMainQueueInOrder) {
    const auto window = ui::Window::make();
    window->makeKeyAndVisible();
    const auto overlay = ProgressOverlay::make();
    const auto queue = dispatch::Queue::makeSerial("overlay-test");
    queue->async([overlay] {
        overlay->setDefaultMaskType(ProgressOverlayMaskType::black);
        overlay->show();
        for (int frame = 1; frame <= 20; ++frame)
            overlay->showProgress(frame / 20.0);
        overlay->showSuccess("LivePhoto Saved!");
    });
    ASSERT_TRUE(dispatch::mainloop::runUntil(
        [&] { return overlay->state().kind == ProgressOverlayKind::success; }));
    EXPECT_EQ(overlay->state().status, "LivePhoto Saved!");
    EXPECT_EQ(overlay->settings().maskType, ProgressOverlayMaskType::black);
}

TEST(ProgressOverlayThreads, TheSharedOverlayTakesCallsFromManyQueues) {
    const auto window = ui::Window::make();
    window->makeKeyAndVisible();
    for (int call = 0; call < 8; ++call)
        dispatch::Queue::global().async([call] {
            ProgressOverlay::shared()->showProgress(call / 8.0);
            ProgressOverlay::shared()->dismiss(0.5);
        });
    EXPECT_TRUE(dispatch::mainloop::runUntil(
        [] { return ProgressOverlay::shared()->state().kind == ProgressOverlayKind::progress; }));
}

} // namespace
