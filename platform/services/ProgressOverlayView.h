#pragma once

#include "services/ProgressOverlayState.h"
#include "ui/View.h"

namespace ui {
class ActivityIndicatorView;
class Label;
} // namespace ui

namespace services {

// The overlay's view: it covers its window as the mask and centres a box holding a spinner,
// a progress bar or a message symbol, and the status text. Main queue only.
class ProgressOverlayView : public ui::View {
    struct Key {
        explicit Key() = default;
    };

public:
    static std::shared_ptr<ProgressOverlayView> make();
    explicit ProgressOverlayView(Key);

    // Shows the state in the settings' colours.
    void update(const ProgressOverlayState& state, const ProgressOverlaySettings& settings);

    [[nodiscard]] const std::shared_ptr<ui::View>& box() const { return box_; }
    [[nodiscard]] const std::shared_ptr<ui::ActivityIndicatorView>& spinner() const {
        return spinner_;
    }
    [[nodiscard]] const std::shared_ptr<ui::View>& progressTrack() const { return track_; }
    [[nodiscard]] const std::shared_ptr<ui::View>& progressFill() const { return fill_; }
    [[nodiscard]] const std::shared_ptr<ui::Label>& symbolLabel() const { return symbol_; }
    [[nodiscard]] const std::shared_ptr<ui::Label>& statusLabel() const { return status_; }

protected:
    void layoutSubviews() override;

private:
    void applyMask(const ProgressOverlaySettings& settings);
    void applyStyle(const ProgressOverlaySettings& settings);
    void showContent(const ProgressOverlayState& state);

    std::shared_ptr<ui::View> box_;
    std::shared_ptr<ui::ActivityIndicatorView> spinner_;
    std::shared_ptr<ui::View> track_;
    std::shared_ptr<ui::View> fill_;
    std::shared_ptr<ui::Label> symbol_;
    std::shared_ptr<ui::Label> status_;
    double fraction_ = 0;
};

} // namespace services
