#pragma once

#include "graphics/Color.h"
#include "services/ProgressOverlayState.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace services {

class ProgressOverlayView;

// The progress overlay: a box over the key window with a spinner, a progress bar or a message,
// and an optional status text, above a mask that may dim the screen and swallow touches.
//
// Every call may come from any queue. Showing and dismissing always run later on the main
// queue, in the order of the calls; a setting takes effect at once on the main thread and is
// queued from any other. Each show replaces what is shown and cancels a pending dismissal.
// A success, error or info message dismisses itself after its display time: 0.5 s plus 0.06 s
// a character, at least 5 s, but never beyond the maximum dismissal interval. The view fades
// in and out over fadeDuration on the main clock; the state reads "not visible" from the start
// of the fade-out.
class ProgressOverlay : public std::enable_shared_from_this<ProgressOverlay> {
    struct Key {
        explicit Key() = default;
    };

public:
    using Completion = std::function<void()>;

    static constexpr double fadeDuration = 0.15;
    // Posted on the main queue each time a show takes effect, with the new state under
    // stateKey, so an observer sees every display, also one replaced in the same turn.
    static constexpr const char* didShowNotification = "ProgressOverlayDidShowNotification";
    static constexpr const char* stateKey = "ProgressOverlayState";
    static constexpr double minimumDismissTimeInterval = 5.0;

    // The process-wide overlay.
    static const std::shared_ptr<ProgressOverlay>& shared();
    static std::shared_ptr<ProgressOverlay> make();
    explicit ProgressOverlay(Key);
    ~ProgressOverlay();

    // Showing. Each returns the display it will be, numbered at the call.
    ProgressOverlayDisplay show(std::optional<std::string> status = std::nullopt);
    ProgressOverlayDisplay showProgress(double progress,
                                        std::optional<std::string> status = std::nullopt);
    ProgressOverlayDisplay showSuccess(std::optional<std::string> status);
    ProgressOverlayDisplay showError(std::optional<std::string> status);
    ProgressOverlayDisplay showInfo(std::optional<std::string> status);
    // Fades the overlay out after the delay (seconds on the main clock), then runs the
    // completion on the main queue; with nothing shown the completion just runs. A show before
    // the delay has passed cancels the dismissal and drops its completion.
    void dismiss(double delay = 0, Completion completion = {});
    // As dismiss(delay), but only while `display` is the latest show that took effect: once
    // any later show has, this does nothing, so a dismissal can never take down what someone
    // else showed afterwards. A later show queued behind this call still appears.
    void dismissDisplay(ProgressOverlayDisplay display, double delay = 0);

    // Settings.
    void setDefaultMaskType(ProgressOverlayMaskType maskType);
    void setDefaultStyle(ProgressOverlayStyle style);
    // Both colours put the overlay into the custom style.
    void setForegroundColor(graphics::Color color);
    void setBackgroundColor(graphics::Color color);
    void setBackgroundLayerColor(graphics::Color color);
    void setMaximumDismissTimeInterval(double seconds);

    // Reading, on the main queue.
    [[nodiscard]] const ProgressOverlayState& state() const;
    [[nodiscard]] const ProgressOverlaySettings& settings() const;
    // The overlay's view, made by the first show; in the key window while shown.
    [[nodiscard]] const std::shared_ptr<ProgressOverlayView>& view() const;
    [[nodiscard]] double displayDuration(const std::optional<std::string>& status) const;

private:
    void queueOnMain(std::function<void(ProgressOverlay&)> work);
    ProgressOverlayDisplay queuePresentation(ProgressOverlayKind kind,
                                             std::optional<std::string> status, double progress);
    void updateSettings(std::function<void(ProgressOverlaySettings&)> change);
    void present(ProgressOverlayDisplay display, ProgressOverlayKind kind,
                 std::optional<std::string> status, double progress);
    void placeInKeyWindow();
    void scheduleDismissal(double delay, Completion completion);
    void beginDismissal(Completion completion);

    ProgressOverlaySettings settings_;
    ProgressOverlayState state_;
    std::shared_ptr<ProgressOverlayView> view_;
    // Counts shows, so that a dismissal or a fade-out can tell that a newer show came.
    unsigned long shows_ = 0;
    // Numbers the show calls from any thread; the display that took effect last (main queue).
    std::atomic<std::uint64_t> displayCalls_ = 0;
    ProgressOverlayDisplay latestDisplay_{};
};

} // namespace services
