#pragma once

#include <memory>

namespace ui {

class LayoutConstraint;
class View;

enum class LayoutAttribute {
    left,
    right,
    leading,
    trailing,
    top,
    bottom,
    width,
    height,
    centerX,
    centerY,
};

// One edge, centre or dimension of a view or of one of its layout guides. A value, holding
// the view weakly; constraints are made from anchors.
class LayoutAnchor {
public:
    enum class Area { view, safeArea };

    LayoutAnchor(std::weak_ptr<View> view, Area area, LayoutAttribute attribute)
        : view_(std::move(view)), area_(area), attribute_(attribute) {}

    // this = other × multiplier + constant; made inactive.
    [[nodiscard]] std::shared_ptr<LayoutConstraint> constraintEqualTo(const LayoutAnchor& other,
                                                                      double constant = 0) const;
    [[nodiscard]] std::shared_ptr<LayoutConstraint>
    constraintEqualTo(const LayoutAnchor& other, double multiplier, double constant) const;
    // this = constant (for widths and heights).
    [[nodiscard]] std::shared_ptr<LayoutConstraint>
    constraintEqualToConstant(double constant) const;

    [[nodiscard]] std::shared_ptr<View> view() const { return view_.lock(); }
    [[nodiscard]] Area area() const { return area_; }
    [[nodiscard]] LayoutAttribute attribute() const { return attribute_; }

private:
    std::weak_ptr<View> view_;
    Area area_;
    LayoutAttribute attribute_;
};

// A rectangle of a view that constraints can refer to; the safe area is the one screens use.
class LayoutGuide {
public:
    LayoutGuide(std::weak_ptr<View> view, LayoutAnchor::Area area)
        : view_(std::move(view)), area_(area) {}

    [[nodiscard]] LayoutAnchor leftAnchor() const { return anchor(LayoutAttribute::left); }
    [[nodiscard]] LayoutAnchor rightAnchor() const { return anchor(LayoutAttribute::right); }
    [[nodiscard]] LayoutAnchor leadingAnchor() const { return anchor(LayoutAttribute::leading); }
    [[nodiscard]] LayoutAnchor trailingAnchor() const { return anchor(LayoutAttribute::trailing); }
    [[nodiscard]] LayoutAnchor topAnchor() const { return anchor(LayoutAttribute::top); }
    [[nodiscard]] LayoutAnchor bottomAnchor() const { return anchor(LayoutAttribute::bottom); }
    [[nodiscard]] LayoutAnchor widthAnchor() const { return anchor(LayoutAttribute::width); }
    [[nodiscard]] LayoutAnchor heightAnchor() const { return anchor(LayoutAttribute::height); }
    [[nodiscard]] LayoutAnchor centerXAnchor() const { return anchor(LayoutAttribute::centerX); }
    [[nodiscard]] LayoutAnchor centerYAnchor() const { return anchor(LayoutAttribute::centerY); }

private:
    [[nodiscard]] LayoutAnchor anchor(LayoutAttribute attribute) const {
        return {view_, area_, attribute};
    }

    std::weak_ptr<View> view_;
    LayoutAnchor::Area area_;
};

} // namespace ui
