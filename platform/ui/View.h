#pragma once

#include "graphics/Color.h"
#include "graphics/Geometry.h"
#include "ui/Animation.h"
#include "ui/Layer.h"
#include "ui/LayoutAnchor.h"
#include "ui/Responder.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {

class GestureRecognizer;
class ViewController;
class Window;

enum class ContentMode {
    scaleToFill,
    scaleAspectFit,
    scaleAspectFill,
    redraw,
    center,
    top,
    bottom,
    left,
    right,
    topLeft,
    topRight,
    bottomLeft,
    bottomRight,
};

// A rectangle of the interface and the root of every control. A view owns its subviews (the
// last is drawn on top) and its layer, which keeps its geometry and appearance; its superview
// and its controller are weak back-pointers.
//
// Layout is deferred as on the platform: setNeedsLayout marks the view and, once it is in a
// window, asks the window for a layout pass on a later turn of the main queue;
// layoutIfNeeded runs the pending passes of the view and its subviews at once, top down.
//
// Views belong to the main queue.
class View : public Responder {
    struct Key {
        explicit Key() = default;
    };

public:
    static std::shared_ptr<View> make(const graphics::Rect& frame = {});
    View(Key, const graphics::Rect& frame) : View(frame) {}
    ~View() override;

    // Geometry. The frame is in the superview's coordinates and follows the transform, which
    // applies about the centre; the bounds are the view's own coordinates.
    [[nodiscard]] graphics::Rect frame() const { return layer_->frame(); }
    void setFrame(const graphics::Rect& frame);
    [[nodiscard]] graphics::Rect bounds() const { return layer_->bounds(); }
    void setBounds(const graphics::Rect& bounds);
    [[nodiscard]] graphics::Point center() const { return layer_->position(); }
    void setCenter(graphics::Point center) { layer_->setPosition(center); }
    [[nodiscard]] const graphics::AffineTransform& transform() const { return layer_->transform(); }
    void setTransform(const graphics::AffineTransform& transform) {
        layer_->setTransform(transform);
    }

    // Appearance.
    [[nodiscard]] double alpha() const { return layer_->opacity(); }
    void setAlpha(double alpha) { layer_->setOpacity(alpha); }
    [[nodiscard]] bool isHidden() const { return layer_->isHidden(); }
    void setHidden(bool hidden) { layer_->setHidden(hidden); }
    [[nodiscard]] std::optional<graphics::Color> backgroundColor() const {
        return layer_->backgroundColor();
    }
    void setBackgroundColor(std::optional<graphics::Color> color) {
        layer_->setBackgroundColor(color);
    }
    [[nodiscard]] bool clipsToBounds() const { return layer_->masksToBounds(); }
    void setClipsToBounds(bool clips) { layer_->setMasksToBounds(clips); }
    // The tint of the view, or inherited from the nearest superview that has one; system blue
    // at the top.
    [[nodiscard]] graphics::Color tintColor() const;
    void setTintColor(std::optional<graphics::Color> color) { tintColor_ = color; }
    [[nodiscard]] const std::shared_ptr<Layer>& layer() const { return layer_; }
    ContentMode contentMode = ContentMode::scaleToFill;
    int tag = 0;
    // Names the view in tests and in the view-tree dump.
    std::string accessibilityIdentifier;
    bool isUserInteractionEnabled = true;

    // Hierarchy.
    [[nodiscard]] const std::vector<std::shared_ptr<View>>& subviews() const { return subviews_; }
    [[nodiscard]] std::shared_ptr<View> superview() const { return superview_.lock(); }
    // The window the view is in, or null.
    [[nodiscard]] std::shared_ptr<Window> window() const;
    void addSubview(const std::shared_ptr<View>& view);
    void insertSubview(const std::shared_ptr<View>& view, size_t index);
    void bringSubviewToFront(const std::shared_ptr<View>& view);
    void sendSubviewToBack(const std::shared_ptr<View>& view);
    void removeFromSuperview();
    [[nodiscard]] bool isDescendant(const View& ancestor) const;
    // The first view of this subtree (this one included) with the tag, or null.
    [[nodiscard]] std::shared_ptr<View> viewWithTag(int tag);
    // The first view of this subtree (this one included) with the identifier, or null.
    [[nodiscard]] std::shared_ptr<View> viewWithIdentifier(const std::string& identifier);

    // Layout.
    void setNeedsLayout();
    void layoutIfNeeded();
    [[nodiscard]] bool needsLayout() const { return needsLayout_; }
    // The parts of the view that the window's safe area does not cover.
    [[nodiscard]] graphics::EdgeInsets safeAreaInsets() const;
    [[nodiscard]] graphics::Rect safeAreaFrame() const { return bounds().inset(safeAreaInsets()); }
    [[nodiscard]] virtual graphics::Size sizeThatFits(graphics::Size size) const;
    void sizeToFit();
    // The size the content wants; -1 in a dimension that has no preference.
    [[nodiscard]] virtual graphics::Size intrinsicContentSize() const { return {-1, -1}; }

