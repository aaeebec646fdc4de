#pragma once

#include "ui/View.h"

namespace ui {

class ScrollView;

// What a scroll view tells while it scrolls. Every call is on the main queue.
class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    // After every change of the content offset, whoever made it.
    virtual void scrollViewDidScroll(ScrollView&) {}
    virtual void scrollViewWillBeginDragging(ScrollView&) {}
    virtual void scrollViewDidEndDragging(ScrollView&, bool /*willDecelerate*/) {}
    // After an animated setContentOffset has come to rest.
    virtual void scrollViewDidEndScrollingAnimation(ScrollView&) {}
};

// A view that shows a part of a larger content: the content offset is the origin of its
// bounds, so subviews placed in content coordinates move as it scrolls, and conversion and
// hit testing follow. A drag of one finger over it (touches that no subview or recogniser
// keeps) scrolls it, held inside the content; setContentOffset moves it anywhere.
//
// Changing the offset asks for a layout pass, so subclasses that fill the visible rectangle
// (collection and table views) do so in layoutSubviews. Main queue only.
class ScrollView : public View {
    struct Key {
        explicit Key() = default;
    };

public:
    static constexpr double normalDecelerationRate = 0.998;
    static constexpr double fastDecelerationRate = 0.99;
    // How long an animated setContentOffset takes on the main clock.
    static constexpr double scrollAnimationDuration = 0.3;

    static std::shared_ptr<ScrollView> make(const graphics::Rect& frame = {});
    ScrollView(Key, const graphics::Rect& frame) : ScrollView(frame) {}

    [[nodiscard]] graphics::Point contentOffset() const { return bounds().origin; }
    void setContentOffset(graphics::Point offset);
    // Animated: the offset takes its value at once (recorded as a bounds animation) and the
    // delegate hears scrollViewDidEndScrollingAnimation when the animation ends.
    void setContentOffset(graphics::Point offset, bool animated);
    [[nodiscard]] graphics::Size contentSize() const { return contentSize_; }
    void setContentSize(graphics::Size size);
    [[nodiscard]] const graphics::EdgeInsets& contentInset() const { return contentInset_; }
    void setContentInset(const graphics::EdgeInsets& insets);
    // The smallest and largest offsets a drag can reach: the content and its insets.
    [[nodiscard]] graphics::Point minimumContentOffset() const;
    [[nodiscard]] graphics::Point maximumContentOffset() const;

    [[nodiscard]] bool isScrollEnabled() const { return scrollEnabled_; }
    void setScrollEnabled(bool enabled) { scrollEnabled_ = enabled; }
    bool bounces = true;
    bool alwaysBounceVertical = false;
    bool alwaysBounceHorizontal = false;
    bool showsVerticalScrollIndicator = true;
    bool showsHorizontalScrollIndicator = true;
    bool isPagingEnabled = false;
    // A rate outside (0, 1) is taken as the normal rate, as the platform does.
    [[nodiscard]] double decelerationRate() const { return decelerationRate_; }
    void setDecelerationRate(double rate);
    [[nodiscard]] bool isDragging() const { return dragging_; }

    [[nodiscard]] std::shared_ptr<ScrollViewDelegate> delegate() const {
        return scrollDelegate_.lock();
    }
    void setDelegate(const std::shared_ptr<ScrollViewDelegate>& delegate) {
        scrollDelegate_ = delegate;
    }

    // A drag as a user makes it: will begin dragging, the offset moved by `delta` (held
    // inside the content) in `steps` equal scroll steps, did end dragging. Nothing happens
    // while scrolling is disabled.
    void scrollBy(graphics::Point delta, int steps = 1);

    void touchesBegan(const std::vector<Touch>& touches) override;
    void touchesMoved(const std::vector<Touch>& touches) override;
    void touchesEnded(const std::vector<Touch>& touches) override;
    void touchesCancelled(const std::vector<Touch>& touches) override;

protected:
    explicit ScrollView(const graphics::Rect& frame = {}) : View(frame) {}

    // Whether the touch sequence under way has moved the content (subclasses that select on
    // a tap ignore the touch then).
    [[nodiscard]] bool touchesScrolled() const { return touchesScrolled_; }

private:
    [[nodiscard]] graphics::Point clamped(graphics::Point offset) const;
    void beginDragging();
    void endDragging();

    graphics::Size contentSize_;
    graphics::EdgeInsets contentInset_;
    double decelerationRate_ = normalDecelerationRate;
    bool scrollEnabled_ = true;
    bool dragging_ = false;
    bool touchesScrolled_ = false;
    graphics::Point lastTouch_;
    std::weak_ptr<ScrollViewDelegate> scrollDelegate_;
};

} // namespace ui
