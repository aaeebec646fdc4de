/*
 * Builds equality constraints from anchors and decides which view each one places: the first
 * anchor's view when it is a plain view and not an ancestor of the other side, otherwise the
 * second's. Activating adds the constraint to that view's constraints_ list and deactivating
 * erases it. Both, like a constant change on an active constraint, mark the placed view and its
 * superview as needing layout. Constraints exist only as shared objects made by make, because
 * setActive stores shared_from_this() in the view.
 */
#include "ui/LayoutConstraint.h"

#include "ui/View.h"

namespace ui {
namespace {

// A constraint places the view of an anchor that is the view's own (not a guide's) and that
// is not an ancestor of the other side: a subview is placed against its superview, never the
// other way round.
bool canPlace(const LayoutAnchor& anchor, const std::optional<LayoutAnchor>& other) {
    auto view = anchor.view();
    if (!view || anchor.area() != LayoutAnchor::Area::view)
        return false;
    auto otherView = other ? other->view() : nullptr;
    // A missing other side or the same view passes. A subview pinned to its superview can place
    // the subview, but the superview cannot be placed against its own descendant.
    return !otherView || otherView == view || !otherView->isDescendant(*view);
}

} // namespace

std::shared_ptr<LayoutConstraint> LayoutAnchor::constraintEqualTo(const LayoutAnchor& other,
                                                                  double constant) const {
    // Multiplier 1 keeps this the plain first = second + constant form.
    return LayoutConstraint::make(*this, other, 1, constant);
}

std::shared_ptr<LayoutConstraint> LayoutAnchor::constraintEqualTo(const LayoutAnchor& other,
                                                                  double multiplier,
                                                                  double constant) const {
    return LayoutConstraint::make(*this, other, multiplier, constant);
}

std::shared_ptr<LayoutConstraint> LayoutAnchor::constraintEqualToConstant(double constant) const {
    // With no second anchor the constraint reads first = constant.
    return LayoutConstraint::make(*this, std::nullopt, 1, constant);
}

std::shared_ptr<LayoutConstraint> LayoutConstraint::make(LayoutAnchor first,
                                                         std::optional<LayoutAnchor> second,
                                                         double multiplier, double constant) {
    // Key is private, so outside code can only reach the constructor through make, which always
    // yields a shared_ptr.
    return std::make_shared<LayoutConstraint>(Key{}, std::move(first), std::move(second),
                                              multiplier, constant);
}

LayoutConstraint::LayoutConstraint(Key, LayoutAnchor first, std::optional<LayoutAnchor> second,
                                   double multiplier, double constant)
    : first_(std::move(first)), second_(std::move(second)), multiplier_(multiplier),
      constant_(constant) {}

std::shared_ptr<View> LayoutConstraint::placedView() const {
    if (canPlace(first_, second_))
        return first_.view();
    // The second anchor is tried only when the first cannot be placed, for example when the first
    // is a guide or the superview.
    if (second_ && canPlace(*second_, first_))
        return second_->view();
    // Null when both sides are guides, or each side is an ancestor of the other's view.
    return nullptr;
}

void LayoutConstraint::activate(const std::vector<std::shared_ptr<LayoutConstraint>>& constraints) {
    for (const auto& constraint : constraints)
        constraint->setActive(true);
}

void LayoutConstraint::deactivate(
    const std::vector<std::shared_ptr<LayoutConstraint>>& constraints) {
    for (const auto& constraint : constraints)
        constraint->setActive(false);
}

void LayoutConstraint::setActive(bool active) {
    // Repeating the current state does nothing, so a constraint is never pushed twice into the
    // same view's list.
    if (active == active_)
        return;
    auto view = placedView();
    // With no placeable view, active_ is left unchanged, so isActive keeps reporting false after
    // setActive(true).
    if (!view)
        return;
    active_ = active;
    if (active)
        view->constraints_.push_back(shared_from_this());
    else
        std::erase(view->constraints_, shared_from_this());
    // The list change only takes effect at the next layout, so one is requested for the view and
    // its superview.
    requestLayout();
}

void LayoutConstraint::setConstant(double constant) {
    constant_ = constant;
    // An inactive constraint only stores the value, and it takes effect once activated.
    if (active_)
        requestLayout();
}

void LayoutConstraint::requestLayout() const {
    auto view = placedView();
    if (!view)
        return;
    view->setNeedsLayout();
    // The superview is marked too, since active constraints are solved when the superview lays
    // out.
    if (auto parent = view->superview())
        parent->setNeedsLayout();
}

} // namespace ui
