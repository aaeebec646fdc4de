#pragma once

namespace services {

// What the card-animation collection view does to a card as it moves away from the centre of
// the visible rectangle (along the scroll direction).
enum class CardAnimationEffect {
    // Cards keep the layout's size and alpha.
    none,
    // Cards shrink about their centres.
    scale,
    // Cards turn transparent.
    fade,
    // Cards shrink and turn transparent alike.
    scaleAndFade,
};

// How the effect grows with the distance from the centre: evenly, or quickly at first and
// gently towards the edge.
enum class CardAnimationFalloff { linear, easeOut };

// The configuration front of the card-animation collection view: one effect, how far it goes
// and how it grows. A value; main queue only, as the view it configures.
struct CardAnimationSettings {
    CardAnimationEffect effect = CardAnimationEffect::none;
    // The scale (or alpha) of a card whose centre is half the visible extent or more from the
    // centre; 1 changes nothing. Clamped to [0, 1] when used.
    double minimumScale = 1;
    CardAnimationFalloff falloff = CardAnimationFalloff::linear;

    bool operator==(const CardAnimationSettings&) const = default;
};

} // namespace services
