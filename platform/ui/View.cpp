/*
 * Implements the view tree. Geometry is forwarded to the layer; setFrame and setBounds mark layout
 * when the size changes and call boundsDidChange on any change of the bounds. Subviews are
 * attached and detached with their layers, and window moves are announced down the subtree. Layout
 * passes run top down from the needsLayout_ flags. Points are converted between views through
 * window coordinates by chaining each view's transform about its anchor point, and animate opens
 * an AnimationScope around its body and schedules the completion on the main queue.
 */
#include "ui/View.h"

#include "dispatch/Queue.h"
#include "ui/AnimationScope.h"
#include "ui/GestureRecognizer.h"
#include "ui/LayoutConstraint.h"
#include "ui/ViewController.h"
#include "ui/Window.h"

#include <algorithm>
#include <cassert>

namespace ui {

using graphics::Point;
using graphics::Rect;

namespace {

// Converted corners may form a rotated shape, so the result is the smallest axis-aligned box
// holding them; corners (0,0), (10,0), (0,5), (10,5) turned by 90 degrees give a box 5 wide and 10
// tall. The list must not be empty, since the first corner seeds the extremes.
Rect boundingBox(std::initializer_list<Point> corners) {
    double minX = corners.begin()->x, maxX = minX, minY = corners.begin()->y, maxY = minY;
    for (const Point& corner : corners) {
        minX = std::min(minX, corner.x);
        maxX = std::max(maxX, corner.x);
        minY = std::min(minY, corner.y);
        maxY = std::max(maxY, corner.y);
    }
    return Rect::make(minX, minY, maxX - minX, maxY - minY);
}

} // namespace

std::shared_ptr<View> View::make(const Rect& frame) {
    return std::make_shared<View>(Key{}, frame);
}

View::View(const Rect& frame) : layer_(Layer::make()) {
    // The layer points back at its view. The destructor clears this, because the layer is shared
    // and can outlive the view.
    layer_->view_ = this;
    // Setting up is not a change anyone could see, so it is never animated.
    AnimationScope still(std::nullopt);
    setFrame(frame);
}

View::~View() {
    layer_->view_ = nullptr;
}

void View::setFrame(const Rect& frame) {
    // Compares the bounds before and after, so layout is marked only when the size changed, and
    // boundsDidChange runs when the size or origin of the bounds changed.
    const Rect old = bounds();
    layer_->setFrame(frame);
    if (bounds().size != old.size)
        setNeedsLayout();
    if (bounds() != old)
        boundsDidChange(old);
}

void View::setBounds(const Rect& bounds) {
    const Rect old = this->bounds();
    layer_->setBounds(bounds);
    if (bounds.size != old.size)
        setNeedsLayout();
    if (bounds != old)
        boundsDidChange(old);
}

graphics::Color View::tintColor() const {
    // Walks up through the superviews, and the first explicit tint wins.
    for (const View* view = this; view; view = view->superview_.lock().get()) {
        if (view->tintColor_)
            return *view->tintColor_;
    }
    return graphics::Color::systemBlue();
}

std::shared_ptr<Window> View::window() const {
    const View* top = this;
    // Climbs to the topmost ancestor; the view is in a window only when that ancestor is a Window.
    while (auto parent = top->superview_.lock())
        top = parent.get();
    // Also reached while a view is being made, before it has an owner to share.
    if (!dynamic_cast<const Window*>(top))
        return nullptr;
    // shared_from_this gives a const pointer in this const method, so it is cast down to Window
    // and its constness is dropped.
    return std::const_pointer_cast<Window>(
        std::static_pointer_cast<const Window>(top->shared_from_this()));
}

void View::addSubview(const std::shared_ptr<View>& view) {
    insertSubview(view, subviews_.size());
}

void View::insertSubview(const std::shared_ptr<View>& view, size_t index) {
    assert(dispatch::isMainThread());
    // Ignores a null view, the view itself and any ancestor of this view, since adding an ancestor
    // would make a cycle.
    if (!view || view.get() == this || isDescendant(*view))
        return;
    // Keeps the view alive while it is briefly in no subview list.
    auto keepAlive = view;
    const bool sameParent = view->superview().get() == this;
    if (sameParent) {
        // Moving within the same superview: the index counts the remaining subviews.
        detachSubview(*view);
    } else {
        // Leaves any other superview with the usual removal notifications and window change.
        view->removeFromSuperview();
    }
    attach(view, index);
}

void View::attach(const std::shared_ptr<View>& view, size_t index) {
    // Read before attaching, so the move is announced only when the view's window actually
    // changes.
    const auto oldWindow = view->window();
    // An index past the end appends. Otherwise the new layer is placed relative to the layer of
    // the subview now at that index, which keeps layer order in step with subview order.
    index = std::min(index, subviews_.size());
    if (index < subviews_.size())
        layer_->insertSublayer(view->layer_, *subviews_[index]->layer_);
    else
        layer_->addSublayer(view->layer_);
    subviews_.insert(subviews_.begin() + static_cast<std::ptrdiff_t>(index), view);
    view->superview_ = std::static_pointer_cast<View>(shared_from_this());
    view->didMoveToSuperview();
    if (view->window() != oldWindow)
        view->notifyMovedToWindow();
    didAddSubview(view);
    // Both views are marked: the subview for its own layout in its new place, and this view so its
    // next pass applies the subview's constraints and runs layoutSubviews.
    view->setNeedsLayout();
    setNeedsLayout();
}

void View::detachSubview(const View& view) {
    // Removes the view by identity from the list and from the layer tree without sending
    // notifications; the callers send them.
    std::erase_if(subviews_, [&](const auto& subview) { return subview.get() == &view; });
    view.layer_->removeFromSuperlayer();
}

void View::bringSubviewToFront(const std::shared_ptr<View>& view) {
    // Reinserting reorders, because insertSubview first detaches a subview that already belongs to
    // this view.
    if (view && view->superview().get() == this)
        insertSubview(view, subviews_.size());
}

void View::sendSubviewToBack(const std::shared_ptr<View>& view) {
    if (view && view->superview().get() == this)
        insertSubview(view, 0);
}

void View::removeFromSuperview() {
    auto parent = superview();
    if (!parent)
        return;
    auto self = std::static_pointer_cast<View>(shared_from_this());
    // Read before detaching, because after that the view can no longer reach its window.
    const bool wasInWindow = window() != nullptr;
    parent->willRemoveSubview(self);
    parent->detachSubview(*this);
    superview_.reset();
    didMoveToSuperview();
    if (wasInWindow)
        notifyMovedToWindow();
    parent->setNeedsLayout();
}

void View::notifyMovedToWindow() {
    // Tells this view, then its controller whether it now has a window, then every subview in
    // turn. The subviews are copied first, so a handler that changes the list does not disturb the
    // loop.
    didMoveToWindow();
    if (auto controller = viewController())
        controller->forwardAppearanceOnWindowChange(window() != nullptr);
    for (const auto& subview : std::vector(subviews_))
        subview->notifyMovedToWindow();
}

bool View::isDescendant(const View& ancestor) const {
    for (const View* view = this; view; view = view->superview_.lock().get()) {
        if (view == &ancestor)
            return true;
    }
    return false;
}

std::shared_ptr<View> View::viewWithTag(int wanted) {
    // Depth first, this view before its subviews and the subviews in order, so the first match in
    // that order is returned.
    if (tag == wanted)
        return std::static_pointer_cast<View>(shared_from_this());
    for (const auto& subview : subviews_) {
        if (auto found = subview->viewWithTag(wanted))
            return found;
    }
    return nullptr;
}

std::shared_ptr<View> View::viewWithIdentifier(const std::string& identifier) {
    if (accessibilityIdentifier == identifier)
        return std::static_pointer_cast<View>(shared_from_this());
    for (const auto& subview : subviews_) {
        if (auto found = subview->viewWithIdentifier(identifier))
            return found;
    }
    return nullptr;
}

void View::setNeedsLayout() {
    needsLayout_ = true;
    // Outside a window only the flag is set; attaching to a window marks the view again and
    // schedules a pass then.
    if (auto owner = window())
        owner->scheduleLayout();
}

void View::layoutIfNeeded() {
    layoutPass();
}

void View::layoutPass() {
    // Held because layout and controller callbacks may remove this view from its superview during
    // the pass.
    auto keepAlive = shared_from_this();
    if (needsLayout_) {
        // Cleared before layout, so a setNeedsLayout made during layoutSubviews marks the view
        // again for a later pass.
        needsLayout_ = false;
        auto controller = viewController();
        if (controller)
            controller->viewWillLayoutSubviews();
        // Each subview's constraints are applied before layoutSubviews, so a subclass sees the
        // constrained frames and can still change them. The list is copied in case a callback
        // edits it.
        for (const auto& subview : std::vector(subviews_)) {
            if (!subview->constraints_.empty())
                subview->applyConstraints();
        }
        layoutSubviews();
        if (controller)
            controller->viewDidLayoutSubviews();
    }
    // Every subview is visited even when this view was clean, since a view needing layout may sit
    // deeper in the tree.
    for (const auto& subview : std::vector(subviews_))
        subview->layoutPass();
}

LayoutAnchor View::anchor(LayoutAttribute attribute) {
    return {std::static_pointer_cast<View>(shared_from_this()), LayoutAnchor::Area::view,
            attribute};
}

LayoutGuide View::safeAreaLayoutGuide() {
    return {std::static_pointer_cast<View>(shared_from_this()), LayoutAnchor::Area::safeArea};
}

graphics::EdgeInsets View::safeAreaInsets() const {
    const auto owner = window();
    if (!owner)
        return {};
    // The window's bounds less its safe-area insets are converted into this view, and each inset
    // is how far that edge reaches into the bounds, clamped at zero. A safe top at window y 44
    // over a view whose top is at window y 20 gives a top inset of 24.
    const Rect safe = owner->bounds().inset(owner->windowSafeAreaInsets());
    const Point topLeft = convertFromWindow(safe.origin);
    const Point bottomRight = convertFromWindow({safe.maxX(), safe.maxY()});
    const Rect own = bounds();
    return {std::max(0.0, topLeft.y - own.minY()), std::max(0.0, topLeft.x - own.minX()),
            std::max(0.0, own.maxY() - bottomRight.y), std::max(0.0, own.maxX() - bottomRight.x)};
}

graphics::Size View::sizeThatFits(graphics::Size) const {
    return bounds().size;
}

void View::sizeToFit() {
    // Offers the current size as the proposal and keeps the frame's origin.
    const auto fitted = sizeThatFits(bounds().size);
    const Rect current = frame();
    setFrame(Rect{current.origin, fitted});
}

Point View::toSuperview(Point point) const {
    // Takes the point relative to the anchor point inside the bounds, applies the transform there,
    // then adds the centre. With bounds 0,0,100,50, anchor 0.5,0.5, no transform and centre
    // (60,40), the point (0,0) maps to (10,15).
    const Rect& own = layer_->bounds();
    const Point anchor = layer_->anchorPoint();
    const Point local{point.x - own.origin.x - own.size.width * anchor.x,
                      point.y - own.origin.y - own.size.height * anchor.y};
    const Point moved = transform().apply(local);
    return {moved.x + center().x, moved.y + center().y};
}

// The reverse of toSuperview: it removes the centre, applies the inverted transform, then restores
// the anchor offset and bounds origin.
Point View::fromSuperview(Point point) const {
    const Rect& own = layer_->bounds();
    const Point anchor = layer_->anchorPoint();
    const Point local =
        transform().inverted().apply(Point{point.x - center().x, point.y - center().y});
    return {local.x + own.origin.x + own.size.width * anchor.x,
            local.y + own.origin.y + own.size.height * anchor.y};
}

Point View::convertToWindow(Point point) const {
    for (const View* view = this; view; view = view->superview_.lock().get()) {
        // Stops at the view that has no superview and treats it as the window, so the root's own
        // geometry is never applied; a view outside any window converts to its root's coordinates.
        if (view->superview_.expired())
            break;
        point = view->toSuperview(point);
    }
    return point;
}

Point View::convertFromWindow(Point point) const {
    // Collects the chain up to, but not including, the root, then applies fromSuperview from the
    // top down, the reverse of convertToWindow's order.
    std::vector<const View*> chain;
    for (const View* view = this; view; view = view->superview_.lock().get()) {
        if (view->superview_.expired())
            break;
        chain.push_back(view);
    }
    for (auto view = chain.rbegin(); view != chain.rend(); ++view)
        point = (*view)->fromSuperview(point);
    return point;
}

Point View::convert(Point point, const View* toView) const {
    const Point inWindow = convertToWindow(point);
    return toView ? toView->convertFromWindow(inWindow) : inWindow;
}

Point View::convertFrom(Point point, const View* fromView) const {
    // A null fromView means the point is already in window coordinates.
    const Point inWindow = fromView ? fromView->convertToWindow(point) : point;
    return convertFromWindow(inWindow);
}

Rect View::convert(const Rect& rect, const View* toView) const {
    // Standardizing first keeps min and max in order for negative widths or heights.
    const Rect standard = rect.standardized();
    return boundingBox({convert(Point{standard.minX(), standard.minY()}, toView),
                        convert(Point{standard.maxX(), standard.minY()}, toView),
                        convert(Point{standard.minX(), standard.maxY()}, toView),
                        convert(Point{standard.maxX(), standard.maxY()}, toView)});
}

Rect View::convertFrom(const Rect& rect, const View* fromView) const {
    // The source rectangle is boxed once on its way to window coordinates and again into this
    // view, so rotations on both sides can each enlarge the result.
    const Rect inWindow = fromView ? fromView->convert(rect, nullptr) : rect;
    const Rect standard = inWindow.standardized();
    return boundingBox({convertFromWindow({standard.minX(), standard.minY()}),
                        convertFromWindow({standard.maxX(), standard.minY()}),
                        convertFromWindow({standard.minX(), standard.maxY()}),
                        convertFromWindow({standard.maxX(), standard.maxY()})});
}

std::shared_ptr<View> View::hitTest(Point point) {
    // Each subview gets the point converted by fromSuperview, the last subview first so the
    // frontmost wins; this view answers only when no subview does.
    if (isHidden() || !isUserInteractionEnabled || alpha() < 0.01 || !pointInside(point))
        return nullptr;
    for (auto subview = subviews_.rbegin(); subview != subviews_.rend(); ++subview) {
        auto view = *subview;
        if (auto hit = view->hitTest(view->fromSuperview(point)))
            return hit;
    }
    return std::static_pointer_cast<View>(shared_from_this());
}

bool View::pointInside(Point point) const {
    return bounds().contains(point);
}

void View::addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer) {
    if (!recognizer)
        return;
    // Moves a recogniser from another view; adding it again to this view changes nothing.
    if (auto previous = recognizer->view(); previous && previous.get() != this)
        previous->removeGestureRecognizer(*recognizer);
    if (recognizer->view().get() == this)
        return;
    recognizer->view_ = std::static_pointer_cast<View>(shared_from_this());
    gestureRecognizers_.push_back(recognizer);
}

