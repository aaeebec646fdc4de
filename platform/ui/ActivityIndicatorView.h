/*
 * Declares the spinner view, built only through make because the constructor needs the private
 * Key; its hidden state follows the two private flags changed by startAnimating, stopAnimating and
 * setHidesWhenStopped.
 */
#pragma once

#include "ui/View.h"

namespace ui {

// A spinner. Stopped, it hides itself unless hidesWhenStopped is off.
class ActivityIndicatorView : public View {
    // Explicit default constructor, so a Key can't be made from braces outside the class.
    struct Key {
        explicit Key() = default;
    };

public:
    enum class Style { medium, large };

    static std::shared_ptr<ActivityIndicatorView> make(Style style = Style::medium);
    ActivityIndicatorView(Key, Style style);

    void startAnimating();
    void stopAnimating();
    [[nodiscard]] bool isAnimating() const { return animating_; }
    [[nodiscard]] bool hidesWhenStopped() const { return hidesWhenStopped_; }
    void setHidesWhenStopped(bool hides);
    Style style;
    graphics::Color color = graphics::Color::gray();

private:
    bool animating_ = false;
    bool hidesWhenStopped_ = true;
};

} // namespace ui
