#pragma once

namespace graphics {

// Straight (not premultiplied) sRGB components in [0, 1].
struct Color {
    double r = 0;
    double g = 0;
    double b = 0;
    double a = 1;

    static constexpr Color rgb(int red, int green, int blue, double alpha = 1) {
        return {red / 255.0, green / 255.0, blue / 255.0, alpha};
    }
    static constexpr Color fromWhite(double white, double alpha = 1) {
        return {white, white, white, alpha};
    }
    [[nodiscard]] constexpr Color withAlphaComponent(double alpha) const {
        return {r, g, b, alpha};
    }

    // The platform's named colours.
    static constexpr Color clear() { return {0, 0, 0, 0}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color red() { return {1, 0, 0, 1}; }
    static constexpr Color darkGray() { return fromWhite(1.0 / 3); }
    static constexpr Color gray() { return fromWhite(0.5); }
    static constexpr Color lightGray() { return fromWhite(2.0 / 3); }
    static constexpr Color systemBlue() { return rgb(0, 122, 255); }
    static constexpr Color systemPink() { return rgb(255, 45, 85); }
    static constexpr Color systemPurple() { return rgb(175, 82, 222); }
    static constexpr Color systemGreen() { return rgb(52, 199, 89); }

    // The platform's semantic colours in its dark appearance, which the app runs in: what the
    // kit draws when a screen sets no colour, so uncoloured text reads on the black screens.
    static constexpr Color label() { return white(); }
    static constexpr Color secondaryLabel() { return rgb(235, 235, 245, 0.6); }
    static constexpr Color placeholderText() { return rgb(235, 235, 245, 0.3); }
    static constexpr Color separator() { return rgb(84, 84, 88, 0.6); }
    // Bars and the filled field of a search bar, over the black screens.
    static constexpr Color barBackground() { return rgb(22, 22, 22, 0.94); }
    static constexpr Color tertiarySystemFill() { return rgb(118, 118, 128, 0.24); }
    // Raised panels such as an alert.
    static constexpr Color secondarySystemBackground() { return rgb(28, 28, 30); }

    bool operator==(const Color&) const = default;
};

} // namespace graphics
