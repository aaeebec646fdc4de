/*
 * Creates a layer with no colours and the default top-to-bottom axis.
 */
#include "ui/GradientLayer.h"

namespace ui {

std::shared_ptr<GradientLayer> GradientLayer::make() {
    return std::make_shared<GradientLayer>(Key{});
}

} // namespace ui