void View::removeGestureRecognizer(const GestureRecognizer& recognizer) {
    std::erase_if(gestureRecognizers_, [&](const auto& entry) {
        if (entry.get() != &recognizer)
            return false;
        // Only the removed entry has its back-pointer to the view cleared.
        entry->view_.reset();
        return true;
    });
}

std::shared_ptr<Responder> View::nextResponder() const {
    // Null when neither is alive, which ends the responder chain here.
    if (auto controller = viewController_.lock())
        return controller;
    return superview_.lock();
}

void View::animate(double duration, const std::function<void()>& body, Completion completion) {
    animate(duration, 0, AnimationOptions{}, body, std::move(completion));
}

void View::animate(double duration, double delay, AnimationOptions options,
                   const std::function<void()>& body, Completion completion) {
    // Each public overload fills in an AnimationTiming; without a spring the timing keeps its
    // default spring.
    AnimationTiming timing;
    timing.duration = duration;
    timing.delay = delay;
    timing.options = options;
    animate(timing, body, std::move(completion));
}

void View::animate(double duration, double delay, Spring spring, AnimationOptions options,
                   const std::function<void()>& body, Completion completion) {
    AnimationTiming timing;
    timing.duration = duration;
    timing.delay = delay;
    timing.options = options;
    timing.spring = spring;
    animate(timing, body, std::move(completion));
}

void View::animate(const AnimationTiming& timing, const std::function<void()>& body,
                   Completion completion) {
    assert(dispatch::isMainThread());
    {
        // The scope ends with this block, so only changes made inside the body take the timing.
        AnimationScope scope(timing);
        if (body)
            body();
    }
    if (!completion)
        return;
    // The completion is always passed true.
    dispatch::Queue::main().asyncAfter(timing.delay + timing.duration,
                                       [completion = std::move(completion)] { completion(true); });
}

void View::performWithoutAnimation(const std::function<void()>& body) {
    // A scope with no timing, so changes made in the body are applied without animation.
    AnimationScope scope(std::nullopt);
    if (body)
        body();
}

} // namespace ui
