#include "graphics/Geometry.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

using graphics::AffineTransform;
using graphics::Point;
using graphics::Rect;

TEST(Rect, IntersectionAndUnion) {
    struct Case {
        const char* name;
        Rect first;
        Rect second;
        Rect intersection;
        Rect unionRect;
    };
    const Case cases[] = {
        {"overlap", Rect::make(0, 0, 10, 10), Rect::make(5, 5, 10, 10), Rect::make(5, 5, 5, 5),
         Rect::make(0, 0, 15, 15)},
        {"apart", Rect::make(0, 0, 10, 10), Rect::make(20, 0, 5, 5), Rect{},
         Rect::make(0, 0, 25, 10)},
        {"touching edges do not intersect", Rect::make(0, 0, 10, 10), Rect::make(10, 0, 5, 5),
         Rect{}, Rect::make(0, 0, 15, 10)},
        {"negative size is standardised", Rect::make(10, 10, -10, -10), Rect::make(0, 0, 5, 5),
         Rect::make(0, 0, 5, 5), Rect::make(0, 0, 10, 10)},
        {"empty union takes the other", Rect{}, Rect::make(3, 4, 5, 6), Rect{},
         Rect::make(3, 4, 5, 6)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.first.intersection(c.second), c.intersection);
        EXPECT_EQ(c.first.unionWith(c.second), c.unionRect);
    }
}

TEST(Rect, ContainsIsHalfOpen) {
    const Rect rect = Rect::make(0, 0, 10, 10);
    EXPECT_TRUE(rect.contains({0, 0}));
    EXPECT_TRUE(rect.contains({9.99, 9.99}));
    EXPECT_FALSE(rect.contains({10, 5}));
    EXPECT_FALSE(rect.contains({5, 10}));
    EXPECT_EQ(rect.inset({1, 2, 3, 4}), Rect::make(2, 1, 4, 6));
}

TEST(AffineTransform, ComposesInOrderAndInverts) {
    const auto scaleThenMove =
        AffineTransform::scale(2, 3).concatenating(AffineTransform::translation(10, 20));
    EXPECT_EQ(scaleThenMove.apply(Point{1, 1}), (Point{12, 23}));
    const auto back = scaleThenMove.inverted().apply(Point{12, 23});
    EXPECT_DOUBLE_EQ(back.x, 1);
    EXPECT_DOUBLE_EQ(back.y, 1);
    // translatedBy applies the translation first, as the platform's helper does.
    EXPECT_EQ(AffineTransform::scale(2, 2).translatedBy(5, 0).apply(Point{0, 0}), (Point{10, 0}));
    EXPECT_TRUE(AffineTransform::scale(0, 0).inverted().isIdentity());
}

TEST(AffineTransform, RotationBoundsARectangle) {
    const auto quarter = AffineTransform::rotation(std::numbers::pi / 2);
    const Point turned = quarter.apply(Point{1, 0});
    EXPECT_NEAR(turned.x, 0, 1e-12);
    EXPECT_NEAR(turned.y, 1, 1e-12);
    const Rect box = quarter.apply(Rect::make(-20, -10, 40, 20));
    EXPECT_NEAR(box.width(), 20, 1e-9);
    EXPECT_NEAR(box.height(), 40, 1e-9);
}
