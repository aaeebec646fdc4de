#pragma once

#include "ui/Layer.h"

namespace ui {

// A layer that fills its bounds with a linear gradient through its colours, by default from
// the top edge (first colour) to the bottom edge (last colour), evenly spaced.
class GradientLayer : public Layer {
    struct Key {
        explicit Key() = default;
    };

public:
    static std::shared_ptr<GradientLayer> make();
    explicit GradientLayer(Key) {}

    std::vector<graphics::Color> colors;
    // Stops in [0, 1], one per colour; empty spreads the colours evenly.
    std::vector<double> locations;
    // In unit coordinates of the bounds.
    graphics::Point startPoint{0.5, 0};
    graphics::Point endPoint{0.5, 1};
};

} // namespace ui
