#pragma once

#include "ui/GestureRecognizer.h"

#include <cstdint>

namespace ui {

enum class SwipeDirection : uint32_t { right = 1, left = 2, up = 4, down = 8 };
constexpr SwipeDirection operator|(SwipeDirection left, SwipeDirection right) {
    return static_cast<SwipeDirection>(static_cast<uint32_t>(left) | static_cast<uint32_t>(right));
}
constexpr bool contains(SwipeDirection set, SwipeDirection direction) {
    return (static_cast<uint32_t>(set) & static_cast<uint32_t>(direction)) != 0;
}

// A discrete gesture: a quick stroke in one of the permitted directions. It is recognised
// while the fingers move, once they have gone minimumDistance points that way, keeping within
// half that distance sideways; a stroke the other way, or one that ends short, fails.
class SwipeGestureRecognizer : public GestureRecognizer {
    struct Key {
        explicit Key() = default;
    };

public:
    static constexpr double minimumDistance = 50;

    static std::shared_ptr<SwipeGestureRecognizer>
    make(const std::shared_ptr<Responder>& target = {}, std::string action = {});
    explicit SwipeGestureRecognizer(Key) {}

    SwipeDirection direction = SwipeDirection::right;
    int numberOfTouchesRequired = 1;

    void touchesBegan(const std::vector<Touch>& touches) override;
    void touchesMoved(const std::vector<Touch>& touches) override;
    void touchesEnded(const std::vector<Touch>& touches) override;

private:
    graphics::Point start_;
};

} // namespace ui
