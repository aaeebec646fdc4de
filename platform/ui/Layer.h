#pragma once

#include "graphics/Color.h"
#include "graphics/Geometry.h"
#include "graphics/Image.h"
#include "ui/Animation.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {

class View;

// A rectangle the renderer draws: background, border, corners, shadow, contents and
// sublayers, placed in its superlayer by position, bounds, anchor point and transform.
//
// Every view has one layer and keeps its geometry, alpha and background in it, so a change
// made through either is the same change. A change to a view's layer is animated only inside
// a view animation (View::animate); a change to a free layer that sits in a layer tree is
// animated implicitly (0.25 s) unless a Transaction disables actions. An animated change adds
// a BasicAnimation under the property's key path. Main queue only.
class Layer : public std::enable_shared_from_this<Layer> {
    struct Key {
        explicit Key() = default;
    };

public:
    static std::shared_ptr<Layer> make();
    explicit Layer(Key) {}
    virtual ~Layer() = default;
    Layer(const Layer&) = delete;
    Layer& operator=(const Layer&) = delete;

    static constexpr double implicitAnimationDuration = 0.25;

    // Geometry. The frame is derived: the bounding box of the bounds placed at the position
    // through the transform, so it follows the transform.
    [[nodiscard]] graphics::Rect frame() const;
    void setFrame(const graphics::Rect& frame);
    [[nodiscard]] const graphics::Rect& bounds() const { return bounds_; }
    void setBounds(const graphics::Rect& bounds);
    [[nodiscard]] graphics::Point position() const { return position_; }
    void setPosition(graphics::Point position);
    // In unit coordinates of the bounds; (0.5, 0.5) is the centre.
    [[nodiscard]] graphics::Point anchorPoint() const { return anchorPoint_; }
    void setAnchorPoint(graphics::Point anchorPoint) { anchorPoint_ = anchorPoint; }
    [[nodiscard]] const graphics::AffineTransform& transform() const { return transform_; }
    void setTransform(const graphics::AffineTransform& transform);

    // Appearance.
    [[nodiscard]] double opacity() const { return opacity_; }
    void setOpacity(double opacity);
    [[nodiscard]] bool isHidden() const { return hidden_; }
    void setHidden(bool hidden) { hidden_ = hidden; }
    [[nodiscard]] const std::optional<graphics::Color>& backgroundColor() const {
        return backgroundColor_;
    }
    void setBackgroundColor(std::optional<graphics::Color> color);
    [[nodiscard]] double cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(double radius);
    [[nodiscard]] bool masksToBounds() const { return masksToBounds_; }
    void setMasksToBounds(bool masks) { masksToBounds_ = masks; }
    [[nodiscard]] double borderWidth() const { return borderWidth_; }
    void setBorderWidth(double width);
    [[nodiscard]] const graphics::Color& borderColor() const { return borderColor_; }
    void setBorderColor(graphics::Color color);
    [[nodiscard]] const graphics::Color& shadowColor() const { return shadowColor_; }
    void setShadowColor(graphics::Color color);
    [[nodiscard]] double shadowOpacity() const { return shadowOpacity_; }
    void setShadowOpacity(double opacity);
    [[nodiscard]] graphics::Size shadowOffset() const { return shadowOffset_; }
    void setShadowOffset(graphics::Size offset);
    [[nodiscard]] double shadowRadius() const { return shadowRadius_; }
    void setShadowRadius(double radius);
    [[nodiscard]] const std::shared_ptr<const graphics::Image>& contents() const {
        return contents_;
    }
    void setContents(std::shared_ptr<const graphics::Image> image) { contents_ = std::move(image); }
    std::string name;
    // Orders sibling layers for the renderer: higher is drawn above, then sublayer order.
    double zPosition = 0;

    // The layer tree: a layer owns its sublayers (drawn in order, the last on top).
    [[nodiscard]] const std::vector<std::shared_ptr<Layer>>& sublayers() const {
        return sublayers_;
    }
    [[nodiscard]] std::shared_ptr<Layer> superlayer() const { return superlayer_.lock(); }
    void addSublayer(const std::shared_ptr<Layer>& layer);
    void insertSublayer(const std::shared_ptr<Layer>& layer, size_t index);
    void insertSublayer(const std::shared_ptr<Layer>& layer, const Layer& below);
    void removeFromSuperlayer();

    // Animations by key. Adding under a key replaces what ran under it; an animation that is
    // removed on completion goes when it ends, on the main clock.
    void add(const std::shared_ptr<Animation>& animation, const std::string& key);
    [[nodiscard]] std::shared_ptr<Animation> animation(const std::string& key) const;
    [[nodiscard]] std::vector<std::string> animationKeys() const;
    // When the animation under the key started (main clock seconds, delay not included).
    [[nodiscard]] std::optional<double> animationStart(const std::string& key) const;
    void removeAnimation(const std::string& key);
    void removeAllAnimations();

    // The view this layer belongs to, or null for a free layer.
    [[nodiscard]] View* view() const { return view_; }

protected:
    Layer() = default;

private:
    friend class View;
    struct RunningAnimation {
        std::shared_ptr<Animation> animation;
        double start = 0;
    };

    void changed(const char* keyPath, const AnimationValue& from, const AnimationValue& to);
    // Records the change of one animatable property, then takes the new value.
    template <class Value> void assign(const char* keyPath, Value& member, const Value& value) {
        changed(keyPath, member, value);
        member = value;
    }
    [[nodiscard]] std::optional<AnimationTiming> actionTiming() const;
    void detach(Layer& sublayer);
    void adopt(const std::shared_ptr<Layer>& layer);

    graphics::Rect bounds_;
    graphics::Point position_;
    graphics::Point anchorPoint_{0.5, 0.5};
    graphics::AffineTransform transform_;
    double opacity_ = 1;
    bool hidden_ = false;
    std::optional<graphics::Color> backgroundColor_;
    double cornerRadius_ = 0;
    bool masksToBounds_ = false;
    double borderWidth_ = 0;
    graphics::Color borderColor_ = graphics::Color::black();
    graphics::Color shadowColor_ = graphics::Color::black();
    double shadowOpacity_ = 0;
    graphics::Size shadowOffset_{0, -3};
    double shadowRadius_ = 3;
    std::shared_ptr<const graphics::Image> contents_;

    std::vector<std::shared_ptr<Layer>> sublayers_;
    std::weak_ptr<Layer> superlayer_;
    std::map<std::string, RunningAnimation> animations_;
    // Set by the owning view and cleared when it is destroyed; a layer can outlive its view.
    View* view_ = nullptr;
};

} // namespace ui