    // Constraints (see LayoutConstraint): the view's anchors and its safe-area guide, and the
    // active constraints that place this view. A constrained view's frame is set from them
    // when its superview lays out; a dimension they leave open takes the intrinsic size, then
    // the current one.
    [[nodiscard]] LayoutAnchor leftAnchor() { return anchor(LayoutAttribute::left); }
    [[nodiscard]] LayoutAnchor rightAnchor() { return anchor(LayoutAttribute::right); }
    [[nodiscard]] LayoutAnchor leadingAnchor() { return anchor(LayoutAttribute::leading); }
    [[nodiscard]] LayoutAnchor trailingAnchor() { return anchor(LayoutAttribute::trailing); }
    [[nodiscard]] LayoutAnchor topAnchor() { return anchor(LayoutAttribute::top); }
    [[nodiscard]] LayoutAnchor bottomAnchor() { return anchor(LayoutAttribute::bottom); }
    [[nodiscard]] LayoutAnchor widthAnchor() { return anchor(LayoutAttribute::width); }
    [[nodiscard]] LayoutAnchor heightAnchor() { return anchor(LayoutAttribute::height); }
    [[nodiscard]] LayoutAnchor centerXAnchor() { return anchor(LayoutAttribute::centerX); }
    [[nodiscard]] LayoutAnchor centerYAnchor() { return anchor(LayoutAttribute::centerY); }
    [[nodiscard]] LayoutGuide safeAreaLayoutGuide();
    [[nodiscard]] const std::vector<std::shared_ptr<LayoutConstraint>>& constraints() const {
        return constraints_;
    }
    // Kept for the screens that turn it off; frames set directly always hold until the next
    // layout of a constrained view.
    bool translatesAutoresizingMaskIntoConstraints = true;

    // Coordinates. A null view stands for the window's coordinates.
    [[nodiscard]] graphics::Point convert(graphics::Point point, const View* toView) const;
    [[nodiscard]] graphics::Point convertFrom(graphics::Point point, const View* fromView) const;
    // The bounding box of the converted rectangle.
    [[nodiscard]] graphics::Rect convert(const graphics::Rect& rect, const View* toView) const;
    [[nodiscard]] graphics::Rect convertFrom(const graphics::Rect& rect,
                                             const View* fromView) const;
    [[nodiscard]] graphics::Point convertToWindow(graphics::Point point) const;
    [[nodiscard]] graphics::Point convertFromWindow(graphics::Point point) const;

    // Hit testing: the deepest visible, interactive view under the point (in this view's
    // coordinates), the last subview first; null when the point misses or this view cannot
    // take touches (hidden, alpha below 0.01, interaction off).
    [[nodiscard]] virtual std::shared_ptr<View> hitTest(graphics::Point point);
    [[nodiscard]] virtual bool pointInside(graphics::Point point) const;

    // Gesture recognisers: the view owns them; each sees the touches that begin on the view
    // or its subviews before the view does (see GestureRecognizer).
    void addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer);
    void removeGestureRecognizer(const GestureRecognizer& recognizer);
    [[nodiscard]] const std::vector<std::shared_ptr<GestureRecognizer>>&
    gestureRecognizers() const {
        return gestureRecognizers_;
    }
    // Asked of the view a touch sequence began on before a recogniser (of it or of a
    // superview) recognises; no stops the recogniser.
    [[nodiscard]] virtual bool gestureRecognizerShouldBegin(GestureRecognizer& /*recognizer*/) {
        return true;
    }

    // The controller whose view this is, then the superview.
    [[nodiscard]] std::shared_ptr<Responder> nextResponder() const override;
    // The controller that owns this view as its root view, or null.
    [[nodiscard]] std::shared_ptr<ViewController> viewController() const {
        return viewController_.lock();
    }

    // Animation. The body runs at once, so the model takes its final values at once; what it
    // changes on views is recorded on their layers with the timing (see Layer), and the
    // completion runs on the main queue at delay + duration on the main clock.
    using Completion = std::function<void(bool finished)>;
    static void animate(double duration, const std::function<void()>& body,
                        Completion completion = {});
    static void animate(double duration, double delay, AnimationOptions options,
                        const std::function<void()>& body, Completion completion = {});
    static void animate(double duration, double delay, Spring spring, AnimationOptions options,
                        const std::function<void()>& body, Completion completion = {});
    static void performWithoutAnimation(const std::function<void()>& body);

    // What the view-tree dump shows after the frame: a label's or button's text.
    [[nodiscard]] virtual std::string debugText() const { return {}; }

protected:
    explicit View(const graphics::Rect& frame = {});

    // Lays out the subviews; called by layout passes. The default does nothing.
    virtual void layoutSubviews() {}
    // Hierarchy notifications.
    virtual void didAddSubview(const std::shared_ptr<View>& /*subview*/) {}
    virtual void willRemoveSubview(const std::shared_ptr<View>& /*subview*/) {}
    virtual void didMoveToSuperview() {}
    virtual void didMoveToWindow() {}
    // After the bounds changed, by a new frame, new bounds or a scroll.
    virtual void boundsDidChange(const graphics::Rect& /*oldBounds*/) {}

private:
    friend class LayoutConstraint;
    friend class ViewController;
    friend class Window;

    [[nodiscard]] LayoutAnchor anchor(LayoutAttribute attribute);
    void applyConstraints();

    static void animate(const AnimationTiming& timing, const std::function<void()>& body,
                        Completion completion);
    void attach(const std::shared_ptr<View>& view, size_t index);
    void detachSubview(const View& view);
    void layoutPass();
    void notifyMovedToWindow();
    [[nodiscard]] graphics::Point toSuperview(graphics::Point point) const;
    [[nodiscard]] graphics::Point fromSuperview(graphics::Point point) const;

    std::shared_ptr<Layer> layer_;
    std::vector<std::shared_ptr<View>> subviews_;
    std::weak_ptr<View> superview_;
    std::weak_ptr<ViewController> viewController_;
    std::vector<std::shared_ptr<LayoutConstraint>> constraints_;
    std::vector<std::shared_ptr<GestureRecognizer>> gestureRecognizers_;
    std::optional<graphics::Color> tintColor_;
    bool needsLayout_ = true;
};

} // namespace ui
