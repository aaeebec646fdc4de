/*
 * Places a view inside its superview from its constraints. Each constraint gives a target value
 * for one of the view's own attributes, measured in the superview's coordinates. The targets are
 * grouped into a horizontal and a vertical axis, and solve turns each axis into a position and a
 * length. An attribute nobody fixes keeps the intrinsic or the current value.
 */
#include "ui/LayoutConstraint.h"
#include "ui/View.h"

#include <map>

namespace ui {
namespace {

using graphics::Rect;

// The anchor's rectangle (the view's bounds or its safe area) in `space`'s coordinates.
std::optional<Rect> rectOf(const LayoutAnchor& anchor, const View& space) {
    auto view = anchor.view();
    // An anchor whose view is gone yields no rectangle, and applyConstraints then skips that
    // constraint.
    if (!view)
        return std::nullopt;
    const Rect local =
        anchor.area() == LayoutAnchor::Area::safeArea ? view->safeAreaFrame() : view->bounds();
    // The rectangle is converted only when the anchor's view is not the superview itself.
    return view.get() == &space ? local : view->convert(local, &space);
}

double valueOf(LayoutAttribute attribute, const Rect& rect) {
    switch (attribute) {
    case LayoutAttribute::left:
    case LayoutAttribute::leading:
        return rect.minX();
    case LayoutAttribute::right:
    case LayoutAttribute::trailing:
        return rect.maxX();
    case LayoutAttribute::top:
        return rect.minY();
    case LayoutAttribute::bottom:
        return rect.maxY();
    case LayoutAttribute::width:
        return rect.width();
    case LayoutAttribute::height:
        return rect.height();
    case LayoutAttribute::centerX:
        return rect.midX();
    case LayoutAttribute::centerY:
        return rect.midY();
    }
    return 0;
}

// Leading and trailing are left and right: the interface runs left to right.
LayoutAttribute canonical(LayoutAttribute attribute) {
    if (attribute == LayoutAttribute::leading)
        return LayoutAttribute::left;
    if (attribute == LayoutAttribute::trailing)
        return LayoutAttribute::right;
    return attribute;
}

struct Axis {
    std::optional<double> start;
    std::optional<double> end;
    std::optional<double> center;
    std::optional<double> length;
};

// Position and length along one axis from what the constraints fixed, falling back to the
// intrinsic length, then the current one.
std::pair<double, double> solve(const Axis& axis, double intrinsic, double currentStart,
                                double currentLength) {
    // Length precedence: an explicit length, then two fixed edges, then an edge with the centre,
    // then the intrinsic length, then the current one. Example: start 10 and end 110 give 100;
    // start 10 and centre 60 also give 100.
    double length = currentLength;
    if (axis.length)
        length = *axis.length;
    else if (axis.start && axis.end)
        length = *axis.end - *axis.start;
    else if (axis.start && axis.center)
        length = 2 * (*axis.center - *axis.start);
    else if (axis.end && axis.center)
        length = 2 * (*axis.end - *axis.center);
    else if (intrinsic >= 0)
        length = intrinsic;

    // Example: only centre 50 with intrinsic 40 gives start 30 and length 40.
    double start = currentStart;
    if (axis.start)
        start = *axis.start;
    else if (axis.end)
        start = *axis.end - length;
    else if (axis.center)
        start = *axis.center - length / 2;
    return {start, length};
}

} // namespace

void View::applyConstraints() {
    auto parent = superview();
    if (!parent)
        return;
    // Keyed by the canonical attribute, so a later constraint on the same attribute (leading and
    // left included) overwrites an earlier one.
    std::map<LayoutAttribute, double> targets;
    for (const auto& constraint : constraints_) {
        // The view is the first item only through its own bounds anchor; otherwise it is taken to
        // be the second.
        const bool placesFirst = constraint->firstAnchor().view().get() == this &&
                                 constraint->firstAnchor().area() == LayoutAnchor::Area::view;
        const LayoutAnchor& own =
            placesFirst ? constraint->firstAnchor() : *constraint->secondAnchor();
        const std::optional<LayoutAnchor>& other =
            placesFirst ? constraint->secondAnchor() : std::optional(constraint->firstAnchor());
        double otherValue = 0;
        if (other) {
            const auto rect = rectOf(*other, *parent);
            if (!rect)
                continue;
            otherValue = valueOf(other->attribute(), *rect);
        }
        // Without another anchor the constant alone is the value, since the multiplier is treated
        // as 0.
        const double multiplier = other ? constraint->multiplier() : 0;
        // first = second × m + c, solved for whichever side is this view.
        const double value =
            placesFirst ? otherValue * multiplier + constraint->constant()
                        : (multiplier != 0 ? (otherValue - constraint->constant()) / multiplier
                                           : otherValue);
        targets[canonical(own.attribute())] = value;
    }
    const auto find = [&](LayoutAttribute attribute) -> std::optional<double> {
        const auto found = targets.find(attribute);
        return found == targets.end() ? std::nullopt : std::optional(found->second);
    };
    const Axis horizontal{find(LayoutAttribute::left), find(LayoutAttribute::right),
                          find(LayoutAttribute::centerX), find(LayoutAttribute::width)};
    const Axis vertical{find(LayoutAttribute::top), find(LayoutAttribute::bottom),
                        find(LayoutAttribute::centerY), find(LayoutAttribute::height)};
    // The current frame and the intrinsic size are the fallbacks for anything the constraints
    // leave open.
    const Rect current = frame();
    const auto intrinsic = intrinsicContentSize();
    const auto [x, width] = solve(horizontal, intrinsic.width, current.minX(), current.width());
    const auto [y, height] = solve(vertical, intrinsic.height, current.minY(), current.height());
    setFrame(Rect::make(x, y, width, height));
}

} // namespace ui
