/*
 * Implements a layer's geometry, tree and keyed animations. Each animatable setter goes through
 * assign, which passes the old and new values to changed before storing the new one. changed asks
 * actionTiming whether to animate, using the view's animation scope, the implicit duration for a
 * free layer in a tree, or nothing when actions are disabled. It then adds a BasicAnimation under
 * the property's key path. Animations removed on completion are erased by a main-queue task timed
 * to their total time.
 */
#include "ui/Layer.h"

#include "dispatch/Clock.h"
#include "dispatch/Queue.h"
#include "ui/AnimationScope.h"
#include "ui/Transaction.h"

#include <algorithm>

namespace ui {

using graphics::AffineTransform;
using graphics::Point;
using graphics::Rect;

std::shared_ptr<Layer> Layer::make() {
    return std::make_shared<Layer>(Key{});
}

// The bounds are laid around the anchor, transformed, then moved to the position. With bounds
// 100×50, anchor (0.5, 0.5), the identity transform and position (60, 40), the rect is (-50, -25,
// 100, 50) and the frame is (10, 15, 100, 50).
Rect Layer::frame() const {
    const Point anchorOffset{bounds_.size.width * anchorPoint_.x,
                             bounds_.size.height * anchorPoint_.y};
    const Rect aroundAnchor =
        Rect::make(-anchorOffset.x, -anchorOffset.y, bounds_.size.width, bounds_.size.height);
    return transform_.apply(aroundAnchor).offsetBy(position_.x, position_.y);
}

void Layer::setFrame(const Rect& frame) {
    const Rect standard = frame.standardized();
    graphics::Size size = standard.size;
    // Under a rotation the bounds cannot be read back from the frame, so only the position
    // moves; a scale is taken out so the frame comes out as asked.
    if (!transform_.isIdentity()) {
        const bool axisAligned = transform_.b == 0 && transform_.c == 0;
        // Under a pure scale of 2 in x, a requested width of 100 gives a bounds width of 50, so
        // the transformed frame comes out 100 wide. abs keeps a flip from giving a negative size.
        size = axisAligned && transform_.a != 0 && transform_.d != 0
                   ? graphics::Size{size.width / std::abs(transform_.a),
                                    size.height / std::abs(transform_.d)}
                   : bounds_.size;
    }
    setBounds(Rect{bounds_.origin, size});
    // The frame is read back after the bounds change. The position then shifts by the gap between
    // the asked and actual origins, so the frame's corner lands where asked whatever the anchor
    // point.
    const Rect placed = this->frame();
    setPosition({position_.x + standard.minX() - placed.minX(),
                 position_.y + standard.minY() - placed.minY()});
}

void Layer::setBounds(const Rect& bounds) {
    assign("bounds", bounds_, bounds);
}

void Layer::setPosition(Point position) {
    assign("position", position_, position);
}

void Layer::setTransform(const AffineTransform& transform) {
    assign("transform", transform_, transform);
}

void Layer::setOpacity(double opacity) {
    assign("opacity", opacity_, opacity);
}

void Layer::setBackgroundColor(std::optional<graphics::Color> color) {
    // A missing colour compares as clear, so going from none to clear records no change.
    changed("backgroundColor", backgroundColor_.value_or(graphics::Color::clear()),
            color.value_or(graphics::Color::clear()));
    backgroundColor_ = color;
}

void Layer::setCornerRadius(double radius) {
    assign("cornerRadius", cornerRadius_, radius);
}

void Layer::setBorderWidth(double width) {
    assign("borderWidth", borderWidth_, width);
}

void Layer::setBorderColor(graphics::Color color) {
    assign("borderColor", borderColor_, color);
}

void Layer::setShadowColor(graphics::Color color) {
    assign("shadowColor", shadowColor_, color);
}

void Layer::setShadowOpacity(double opacity) {
    assign("shadowOpacity", shadowOpacity_, opacity);
}

void Layer::setShadowOffset(graphics::Size offset) {
    assign("shadowOffset", shadowOffset_, offset);
}

void Layer::setShadowRadius(double radius) {
    assign("shadowRadius", shadowRadius_, radius);
}

void Layer::adopt(const std::shared_ptr<Layer>& layer) {
    // A layer is taken out of its old parent first, so it is never in two sublayer lists.
    // Reinserting into the same parent moves it.
    if (auto previous = layer->superlayer())
        previous->detach(*layer);
    layer->superlayer_ = weak_from_this();
}

void Layer::addSublayer(const std::shared_ptr<Layer>& layer) {
    insertSublayer(layer, sublayers_.size());
}

void Layer::insertSublayer(const std::shared_ptr<Layer>& layer, size_t index) {
    if (!layer || layer.get() == this)
        return;
    adopt(layer);
    // An index past the end appends.
    index = std::min(index, sublayers_.size());
    sublayers_.insert(sublayers_.begin() + static_cast<std::ptrdiff_t>(index), layer);
}

void Layer::insertSublayer(const std::shared_ptr<Layer>& layer, const Layer& below) {
    if (!layer || layer.get() == this)
        return;
    adopt(layer);
    // When `below` is not a sublayer, find_if yields end and the layer is appended.
    const auto at = std::find_if(sublayers_.begin(), sublayers_.end(),
                                 [&](const auto& sublayer) { return sublayer.get() == &below; });
    sublayers_.insert(at, layer);
}

void Layer::removeFromSuperlayer() {
    if (auto parent = superlayer())
        parent->detach(*this);
}

void Layer::detach(Layer& sublayer) {
    std::erase_if(sublayers_, [&](const auto& layer) { return layer.get() == &sublayer; });
    sublayer.superlayer_.reset();
}

void Layer::add(const std::shared_ptr<Animation>& animation, const std::string& key) {
    if (!animation)
        return;
    // Adding under a key that is already in use replaces the entry and resets its start to now.
    animations_[key] = {animation, dispatch::clock().now()};
    if (!animation->isRemovedOnCompletion)
        return;
    dispatch::Queue::main().asyncAfter(
        animation->totalTime(),
        [weak = weak_from_this(), key, ended = std::weak_ptr<Animation>(animation)] {
            auto self = weak.lock();
            if (!self)
                return;
            const auto running = self->animations_.find(key);
            // A later animation under the same key replaced this one and ends on its own.
            if (running != self->animations_.end() && running->second.animation == ended.lock())
                self->animations_.erase(running);
        });
}

std::shared_ptr<Animation> Layer::animation(const std::string& key) const {
    const auto running = animations_.find(key);
    return running == animations_.end() ? nullptr : running->second.animation;
}

std::vector<std::string> Layer::animationKeys() const {
    std::vector<std::string> keys;
    for (const auto& [key, running] : animations_)
        keys.push_back(key);
    return keys;
}

std::optional<double> Layer::animationStart(const std::string& key) const {
    const auto running = animations_.find(key);
    if (running == animations_.end())
        return std::nullopt;
    return running->second.start;
}

void Layer::removeAnimation(const std::string& key) {
    animations_.erase(key);
}

void Layer::removeAllAnimations() {
    animations_.clear();
}

std::optional<AnimationTiming> Layer::actionTiming() const {
    if (Transaction::disableActions())
        return std::nullopt;
    // A view's layer takes whatever timing the current animation scope gives.
    if (view_)
        return AnimationScope::current();
    // A free layer that is not yet in a tree has nothing on screen to animate from.
    if (superlayer_.expired())
        return std::nullopt;
    AnimationTiming implicit;
    implicit.duration = implicitAnimationDuration;
    return implicit;
}

void Layer::changed(const char* keyPath, const AnimationValue& from, const AnimationValue& to) {
    // An unchanged value adds nothing, so setting a property to its current value leaves a running
    // animation in place.
    if (from == to)
        return;
    const auto timing = actionTiming();
    if (!timing)
        return;
    auto animation = BasicAnimation::make(keyPath);
    animation->timing = *timing;
    animation->fromValue = from;
    animation->toValue = to;
    // The key path is also the animation key, so a second change to the same property replaces the
    // first change's animation.
    add(animation, keyPath);
}

} // namespace ui
