/*
 * Turns calls from any thread into main-queue work on one overlay view. Each show is numbered at
 * the call. present() then runs on the main queue: it sets the state, adds or raises the view in
 * the key window, fades the view in if it was hidden and, for messages, schedules its own
 * dismissal. Every present() bumps the shows_ counter, which lets a delayed dismissal or a
 * finished fade-out notice a newer show and stand down. latestDisplay_ does the same for
 * dismissDisplay().
 */
#include "services/ProgressOverlay.h"

#include "dispatch/Queue.h"
#include "foundation/NotificationCenter.h"
#include "services/ProgressOverlayView.h"
#include "ui/Application.h"
#include "ui/Window.h"

#include <algorithm>
#include <cassert>

namespace services {
namespace {

size_t characterCount(const std::string& text) {
    // Counts UTF-8 characters by skipping continuation bytes (10xxxxxx), so "café" counts 4
    // although it is 5 bytes.
    return static_cast<size_t>(
        std::count_if(text.begin(), text.end(), [](char byte) { return (byte & 0xC0) != 0x80; }));
}

} // namespace

const std::shared_ptr<ProgressOverlay>& ProgressOverlay::shared() {
    static const auto overlay = make();
    return overlay;
}

std::shared_ptr<ProgressOverlay> ProgressOverlay::make() {
    // Construction goes only through make_shared via the private Key, so shared_from_this and
    // weak_from_this in the queueing code always have an owner.
    return std::make_shared<ProgressOverlay>(Key{});
}

ProgressOverlay::ProgressOverlay(Key) {}

ProgressOverlay::~ProgressOverlay() = default;

ProgressOverlayDisplay ProgressOverlay::show(std::optional<std::string> status) {
    return queuePresentation(ProgressOverlayKind::spinner, std::move(status), 0);
}

ProgressOverlayDisplay ProgressOverlay::showProgress(double progress,
                                                     std::optional<std::string> status) {
    return queuePresentation(ProgressOverlayKind::progress, std::move(status), progress);
}

ProgressOverlayDisplay ProgressOverlay::showSuccess(std::optional<std::string> status) {
    return queuePresentation(ProgressOverlayKind::success, std::move(status), 0);
}

ProgressOverlayDisplay ProgressOverlay::showError(std::optional<std::string> status) {
    return queuePresentation(ProgressOverlayKind::error, std::move(status), 0);
}

ProgressOverlayDisplay ProgressOverlay::showInfo(std::optional<std::string> status) {
    return queuePresentation(ProgressOverlayKind::info, std::move(status), 0);
}

void ProgressOverlay::dismiss(double delay, Completion completion) {
    queueOnMain([delay, completion = std::move(completion)](ProgressOverlay& self) {
        self.scheduleDismissal(delay, completion);
    });
}

void ProgressOverlay::dismissDisplay(ProgressOverlayDisplay display, double delay) {
    queueOnMain([display, delay](ProgressOverlay& self) {
        // The check runs on the main queue, so it compares against the latest show that has taken
        // effect, not the latest one requested.
        if (self.latestDisplay_ == display)
            self.scheduleDismissal(delay, {});
    });
}

void ProgressOverlay::setDefaultMaskType(ProgressOverlayMaskType maskType) {
    updateSettings([maskType](ProgressOverlaySettings& settings) { settings.maskType = maskType; });
}

void ProgressOverlay::setDefaultStyle(ProgressOverlayStyle style) {
    updateSettings([style](ProgressOverlaySettings& settings) { settings.style = style; });
}

void ProgressOverlay::setForegroundColor(graphics::Color color) {
    updateSettings([color](ProgressOverlaySettings& settings) {
        settings.foregroundColor = color;
        settings.style = ProgressOverlayStyle::custom;
    });
}

void ProgressOverlay::setBackgroundColor(graphics::Color color) {
    updateSettings([color](ProgressOverlaySettings& settings) {
        settings.backgroundColor = color;
        settings.style = ProgressOverlayStyle::custom;
    });
}

void ProgressOverlay::setBackgroundLayerColor(graphics::Color color) {
    updateSettings(
        [color](ProgressOverlaySettings& settings) { settings.backgroundLayerColor = color; });
}

void ProgressOverlay::setMaximumDismissTimeInterval(double seconds) {
    updateSettings([seconds](ProgressOverlaySettings& settings) {
        settings.maximumDismissTimeInterval = seconds;
    });
}

const ProgressOverlayState& ProgressOverlay::state() const {
    assert(dispatch::isMainThread());
    return state_;
}

const ProgressOverlaySettings& ProgressOverlay::settings() const {
    assert(dispatch::isMainThread());
    return settings_;
}

const std::shared_ptr<ProgressOverlayView>& ProgressOverlay::view() const {
    assert(dispatch::isMainThread());
    return view_;
}

double ProgressOverlay::displayDuration(const std::optional<std::string>& status) const {
    const double forReading = 0.5 + 0.06 * static_cast<double>(characterCount(status.value_or("")));
    // Worked example: "Saved" (5 characters) reads 0.8 s and is raised to 5 s, while 100
    // characters read 6.5 s. Either is then capped by the maximum interval, which wins even when
    // it is below 5 s.
    return std::min(std::max(forReading, minimumDismissTimeInterval),
                    settings_.maximumDismissTimeInterval);
}

// The queued work holds the overlay, so a call made just before the last owner lets go still
// takes effect.
void ProgressOverlay::queueOnMain(std::function<void(ProgressOverlay&)> work) {
    dispatch::Queue::main().async(
        [self = shared_from_this(), work = std::move(work)] { work(*self); });
}

ProgressOverlayDisplay ProgressOverlay::queuePresentation(ProgressOverlayKind kind,
                                                          std::optional<std::string> status,
                                                          double progress) {
    // The atomic increment gives each call from any thread its own number, in increment order,
    // before the work is queued.
    const ProgressOverlayDisplay display{++displayCalls_};
    queueOnMain([display, kind, status = std::move(status), progress](ProgressOverlay& self) {
        self.present(display, kind, status, progress);
    });
    return display;
}

void ProgressOverlay::updateSettings(std::function<void(ProgressOverlaySettings&)> change) {
    const auto apply = [change = std::move(change)](ProgressOverlay& self) {
        change(self.settings_);
        // Only a visible overlay is redrawn now; a hidden one uses the new settings at its next
        // present().
        if (self.state_.isVisible)
            self.view_->update(self.state_, self.settings_);
    };
    // On the main thread the change lands at once, so a show queued earlier still draws with the
    // new settings.
    if (dispatch::isMainThread())
        apply(*this);
    else
        queueOnMain(apply);
}

void ProgressOverlay::present(ProgressOverlayDisplay display, ProgressOverlayKind kind,
                              std::optional<std::string> status, double progress) {
    const bool appearing = !state_.isVisible;
    // Bumping shows_ voids every pending scheduled dismissal and fade-out completion made before
    // this show.
    ++shows_;
    latestDisplay_ = display;
    state_ = {true, kind, std::move(status), progress};
    if (!view_)
        view_ = ProgressOverlayView::make();
    placeInKeyWindow();
    view_->update(state_, settings_);
    // Only a hidden overlay fades in; a visible one being replaced is just redrawn.
    if (appearing) {
        view_->setAlpha(0);
        ui::View::animate(fadeDuration, [view = view_] { view->setAlpha(1); });
    }
    // Messages dismiss themselves, while the spinner and progress kinds stay until dismissed.
    if (kind == ProgressOverlayKind::success || kind == ProgressOverlayKind::error ||
        kind == ProgressOverlayKind::info)
        scheduleDismissal(displayDuration(state_.status), {});
    foundation::NotificationCenter::defaultCenter().post(didShowNotification, this,
                                                         {{stateKey, state_}});
}

void ProgressOverlay::placeInKeyWindow() {
    const auto window = ui::Application::shared()->keyWindow();
    if (!window)
        return;
    if (view_->superview() == window)
        window->bringSubviewToFront(view_);
    else
        window->addSubview(view_);
    view_->setFrame(window->bounds());
}

void ProgressOverlay::scheduleDismissal(double delay, Completion completion) {
    // A zero, negative or NaN delay starts the fade-out now, since none of them compares greater
    // than 0.
    if (!(delay > 0)) {
        beginDismissal(std::move(completion));
        return;
    }
    dispatch::Queue::main().asyncAfter(
        delay, [weak = weak_from_this(), shows = shows_, completion = std::move(completion)] {
            const auto self = weak.lock();
            if (self && self->shows_ == shows)
                self->beginDismissal(completion);
        });
}

void ProgressOverlay::beginDismissal(Completion completion) {
    // With nothing shown, which includes a second dismissal during a fade-out, the completion runs
    // at once.
    if (!state_.isVisible) {
        if (completion)
            completion();
        return;
    }
    // Clearing the state before the fade makes state() read not visible for the whole fade-out.
    state_ = {};
    ui::View::animate(
        fadeDuration, [view = view_] { view->setAlpha(0); },
        [weak = weak_from_this(), shows = shows_, completion = std::move(completion)](bool) {
            const auto self = weak.lock();
            // A show during the fade keeps the view.
            if (self && self->shows_ == shows) {
                // The view is redrawn with the cleared state before it leaves the window.
                self->view_->update(self->state_, self->settings_);
                self->view_->removeFromSuperview();
            }
            // The completion runs whether or not a newer show kept the view.
            if (completion)
                completion();
        });
}

} // namespace services
