/*
 * Scrolls by moving the origin of the view's bounds and tells the delegate of each change;
 * one-finger touch moves and scripted scrollBy drags become offset changes held inside the
 * content, bracketed by begin and end dragging calls. The limits come from content size and
 * insets, and the largest offset is never below the smallest.
 */
#include "ui/ScrollView.h"

#include "dispatch/Queue.h"
#include "ui/WeakSelf.h"

#include <algorithm>
#include <cassert>

namespace ui {

using graphics::Point;

std::shared_ptr<ScrollView> ScrollView::make(const graphics::Rect& frame) {
    return std::make_shared<ScrollView>(Key{}, frame);
}

void ScrollView::setContentOffset(Point offset) {
    assert(dispatch::isMainThread());
    // An unchanged offset returns early, so there is no layout request and no scrollViewDidScroll.
    if (offset == contentOffset())
        return;
    // Keeps the view alive in case the delegate drops its last owner.
    auto keepAlive = shared_from_this();
    setBounds(graphics::Rect{offset, bounds().size});
    // A scroll moves what is visible, so views that fill the visible rectangle lay out again.
    setNeedsLayout();
    if (auto watcher = delegate())
        watcher->scrollViewDidScroll(*this);
}

void ScrollView::setContentOffset(Point offset, bool animated) {
    if (!animated) {
        setContentOffset(offset);
        return;
    }
    animate(
        scrollAnimationDuration, [&] { setContentOffset(offset); },
        [weak = weakSelf(this)](bool) {
            auto self = weak.lock();
            if (!self)
                return;
            if (auto watcher = self->delegate())
                watcher->scrollViewDidEndScrollingAnimation(*self);
        });
}

void ScrollView::setContentSize(graphics::Size size) {
    contentSize_ = size;
}

void ScrollView::setContentInset(const graphics::EdgeInsets& insets) {
    contentInset_ = insets;
    setNeedsLayout();
}

Point ScrollView::minimumContentOffset() const {
    // Insets let the offset go negative: a top inset of 20 allows y = -20.
    return {-contentInset_.left, -contentInset_.top};
}

Point ScrollView::maximumContentOffset() const {
    const auto size = bounds().size;
    const Point least = minimumContentOffset();
    // Content 1000 high, bottom inset 34 and bounds 844 high give a largest y of 190; content
    // shorter than the bounds gives a negative value, so the smallest offset is taken and there is
    // no room to scroll.
    return {std::max(least.x, contentSize_.width + contentInset_.right - size.width),
            std::max(least.y, contentSize_.height + contentInset_.bottom - size.height)};
}

Point ScrollView::clamped(Point offset) const {
    const Point least = minimumContentOffset();
    const Point most = maximumContentOffset();
    return {std::clamp(offset.x, least.x, most.x), std::clamp(offset.y, least.y, most.y)};
}

void ScrollView::setDecelerationRate(double rate) {
    // Rates of 0, 1 or beyond fall back to the normal rate.
    decelerationRate_ = rate > 0 && rate < 1 ? rate : normalDecelerationRate;
}

void ScrollView::beginDragging() {
    dragging_ = true;
    if (auto watcher = delegate())
        watcher->scrollViewWillBeginDragging(*this);
}

void ScrollView::endDragging() {
    dragging_ = false;
    if (auto watcher = delegate())
        watcher->scrollViewDidEndDragging(*this, false);
}

void ScrollView::scrollBy(Point delta, int steps) {
    if (!scrollEnabled_)
        return;
    auto keepAlive = shared_from_this();
    beginDragging();
    const Point start = contentOffset();
    // Steps below 1 count as 1. Each step is measured from the start: delta 300 in 3 steps gives
    // 100, 200 and 300 before clamping, with a layout pass after each.
    steps = std::max(1, steps);
    for (int step = 1; step <= steps; ++step) {
        const double fraction = static_cast<double>(step) / steps;
        setContentOffset(clamped({start.x + delta.x * fraction, start.y + delta.y * fraction}));
        layoutIfNeeded();
    }
    endDragging();
}

void ScrollView::touchesBegan(const std::vector<Touch>& touches) {
    touchesScrolled_ = false;
    // Requires at least one touch.
    lastTouch_ = touches.front().locationInWindow;
}

void ScrollView::touchesMoved(const std::vector<Touch>& touches) {
    const Point location = touches.front().locationInWindow;
    // The delta is the previous position minus the new one, so a finger moving up raises the
    // offset and the content follows the finger.
    const Point delta{lastTouch_.x - location.x, lastTouch_.y - location.y};
    lastTouch_ = location;
    if (!scrollEnabled_ || (delta.x == 0 && delta.y == 0))
        return;
    // The first move that changes the position begins the drag.
    if (!dragging_)
        beginDragging();
    touchesScrolled_ = true;
    const Point offset = contentOffset();
    setContentOffset(clamped({offset.x + delta.x, offset.y + delta.y}));
}

void ScrollView::touchesEnded(const std::vector<Touch>&) {
    if (dragging_)
        endDragging();
}

void ScrollView::touchesCancelled(const std::vector<Touch>&) {
    if (dragging_)
        endDragging();
    // touchesEnded leaves the flag as it is until the next touchesBegan; a cancel clears it.
    touchesScrolled_ = false;
}

} // namespace ui
