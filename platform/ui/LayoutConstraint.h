#pragma once

#include "ui/LayoutAnchor.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {

// An equality between two anchors, first = second × multiplier + constant, or between an
// anchor and a constant. Active constraints are kept by the view they place (the first
// anchor's view; the second's when the first is a guide or the superview) and solved directly
// when its superview lays out: no general solver, so each view's frame follows from its own
// constraints against views and guides already placed. Changing the constant asks for a
// layout; inside View::animate, the layout it leads to records the frame change. Main queue
// only.
class LayoutConstraint : public std::enable_shared_from_this<LayoutConstraint> {
    struct Key {
        explicit Key() = default;
    };

public:
    static std::shared_ptr<LayoutConstraint> make(LayoutAnchor first,
                                                  std::optional<LayoutAnchor> second,
                                                  double multiplier, double constant);
    LayoutConstraint(Key, LayoutAnchor first, std::optional<LayoutAnchor> second, double multiplier,
                     double constant);

    static void activate(const std::vector<std::shared_ptr<LayoutConstraint>>& constraints);
    static void deactivate(const std::vector<std::shared_ptr<LayoutConstraint>>& constraints);

    [[nodiscard]] double constant() const { return constant_; }
    void setConstant(double constant);
    [[nodiscard]] double multiplier() const { return multiplier_; }
    [[nodiscard]] bool isActive() const { return active_; }
    void setActive(bool active);
    [[nodiscard]] const LayoutAnchor& firstAnchor() const { return first_; }
    [[nodiscard]] const std::optional<LayoutAnchor>& secondAnchor() const { return second_; }
    std::string identifier;

    // The view this constraint places, or null when neither anchor belongs to a placeable
    // view.
    [[nodiscard]] std::shared_ptr<View> placedView() const;

private:
    void requestLayout() const;

    LayoutAnchor first_;
    std::optional<LayoutAnchor> second_;
    double multiplier_;
    double constant_;
    bool active_ = false;
};

} // namespace ui
