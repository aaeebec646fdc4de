/*
 * Computes how a layer shows at one moment. It copies the model values, then finds each
 * animation's progress and writes the animation's value over the property its key path names. Key
 * paths under "transform." take the current transform apart into scale, rotation and translation,
 * replace one part and rebuild it. Animations apply in the order of animationKeys, so a later one
 * on the same key path overwrites an earlier one.
 */
#include "render/Presentation.h"

#include "render/TimingCurve.h"
#include "ui/Layer.h"

#include <cmath>
#include <variant>

namespace render {
namespace {

// A transform taken apart as the "transform.*" key paths see it (no skew).
struct TransformParts {
    double scaleX = 1;
    double scaleY = 1;
    double rotation = 0;
    double translationX = 0;
    double translationY = 0;

    static TransformParts of(const graphics::AffineTransform& transform) {
        TransformParts parts;
        // scaleX is the length of the first column and rotation its angle. scaleY is the
        // determinant over scaleX, which keeps a reflection's sign. E.g. scale (2, 3) turned 90°
        // has a=0, b=2, c=-3, d=0, giving scaleX 2, rotation π/2 and scaleY 6/2 = 3.
        parts.scaleX = std::hypot(transform.a, transform.b);
        parts.rotation = std::atan2(transform.b, transform.a);
        // With a zero scaleX the determinant cannot be divided, so scaleY falls back to the second
        // column's length; rotation is then atan2(0, 0), which is 0.
        parts.scaleY = parts.scaleX == 0
                           ? std::hypot(transform.c, transform.d)
                           : (transform.a * transform.d - transform.b * transform.c) / parts.scaleX;
        parts.translationX = transform.tx;
        parts.translationY = transform.ty;
        return parts;
    }

    [[nodiscard]] graphics::AffineTransform transform() const {
        const double cosine = std::cos(rotation);
        const double sine = std::sin(rotation);
        // Rotation times scale with perpendicular columns, so a skewed transform comes back
        // without its skew once any part is set.
        return {cosine * scaleX, sine * scaleX, -sine * scaleY,
                cosine * scaleY, translationX,  translationY};
    }
};

template <class T> bool take(const ui::AnimationValue& value, T& into) {
    // Only a value of exactly type T is taken; any other type leaves the target untouched and
    // returns false.
    if (const auto* found = std::get_if<T>(&value)) {
        into = *found;
        return true;
    }
    return false;
}

void applyTransformPart(const std::string& part, double value, graphics::AffineTransform& into) {
    TransformParts parts = TransformParts::of(into);
    // "scale" sets both axes.
    if (part == "scale") {
        parts.scaleX = value;
        parts.scaleY = value;
    } else if (part == "scale.x") {
        parts.scaleX = value;
    } else if (part == "scale.y") {
        parts.scaleY = value;
    } else if (part == "rotation" || part == "rotation.z") {
        parts.rotation = value;
    } else if (part == "translation.x") {
        parts.translationX = value;
    } else if (part == "translation.y") {
        parts.translationY = value;
    } else {
        // Unknown parts return before the rebuild, so the transform stays exactly as it was.
        return;
    }
    into = parts.transform();
}

void apply(const std::string& keyPath, const ui::AnimationValue& value, LayerPresentation& shown) {
    double number = 0;
    // backgroundColor is optional, so the value is taken as a plain Color and assigned afterwards.
    // Key paths that match nothing here, or values of the wrong type, change nothing.
    graphics::Color color;
    if (keyPath == "opacity")
        take(value, shown.opacity);
    else if (keyPath == "position")
        take(value, shown.position);
    else if (keyPath == "position.x" && take(value, number))
        shown.position.x = number;
    else if (keyPath == "position.y" && take(value, number))
        shown.position.y = number;
    else if (keyPath == "bounds")
        take(value, shown.bounds);
    else if (keyPath == "bounds.size")
        take(value, shown.bounds.size);
    else if (keyPath == "bounds.origin")
        take(value, shown.bounds.origin);
    else if (keyPath == "transform")
        take(value, shown.transform);
    else if (keyPath.starts_with("transform.") && take(value, number))
        applyTransformPart(keyPath.substr(10), number, shown.transform);
    else if (keyPath == "backgroundColor" && take(value, color))
        shown.backgroundColor = color;
    else if (keyPath == "cornerRadius")
        take(value, shown.cornerRadius);
    else if (keyPath == "borderWidth")
        take(value, shown.borderWidth);
    else if (keyPath == "borderColor")
        take(value, shown.borderColor);
    else if (keyPath == "shadowColor")
        take(value, shown.shadowColor);
    else if (keyPath == "shadowOpacity")
        take(value, shown.shadowOpacity);
    else if (keyPath == "shadowOffset")
        take(value, shown.shadowOffset);
    else if (keyPath == "shadowRadius")
        take(value, shown.shadowRadius);
}

// The animation's value at the fraction, or nothing when it has none to give.
std::optional<ui::AnimationValue> valueAt(const ui::Animation& animation, double fraction) {
    // Keyframe animations compute their own value.
    if (const auto* keyframes = dynamic_cast<const ui::KeyframeAnimation*>(&animation))
        return keyframes->value(fraction);
    const auto* basic = dynamic_cast<const ui::BasicAnimation*>(&animation);
    // A basic animation without a toValue gives nothing.
    if (!basic || !basic->toValue)
        return std::nullopt;
    const auto& to = *basic->toValue;
    // Without a fromValue it starts at its toValue, so it holds still.
    return ui::interpolate(basic->fromValue.value_or(to), to, fraction);
}

LayerPresentation model(const ui::Layer& layer) {
    LayerPresentation shown;
    shown.bounds = layer.bounds();
    shown.position = layer.position();
    shown.anchorPoint = layer.anchorPoint();
    shown.transform = layer.transform();
    shown.opacity = layer.opacity();
    shown.hidden = layer.isHidden();
    shown.backgroundColor = layer.backgroundColor();
    shown.cornerRadius = layer.cornerRadius();
    shown.borderWidth = layer.borderWidth();
    shown.borderColor = layer.borderColor();
    shown.shadowColor = layer.shadowColor();
    shown.shadowOpacity = layer.shadowOpacity();
    shown.shadowOffset = layer.shadowOffset();
    shown.shadowRadius = layer.shadowRadius();
    return shown;
}

} // namespace

LayerPresentation present(const ui::Layer& layer, double now) {
    LayerPresentation shown = model(layer);
    for (const auto& key : layer.animationKeys()) {
        const auto animation = layer.animation(key);
        const auto start = layer.animationStart(key);
        if (!animation || !start)
            continue;
        // Progress comes from the time elapsed since the animation's own start.
        const AnimationProgress where = progress(*animation, now - *start);
        std::optional<ui::AnimationValue> value;
        switch (where.phase) {
        case AnimationProgress::Phase::waiting:
            shown.isAnimating = true;
            // View animations hold their starting value through the delay.
            if (dynamic_cast<const ui::BasicAnimation*>(animation.get()))
                value = valueAt(*animation, 0);
            break;
        case AnimationProgress::Phase::running:
            shown.isAnimating = true;
            value = valueAt(*animation, where.fraction);
            break;
        case AnimationProgress::Phase::finished:
            // One that stays after its end holds its last value; the others show the model.
            if (!animation->isRemovedOnCompletion)
                value = valueAt(*animation, where.fraction);
            break;
        }
        // A missing value leaves the model value showing.
        if (value)
            apply(animation->keyPath(), *value, shown);
    }
    return shown;
}

} // namespace render
