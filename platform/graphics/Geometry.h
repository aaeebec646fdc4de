#pragma once

#include <algorithm>

namespace graphics {

// Points, not pixels: an image or a screen maps them to pixels by its scale.
struct Point {
    double x = 0;
    double y = 0;
    bool operator==(const Point&) const = default;
};

struct Size {
    double width = 0;
    double height = 0;
    bool operator==(const Size&) const = default;
};

struct EdgeInsets {
    double top = 0;
    double left = 0;
    double bottom = 0;
    double right = 0;
    bool operator==(const EdgeInsets&) const = default;
};

// A rectangle with its origin at the top left; y grows downwards, as on the screen.
// A rectangle with a negative width or height is standardised by the operations that need it.
struct Rect {
    Point origin;
    Size size;

    static constexpr Rect make(double x, double y, double width, double height) {
        return Rect{{x, y}, {width, height}};
    }

    [[nodiscard]] double minX() const { return std::min(origin.x, origin.x + size.width); }
    [[nodiscard]] double minY() const { return std::min(origin.y, origin.y + size.height); }
    [[nodiscard]] double maxX() const { return std::max(origin.x, origin.x + size.width); }
    [[nodiscard]] double maxY() const { return std::max(origin.y, origin.y + size.height); }
    [[nodiscard]] double midX() const { return (minX() + maxX()) / 2; }
    [[nodiscard]] double midY() const { return (minY() + maxY()) / 2; }
    [[nodiscard]] double width() const { return maxX() - minX(); }
    [[nodiscard]] double height() const { return maxY() - minY(); }
    [[nodiscard]] Point center() const { return {midX(), midY()}; }

    [[nodiscard]] bool isEmpty() const { return size.width == 0 || size.height == 0; }
    [[nodiscard]] Rect standardized() const { return make(minX(), minY(), width(), height()); }
    // Half-open, as hit testing needs: the right and bottom edges are outside.
    [[nodiscard]] bool contains(Point point) const {
        return point.x >= minX() && point.x < maxX() && point.y >= minY() && point.y < maxY();
    }
    [[nodiscard]] bool intersects(const Rect& other) const {
        return !intersection(other).isEmpty();
    }
    // The empty rectangle at the origin when the two do not overlap.
    [[nodiscard]] Rect intersection(const Rect& other) const;
    [[nodiscard]] Rect unionWith(const Rect& other) const;
    [[nodiscard]] Rect insetBy(double dx, double dy) const {
        return make(minX() + dx, minY() + dy, width() - 2 * dx, height() - 2 * dy);
    }
    [[nodiscard]] Rect inset(const EdgeInsets& insets) const {
        return make(minX() + insets.left, minY() + insets.top, width() - insets.left - insets.right,
                    height() - insets.top - insets.bottom);
    }
    [[nodiscard]] Rect offsetBy(double dx, double dy) const {
        return make(origin.x + dx, origin.y + dy, size.width, size.height);
    }

    bool operator==(const Rect&) const = default;
};

// The 2-D affine map  x' = a·x + c·y + tx,  y' = b·x + d·y + ty.
struct AffineTransform {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static constexpr AffineTransform identity() { return {}; }
    static AffineTransform translation(double tx, double ty) { return {1, 0, 0, 1, tx, ty}; }
    static AffineTransform scale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
    // Radians; positive turns clockwise on the screen (y down).
    static AffineTransform rotation(double angle);

    [[nodiscard]] bool isIdentity() const { return *this == identity(); }
    // This transform followed by `other`.
    [[nodiscard]] AffineTransform concatenating(const AffineTransform& other) const;
    [[nodiscard]] AffineTransform translatedBy(double x, double y) const {
        return translation(x, y).concatenating(*this);
    }
    [[nodiscard]] AffineTransform scaledBy(double sx, double sy) const {
        return scale(sx, sy).concatenating(*this);
    }
    [[nodiscard]] AffineTransform rotatedBy(double angle) const {
        return rotation(angle).concatenating(*this);
    }
    // The identity when the transform cannot be inverted.
    [[nodiscard]] AffineTransform inverted() const;

    [[nodiscard]] Point apply(Point point) const {
        return {a * point.x + c * point.y + tx, b * point.x + d * point.y + ty};
    }
    [[nodiscard]] Size apply(Size size) const {
        return {a * size.width + c * size.height, b * size.width + d * size.height};
    }
    // The bounding box of the transformed rectangle.
    [[nodiscard]] Rect apply(const Rect& rect) const;

    bool operator==(const AffineTransform&) const = default;
};

} // namespace graphics
