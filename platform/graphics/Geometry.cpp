/*
 * Holds the rectangle and affine-transform operations that are too long to inline: overlap and
 * bounding rectangles, rotation, composition, inversion, and mapping a rectangle. Rectangles are
 * always read through minX, maxX, minY and maxY, so a rectangle with a negative size behaves like
 * its standardised form. Results are built with Rect::make in standard form.
 */
#include "graphics/Geometry.h"

#include <cmath>

namespace graphics {

Rect Rect::intersection(const Rect& other) const {
    const double left = std::max(minX(), other.minX());
    const double top = std::max(minY(), other.minY());
    const double right = std::min(maxX(), other.maxX());
    const double bottom = std::min(maxY(), other.maxY());
    // Touching edges count as no overlap, so intersects() is false for rectangles that only share
    // an edge. For example, {0,0,10,10} and {10,0,5,5} give right = left = 10, and the result is
    // the empty rectangle.
    if (right <= left || bottom <= top)
        return {};
    return make(left, top, right - left, bottom - top);
}

Rect Rect::unionWith(const Rect& other) const {
    // An empty rectangle (zero width or height) adds nothing, so the union is the other rectangle
    // standardised. When both are empty, the result is the second one.
    if (isEmpty())
        return other.standardized();
    if (other.isEmpty())
        return standardized();
    const double left = std::min(minX(), other.minX());
    const double top = std::min(minY(), other.minY());
    return make(left, top, std::max(maxX(), other.maxX()) - left,
                std::max(maxY(), other.maxY()) - top);
}

AffineTransform AffineTransform::rotation(double angle) {
    const double cosine = std::cos(angle);
    const double sine = std::sin(angle);
    // With y pointing down, the point (1,0) maps to (cos, sin). For an angle of π/2 that is (0,1),
    // a quarter turn clockwise on the screen.
    return {cosine, sine, -sine, cosine, 0, 0};
}

AffineTransform AffineTransform::concatenating(const AffineTransform& other) const {
    // Composes the maps so that a point is mapped by this transform first and then by other. For
    // example, translation(5,0) followed by scale(2,1) gives tx = 5·2 = 10.
    return {a * other.a + b * other.c,
            a * other.b + b * other.d,
            c * other.a + d * other.c,
            c * other.b + d * other.d,
            tx * other.a + ty * other.c + other.tx,
            tx * other.b + ty * other.d + other.ty};
}

AffineTransform AffineTransform::inverted() const {
    const double determinant = a * d - b * c;
    // A singular matrix, such as scale(0,1), has no inverse, so the identity is returned instead.
    if (determinant == 0)
        return identity();
    const double ia = d / determinant;
    const double ib = -b / determinant;
    const double ic = -c / determinant;
    const double id = a / determinant;
    // The new translation is the old offset pushed through the inverted linear part and negated,
    // so applying this transform and then the result returns each point to where it started.
    return {ia, ib, ic, id, -(tx * ia + ty * ic), -(tx * ib + ty * id)};
}

Rect AffineTransform::apply(const Rect& rect) const {
    const Point corners[] = {
        apply(Point{rect.minX(), rect.minY()}), apply(Point{rect.maxX(), rect.minY()}),
        apply(Point{rect.minX(), rect.maxY()}), apply(Point{rect.maxX(), rect.maxY()})};
    // All four corners are needed because under rotation any corner can be the extreme one. The
    // box is seeded from the first corner before widening it.
    double left = corners[0].x, right = corners[0].x, top = corners[0].y, bottom = corners[0].y;
    for (const Point& corner : corners) {
        left = std::min(left, corner.x);
        right = std::max(right, corner.x);
        top = std::min(top, corner.y);
        bottom = std::max(bottom, corner.y);
    }
    return Rect::make(left, top, right - left, bottom - top);
}

} // namespace graphics
