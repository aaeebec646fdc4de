#include "dispatch/Clock.h"
#include "dispatch/MainLoop.h"
#include "dispatch/Queue.h"
#include "services/ProgressOverlay.h"
#include "support/TestSupport.h"
#include "ui/Window.h"

#include <atomic>
#include <gtest/gtest.h>
#include <memory>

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
    // The queue's task still holds the overlay and its view, which must not die on its thread
    // once the case has let go of them.
    ASSERT_TRUE(testsupport::waitUntilSettled());
}

TEST(ProgressOverlayThreads, TheSharedOverlayTakesCallsFromManyQueues) {
    const auto window = ui::Window::make();
    window->makeKeyAndVisible();
    const auto& overlay = ProgressOverlay::shared();
    // Whatever an earlier case left on the shared overlay, this one starts from a spinner.
    overlay->show();
    dispatch::mainloop::drain();
    const auto made = std::make_shared<std::atomic<int>>(0);
    for (int call = 0; call < 8; ++call)
        dispatch::Queue::global().async([call, made] {
            ProgressOverlay::shared()->showProgress(call / 8.0);
            ProgressOverlay::shared()->dismiss(0.5);
            ++*made;
        });
    EXPECT_TRUE(dispatch::mainloop::runUntil(
        [&] { return *made == 8 && overlay->state().kind == ProgressOverlayKind::progress; }));
    // The last dismissal waits on the main clock; it ends here, not in a later case.
    dispatch::mainloop::drain();
    dispatch::advance(0.5 + ProgressOverlay::fadeDuration + 0.01);
    EXPECT_FALSE(overlay->state().isVisible);
}

} // namespace
